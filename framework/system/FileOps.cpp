/*
 * Makes folder chains, probes whether a folder can be written to, copies streams into place, lists
 * files by wildcard and measures free space. The functions that walk a path start where RootLength
 * says its components begin and step from separator to separator. Both the write test and the copy
 * begin with CreateUniqueFile, and a copy appears under its target name only through the final
 * rename. The cancel flag and the counter for temporary names are shared by the whole process.
 */
#include "framework/system/FileOps.h"

#include "framework/base/KvAlloc.h"
#include "framework/system/AnsiPath.h"
#include "framework/system/CKvFolderListener.h"
#include "framework/system/FolderAliases.h"
#include "framework/system/Messages.h"
#include "framework/system/Processes.h"
#include "platform/base/CodePage.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/Process.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr INT kMinChunk = 65'000;
constexpr INT kMaxChunk = 1'000'000;
constexpr int kTemporaryNameTries = 100;

std::atomic<bool> g_copyCancelled {false};
// Together with the process id, this keeps temporary names apart between processes and between
// copies that overlap within this one.
std::atomic<unsigned> g_temporaryCounter {0};

bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::u16string& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Where the components of a path begin: after "\\server\share\", after "C:\", after "/", or at
// 0 for a relative path.
std::size_t RootLength(std::u16string_view path)
{
    // For "\\srv\share\dir" the scan passes "srv" to reach 6 and "share" to reach 12, where "dir"
    // begins. Each step also jumps a separator, so a path that stops at the share overshoots by
    // one and the min brings it back to the length.
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        std::size_t at = 2;
        for (int part = 0; part < 2 && at <= path.size(); ++part) {
            while (at < path.size() && !IsPathSeparator(path[at]))
                ++at;
            ++at;
        }
        return std::min(at, path.size());
    }
    if (path.size() >= 2 && path[1] == u':')
        return path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 2;
    return !path.empty() && IsPathSeparator(path[0]) ? 1 : 0;
}

std::u16string FolderOfFile(std::u16string_view file)
{
    const std::size_t cut = FindLastPathSeparator(file);
    return cut == std::u16string_view::npos ? std::u16string()
                                            : std::u16string(file.substr(0, cut));
}

// A handle closed when it goes out of scope.
struct FileCloser {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~FileCloser() { Close(); }
    void Close()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        // Resetting the handle makes a second Close do nothing, so a caller can close early,
        // before a rename or delete, and leave the early returns to the destructor.
        handle = INVALID_HANDLE_VALUE;
    }
};

// Makes a new file of a unique name in folder, exclusively; its path, or empty.
std::u16string CreateUniqueFile(
    const std::u16string& folder, std::u16string_view stem, FileCloser& file)
{
    std::u16string prefix = folder;
    if (!prefix.empty() && !IsPathSeparator(prefix.back()))
        prefix += u'\\';
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        // With process 4120 and counter 7, the stem "~writetest" becomes "~writetest4120-7.tmp".
        std::string tag = std::to_string(GetCurrentProcessId()) + "-"
            + std::to_string(g_temporaryCounter.fetch_add(1));
        std::u16string path = prefix + std::u16string(stem);
        for (const char c : tag)
            path += static_cast<char16_t>(c);
        path += u".tmp";
        // CREATE_NEW fails on a name already in use, so an existing file is neither opened nor
        // truncated. The new handle belongs to the caller through file.
        file.handle = CreateFileW(
            path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.handle != INVALID_HANDLE_VALUE)
            return path;
        // Only a name clash is worth another try; after another error, such as a missing folder, a
        // new name would fail the same way.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

std::u16string RelativeTo(std::u16string path, std::u16string_view root)
{
    // The match is exact, unit for unit, and the path must be longer than root, so root itself
    // stays whole. With root "C:\data" and path "C:\data\a.txt", cut goes from 7 to 8 and "a.txt"
    // is left.
    if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0) {
        std::size_t cut = root.size();
        if (!IsPathSeparator(root.back()) && IsPathSeparator(path[cut]))
            ++cut;
        path.erase(0, cut);
    }
    return path;
}

// Passes over the folder once for the entries that match name and, when recursing, a second time
// with "*" for the subfolders. The second pass is needed because a name such as "*.txt" would hide
// them. A folder's own matches come before those of its subfolders.
INT FindInFolder(const std::u16string& folder, std::u16string_view name, std::u16string_view root,
    CKvPointerArray* list, bool foldersOnly, bool recurse, int depth)
{
    const std::u16string prefix = folder.empty() ? folder : folder + u'\\';
    INT count = 0;
    WIN32_FIND_DATAW data {};
    const std::u16string pattern = prefix + std::u16string(name);
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string_view entry(data.cFileName);
            // In a do-while loop, continue jumps to the FindNextFileW condition, so skipped
            // entries still advance the search.
            if (entry == u"." || entry == u"..")
                continue;
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (isFolder != foldersOnly)
                continue;
            list->Add(KvDuplicateWide(RelativeTo(prefix + std::u16string(entry), root)));
            ++count;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // Every subfolder is searched, whatever its name; a link is never followed, so a cycle of
    // links cannot make the walk endless.
    constexpr int kMaxDepth = 256;
    if (!recurse || depth >= kMaxDepth)
        return count;
    const std::u16string all = prefix + u"*";
    find = FindFirstFileW(all.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return count;
    // Subfolders are gathered first and entered after FindClose, so a deep tree does not hold one
    // open search per level.
    std::vector<std::u16string> subfolders;
    do {
        const std::u16string_view entry(data.cFileName);
        if (entry != u"." && entry != u".." && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            subfolders.push_back(prefix + std::u16string(entry));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const std::u16string& subfolder : subfolders)
        count += FindInFolder(subfolder, name, root, list, foldersOnly, recurse, depth + 1);
    return count;
}

} // namespace

// The last component is taken as the file name and not made: "C:\a\b\f.txt" tries "C:\a", then
// "C:\a\b". When the folder already stands, the listeners hear once, of the whole folder. A
// failure returns at once and leaves the folders made so far in place.
bool CreateFolderPathW(const WCHAR* file)
{
    if (!file)
        return false;
    const std::u16string folder = FolderOfFile(file);
    if (folder.empty() || IsFolder(folder)) {
        if (!folder.empty())
            CKvFolderListener::TellAll(folder.c_str(), CKvFolderListener::kExisted);
        return true;
    }
    std::size_t at = RootLength(folder);
    while (at <= folder.size()) {
        std::size_t end = at;
        while (end < folder.size() && !IsPathSeparator(folder[end]))
            ++end;
        if (end > at) {
            const std::u16string part = folder.substr(0, end);
            if (IsFolder(part)) {
                CKvFolderListener::TellAll(part.c_str(), CKvFolderListener::kExisted);
            } else {
                if (!CreateDirectoryW(part.c_str(), nullptr))
                    return false;
                CKvFolderListener::TellAll(part.c_str(), CKvFolderListener::kCreated);
            }
        }
        at = end + 1;
    }
    return true;
}

bool CreateFolderPathA(const char* file)
{
    return file && CreateFolderPathW(WideFromAnsi(file).c_str());
}

// The position is written only with result 2. If "C:\a" exists but "C:\a\x" does not, "C:\a\x\y"
// gives position 5, the index of "x", and cutting there leaves "C:\a\". A path whose last
// component is a file gives 0.
INT FindExistingFolderW(const WCHAR* path, INT* position)
{
    if (!path)
        return 0;
    const std::u16string text(path);
    if (IsFolder(text))
        return 1;
    std::size_t at = RootLength(text);
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && !IsPathSeparator(text[end]))
            ++end;
        if (end > at && !Exists(text.substr(0, end))) {
            if (position)
                *position = static_cast<INT>(at);
            return 2;
        }
        at = end + 1;
    }
    return 0;
}

INT FindExistingFolderA(const char* path, INT* position)
{
    if (!path)
        return 0;
    // The position counts bytes of the narrow path: map it back from the wide one.
    const std::u16string wide = WideFromAnsi(path);
    INT widePosition = 0;
    const INT result = FindExistingFolderW(wide.c_str(), &widePosition);
    if (result == 2 && position) {
        // Only the units before the missing part are measured, since a character may take two
        // bytes in the code page: with two such characters ahead of it, wide position 5 becomes
        // byte position 7.
        const int bytes = WideCharToMultiByte(
            CP_ACP, 0, wide.c_str(), widePosition, nullptr, 0, nullptr, nullptr);
        *position = bytes;
    }
    return result;
}

bool TestFolderW(const WCHAR* path, bool writable)
{
    if (!path)
        return false;
    std::u16string folder(path);
    if (!writable) {
        WIN32_FIND_DATAW data {};
        std::u16string pattern = folder;
        if (!pattern.empty() && !IsPathSeparator(pattern.back()))
            pattern += u'\\';
        pattern += u"*.*";
        const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            return true;
        }
        return Exists(folder);
    }
    // A path that does not exist yet is judged by the part that does. A relative path missing from
    // its first component on is cut to nothing, and the probe then goes into the current folder.
    INT missing = 0;
    if (FindExistingFolderW(folder.c_str(), &missing) == 2)
        folder.resize(static_cast<std::size_t>(missing));
    // The cut leaves a trailing separator, as in "C:\a\", which is dropped here. The RootLength
    // test keeps "C:\" from shrinking to "C:", which would mean the drive's current folder.
    while (!folder.empty() && IsPathSeparator(folder.back()) && folder.size() > RootLength(folder))
        folder.pop_back();
    FileCloser file;
    const std::u16string probe = CreateUniqueFile(folder, u"~writetest", file);
    if (probe.empty())
        return false;
    // The probe was opened without sharing, so it has to be closed before it can be deleted.
    file.Close();
    DeleteFileWithEventW(probe.c_str());
    return true;
}

bool TestFolderA(const char* path, bool writable)
{
    return path && TestFolderW(WideFromAnsi(path).c_str(), writable);
}

bool CopyFileCreatingFolders(const WCHAR* source, const WCHAR* target, bool failIfExists)
{
    if (!source || !FileExists(source))
        return false;
    CKvFileInputStream stream(source);
    return CopyStreamToFile(target, &stream, failIfExists);
}

bool CopyStreamToFile(const WCHAR* target, CKvInputStream* stream, bool failIfExists)
{
    if (!target || !*target || !stream)
        return false;
    const std::u16string targetPath(target);
    // Checked early to spare a copy that could not be kept. The target may still appear while the
    // copy runs, so the rename checks again by leaving out MOVEFILE_REPLACE_EXISTING.
    if (failIfExists && Exists(targetPath))
        return false;
    // The length announced at the start is what the copy is held to at the end. A negative value
    // counts as 0, and then any regular end of the stream is complete.
    const INT length = std::max(stream->Available(), 0);
    // 1,000,000 bytes would give chunks of 10,000 and are raised to 65,000; 20,000,000 give
    // 200,000; 200,000,000 would give 2,000,000 and are held at 1,000,000.
    const INT chunk = std::clamp(length / 100, kMinChunk, kMaxChunk);
    if (!CreateFolderPathW(target))
        return false;
    FileCloser file;
    // The temporary file is made beside the target so that the rename stays on one volume.
    const std::u16string temporary = CreateUniqueFile(
        FolderOfFile(targetPath), std::u16string(PathFileName(targetPath)) + u".~copy", file);
    if (temporary.empty())
        return false;
    // Each copy has its own buffer: a copy started from a message dispatched by this one cannot
    // overwrite the chunk this one is writing.
    std::vector<BYTE> buffer(static_cast<std::size_t>(chunk));
    long long copied = 0;
    bool complete = false;
    for (;;) {
        const INT read = stream->Read(buffer.data(), chunk, 0);
        if (read < 0)
            break;
        if (read == 0) {
            complete = copied >= length;
            break;
        }
        DWORD written = 0;
        if (!WriteFile(file.handle, buffer.data(), static_cast<DWORD>(read), &written, nullptr)
            || written != static_cast<DWORD>(read))
            break;
        copied += read;
        // The windows stay responsive; a message may cancel this copy or start another one.
        PumpWaitingMessages();
        // The exchange reads and clears the request in one step, so it stops one copy and does not
        // linger for the next. As the test follows each write, a request made during the last
        // chunk still discards the copy.
        if (g_copyCancelled.exchange(false))
            break;
    }
    // The data is flushed before the rename so that the target name is not given to contents still
    // waiting to be written. The handle must be closed too, since a file opened without sharing
    // cannot be renamed.
    complete = complete && FlushFileBuffers(file.handle);
    file.Close();
    if (complete
        && MoveFileExW(temporary.c_str(), target, failIfExists ? 0 : MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    DeleteFileW(temporary.c_str());
    return false;
}

// The flag is not tied to a particular copy: when one runs inside another's message dispatch, the
// first to reach its check takes the request.
void SetCopyCancelled(bool cancelled)
{
    g_copyCancelled = cancelled;
}

// The search starts in the mask's own folder; root only shortens the texts added. "C:\data\*.txt"
// is split into "C:\data" and "*.txt", and a mask without a separator searches the current folder.
INT FindFilesByMask(
    const WCHAR* mask, const WCHAR* root, CKvPointerArray* list, bool foldersOnly, bool recurse)
{
    if (!mask || !list)
        return 0;
    const std::u16string_view text(mask);
    const std::size_t cut = FindLastPathSeparator(text);
    const std::u16string folder
        = cut == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(0, cut));
    const std::u16string_view name = cut == std::u16string_view::npos ? text : text.substr(cut + 1);
    return FindInFolder(folder, name, WideView(root), list, foldersOnly, recurse, 0);
}

// With separator ";" and root "C:\data", "a.txt;;*.log" gives "C:\data\a.txt", nothing for the
// empty item, then the matches of "C:\data\*.log". Plain items are added with their full path,
// while FindFilesByMask cuts root off its matches. An item named twice is added twice.
INT CollectFilesFromList(
    const WCHAR* list, const WCHAR* root, CKvPointerArray* files, WCHAR separator, bool recurse)
{
    if (!list || !files)
        return 0;
    const std::u16string_view text(list);
    const std::u16string_view rootText = WideView(root);
    INT count = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(separator, at);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string item(text.substr(at, end - at));
        at = end + 1;
        if (item.empty())
            continue;
        if (!IsAbsolutePath(item.c_str())) {
            std::u16string joined(rootText);
            if (!joined.empty() && !IsPathSeparator(joined.back()))
                joined += u'\\';
            item = joined + item;
        }
        if (item.find(u'*') != std::u16string::npos) {
            count += FindFilesByMask(item.c_str(), root, files, false, recurse);
        } else if (FileExists(item.c_str())) {
            files->Add(KvDuplicateWide(item));
            ++count;
        }
    }
    return count;
}

ULONGLONG GetDriveFreeSpace(const WCHAR* path)
{
    if (!path || !*path)
        return 0;
    std::u16string folder(path);
    // A path on a drive is reduced to the root, so "C:\a\b" asks about "C:\" and the folders below
    // need not exist.
    if (folder.size() >= 2 && folder[1] == u':' && !IsPathSeparator(folder[0])) {
        folder = folder.substr(0, 2) + u"\\";
    } else if (!(IsPathSeparator(folder[0]) && folder.size() > 1 && IsPathSeparator(folder[1]))) {
        // A native path: its nearest folder that exists.
        INT missing = 0;
        // With only "/data" present, "/data/new/f.bin" is cut to "/data/". A path that turns out
        // to be a file gives way to its folder, and an empty outcome to "/".
        if (FindExistingFolderW(folder.c_str(), &missing) == 2)
            folder.resize(static_cast<std::size_t>(missing));
        if (!IsFolder(folder))
            folder = FolderOfFile(folder);
        if (folder.empty())
            folder = u"/";
    }
    ULARGE_INTEGER free {};
    return GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr) ? free.QuadPart : 0;
}
