# The GIF encoder's benchmark program: makes the deterministic inputs and
# times the encoder against giflib's own row writing.
add_executable(gif_encode_bench ${CMAKE_CURRENT_LIST_DIR}/GifEncodeBench.cpp)
target_link_libraries(gif_encode_bench PRIVATE wicket_core GIF::GIF)

# The palettes' fixed costs: the system index map, the optimized map.
add_executable(gif_palette_maps_bench ${CMAKE_CURRENT_LIST_DIR}/GifPaletteMapsBench.cpp)
target_link_libraries(gif_palette_maps_bench PRIVATE wicket_core GIF::GIF)
