#pragma once
// Writing typed data files: the 256-byte DataFileHeader with both check bytes, and whole files
// through the platform's file calls.

#include <cstdint>
#include <span>
#include <string>

// Sets type, flags and stamp in a 256-byte header and seals it. Other fields are left as they are.
void WriteDataFileHeader(
    std::uint8_t* header, std::uint16_t type, std::uint16_t flags, std::uint32_t stamp);

// Recomputes both check bytes after the header's other fields were written.
void SealDataFileHeader(std::uint8_t* header);

// Writes `bytes` as the whole file at `path` (created or replaced). False when it fails.
bool WriteWholeFile(const std::u16string& path, std::span<const std::uint8_t> bytes);
