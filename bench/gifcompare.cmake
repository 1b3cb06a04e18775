# The differential check of the GIF decoder against giflib over real files
# (tools/gif-compare.cpp); run by hand, never by the test suite.
add_executable(gif-compare ${PROJECT_SOURCE_DIR}/tools/gif-compare.cpp)
find_package(PNG REQUIRED)
target_link_libraries(gif-compare PRIVATE wicket_core GIF::GIF PNG::PNG)
