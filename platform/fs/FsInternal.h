#pragma once
// Helpers shared by the file-system calls of this folder; not for use outside platform/fs.

#include "platform/base/WinTypes.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace fsinternal {

// True while a fault is set (platform/fs/FaultInjection.h). The busiest file calls test it before
// calling into the fault list, so a run without faults pays one load and one branch.
extern std::atomic<bool> g_anyFault;
inline bool AnyFaultSet()
{
    return g_anyFault.load(std::memory_order_relaxed);
}

template <typename Char> constexpr Char AsciiUpper(Char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

// Equal ignoring ASCII case (other characters compare exactly; UTF-8 bytes above 0x7F too).
template <typename Char>
bool EqualsIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

// The order of listings: ignoring ASCII case first, then exactly, so it is total.
bool NameLess(std::u16string_view a, std::u16string_view b);

// A path taken apart: its prefix and its components, with "." removed and ".." applied.
enum class PathPrefix { Relative, NativeRoot, Drive, Share };
struct ParsedPath {
    PathPrefix prefix = PathPrefix::Relative;
    char16_t driveLetter = 0; // Drive: upper case
    std::u16string shareName; // Share: "\\server\share" as written
    std::vector<std::u16string> components;
    bool endsWithSeparator = false;
};
ParsedPath ParsePath(std::u16string_view path);

// The native folder a parsed path's prefix stands for ("" for a relative path), or false with
// the last error set when the drive or share is not in the table.
bool PrefixRoot(const ParsedPath& parsed, std::string& root, std::string* message);

// The native form of a path that converts as a whole, character for character with '\' written
// as '/' (no drive or share, no empty, "." or ".." component, no separator at its end): what
// NativePath gives for it when it exists as given. False, `native` untouched, for other paths.
bool PlainNativePath(std::u16string_view path, std::string& native);

// What a caller found opening a plain path as given, without creating: the path's native form
// (PlainNativePath) and the open's error, ENOENT or ENOTDIR. A status call of the same path
// walks it the same way and would fail the same.
struct PlainPathMissing {
    const std::string& native;
    int error;
};

// NativePath, and the status of the path it gives (stat, or lstat for a link that leads
// nowhere) in `status`; `exists` false (errno telling why) when there is nothing by that name.
// A path that exists as given is looked at once; one a caller found missing (`missing`, of this
// path) is not looked at again by stat.
std::optional<std::string> NativePathStatus(std::u16string_view windowsOrNativePath,
    struct stat& status, bool& exists, const PlainPathMissing* missing = nullptr);

// The Windows error number for an errno value.
DWORD ErrorFromErrno(int error);

// Sets the last error from errno; for ENOENT it tells a missing file (ERROR_FILE_NOT_FOUND) from
// a missing folder on the way (ERROR_PATH_NOT_FOUND) by looking at the parent of nativePath.
void SetLastErrorFromErrno(int error, const std::string& nativePath);

// The Windows attributes of a file with this st_mode: FILE_ATTRIBUTE_DIRECTORY for folders,
// FILE_ATTRIBUTE_READONLY for files the owner cannot write, else FILE_ATTRIBUTE_NORMAL.
DWORD AttributesFromMode(unsigned mode);

// FILETIME (100 ns since 1601) from seconds and nanoseconds since 1970, and back.
FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds);
void UnixFromFileTime(const FILETIME& time, std::int64_t& seconds, long& nanoseconds);

// The characters of a pattern as matching reads them: a literal character, or a wildcard in its
// Windows form.
struct PatternChar {
    char16_t c;
    bool isWildcard;
};

// A Windows wildcard pattern ('*', '?', "*.*") converted once, for a search that matches every
// name of a folder against it, ignoring ASCII case.
class WildcardPattern {
public:
    explicit WildcardPattern(std::u16string_view pattern);
    bool Matches(std::u16string_view name) const;

private:
    std::vector<PatternChar> m_chars;
};

// Windows wildcard matching of one name against one pattern, as WildcardPattern matches it.
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name);
bool HasWildcard(std::u16string_view pattern);

// Plain wildcard matching of a whole path: '*' any run (separators too), '?' one character,
// ignoring ASCII case.
bool MatchesPathPattern(std::u16string_view pattern, std::u16string_view path);

// Copies text with a terminator into a caller's buffer of `size` characters. Returns the length
// written without the terminator, or the size needed including it when it does not fit.
DWORD CopyToBuffer(std::u16string_view text, LPWSTR buffer, DWORD size);

// The folder listings of the thread's FsListingScope (platform/fs/ListingScope.h). The entry of
// `folder` whose name equals `name` ignoring ASCII case ("" when none does), or nullopt when no
// scope is active and the caller reads the folder itself.
std::optional<std::string> ListedIgnoringCase(const std::string& folder, const std::string& name);
// What the active scope's listings already read tell, reading nothing. A folder the scope has
// read is taken to be there, and a name its folder lacks in every case to be no link either: a
// caller that found no file by the exact name asks nothing more of the system.
// Whether the scope has read `folder` (false without a scope, or when there was no folder).
bool ListingHasRead(const std::string& folder);
// Calls `visit` with each name in `folder` (each in its own case, "." and ".." left out) for a
// folder search, when the active scope's searches take its listings (the folder is listed for
// the scope now if it was not yet), and returns true; false, calling nothing, when they do not
// or the folder could not be read. The names are the listing's own, not copies: `visit` must
// not create, rename or delete files.
bool VisitListedNamesToSearch(
    const std::string& folder, const std::function<void(const std::string&)>& visit);
// Unknown when the scope has not read the path's folder; else whether that folder holds the
// path's last name in any case.
enum class ListedName { Unknown, Present, Absent };
ListedName ListedNameOf(const std::string& nativePath);
// Whether the active scope's searches take its listings and its listing of the path's folder
// lacks the path's last name in every case: the path is then taken not to exist, unasked.
bool ListedAbsentToListedSearches(const std::string& nativePath);
// What the file calls changed, told to the active scope (nothing without one): a name made (a
// file, link or folder) and a name removed (a folder's listings beneath it are dropped too).
void ListingNoteCreated(const std::string& nativePath);
void ListingNoteRemoved(const std::string& nativePath);

} // namespace fsinternal
