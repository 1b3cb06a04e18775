# The canvas page policies of the GIF decoder against giflib's line-by-line
# decode, for bench-gif-pages.sh.
add_executable(gif_pages_bench ${CMAKE_CURRENT_LIST_DIR}/GifPagesBench.cpp)
target_link_libraries(gif_pages_bench PRIVATE wicket_core GIF::GIF)
