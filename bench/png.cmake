# The PNG add-on's real-file check (bench-png-real.sh): Bramble.so against
# libpng's simplified reader.
add_executable(png-real-check ${CMAKE_CURRENT_LIST_DIR}/png-real-check.cpp)
target_link_libraries(png-real-check PRIVATE be PNG::PNG ${CMAKE_DL_LIBS})
add_dependencies(png-real-check Bramble)

# The PNG add-on's writer beside zlib's levels 1 and 6 as libpng uses them
# (bench-png-levels.sh), on the add-on's core library.
add_executable(png-level-bench ${CMAKE_CURRENT_LIST_DIR}/png-level-bench.cpp)
target_link_libraries(png-level-bench PRIVATE bramble_core PNG::PNG)
