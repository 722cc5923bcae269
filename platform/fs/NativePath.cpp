#include "platform/fs/NativePath.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/FsInternal.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

using fsinternal::ParsedPath;
using fsinternal::PathPrefix;

namespace {

bool Exists(const std::string& path)
{
    struct stat status { };
    return ::lstat(path.empty() ? "." : path.c_str(), &status) == 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The entry of a folder whose name equals `name` ignoring ASCII case; the smallest such name when
// several do, so the answer does not depend on the file system's order. Empty when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name)
{
    if (std::optional<std::string> listed = fsinternal::ListedIgnoringCase(folder, name))
        return std::move(*listed);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view candidate(entry->d_name);
        if (!fsinternal::EqualsIgnoringAsciiCase<char>(candidate, name))
            continue;
        if (best.empty() || candidate < best)
            best = candidate;
    }
    return best;
}

} // namespace

namespace fsinternal {

ParsedPath ParsePath(std::u16string_view path)
{
    ParsedPath parsed;
    std::u16string_view rest = path;
    if (rest.size() >= 2 && rest[1] == u':' && AsciiUpper(rest[0]) >= u'A'
        && AsciiUpper(rest[0]) <= u'Z') {
        parsed.prefix = PathPrefix::Drive;
        parsed.driveLetter = AsciiUpper(rest[0]);
        rest.remove_prefix(2);
    } else if (rest.size() >= 2 && IsPathSeparator(rest[0]) && IsPathSeparator(rest[1])) {
        parsed.prefix = PathPrefix::Share;
        // "\\server\share": the server runs to the next separator, the share to the one after.
        std::size_t shareEnd = rest.size();
        const std::size_t serverEnd = rest.find_first_of(u"\\/", 2);
        if (serverEnd != std::u16string_view::npos)
            shareEnd = std::min(rest.find_first_of(u"\\/", serverEnd + 1), rest.size());
        parsed.shareName = std::u16string(rest.substr(0, shareEnd));
        rest.remove_prefix(shareEnd);
    } else if (!rest.empty() && IsPathSeparator(rest[0])) {
        parsed.prefix = PathPrefix::NativeRoot;
    }
    parsed.endsWithSeparator = !rest.empty() && IsPathSeparator(rest.back());
    const bool rooted = parsed.prefix != PathPrefix::Relative;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos)
            end = rest.size();
        const std::u16string_view component = rest.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == u".")
            continue;
        if (component == u"..") {
            if (!parsed.components.empty() && parsed.components.back() != u"..")
                parsed.components.pop_back();
            else if (!rooted)
                parsed.components.emplace_back(component);
            continue; // ".." at a root stays at the root
        }
        parsed.components.emplace_back(component);
    }
    return parsed;
}

bool PrefixRoot(const ParsedPath& parsed, std::string& root, std::string* message)
{
    switch (parsed.prefix) {
    case PathPrefix::Relative:
        root.clear();
        return true;
    case PathPrefix::NativeRoot:
        root.assign(1, '/');
        return true;
    case PathPrefix::Drive: {
        const std::optional<DriveEntry> entry = DriveTableFindLetter(parsed.driveLetter);
        if (!entry) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            if (message) {
                *message = "drive ";
                *message += static_cast<char>(parsed.driveLetter);
                *message += ": is not in the drive table";
            }
            return false;
        }
        root = entry->root;
        return true;
    }
    case PathPrefix::Share: {
        const std::optional<DriveEntry> entry = DriveTableFindShare(parsed.shareName);
        if (!entry) {
            SetLastError(ERROR_BAD_NETPATH);
            if (message)
                *message = "share " + WideToUtf8(parsed.shareName) + " is not in the drive table";
            return false;
        }
        root = entry->root;
        return true;
    }
    }
    return false;
}

} // namespace fsinternal

namespace {

// stat, or lstat for a link that leads nowhere (the link itself exists): true when there is an
// entry by that name, as Exists tells, with its status. A name the thread's listing scope has
// seen its folder lack in every case is no link either (errno stays stat's); where the scope's
// searches take its listings, such a name is not asked for at all (errno ENOENT). A nonzero
// `statError` is what stat is known to fail with (see NativePathStatus), and stat is not asked.
bool StatEntry(const std::string& path, struct stat& status, int statError = 0)
{
    // (With `statError`, a name not asked for is Absent below, and errno is ENOENT as here.)
    if (statError != 0) {
        errno = statError;
    } else if (fsinternal::ListedAbsentToListedSearches(path)) {
        errno = ENOENT;
        return false;
    } else if (::stat(path.c_str(), &status) == 0) {
        return true;
    }
    if (fsinternal::ListedNameOf(path) == fsinternal::ListedName::Absent)
        return false;
    return ::lstat(path.c_str(), &status) == 0;
}

// The folder is there: its listing scope has read it, or it exists now.
bool FolderExists(const std::string& folder)
{
    return fsinternal::ListingHasRead(folder) || Exists(folder);
}

// The status the caller of ResolvePath asked for: of the path it returns.
struct StatusWanted {
    struct stat& status;
    bool& exists;
    const fsinternal::PlainPathMissing* missing; // see NativePathStatus
};

// ToNativePath; with `wanted`, also the status of the path returned. A plain path is then
// checked with StatEntry instead of Exists (the same answer), so a path that exists as given
// costs one call, and one that exists in no case is not looked at again.
Expected<std::string, PathError> ResolvePath(
    std::u16string_view path, const std::optional<StatusWanted>& wanted)
{
    if (path.empty())
        return Unexpected(PathError {ERROR_PATH_NOT_FOUND, "the path is empty"});
    if (path.find(u'\0') != std::u16string_view::npos)
        return Unexpected(PathError {ERROR_INVALID_NAME, "the path holds a null character"});
    // Most paths name a file that exists as given: one conversion, one check.
    std::string whole;
    int wholeError = 0; // errno of the check of `whole` when it found nothing
    const fsinternal::PlainPathMissing* missing = wanted ? wanted->missing : nullptr;
    if (missing)
        whole = missing->native;
    if (missing || fsinternal::PlainNativePath(path, whole)) {
        // (A folder the thread's listing scope has read is there, as FolderExists tells.)
        const bool found = wanted ? StatEntry(whole, wanted->status, missing ? missing->error : 0)
                                  : FolderExists(whole);
        if (found) {
            if (wanted)
                wanted->exists = true;
            return whole;
        }
        wholeError = errno;
    }
    auto finish = [&](std::string resolved) -> Expected<std::string, PathError> {
        if (!wanted)
            return resolved;
        if (wholeError != 0 && resolved == whole) {
            wanted->exists = false;
            errno = wholeError;
        } else {
            wanted->exists = StatEntry(resolved.empty() ? "." : resolved, wanted->status);
        }
        return resolved;
    };
    // A plain path whose folder exists as given (an optional file probed for, most often): only
    // its last component is looked for, in that folder, as the component by component search
    // below would do it.
    bool folderMissing = false;
    if (wholeError != 0) {
        const std::size_t slash = whole.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            std::string folder = whole.substr(0, slash);
            if (FolderExists(folder)) {
                const std::string found = FindIgnoringCase(folder, whole.substr(slash + 1));
                return finish(found.empty() ? whole : Join(folder, found));
            }
            folderMissing = true;
        }
    }
    const ParsedPath parsed = fsinternal::ParsePath(path);
    std::string root;
    std::string message;
    if (!fsinternal::PrefixRoot(parsed, root, &message))
        return Unexpected(PathError {GetLastError(), std::move(message)});

    std::vector<std::string> components;
    components.reserve(parsed.components.size());
    std::string asGiven = root;
    for (const std::u16string& component : parsed.components) {
        components.push_back(WideToUtf8(component));
        asGiven = Join(asGiven, components.back());
    }
    if (components.empty())
        return finish(asGiven.empty() ? std::string(".") : asGiven);
    // A plain path was checked as given above (the same text).
    const bool checkedAsGiven = !whole.empty() && whole == asGiven;
    if (!checkedAsGiven && FolderExists(asGiven))
        return finish(asGiven);

    // Data files were named without regard to case: find each component in any case, and keep
    // the rest as given from the first one that exists in no case. Most often only the last
    // component is missing (an optional file probed for): when its folder exists as given, the
    // search starts there.
    std::string resolved = root;
    std::size_t first = 0;
    if (components.size() > 1 && !folderMissing) {
        std::string folder = root;
        for (std::size_t i = 0; i + 1 < components.size(); ++i)
            folder = Join(folder, components[i]);
        if (Exists(folder)) {
            resolved = std::move(folder);
            first = components.size() - 1;
        }
    }
    for (std::size_t i = first; i < components.size(); ++i) {
        const std::string exact = Join(resolved, components[i]);
        // The path as given does not exist: when every component before the last was found as
        // given, the last one needs no second check.
        const bool knownMissing = i == first && i + 1 == components.size();
        if (components[i] == ".." || (!knownMissing && Exists(exact))) {
            resolved = exact;
            continue;
        }
        const std::string found = FindIgnoringCase(resolved, components[i]);
        if (found.empty()) {
            for (std::size_t j = i; j < components.size(); ++j)
                resolved = Join(resolved, components[j]);
            break;
        }
        resolved = Join(resolved, found);
    }
    return finish(std::move(resolved));
}

} // namespace

Expected<std::string, PathError> ToNativePath(std::u16string_view path)
{
    return ResolvePath(path, std::nullopt);
}

namespace fsinternal {

bool PlainNativePath(std::u16string_view path, std::string& native)
{
    if (path.empty()
        || (path.size() >= 2
            && (path[1] == u':' || (IsPathSeparator(path[0]) && IsPathSeparator(path[1])))))
        return false;
    // One pass, a byte a character, for the usual ASCII path; each component is checked at its
    // end (a separator at the path's end leaves an empty one).
    std::string converted(path.size(), '\0');
    bool ascii = true;
    std::size_t componentStart = 0;
    if (IsPathSeparator(path[0])) {
        converted[0] = '/';
        componentStart = 1;
    }
    for (std::size_t i = componentStart; i <= path.size(); ++i) {
        const char16_t c = i < path.size() ? path[i] : u'/';
        if (!IsPathSeparator(c)) {
            if (c >= 0xD800 && c <= 0xDFFF)
                return false;
            ascii = ascii && c < 0x80;
            converted[i] = static_cast<char>(c);
            continue;
        }
        const std::size_t length = i - componentStart;
        if (length == 0
            || (length <= 2 && path[componentStart] == u'.'
                && (length == 1 || path[componentStart + 1] == u'.')))
            return false;
        if (i < path.size())
            converted[i] = '/';
        componentStart = i + 1;
    }
    if (ascii) {
        native = std::move(converted);
    } else {
        native = WideToUtf8(path);
        std::replace(native.begin(), native.end(), '\\', '/');
    }
    return true;
}

std::optional<std::string> NativePathStatus(std::u16string_view windowsOrNativePath,
    struct stat& status, bool& exists, const PlainPathMissing* missing)
{
    exists = false;
    Expected<std::string, PathError> native
        = ResolvePath(windowsOrNativePath, StatusWanted {status, exists, missing});
    if (!native) {
        SetLastError(native.error().code);
        return std::nullopt;
    }
    return std::move(native).value();
}

} // namespace fsinternal


std::optional<std::string> NativePath(std::u16string_view windowsOrNativePath)
{
    Expected<std::string, PathError> native = ToNativePath(windowsOrNativePath);
    if (!native) {
        SetLastError(native.error().code);
        return std::nullopt;
    }
    return std::move(native).value();
}

std::size_t FindLastPathSeparator(std::u16string_view path)
{
    return path.find_last_of(u"\\/");
}

std::string NativeParentFolder(const std::string& nativePath)
{
    const std::size_t slash = nativePath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : nativePath.substr(0, slash);
}

std::u16string_view PathFileName(std::u16string_view path)
{
    const std::size_t separator = FindLastPathSeparator(path);
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}
