# The X11 backend: Xlib with the shape, shared-memory, selection-owner, render and multi-monitor
# extensions. Public, so the display tests can read back what the server holds.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLIBS REQUIRED IMPORTED_TARGET x11 xext xfixes xrender xinerama)
target_link_libraries(platform PUBLIC PkgConfig::XLIBS)
