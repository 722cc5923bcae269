# The text area: FreeType for glyphs and metrics, fontconfig to find installed faces.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(platform PRIVATE PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
