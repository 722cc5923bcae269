/*
 * Converts engine-text names to UTF-16, opens files by them and hands out a data file's handle
 * only after its header has passed the checks. The existence probe and the opening share
 * DataFileWideName, so both understand a name alike. LdOpenFile is LdOpenFileWithHead with a
 * buffer of exactly one header. DataFilePath opens nothing: it builds a path for its caller to
 * open.
 */
#include "engine/files/DataFile.h"

#include "engine/EngineReset.h"
#include "engine/files/DataFileFormat.h"
#include "engine/text/EngineText.h"
#include "platform/fs/FileApi.h"

#include <cstring>
#include <string>

namespace {

// A successful open does not clear this, so it is meaningful only after a failure.
int g_errorNumber = 0;

void ResetErrorNumber()
{
    g_errorNumber = 0;
}

// The initialiser registers the reset during static initialisation; the bool exists only to make
// it run.
const bool kResetRegistered = [] {
    EngineRegisterReset(&ResetErrorNumber);
    return true;
}();

} // namespace

bool DataFileWideName(const char* name, char16_t (&wide)[kDataFileNameChars + 1])
{
    std::size_t length = 0;
    for (const char* p = name; *p;) {
        char16_t ch = 0;
        // A plain ASCII character (not an escape's backslash) is its own value: most names
        // are all plain, and the text reader would weigh each character's kind.
        if (const auto byte = static_cast<unsigned char>(*p); byte < 0x80 && byte != '\\') {
            ch = byte;
            ++p;
        } else {
            p = TextDecodeChar(p, ch);
        }
        // A zero stored here would end the wide name early.
        if (ch == 0)
            continue;
        // Tested before the write: 255 characters fit and the 256th fails. The array is then left
        // without a terminator and must not be used.
        if (length == kDataFileNameChars)
            return false;
        wide[length++] = ch;
    }
    wide[length] = 0;
    return true;
}

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A file (not a folder) by that name: its attributes are asked for, the file is not opened (the
// caller opens the path it is given, and a probe that opened it would open it twice).
bool FileExists(const char* path)
{
    char16_t wide[kDataFileNameChars + 1];
    if (!DataFileWideName(path, wide))
        return false;
    const DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// folder + name + suffix into `path`; false when it does not fit the caller's buffer.
bool JoinPath(std::string& path, const char* folder, const char* name, const char* suffix,
    std::size_t capacity)
{
    path.assign(folder);
    path.append(name);
    path.append(suffix ? suffix : "");
    // Strictly less, to leave room for the zero: a buffer of 10 takes a path of 9.
    return path.size() < capacity;
}

} // namespace

int EngineErrorNumber()
{
    return g_errorNumber;
}
void EngineSetErrorNumber(int error)
{
    g_errorNumber = error;
}

HANDLE LdCreateFile(const char* name, DWORD access, DWORD disposition)
{
    if (!name)
        return INVALID_HANDLE_VALUE;
    char16_t wide[kDataFileNameChars + 1];
    if (!DataFileWideName(name, wide)) {
        // No system call has failed at this point, so the reason is set by hand for callers that
        // ask GetLastError.
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(
        wide, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE LdOpenFile(std::uint8_t* header, const char* name, std::uint16_t type)
{
    std::size_t read = 0;
    return LdOpenFileWithHead(std::span(header, kDataFileHeaderSize), read, name, type);
}

HANDLE LdOpenFileWithHead(
    std::span<std::uint8_t> head, std::size_t& read, const char* name, std::uint16_t type)
{
    read = 0;
    if (!name || head.size() < kDataFileHeaderSize || head.size() > 0xFFFFFFFFu)
        return INVALID_HANDLE_VALUE;
    HANDLE file = LdCreateFile(name, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        g_errorNumber = kErrorCannotOpen;
        return INVALID_HANDLE_VALUE;
    }
    auto fail = [file](int error) {
        CloseHandle(file);
        g_errorNumber = error;
        return INVALID_HANDLE_VALUE;
    };
    DWORD bytesRead = 0;
    // Only the header must be complete: asking for 4096 bytes of a 1000-byte file succeeds with
    // `read` 1000.
    if (!ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &bytesRead, nullptr)
        || bytesRead < kDataFileHeaderSize)
        return fail(kErrorShortOrWrongType);
    const std::uint8_t* header = head.data();
    const std::uint16_t flags = LoadLe16(header + kHeaderFlagsField);
    const std::uint32_t stamp = LoadLe32(header + kHeaderStampField);
    // Both check bytes are tested before the type. For stamp 0 and flags 0x0100 the second must be
    // 7 * 256 mod 113 = 97.
    if (DataFileCheck1(header) != header[kHeaderCheck1Field]
        || DataFileCheck2(stamp, flags) != header[kHeaderCheck2Field])
        return fail(kErrorBadCheck);
    if (LoadLe16(header + kHeaderTypeField) != type && type != kTypeAny)
        return fail(kErrorShortOrWrongType);
    // A header of zeros has matching check bytes, both 0, and would pass with kTypeAny; this test
    // refuses it.
    if ((flags & kHeaderFlagsRequiredMask) == 0)
        return fail(kErrorBadCheck);
    read = bytesRead;
    return file;
}

std::size_t LdReadRecords(HANDLE file, void* buffer, std::size_t count, std::size_t size)
{
    // Dividing avoids an overflowing product: at size 256 the most is 16777215 records.
    if (size == 0 || count > 0xFFFFFFFFu / size)
        return 0;
    DWORD bytesRead = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(count * size), &bytesRead, nullptr))
        return 0;
    // An incomplete last record is not counted, though the file position has moved past its bytes.
    return bytesRead / size;
}

int DataFilePath(const char* folders, char* out, const char* end, const char* name,
    const char* suffix, unsigned flags)
{
    if (!out || out >= end)
        return 0;
    *out = 0;
    if (!name)
        return 0;
    const std::size_t capacity = static_cast<std::size_t>(end - out);
    const bool tested = (flags & (kPathTryEveryFolder | kPathTestFirstFolder)) != 0;
    const char* writtenSuffix = (flags & kPathWithoutSuffix) ? "" : suffix;
    std::string path;

    bool hasSeparator = false;
    for (const char* p = name; *p; ++p)
        hasSeparator = hasSeparator || IsSeparator(*p);

    if (hasSeparator || !folders) {
        // The full name must fit even when the suffix is then left off: "abcdef" with ".dat" fails
        // in a buffer of 10.
        if (!JoinPath(path, "", name, suffix, capacity))
            return 0;
        const int found = !tested || FileExists(path.c_str()) ? 1 : 0;
        if (!JoinPath(path, "", name, writtenSuffix, capacity))
            return 0;
        std::memcpy(out, path.c_str(), path.size() + 1);
        return found;
    }
    if (*folders == 0)
        return 0;

    // Stays the first folder when no file is found, so that path is still written, with a result
    // of 0.
    const char* chosen = folders; // the folder whose path is written
    int found = 1;
    if (tested) {
        found = 0;
        for (const char* folder = folders; *folder; folder += std::strlen(folder) + 1) {
            // One folder whose path does not fit ends the search with an empty path, even if a
            // later one would fit.
            if (!JoinPath(path, folder, name, suffix, capacity))
                return 0;
            if (FileExists(path.c_str())) {
                chosen = folder;
                found = 1;
                break;
            }
            if (!(flags & kPathTryEveryFolder))
                break;
        }
    }
    if (!JoinPath(path, chosen, name, writtenSuffix, capacity))
        return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return found;
}
