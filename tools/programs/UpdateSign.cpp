// pdk_updatesign: signs update files for the update center. For each FILE it writes FILE.sig, the
// 64-byte detached Ed25519 signature of its bytes, with the secret key in KEYFILE (64 bytes as
// hexadecimal text, as sample/updates/sample-signing.key holds the sample key).
//   pdk_updatesign KEYFILE FILE...

#include "platform/crypto/Signature.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pdk_updatesign KEYFILE FILE...\n");
        return 2;
    }
    std::ifstream keyFile(argv[1]);
    std::string hex;
    keyFile >> hex;
    const auto key = SignatureKeyFromHex<kSignatureSecretKeySize>(hex);
    if (!key) {
        std::fprintf(stderr, "pdk_updatesign: %s holds no secret key\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "pdk_updatesign: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const SignatureBytes signature = SignatureSign(bytes, *key);
        std::ofstream out(std::string(argv[i]) + ".sig", std::ios::binary | std::ios::trunc);
        out.write(
            reinterpret_cast<const char*>(signature.data()), std::streamsize(signature.size()));
        if (!out) {
            std::fprintf(stderr, "pdk_updatesign: cannot write %s.sig\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
