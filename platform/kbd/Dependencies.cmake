# The keyboard area: keymaps and compose tables of libxkbcommon.
pdk_system_package(XKBCOMMON xkbcommon PUBLIC)
