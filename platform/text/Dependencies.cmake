# The text area: FreeType for glyphs and metrics, fontconfig to find installed faces.
pdk_system_package(FREETYPE freetype2)
pdk_system_package(FONTCONFIG fontconfig)
