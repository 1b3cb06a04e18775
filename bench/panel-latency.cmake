# The click-to-redraw probe of bench-panel-window.sh (XDamage, XTest).
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
	pkg_check_modules(PANEL_LATENCY_X IMPORTED_TARGET x11 xdamage xtst)
endif()
if(PANEL_LATENCY_X_FOUND)
	add_executable(panel-latency ${CMAKE_CURRENT_LIST_DIR}/panel-latency.cpp)
	target_link_libraries(panel-latency PRIVATE PkgConfig::PANEL_LATENCY_X)
endif()
