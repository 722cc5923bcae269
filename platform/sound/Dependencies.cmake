# The sound area: ALSA plays and records, libsndfile decodes sound items from memory.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
target_link_libraries(platform PRIVATE PkgConfig::ALSA PkgConfig::SNDFILE)
