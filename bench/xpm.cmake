# The libXpm peer of the XPM benchmarks.
find_path(XPM_BENCH_INCLUDE_DIR X11/xpm.h)
find_library(XPM_BENCH_LIBRARY Xpm)
if(XPM_BENCH_INCLUDE_DIR AND XPM_BENCH_LIBRARY)
	add_executable(xpm-libxpm-decode ${CMAKE_CURRENT_LIST_DIR}/xpm-libxpm-decode.c)
	target_include_directories(xpm-libxpm-decode PRIVATE ${XPM_BENCH_INCLUDE_DIR})
	target_link_libraries(xpm-libxpm-decode PRIVATE ${XPM_BENCH_LIBRARY})
endif()
# Inputs of the colour-collection part of bench-xpm-codes.sh.
add_executable(xpm-crowding-bits ${CMAKE_CURRENT_LIST_DIR}/xpm-crowding-bits.c)
