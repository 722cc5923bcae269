# The sound area: ALSA plays and records, libsndfile decodes sound items from memory.
pdk_system_package(ALSA alsa)
pdk_system_package(SNDFILE sndfile)
