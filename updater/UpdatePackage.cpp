/*
 * Reads a package archive and vets the names that come with it. ReadPackageDescriptor returns the
 * version and record text from the front of the file. WalkPackage checks the same descriptor, then
 * hands the entries' chunks, summed and unscrambled, to a callback whose answers steer the walk.
 * Both read through ArchiveFile, which refuses ranges past the size taken at opening. The name
 * functions touch no file and work on strings alone.
 */
#include "updater/UpdatePackage.h"

#include "updater/UpdateFormat.h"

#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"

#include <vector>

namespace orbund {

namespace {

// A file read by position with every read bounded by its size.
class ArchiveFile {
public:
    explicit ArchiveFile(const std::string& path)
    {
        const std::u16string wide = Utf8ToWide(path);
        m_handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER size {};
        if (m_handle != INVALID_HANDLE_VALUE && GetFileSizeEx(m_handle, &size))
            m_size = std::uint64_t(size.QuadPart);
    }
    ~ArchiveFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    std::uint64_t Size() const { return m_size; }

    bool Read(std::uint64_t offset, void* out, std::size_t count)
    {
        // Testing the offset first keeps m_size - offset from wrapping. With a size of 100, offset
        // 98 and count 4 fail because only 2 bytes remain.
        if (offset > m_size || count > m_size - offset)
            return false;
        auto* bytes = static_cast<std::uint8_t*>(out);
        while (count > 0) {
            DWORD got = 0;
            // Pieces of at most 1 MiB fit a DWORD whatever the count. A read that yields nothing
            // is a failure, since count would otherwise never fall.
            const DWORD ask = DWORD(std::min<std::size_t>(count, 1u << 20));
            if (!ReadFileAt(m_handle, offset, bytes, ask, &got) || got == 0)
                return false;
            bytes += got;
            offset += got;
            count -= got;
        }
        return true;
    }
    bool ReadU8(std::uint64_t offset, std::uint8_t& value) { return Read(offset, &value, 1); }
    bool ReadU16(std::uint64_t offset, std::uint16_t& value)
    {
        std::uint8_t b[2];
        if (!Read(offset, b, 2))
            return false;
        value = std::uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool ReadU32(std::uint64_t offset, std::uint32_t& value)
    {
        std::uint8_t b[4];
        if (!Read(offset, b, 4))
            return false;
        value = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16)
            | (std::uint32_t(b[3]) << 24);
        return true;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::uint64_t m_size = 0;
};

// Adds modulo 256: 0xF0 and 0x20 make 0x110, kept as 0x10. The sum covers the bytes as stored, so
// it must be taken before Unscramble.
std::uint8_t Sum(std::span<const std::uint8_t> bytes)
{
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    return std::uint8_t(sum);
}

// XORs in place with a key byte chosen by index. The index restarts at 0 for each span, so a chunk
// decodes without the ones before it, but must be passed from its first byte.
void Unscramble(std::span<std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= updateformat::PackageKeyByte(i);
}

bool IsControl(char c)
{
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // the cast keeps UTF-8 names acceptable.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool IsBadPart(std::string_view part)
{
    if (part.empty() || part == "." || part == "..")
        return true;
    for (char c : part)
        if (c == ':' || IsControl(c))
            return true;
    return false;
}

} // namespace

std::optional<PackageDescriptor> ReadPackageDescriptor(const std::string& path)
{
    ArchiveFile file(path);
    PackageDescriptor out;
    std::uint16_t length = 0;
    if (!file.IsOpen() || !file.ReadU32(updateformat::kVersionField, out.version)
        || !file.ReadU16(updateformat::kDescriptorLengthField, length) || length == 0)
        return std::nullopt;
    // The stored length counts the checksum byte too: 5 means 4 text bytes and 1 sum. The zero
    // test above keeps the subtraction from wrapping.
    std::vector<std::uint8_t> stored(length - 1u);
    std::uint8_t sum = 0;
    if (!file.Read(updateformat::kDescriptorField, stored.data(), stored.size())
        || !file.ReadU8(updateformat::kDescriptorField + stored.size(), sum) || Sum(stored) != sum)
        return std::nullopt;
    Unscramble(stored);
    out.text.assign(stored.begin(), stored.end());
    out.text += "\r\n";
    return out;
}

int WalkPackage(const std::string& path, const WalkCallback& callback)
{
    ArchiveFile file(path);
    // Every return goes through here, so the callback gets its closing mode 0 step even after an
    // abort; its answer to that step is ignored.
    auto end = [&](int result) {
        WalkStep step;
        step.size = file.Size();
        callback(step);
        return result;
    };
    std::uint16_t length = 0;
    if (!file.IsOpen() || !file.ReadU16(updateformat::kDescriptorLengthField, length)
        || length == 0)
        return end(0);
    {
        std::vector<std::uint8_t> descriptor(length - 1u);
        std::uint8_t sum = 0;
        if (!file.Read(updateformat::kDescriptorField, descriptor.data(), descriptor.size())
            || !file.ReadU8(updateformat::kDescriptorField + descriptor.size(), sum)
            || Sum(descriptor) != sum)
            return end(0);
    }
    std::uint64_t position = updateformat::kDescriptorField + std::uint64_t(length);
    std::vector<std::uint8_t> chunk;
    std::string name;
    const std::uint64_t size = file.Size();
    while (position < size) {
        std::uint8_t nameLength = 0;
        if (!file.ReadU8(position, nameLength))
            return end(0);
        if (nameLength == 0)
            return end(1);
        name.resize(nameLength);
        std::uint32_t stamp = 0;
        std::uint32_t next = 0;
        // One length byte, the name, then 4 bytes each of stamp and next position: an entry at 100
        // with a 9-byte name has its first chunk at 118. Requiring next >= headerEnd makes a skip
        // move forward, so the walk must end.
        const std::uint64_t headerEnd = position + 1 + nameLength + 8;
        if (!file.Read(position + 1, name.data(), nameLength)
            || !file.ReadU32(position + 1 + nameLength, stamp)
            || !file.ReadU32(position + 1 + nameLength + 4, next) || headerEnd > size
            || next < headerEnd || next >= size)
            return end(0);
        std::uint64_t at = headerEnd;
        bool first = true;
        bool skipped = false;
        for (;;) {
            std::uint16_t chunkLength = 0;
            if (!file.ReadU16(at, chunkLength))
                return end(0);
            WalkStep step;
            // The name and data are views of buffers reused for later entries and chunks, so a
            // callback that needs them longer must copy them.
            step.name = name;
            step.position = at;
            step.size = size;
            step.stamp = stamp;
            if (chunkLength == 0) {
                // No chunk came before the end mark, so the entry is still announced as a first
                // chunk with empty data, and the callback can skip it as usual.
                if (first) {
                    step.mode = kWalkFirstChunk;
                    const int answer = callback(step);
                    if (answer == kWalkAbort)
                        return end(0);
                    if (answer == kWalkSkip) {
                        skipped = true;
                        break;
                    }
                }
                step.mode = kWalkEntryEnd;
                if (callback(step) == kWalkAbort)
                    return end(0);
                at += 2;
                break;
            }
            chunk.resize(chunkLength);
            std::uint8_t sum = 0;
            if (!file.Read(at + 2, chunk.data(), chunkLength)
                || !file.ReadU8(at + 2 + chunkLength, sum) || Sum(chunk) != sum)
                return end(0);
            Unscramble(chunk);
            step.mode = first ? kWalkFirstChunk : kWalkNextChunk;
            step.data = chunk;
            first = false;
            const int answer = callback(step);
            if (answer == kWalkAbort)
                return end(0);
            if (answer == kWalkSkip) {
                skipped = true;
                break;
            }
            // Past the length, the data and the sum: a 50-byte chunk at 118 is followed by the
            // next at 171.
            at += 2 + std::uint64_t(chunkLength) + 1;
        }
        position = skipped ? next : at;
    }
    return end(0); // no closing 0
}

std::optional<std::string> DownloadLocalName(std::string_view name)
{
    // "a/b/x.exe" gives "x.exe", while "a/b/" leaves an empty last part and is refused.
    const std::size_t cut = name.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (IsBadPart(last))
        return std::nullopt;
    return std::string(last);
}

bool IsSafeRelativeName(std::string_view name)
{
    if (name.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        // A leading, doubled or trailing separator yields an empty part, so "/a", "a//b" and "a/"
        // all fail, as does "a/../b".
        const std::size_t cut = name.find_first_of("/\\", start);
        if (IsBadPart(name.substr(start, cut == std::string_view::npos ? cut : cut - start)))
            return false;
        if (cut == std::string_view::npos)
            return true;
        start = cut + 1;
    }
}

std::string DerivedName(std::string_view path, std::string_view suffix)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    std::string out(path);
    // A dot before fileStart belongs to a folder: "a.b/words" becomes "a.b/words-tmp".
    if (dot == std::string_view::npos || dot < fileStart)
        out += suffix;
    else
        out.insert(dot, suffix);
    return out;
}

int CompareStamps(std::uint32_t a, std::uint32_t b)
{
    // The packing puts year, month, day, hour and minute in falling order of weight, so the
    // numbers compare as the fields do when every field is inside its range.
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace orbund
