# The X11 backend: Xlib with the shape, shared-memory, selection-owner, render and multi-monitor
# extensions. The display tests read back what the server holds through Xlib themselves: they
# link PkgConfig::XLIBS (global for them).
pdk_system_package(X11 x11 PUBLIC)
pdk_system_package(XEXT xext PUBLIC)
pdk_system_package(XFIXES xfixes PUBLIC)
pdk_system_package(XRENDER xrender PUBLIC)
pdk_system_package(XINERAMA xinerama PUBLIC)
pkg_check_modules(XLIBS REQUIRED IMPORTED_TARGET GLOBAL x11 xext xfixes xrender xinerama)
