# The graphics area: pixman's region algebra.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(platform PUBLIC PkgConfig::PIXMAN)
