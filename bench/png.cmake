# The PNG add-on's real-file check (bench-png-real.sh): Bramble.so against
# libpng's simplified reader.
add_executable(png-real-check ${CMAKE_CURRENT_LIST_DIR}/png-real-check.cpp)
target_link_libraries(png-real-check PRIVATE be PNG::PNG ${CMAKE_DL_LIBS})
add_dependencies(png-real-check Bramble)
