/*
 * Wraps a C stream opened from a UTF-16 path, and answers questions about files and folders. Open
 * turns the flags into a C mode string, closes the previous stream, makes the folders a writing
 * mode needs and then opens through OpenStream. Reads, writes and seeks all share that stream's
 * single position, and they return 0 or -1 while it is null. The free functions at the end check
 * attributes first or open a short-lived stream of their own.
 */
#include "framework/base/CKvFile.h"

#include "framework/base/TextCopies.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/NativePath.h"

#include <climits>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Creates every missing folder above the file of path, top down.
void CreateMissingFolders(std::u16string_view path)
{
    // Filled from the deepest folder upwards: for "/a/b/c/d.txt" with only "/a" present it holds
    // "/a/b/c", then "/a/b".
    std::vector<std::u16string> missing;
    std::u16string folder(
        path.substr(0, FindLastPathSeparator(path) == path.npos ? 0 : FindLastPathSeparator(path)));
    while (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        missing.push_back(folder);
        const std::size_t cut = FindLastPathSeparator(folder);
        // Stops at a root or at a relative path's first part; resizing to npos would throw.
        if (cut == std::u16string::npos || cut == 0)
            break;
        folder.resize(cut);
    }
    // Reversed, because a folder can be created only once its parent exists. Failures are not
    // reported here; the fopen that follows fails instead.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        CreateDirectoryW(it->c_str(), nullptr);
}

// Returns nullptr when the path has no native form or fopen fails; the caller closes the stream.
std::FILE* OpenStream(const WCHAR* path, const char* mode)
{
    const std::optional<std::string> native = NativePath(WideView(path));
    if (!native)
        return nullptr;
    return std::fopen(native->c_str(), mode);
}

} // namespace

CKvFile::CKvFile(const WCHAR* path)
    : m_path(DuplicateWide(path))
{
}

CKvFile::~CKvFile() = default;

std::string CKvFile::BuildModeString(UINT flags)
{
    const UINT access = flags & kFileAccessMask;
    // Matters for the two writing accesses only. kFileWrite | kFileCreate | kFileBinary gives
    // "wb", while kFileWrite alone gives "a", which keeps the old content.
    const bool truncate = (flags & kFileCreate) && !(flags & kFileNoTruncate);
    std::string mode;
    switch (access) {
    case kFileRead:
        mode = "r";
        break;
    case kFileWrite:
        mode = truncate ? "w" : "a";
        break;
    case kFileReadWrite:
        mode = truncate ? "w+" : "r+";
        break;
    default:
        return mode;
    }
    if (flags & kFileBinary)
        mode += 'b';
    return mode;
}

const WCHAR* CKvFile::GetPath() const
{
    return m_path.get();
}

const WCHAR* CKvFile::GetExtension() const
{
    const std::u16string_view path = WideView(m_path.get());
    const std::size_t dot = path.rfind(u'.');
    // The result points into m_path, so it is valid only until OpenPath replaces the path.
    // "a.tar.gz" gives "gz", and a path ending in '.' gives empty text.
    return dot == path.npos ? nullptr : m_path.get() + dot + 1;
}

bool CKvFile::Open(UINT flags)
{
    const std::string mode = BuildModeString(flags);
    // Checked before Close, so unusable flags leave a stream that is already open as it was.
    if (mode.empty() || !m_path)
        return false;
    Close();
    if (mode[0] == 'w' || mode[0] == 'a')
        CreateMissingFolders(m_path.get());
    m_stream = OpenStream(m_path.get(), mode.c_str());
    if (m_stream && mode[0] == 'a')
        std::fseek(m_stream, 0, SEEK_SET); // appends still go to the end
    return m_stream != nullptr;
}

bool CKvFile::OpenPath(const WCHAR* path, UINT flags)
{
    // The copy is made before reset frees the old text, so path may be this object's own
    // GetPath(). The new path stays even when Open fails.
    m_path.reset(DuplicateWide(path));
    return Open(flags);
}

INT CKvFile::Read(void* buffer, INT size)
{
    if (!m_stream || !buffer || size <= 0)
        return 0;
    const std::size_t count = std::fread(buffer, 1, static_cast<std::size_t>(size), m_stream);
    // An error discards the count even if some bytes arrived, and is cleared so that later reads
    // are judged afresh. Reaching the end is no error: the short count is returned.
    if (std::ferror(m_stream)) {
        std::clearerr(m_stream);
        return 0;
    }
    return static_cast<INT>(count);
}

INT CKvFile::ReadLine(char* buffer, INT size)
{
    if (!m_stream || !buffer || size <= 0)
        return -1;
    INT stored = 0;
    bool readAny = false;
    // c is an int so that a 0xFF byte stays distinct from EOF.
    for (int c; (c = std::fgetc(m_stream)) != EOF;) {
        readAny = true;
        if (c == '\n' || c == '\r') {
            // Takes the second half of a pair: in "a\r\nb" the '\r' ends the line, the '\n' is
            // dropped and the next call starts at 'b'. Any other byte is pushed back.
            const int next = std::fgetc(m_stream);
            if (next != '\n' && next != '\r' && next != EOF)
                std::ungetc(next, m_stream);
            break;
        }
        if (stored < size - 1) // a longer line is cut; the rest of it is skipped
            buffer[stored++] = static_cast<char>(c);
    }
    // stored is at most size - 1, so the terminator fits. An empty line returns 0, which keeps it
    // apart from the -1 at the end of the file.
    buffer[stored] = 0;
    return readAny ? stored : -1;
}

INT CKvFile::ReadLineWide(WCHAR* buffer, INT size)
{
    if (!m_stream || !buffer || size <= 0)
        return -1;
    // Builds the unit from low byte, then high byte, whatever the machine's own order. A lone last
    // byte counts as the end.
    auto readUnit = [this](WCHAR& unit) {
        unsigned char bytes[2];
        if (std::fread(bytes, 1, 2, m_stream) != 2)
            return false;
        unit = static_cast<WCHAR>(bytes[0] | (bytes[1] << 8));
        return true;
    };
    INT stored = 0;
    bool readAny = false;
    for (WCHAR unit; readUnit(unit);) {
        readAny = true;
        if (unit == u'\n') {
            // The position is kept because stepping back over a unit takes two bytes, more than
            // ungetc guarantees.
            const long after = std::ftell(m_stream);
            WCHAR next;
            if (!readUnit(next) || next != u'\r')
                std::fseek(m_stream, after, SEEK_SET);
            break;
        }
        if (stored < size - 1)
            buffer[stored++] = unit;
    }
    buffer[stored] = 0;
    return readAny ? stored : -1;
}

INT CKvFile::Write(const void* buffer, INT size)
{
    if (!m_stream || !buffer || size <= 0)
        return 0;
    return static_cast<INT>(std::fwrite(buffer, 1, static_cast<std::size_t>(size), m_stream));
}

INT CKvFile::WriteLineWide(const WCHAR* text)
{
    if (!m_stream)
        return 0;
    // Units are split low byte first, the order ReadLineWide expects: "A" becomes 41 00 0A 00, and
    // 4 is returned.
    std::vector<unsigned char> bytes;
    for (const WCHAR unit : WideView(text)) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    bytes.push_back('\n');
    bytes.push_back(0);
    if (bytes.size() > INT_MAX)
        return 0;
    return Write(bytes.data(), static_cast<INT>(bytes.size()));
}

INT CKvFile::WriteLine(const char* text)
{
    if (!m_stream)
        return 0;
    const std::size_t length = text ? std::strlen(text) : 0;
    // Leaves room for the newline, so the returned sum cannot exceed INT_MAX.
    if (length >= INT_MAX)
        return 0;
    const INT written = length ? Write(text, static_cast<INT>(length)) : 0;
    return written + Write("\n", 1);
}

INT CKvFile::Seek(INT offset, INT origin)
{
    return m_stream ? std::fseek(m_stream, offset, origin) : -1;
}

INT CKvFile::Tell()
{
    if (!m_stream)
        return -1;
    const long position = std::ftell(m_stream);
    // A position too large for INT is reported as INT_MAX; ftell's own -1 passes through.
    return position > INT_MAX ? INT_MAX : static_cast<INT>(position);
}

void CKvFile::Close()
{
    if (!m_stream)
        return;
    std::fflush(m_stream);
    std::fclose(m_stream);
    // Cleared so that IsOpen turns false and a second Close does nothing.
    m_stream = nullptr;
}

bool FileExists(const WCHAR* path)
{
    if (!path || !*path)
        return false;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false; // a folder opens for reading on this system, but is no file
    // Attributes do not prove read access, so a trial open settles it.
    std::FILE* stream = OpenStream(path, "r");
    if (!stream)
        return false;
    std::fclose(stream);
    return true;
}

INT GetFileSize(CKvFile* file)
{
    if (!file || !file->GetPath())
        return -1;
    if (file->IsOpen()) {
        // Measured on the open stream itself, so written bytes still in its buffer count too.
        const INT position = file->Tell();
        file->Seek(0, SEEK_END);
        const INT size = file->Tell();
        file->Seek(position, SEEK_SET);
        return size;
    }
    // A separate stream is used here, so the object itself stays closed.
    std::FILE* stream = OpenStream(file->GetPath(), "rb");
    if (!stream)
        return -1;
    std::fseek(stream, 0, SEEK_END);
    const long size = std::ftell(stream);
    std::fclose(stream);
    return size < 0 ? -1 : size > INT_MAX ? INT_MAX : static_cast<INT>(size);
}

bool DirectoryExists(const WCHAR* path)
{
    std::u16string folder(WideView(path));
    // One trailing separator goes, except the one of a root ("/", "C:\\").
    if (folder.size() > 1 && IsPathSeparator(folder.back()) && folder[folder.size() - 2] != u':')
        folder.pop_back();
    if (folder.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // The first test is needed because INVALID_FILE_ATTRIBUTES has every bit set and would pass
    // the folder test alone.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
