# The differential check of the XPM add-on against libXpm on real files
# (bench/xpm-real-files.sh runs it); not part of the test suite.
find_path(XPM_COMPARE_INCLUDE_DIR X11/xpm.h)
find_library(XPM_COMPARE_LIBRARY Xpm)
if(XPM_COMPARE_INCLUDE_DIR AND XPM_COMPARE_LIBRARY)
	add_executable(xpm-compare ${CMAKE_CURRENT_LIST_DIR}/xpm-compare.cpp)
	target_include_directories(xpm-compare PRIVATE ${XPM_COMPARE_INCLUDE_DIR})
	target_link_libraries(xpm-compare PRIVATE sorrel_core ${XPM_COMPARE_LIBRARY})
endif()
