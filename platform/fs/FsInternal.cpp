/*
 * Maps POSIX results to their Windows counterparts and matches names against wildcards. A pattern
 * first becomes a list of marked characters, then one matcher compares that list with a name; the
 * Windows rules and the plain path rules differ only in how they build the list. The error,
 * attribute and time conversions are independent of each other and keep no state. Only the errno
 * reporting reaches outside its arguments, to the thread's last error, the active listing scope
 * and the disk.
 */
#include "platform/fs/FsInternal.h"

#include "platform/base/WinError.h"
#include "platform/fs/NativePath.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace fsinternal {
namespace {

// The Windows forms of the wildcards, as the listing turns a pattern into them.
constexpr char16_t kDosStar = u'<'; // "*" before ".": any run that does not pass the last dot
constexpr char16_t kDosQm = u'>'; // "?": one character, or none at a dot or at the end
constexpr char16_t kDosDot = u'"'; // "." before a wildcard or at the end: a dot, or the end

// The characters the pattern uses literally are marked so they never take a wildcard's meaning.
std::vector<PatternChar> ConvertDosPattern(std::u16string_view pattern)
{
    std::vector<PatternChar> converted;
    // The rules below would turn this into three wildcards that also match every name, dot or no
    // dot; a lone star lets MatchConverted answer without its table.
    if (pattern == u"*.*")
        return {{u'*', true}};
    converted.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        const char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        // "*.txt" becomes kDosStar and four literals, while "a.?" becomes 'a', kDosDot, kDosQm and
        // so also matches plain "a".
        if (c == u'?')
            converted.push_back({kDosQm, true});
        else if (c == u'*')
            converted.push_back({next == u'.' ? kDosStar : u'*', true});
        else if (c == u'.' && (next == 0 || next == u'?' || next == u'*'))
            converted.push_back({kDosDot, true});
        else
            converted.push_back({c, false});
    }
    return converted;
}

bool MatchConverted(const std::vector<PatternChar>& pattern, std::u16string_view name)
{
    const std::size_t patternSize = pattern.size();
    const std::size_t nameSize = name.size();
    // Each plain character before the first wildcard and after the last takes exactly one
    // character of the name in its place: most names of a folder fail there, without the table.
    const auto same = [](char16_t p, char16_t c) { return AsciiUpper(p) == AsciiUpper(c); };
    std::size_t head = 0;
    while (head < patternSize && !pattern[head].isWildcard)
        ++head;
    if (head == patternSize) {
        // The sizes are compared first because this std::equal reads as many pattern entries as
        // the name has characters.
        return nameSize == patternSize
            && std::equal(name.begin(), name.end(), pattern.begin(),
                [&](char16_t c, const PatternChar& p) { return same(p.c, c); });
    }
    std::size_t tail = 0;
    // Stops without a bounds check: the return above leaves at least one wildcard in the pattern.
    while (!pattern[patternSize - 1 - tail].isWildcard)
        ++tail;
    // Head and tail may not share characters: "ab*ba" needs four, so "aba" fails here. This also
    // keeps the indexes of both loops below inside the name.
    if (head + tail > nameSize)
        return false;
    for (std::size_t i = 0; i < head; ++i)
        if (!same(pattern[i].c, name[i]))
            return false;
    for (std::size_t i = 1; i <= tail; ++i)
        if (!same(pattern[patternSize - i].c, name[nameSize - i]))
            return false;
    const std::size_t lastDot = name.rfind(u'.');
    // One star between the two ("*.txt"): it takes what is left, which for a star before a dot
    // must not hold the name's last dot.
    if (head + 1 + tail == patternSize && pattern[head].c == u'*')
        return true;
    // For "*.txt" and "a.b.txt" the tail is 4 of 7 characters and the last dot is at 3, which is 7
    // - 4, so the star takes "a.b".
    if (head + 1 + tail == patternSize && pattern[head].c == kDosStar)
        return lastDot == std::u16string_view::npos || lastDot < head || lastDot >= nameSize - tail;
    // matches[i][j]: pattern from i matches name from j. Filled from the ends backwards.
    const std::size_t width = nameSize + 1;
    std::vector<char> matches((patternSize + 1) * width, 0);
    auto at = [&](std::size_t i, std::size_t j) -> char& { return matches[i * width + j]; };
    // A used-up pattern matches only the used-up name; the rest of this row stays 0, so leftover
    // characters fail.
    at(patternSize, nameSize) = 1;
    // Each cell reads the row below it and the cell to its right, so both loops must run
    // downwards.
    for (std::size_t i = patternSize; i-- > 0;) {
        const PatternChar p = pattern[i];
        for (std::size_t j = nameSize + 1; j-- > 0;) {
            const bool more = j < nameSize;
            bool result = false;
            if (p.isWildcard && p.c == u'*') {
                // A star either ends here or takes one character and stays in the same row.
                result = at(i + 1, j) || (more && at(i, j + 1));
            } else if (p.isWildcard && p.c == kDosStar) {
                // Without a dot lastDot is npos, which j never equals, so this acts as a plain
                // star.
                result = at(i + 1, j) || (more && j != lastDot && at(i, j + 1));
            } else if (p.isWildcard && p.c == kDosQm) {
                // Taking nothing at a dot is what lets "a?.txt" match "a.txt".
                result = (!more || name[j] == u'.') ? at(i + 1, j) : at(i + 1, j + 1);
            } else if (p.isWildcard && p.c == kDosDot) {
                result = more ? (name[j] == u'.' && at(i + 1, j + 1)) : at(i + 1, j);
            } else if (p.isWildcard && p.c == u'?') {
                // Only MatchesPathPattern marks a '?' this way; ConvertDosPattern writes kDosQm
                // instead.
                result = more && at(i + 1, j + 1);
            } else {
                result = more && AsciiUpper(p.c) == AsciiUpper(name[j]) && at(i + 1, j + 1);
            }
            at(i, j) = result ? 1 : 0;
        }
    }
    return at(0, 0) != 0;
}

} // namespace

bool NameLess(std::u16string_view a, std::u16string_view b)
{
    // Folding to upper case puts '_' (0x5F) after the letters; folding to lower case would put it
    // before them and change the order of listings.
    const bool foldedLess = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char16_t x, char16_t y) { return AsciiUpper(x) < AsciiUpper(y); });
    if (foldedLess)
        return true;
    // Names that differ only in case are ordered by their exact characters, so "README" comes
    // before "readme" on every run.
    if (EqualsIgnoringAsciiCase(a, b))
        return a < b;
    return false;
}

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return NO_ERROR;
    // The number alone cannot show whether a folder on the way is missing; SetLastErrorFromErrno
    // decides that with the path.
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EFBIG:
        return ERROR_DISK_FULL;
    case EIO:
    default:
        return ERROR_GEN_FAILURE;
    }
}

void SetLastErrorFromErrno(int error, const std::string& nativePath)
{
    if (error != ENOENT) {
        SetLastError(ErrorFromErrno(error));
        return;
    }
    const std::string parent = NativeParentFolder(nativePath);
    struct stat status { };
    // The cheap tests come first, so stat runs only for a parent that the listing scope has not
    // read. Any failure of stat counts as a missing parent, not just ENOENT.
    const bool parentMissing = parent != "." && parent != "/"
        && !ListingHasRead(parent) && ::stat(parent.c_str(), &status) != 0;
    SetLastError(parentMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
}

DWORD AttributesFromMode(unsigned mode)
{
    constexpr DWORD kDirectory = 0x10;
    constexpr DWORD kReadOnly = 0x01;
    constexpr DWORD kNormal = 0x80;
    if (S_ISDIR(mode))
        return kDirectory;
    // Only the owner's write bit counts: 0644 gives 0x80 and 0444 gives 0x01. The normal attribute
    // is never combined with another here.
    return (mode & S_IWUSR) ? kNormal : kReadOnly;
}

namespace {
// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;
} // namespace

FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds)
{
    // Anything under 100 ns is dropped: 1 s and 250 ns gives 116444736010000002.
    const std::int64_t ticks = kUnixEpochAsFileTime + seconds * kTicksPerSecond + nanoseconds / 100;
    // Times before 1601 become 0, since a negative count would turn into a huge unsigned one.
    const auto value = static_cast<std::uint64_t>(std::max<std::int64_t>(ticks, 0));
    return FILETIME {static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

void UnixFromFileTime(const FILETIME& time, std::int64_t& seconds, long& nanoseconds)
{
    const std::uint64_t value = (std::uint64_t {time.dwHighDateTime} << 32) | time.dwLowDateTime;
    const std::int64_t ticks = static_cast<std::int64_t>(value) - kUnixEpochAsFileTime;
    seconds = ticks / kTicksPerSecond;
    std::int64_t rest = ticks % kTicksPerSecond;
    // Division rounds toward zero, so times before 1970 need a borrow to keep nanoseconds
    // non-negative: -1 tick becomes -1 s and 999999900 ns.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    nanoseconds = static_cast<long>(rest * 100);
}

// The characters are copied into m_chars, so the pattern's text need not outlive the constructor.
WildcardPattern::WildcardPattern(std::u16string_view pattern)
    : m_chars(ConvertDosPattern(pattern))
{
}

bool WildcardPattern::Matches(std::u16string_view name) const
{
    return MatchConverted(m_chars, name);
}

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name)
{
    // Converts the pattern on every call; a loop over many names should hold one WildcardPattern.
    return WildcardPattern(pattern).Matches(name);
}

bool MatchesPathPattern(std::u16string_view pattern, std::u16string_view path)
{
    std::vector<PatternChar> converted;
    converted.reserve(pattern.size());
    // Dots stay literal here, so "*.*" needs a dot in the path, unlike in a folder search.
    for (const char16_t c : pattern)
        converted.push_back({c, c == u'*' || c == u'?'});
    return MatchConverted(converted, path);
}

bool HasWildcard(std::u16string_view pattern)
{
    return pattern.find_first_of(u"*?") != std::u16string_view::npos;
}

DWORD CopyToBuffer(std::u16string_view text, LPWSTR buffer, DWORD size)
{
    // When the text does not fit, the buffer is left untouched. For "abc", size 4 returns 3 and
    // size 3 returns 4, so with a buffer given, a result below size means success.
    if (!buffer || text.size() + 1 > size)
        return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

} // namespace fsinternal
