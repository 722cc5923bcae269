/*
 * Maps drive letters and network share names to native folders and answers the Windows drive calls
 * from that map. Entries that are set or added are first brought into one stored form (upper-case
 * letter, share name with backslashes, root without trailing slashes), which the later comparisons
 * and lookups rely on. One mutex guards the list; it is not recursive, so code holding it must not
 * call another table function. Readers get copies, so the drive calls build text and touch the
 * disk without the lock.
 */
#include "platform/fs/Drives.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/fs/FsInternal.h"
#include "platform/fs/NativePath.h"

#include <algorithm>
#include <mutex>

#include <sys/stat.h>

using fsinternal::AsciiUpper;
using fsinternal::EqualsIgnoringAsciiCase;

namespace {

struct DriveTable {
    std::mutex mutex;
    std::vector<DriveEntry> entries;
};

std::vector<DriveEntry> DefaultEntries()
{
    return {DriveEntry {u'Z', "/", DriveKind::Fixed, u"", u""}};
}

DriveTable& Table()
{
    static DriveTable table {{}, DefaultEntries()};
    return table;
}

// The comma expression yields true after the call; the constant exists so that the registration
// runs during static initialisation.
const bool kResetRegistered = (PlatformRegisterReset(&DriveTableReset), true);

// "\\server\share" (either separator, both parts non-empty, nothing after) in the stored form
// with backslashes; empty when malformed.
std::u16string CanonicalShareName(std::u16string_view name)
{
    // The shortest accepted form has five characters, as in "\\a\b".
    if (name.size() < 5 || !IsPathSeparator(name[0]) || !IsPathSeparator(name[1]))
        return {};
    const std::u16string_view rest = name.substr(2);
    const std::size_t separator = rest.find_first_of(u"\\/");
    if (separator == 0 || separator == std::u16string_view::npos || separator + 1 == rest.size())
        return {};
    const std::u16string_view share = rest.substr(separator + 1);
    // This refuses a third part and also a trailing separator: "\\srv\data\" leaves "data\" as the
    // share. FindRoot strips one trailing separator beforehand for that reason.
    if (share.find_first_of(u"\\/") != std::u16string_view::npos)
        return {};
    return u"\\\\" + std::u16string(rest.substr(0, separator)) + u"\\" + std::u16string(share);
}

// Rewrites the entry in place and may leave it half rewritten on failure, so callers pass their
// own copy and drop it when this returns false.
bool Normalise(DriveEntry& entry)
{
    if (entry.letter != 0) {
        entry.letter = AsciiUpper(entry.letter);
        if (entry.letter < u'A' || entry.letter > u'Z')
            return false;
    }
    if (!entry.remoteName.empty()) {
        entry.remoteName = CanonicalShareName(entry.remoteName);
        if (entry.remoteName.empty())
            return false;
    }
    if (entry.letter == 0 && entry.remoteName.empty())
        return false;
    if (entry.root.empty() || entry.root[0] != '/')
        return false;
    // "/mnt/c//" becomes "/mnt/c", while the size test keeps "/" from shrinking to an empty
    // string.
    while (entry.root.size() > 1 && entry.root.back() == '/')
        entry.root.pop_back();
    return true;
}

// A letter is the key as soon as either entry has one, so a lettered and a letterless entry never
// share a slot, even with the same share name; SameShare catches that case.
bool SameSlot(const DriveEntry& a, const DriveEntry& b)
{
    if (a.letter != 0 || b.letter != 0)
        return a.letter == b.letter;
    return EqualsIgnoringAsciiCase<char16_t>(a.remoteName, b.remoteName);
}

// Two local drives both have an empty share name, and without the emptiness test they would count
// as one share.
bool SameShare(const DriveEntry& a, const DriveEntry& b)
{
    return !a.remoteName.empty() && EqualsIgnoringAsciiCase<char16_t>(a.remoteName, b.remoteName);
}

void Sort(std::vector<DriveEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const DriveEntry& a, const DriveEntry& b) {
        if ((a.letter == 0) != (b.letter == 0))
            return a.letter != 0;
        if (a.letter != b.letter)
            return a.letter < b.letter;
        return fsinternal::NameLess(a.remoteName, b.remoteName);
    });
}

// The entry a root path names: "C:", "C:\", "\\server\share", "\\server\share\".
std::optional<DriveEntry> FindRoot(std::u16string_view root)
{
    // A longer path such as "C:\data" fails this test and goes on to the share lookup, which
    // rejects it for lacking two leading separators.
    if (root.size() >= 2 && root[1] == u':'
        && (root.size() == 2 || (root.size() == 3 && IsPathSeparator(root[2]))))
        return DriveTableFindLetter(root[0]);
    if (root.size() > 2 && IsPathSeparator(root.back()))
        root.remove_suffix(1);
    return DriveTableFindShare(root);
}

bool IsFolder(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CopyOut(std::u16string_view text, LPWSTR buffer, DWORD size)
{
    if (!buffer)
        return true;
    // The size counts the terminator, so "NTFS" needs 5, and a size of 0 fails even for empty
    // text.
    if (text.size() >= size)
        return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

} // namespace

bool DriveTableSet(std::vector<DriveEntry> entries)
{
    // Each entry is normalised before it is compared with the ones ahead of it, so "c" and "C"
    // collide. The work stays on the local copy until the final move, which leaves the table
    // untouched on failure.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!Normalise(entries[i]))
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (SameSlot(entries[i], entries[j]) || SameShare(entries[i], entries[j]))
                return false;
        }
    }
    Sort(entries);
    DriveTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.entries = std::move(entries);
    return true;
}

bool DriveTableAdd(DriveEntry entry)
{
    if (!Normalise(entry))
        return false;
    DriveTable& table = Table();
    std::lock_guard lock(table.mutex);
    // The copy is edited and moved back under one lock, so an addition from another thread is not
    // lost in between.
    std::vector<DriveEntry> entries = table.entries;
    std::erase_if(entries, [&](const DriveEntry& old) { return SameSlot(old, entry); });
    // One share name maps to one folder: a share added under another letter moves there.
    std::erase_if(entries, [&](const DriveEntry& old) { return SameShare(old, entry); });
    entries.push_back(std::move(entry));
    Sort(entries);
    table.entries = std::move(entries);
    return true;
}

void DriveTableReset()
{
    DriveTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.entries = DefaultEntries();
}

std::vector<DriveEntry> DriveTableEntries()
{
    DriveTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.entries;
}

std::optional<DriveEntry> DriveTableFindLetter(char16_t letter)
{
    letter = AsciiUpper(letter);
    // The range check also keeps a letter of 0 from matching a letterless share.
    if (letter < u'A' || letter > u'Z')
        return std::nullopt;
    DriveTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const DriveEntry& entry : table.entries) {
        if (entry.letter == letter)
            return entry;
    }
    return std::nullopt;
}

std::optional<DriveEntry> DriveTableFindShare(std::u16string_view uncName)
{
    const std::u16string name = CanonicalShareName(uncName);
    if (name.empty())
        return std::nullopt;
    DriveTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Shares mapped to a letter are found as well as letterless ones. Local drives cannot match,
    // since the name sought is not empty here.
    for (const DriveEntry& entry : table.entries) {
        if (EqualsIgnoringAsciiCase<char16_t>(entry.remoteName, name))
            return entry;
    }
    return std::nullopt;
}

DWORD GetLogicalDrives()
{
    DWORD mask = 0;
    for (const DriveEntry& entry : DriveTableEntries()) {
        // A letterless entry has no bit, and its 0 would make the shift count negative. The
        // default table's Z sets bit 25, giving 0x02000000.
        if (entry.letter != 0)
            mask |= DWORD {1} << (entry.letter - u'A');
    }
    return mask;
}

DWORD GetLogicalDriveStringsW(DWORD bufferLength, LPWSTR buffer)
{
    std::u16string roots;
    for (const DriveEntry& entry : DriveTableEntries()) {
        if (entry.letter == 0)
            continue;
        roots += entry.letter;
        roots += u":\\";
        roots += u'\0';
    }
    // With Z alone the text is "Z:\" and its terminator, 4 characters: a buffer of 5 succeeds and
    // returns 4, while a shorter or null one gets 5 back.
    if (!buffer || roots.size() + 1 > bufferLength)
        return static_cast<DWORD>(roots.size() + 1);
    std::copy(roots.begin(), roots.end(), buffer);
    buffer[roots.size()] = 0;
    return static_cast<DWORD>(roots.size());
}

UINT GetDriveTypeW(LPCWSTR rootPathName)
{
    if (!rootPathName)
        return DRIVE_FIXED;
    const std::optional<DriveEntry> entry = FindRoot(rootPathName);
    if (!entry)
        return DRIVE_NO_ROOT_DIR;
    switch (entry->kind) {
    case DriveKind::Fixed:
        return DRIVE_FIXED;
    case DriveKind::Removable:
        return DRIVE_REMOVABLE;
    case DriveKind::Remote:
        return DRIVE_REMOTE;
    case DriveKind::Optical:
        return DRIVE_CDROM;
    }
    return DRIVE_UNKNOWN;
}

BOOL GetVolumeInformationW(LPCWSTR rootPathName, LPWSTR volumeNameBuffer, DWORD volumeNameSize,
    LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength, LPDWORD fileSystemFlags,
    LPWSTR fileSystemNameBuffer, DWORD fileSystemNameSize)
{
    const std::u16string_view root = rootPathName ? std::u16string_view(rootPathName) : u"";
    const std::optional<DriveEntry> entry = FindRoot(root);
    if (!entry) {
        // Two leading separators mark the name as a share and so decide the error. A null root
        // counts as empty and ends as ERROR_PATH_NOT_FOUND.
        SetLastError(root.size() >= 2 && IsPathSeparator(root[0]) && IsPathSeparator(root[1])
                ? ERROR_BAD_NETPATH
                : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!IsFolder(entry->root)) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    const std::u16string_view fileSystem = entry->kind == DriveKind::Optical ? u"CDFS"
        : entry->kind == DriveKind::Removable                                ? u"FAT32"
                                                                             : u"NTFS";
    // The label goes first, so it may already be written when the file-system name does not fit.
    if (!CopyOut(entry->label, volumeNameBuffer, volumeNameSize)
        || !CopyOut(fileSystem, fileSystemNameBuffer, fileSystemNameSize)) {
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    if (volumeSerialNumber) {
        // A stable number per drive: the root folder's name hashed (FNV-1a).
        DWORD hash = 2166136261u;
        // The cast keeps bytes above 0x7F from being sign-extended into the upper bits where char
        // is signed. Only the root is hashed, so two drives on one folder get the same number.
        for (const char c : entry->root)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        *volumeSerialNumber = hash;
    }
    if (maximumComponentLength)
        *maximumComponentLength = 255;
    if (fileSystemFlags) {
        *fileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK
            | (entry->kind == DriveKind::Optical ? FILE_READ_ONLY_VOLUME : 0);
    }
    SetLastError(NO_ERROR);
    return TRUE;
}

DWORD WNetGetConnectionW(LPCWSTR localName, LPWSTR remoteName, LPDWORD length)
{
    if (!localName || !length)
        return ERROR_INVALID_PARAMETER;
    const std::u16string_view name(localName);
    if (name.size() != 2 || name[1] != u':')
        return ERROR_BAD_DEVICE;
    const std::optional<DriveEntry> entry = DriveTableFindLetter(name[0]);
    if (!entry)
        return ERROR_BAD_DEVICE;
    if (entry->remoteName.empty())
        return ERROR_NOT_CONNECTED;
    // "\\srv\data" has 10 characters and needs 11. A null buffer serves to ask for that size; on
    // success *length stays as the caller set it.
    const DWORD needed = static_cast<DWORD>(entry->remoteName.size() + 1);
    if (!remoteName || *length < needed) {
        *length = needed;
        return ERROR_MORE_DATA;
    }
    std::copy(entry->remoteName.begin(), entry->remoteName.end(), remoteName);
    remoteName[entry->remoteName.size()] = 0;
    return NO_ERROR;
}
