# Signatures: libsodium's Ed25519.
pdk_system_package(SODIUM libsodium)
