/*
 * Wraps libsodium's detached signature calls in the fixed-size arrays of the header. Each public
 * function runs EnsureReady before its first library call, so the library is set up once,
 * whichever thread comes first.
 */
#include "platform/crypto/Signature.h"

#include <sodium.h>

#include <cstdlib>
#include <mutex>

namespace {

void EnsureReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A positive result means the library was already set up, so only a negative one is a
        // failure.
        if (sodium_init() < 0)
            std::abort(); // no random source: nothing could be signed or checked safely
    });
}

} // namespace

bool SignatureVerify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
    const SignaturePublicKey& key)
{
    // The library call takes no signature length and reads 64 bytes, so a shorter span would be
    // read past its end.
    if (signature.size() != kSignatureSize)
        return false;
    EnsureReady();
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data())
        == 0;
}

SignatureBytes SignatureSign(
    std::span<const std::uint8_t> message, const SignatureSecretKey& secretKey)
{
    EnsureReady();
    SignatureBytes out {};
    crypto_sign_detached(out.data(), nullptr, message.data(), message.size(), secretKey.data());
    return out;
}

void SignatureNewKeyPair(SignaturePublicKey& publicKey, SignatureSecretKey& secretKey)
{
    EnsureReady();
    crypto_sign_keypair(publicKey.data(), secretKey.data());
}

SignaturePublicKey SignaturePublicKeyOf(const SignatureSecretKey& secretKey)
{
    EnsureReady();
    SignaturePublicKey out {};
    crypto_sign_ed25519_sk_to_pk(out.data(), secretKey.data());
    return out;
}
