# The picture area: libpng, libjpeg-turbo and giflib decode (and libpng writes) pictures.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
find_library(GIF_LIBRARY gif REQUIRED)
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
target_include_directories(platform PRIVATE ${GIF_INCLUDE_DIR})
target_link_libraries(platform PRIVATE PkgConfig::LIBPNG PkgConfig::LIBJPEG ${GIF_LIBRARY})
