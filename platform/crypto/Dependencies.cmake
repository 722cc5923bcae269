# Signatures: libsodium's Ed25519.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(platform PRIVATE PkgConfig::SODIUM)
