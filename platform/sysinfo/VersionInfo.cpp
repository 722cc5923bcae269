/*
 * Finds four version numbers in an ELF note and presents them as a Windows version block.
 * ReadVersion opens the file, checks its header and walks the section headers, and FindNote
 * searches each note section for the matching note. The size query and GetFileVersionInfoW each do
 * this whole search anew, sharing no state. VerQueryValueW works on the filled block alone and
 * never touches the file.
 */
#include "platform/sysinfo/VersionInfo.h"

#include "platform/base/UniqueFd.h"
#include "platform/base/WinError.h"
#include "platform/fs/NativePath.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr DWORD kNoVersionInformation = 1813;
constexpr std::string_view kNoteName = "Pandrik";
constexpr std::uint32_t kVersionNoteType = 1;
// The block is its own size as a DWORD followed by the fixed information: 4 + 13 * 4 = 56 bytes.
constexpr DWORD kBlockSize = sizeof(DWORD) + sizeof(VS_FIXEDFILEINFO);
// Reads stop at this many section headers and this many bytes of notes.
constexpr std::uint16_t kMaxSections = 4096;
constexpr std::uint64_t kMaxNoteBytes = 1 << 20;

// Reads exactly `size` bytes or fails. pread may deliver less than asked for, so the loop goes on
// from where it stopped; reaching the end of the file early counts as failure, and a size of 0
// succeeds without reading.
bool ReadAt(const UniqueFd& file, std::uint64_t offset, void* buffer, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        // Offsets come from the file's own headers and can be any 64-bit value, while off_t is
        // signed: a larger one would turn negative in the cast.
        if (offset > static_cast<std::uint64_t>(INT64_MAX))
            return false;
        const ssize_t got = ::pread(file.Get(), bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Copies the value out because the offset may not be aligned for T. The caller must have checked
// that the bytes are there.
template <typename T> T Field(const std::uint8_t* bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The version note's numbers in a notes section, when it holds one.
std::optional<std::array<std::uint16_t, 4>> FindNote(const std::vector<std::uint8_t>& notes)
{
    std::size_t at = 0;
    // `at` never passes the size, as `end` is checked before it is taken over, so the subtraction
    // can't wrap. A rest shorter than the 12-byte note header ends the search.
    while (notes.size() - at >= 12) {
        const auto nameSize = Field<std::uint32_t>(notes.data(), at);
        const auto descriptionSize = Field<std::uint32_t>(notes.data(), at + 4);
        const auto type = Field<std::uint32_t>(notes.data(), at + 8);
        const std::uint64_t name = at + 12;
        // Name and description are each padded to 4 bytes. The name "Pandrik" with its zero takes
        // 8, so in a note at 0 the description starts at 20 and, being 8 long, ends at 28. The
        // 64-bit constants keep a size near the 32-bit limit from wrapping to a small one.
        const std::uint64_t description = name + ((nameSize + 3ull) & ~3ull);
        const std::uint64_t end = description + ((descriptionSize + 3ull) & ~3ull);
        if (end > notes.size())
            return std::nullopt;
        // The stored name size counts the terminating zero, which is dropped for the comparison; a
        // size of 0 must not be decremented.
        const std::string_view noteName(
            reinterpret_cast<const char*>(notes.data() + name), nameSize > 0 ? nameSize - 1 : 0);
        if (type == kVersionNoteType && noteName == kNoteName && descriptionSize == 8) {
            std::array<std::uint16_t, 4> version {};
            std::memcpy(version.data(), notes.data() + description, 8);
            return version;
        }
        at = static_cast<std::size_t>(end);
    }
    return std::nullopt;
}

// The four version numbers of a file; nullopt with the last error set when it has none.
std::optional<std::array<std::uint16_t, 4>> ReadVersion(LPCWSTR fileName)
{
    const std::optional<std::string> path = fileName ? NativePath(fileName) : std::nullopt;
    if (!path)
        return std::nullopt;
    const UniqueFd file(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    // Set ahead of the checks so that each later return of nullopt reports it. It stays set on
    // success too, so callers must go by the result.
    SetLastError(kNoVersionInformation);
    std::uint8_t header[64];
    // A 64-bit little-endian ELF file.
    if (!ReadAt(file, 0, header, sizeof header)
        || std::memcmp(header,
               "\x7f"
               "ELF",
               4)
            != 0
        || header[4] != 2 || header[5] != 1)
        return std::nullopt;
    const auto sectionOffset = Field<std::uint64_t>(header, 0x28);
    const auto sectionSize = Field<std::uint16_t>(header, 0x3A);
    const auto sectionCount = Field<std::uint16_t>(header, 0x3C);
    // Headers are stepped by the file's own entry size, which may exceed 64, but only the first 64
    // bytes of each are read.
    if (sectionSize < 64 || sectionCount > kMaxSections)
        return std::nullopt;
    for (std::uint16_t index = 0; index < sectionCount; ++index) {
        std::uint8_t section[64];
        if (!ReadAt(
                file, sectionOffset + std::uint64_t {index} * sectionSize, section, sizeof section))
            return std::nullopt;
        constexpr std::uint32_t kNoteSection = 7;
        const auto size = Field<std::uint64_t>(section, 0x20);
        // The size is checked before the vector is allocated, so a huge claimed size costs no
        // memory. Such a section is passed over and the search goes on.
        if (Field<std::uint32_t>(section, 4) != kNoteSection || size > kMaxNoteBytes)
            continue;
        std::vector<std::uint8_t> notes(static_cast<std::size_t>(size));
        if (!ReadAt(file, Field<std::uint64_t>(section, 0x18), notes.data(), notes.size()))
            continue;
        if (std::optional<std::array<std::uint16_t, 4>> version = FindNote(notes))
            return version;
    }
    return std::nullopt;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    return ReadVersion(fileName) ? kBlockSize : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data)
{
    if (!data || size < kBlockSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const std::optional<std::array<std::uint16_t, 4>> version = ReadVersion(fileName);
    if (!version)
        return FALSE;
    VS_FIXEDFILEINFO info {};
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = VS_FFI_STRUCVERSION;
    info.dwFileVersionMS = DWORD {(*version)[0]} << 16 | (*version)[1];
    info.dwFileVersionLS = DWORD {(*version)[2]} << 16 | (*version)[3];
    info.dwProductVersionMS = info.dwFileVersionMS;
    info.dwProductVersionLS = info.dwFileVersionLS;
    const DWORD blockSize = kBlockSize;
    std::memcpy(data, &blockSize, sizeof blockSize);
    std::memcpy(static_cast<std::uint8_t*>(data) + sizeof blockSize, &info, sizeof info);
    return TRUE;
}

// The result points into the caller's block, so it lasts only as long as that block does. No block
// size is passed in: the block must have been filled by GetFileVersionInfoW, whose leading DWORD
// is checked here.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || std::u16string_view(subBlock) != u"\\")
        return FALSE;
    DWORD blockSize = 0;
    std::memcpy(&blockSize, block, sizeof blockSize);
    if (blockSize < kBlockSize)
        return FALSE;
    *buffer = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(block)) + sizeof(DWORD);
    if (length)
        *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
