#pragma once
// Detached Ed25519 signatures: a 64-byte signature over the exact bytes of a file, checked
// against a 32-byte public key. The update center verifies every file it takes from its source;
// the build's signing tool makes the signatures with a 64-byte secret key (seed and public key).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::size_t kSignaturePublicKeySize = 32;
inline constexpr std::size_t kSignatureSecretKeySize = 64;

using SignaturePublicKey = std::array<std::uint8_t, kSignaturePublicKeySize>;
using SignatureSecretKey = std::array<std::uint8_t, kSignatureSecretKeySize>;
using SignatureBytes = std::array<std::uint8_t, kSignatureSize>;

// True when `signature` is a valid signature of `message` by the holder of `key`. A signature
// that is not exactly 64 bytes is never valid.
bool SignatureVerify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
    const SignaturePublicKey& key);

// The signature of `message` with `secretKey`.
SignatureBytes SignatureSign(
    std::span<const std::uint8_t> message, const SignatureSecretKey& secretKey);

// A new key pair from the system's random source (for tests and the signing tool).
void SignatureNewKeyPair(SignaturePublicKey& publicKey, SignatureSecretKey& secretKey);

// The public half of a secret key.
SignaturePublicKey SignaturePublicKeyOf(const SignatureSecretKey& secretKey);

// Hexadecimal text of 2 * N digits to bytes, or nothing when the text is not exactly that.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> SignatureKeyFromHex(std::string_view hex)
{
    if (hex.size() != 2 * N)
        return std::nullopt;
    std::array<std::uint8_t, N> out {};
    for (std::size_t i = 0; i < N; ++i) {
        int value = 0;
        for (char c : hex.substr(2 * i, 2)) {
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                return std::nullopt;
        }
        out[i] = std::uint8_t(value);
    }
    return out;
}
