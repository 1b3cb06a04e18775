# The interface kit measures text with FreeType from fonts found through
# fontconfig; cairo comes along for hosts that draw views.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BE_INTERFACE REQUIRED IMPORTED_TARGET cairo fontconfig freetype2)
target_link_libraries(be PUBLIC PkgConfig::BE_INTERFACE)
