# The picture area: libpng, libjpeg-turbo and giflib decode (and libpng writes) pictures.
pdk_system_package(PNG libpng)
pdk_system_package(JPEG libjpeg)
find_library(GIF_LIBRARY gif REQUIRED)
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
pdk_system_library(GIF ${GIF_LIBRARY} ${GIF_INCLUDE_DIR})
