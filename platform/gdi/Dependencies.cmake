# The graphics area: pixman's region algebra (gdi/PixelRegion.h includes pixman.h).
pdk_system_package(PIXMAN pixman-1 PUBLIC)
