#pragma once
// The update center's files as they lie on the update server and in the download folder: the
// package archive (".bin") and the update description ("config.txt"). The reader of the update
// center and the writers in tools/updatepack include this one header, so what is written is what
// is checked.
//
// Package archive, all numbers little-endian:
//   OFFSET        SIZE   FIELD
//        0           4   update-center version the package belongs to (a<<24 | b<<16 | c<<8 | d)
//        4           2   L, length of the descriptor block, at least 1
//        6       L - 1   descriptor text (update record lines), scrambled with kPackageKey
//    6+L-1           1   checksum: sum mod 256 of the L - 1 stored bytes
//      6+L         ...   entries, then one byte 0
// Entry: u8 n (0 ends the archive), n bytes of name, u32 packed local time stamp (0 = none), u32
// absolute position of the next entry, then chunks: u16 m (0 ends the entry), m bytes scrambled
// with kPackageKey (the key index restarts at 0 in every chunk), u8 sum mod 256 of the m stored
// bytes.
//
// Update description: line 1 the version "a.b.c.d", line 2 the update center's own package (each
// ended by CR LF), then the body from the byte after the second line's end, scrambled byte by
// byte: with n the bytes still to go (the body's length for the first byte, 1 for the last),
// k = (c - c * n) mod 256 with c = kDescriptionKey; stored = plain XOR k, except that a plain byte
// equal to k is stored as it is (the XOR would give 0). The same rule unscrambles, so a body
// cannot carry a NUL.

#include <cstddef>
#include <cstdint>

namespace updateformat {

inline constexpr std::uint8_t kPackageKey[4] = {0x5C, 0x2E, 0x91, 0xA7};
inline constexpr std::uint8_t kDescriptionKey = 0x6B;

inline constexpr std::size_t kVersionField = 0;
inline constexpr std::size_t kDescriptorLengthField = 4;
inline constexpr std::size_t kDescriptorField = 6;
inline constexpr std::size_t kEntryStampSize = 4;
inline constexpr std::size_t kEntryNextSize = 4;
inline constexpr std::size_t kChunkLengthSize = 2;
inline constexpr std::size_t kMaxChunk = 0xFFFF;
inline constexpr std::size_t kMaxEntryName = 0xFF;
inline constexpr std::size_t kMaxDescriptor = 0xFFFF - 1; // L - 1 with L in 16 bits

inline constexpr std::size_t kMaxOwnPackageLine = 259;

constexpr std::uint32_t PackVersion(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return (std::uint32_t(a & 0xFF) << 24) | (std::uint32_t(b & 0xFF) << 16)
        | (std::uint32_t(c & 0xFF) << 8) | std::uint32_t(d & 0xFF);
}

// Packed local time: (year - 1900) << 20 | month << 16 | day << 11 | hour << 6 | minute.
constexpr std::uint32_t PackTimeStamp(int year, int month, int day, int hour, int minute)
{
    return (std::uint32_t(year - 1900) << 20) | (std::uint32_t(month) << 16)
        | (std::uint32_t(day) << 11) | (std::uint32_t(hour) << 6) | std::uint32_t(minute);
}

constexpr std::uint8_t PackageKeyByte(std::size_t index)
{
    return kPackageKey[index % 4];
}

// The description key for the byte with `remaining` bytes still to go, this one included.
constexpr std::uint8_t DescriptionKeyByte(std::size_t remaining)
{
    return std::uint8_t(kDescriptionKey - kDescriptionKey * remaining);
}

// Scrambles or unscrambles (the rule is its own inverse) a description byte.
constexpr std::uint8_t DescriptionByte(std::uint8_t in, std::size_t remaining)
{
    const std::uint8_t out = std::uint8_t(in ^ DescriptionKeyByte(remaining));
    return out == 0 ? in : out;
}

} // namespace updateformat
