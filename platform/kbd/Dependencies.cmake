# The keyboard area: keymaps and compose tables of libxkbcommon.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
target_link_libraries(platform PUBLIC PkgConfig::XKBCOMMON)
