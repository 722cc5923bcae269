/*
 * Checks that a folder lies under a root without passing through symbolic links, and carries out
 * hard link, permission and last-write calls on top of POSIX ones. Paths go through NativePath
 * first, and a call gives up when that yields nothing. The folder check splits the relative path,
 * opens the root and resolves from that descriptor with openat2, or name by name where the kernel
 * lacks that call.
 */
#include "platform/fs/Beneath.h"

#include "platform/base/UniqueFd.h"
#include "platform/base/Utf.h"
#include "platform/fs/FaultInjection.h"
#include "platform/fs/FsInternal.h"
#include "platform/fs/NativePath.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Empty names are dropped, so "a//b/" gives a and b. A "." or ".." sets bad but is still added, so
// the caller must test bad before using the parts. It is never cleared here and has to start out
// false.
std::vector<std::string> SplitRelative(std::u16string_view relative, bool& bad)
{
    std::vector<std::string> parts;
    std::u16string part;
    auto flush = [&] {
        if (part.empty())
            return;
        if (part == u"." || part == u"..")
            bad = true;
        parts.push_back(WideToUtf8(part));
        part.clear();
    };
    for (char16_t c : relative) {
        if (IsPathSeparator(c))
            flush();
        else
            part.push_back(c);
    }
    flush();
    return parts;
}

// O_NOFOLLOW guards only the last name of a path, so each name is opened alone, relative to the
// folder before it. A link at any level then fails the walk.
bool WalkWithoutLinks(int rootFd, const std::vector<std::string>& parts)
{
    UniqueFd current(::dup(rootFd));
    for (const std::string& part : parts) {
        const int next
            = ::openat(current.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return false;
        current.Reset(next);
    }
    return current.Get() >= 0;
}

} // namespace

bool FsFolderIsBeneath(std::u16string_view root, std::u16string_view relativeFolder)
{
    const std::optional<std::string> nativeRoot = NativePath(root);
    if (!nativeRoot)
        return false;
    bool bad = false;
    const std::vector<std::string> parts = SplitRelative(relativeFolder, bad);
    // SplitRelative drops a leading separator, so without this test "/etc" would pass as "etc".
    if (bad || (!relativeFolder.empty() && IsPathSeparator(relativeFolder.front())))
        return false;
    UniqueFd rootFd(::open(nativeRoot->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.Get() < 0)
        return false;
    // An empty relative path means the root itself, which has just been opened.
    if (parts.empty())
        return true;
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : "/") + part;
    open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const UniqueFd resolved(
        static_cast<int>(::syscall(SYS_openat2, rootFd.Get(), joined.c_str(), &how, sizeof how)));
    if (resolved.Valid())
        return true;
    // Only a missing system call leads to the walk; any other error, such as an absent folder or a
    // link, is the answer no.
    if (errno == ENOSYS)
        return WalkWithoutLinks(rootFd.Get(), parts);
    return false;
}

BOOL CreateHardLinkW(LPCWSTR newFileName, LPCWSTR existingFileName, LPSECURITY_ATTRIBUTES)
{
    const std::optional<std::string> target = NativePath(newFileName);
    const std::optional<std::string> source = NativePath(existingFileName);
    if (!target || !source)
        return FALSE;
    if (FsFaultFires(FsOperation::Rename, *source) || FsFaultFires(FsOperation::Rename, *target))
        return FALSE;
    // linkat never replaces an existing target; that case gets its own error code.
    if (::linkat(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), 0) != 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_ALREADY_EXISTS);
        else
            fsinternal::SetLastErrorFromErrno(errno, *target);
        return FALSE;
    }
    fsinternal::ListingNoteCreated(*target);
    return TRUE;
}

unsigned FsFileMode(LPCWSTR fileName)
{
    const std::optional<std::string> path = NativePath(fileName);
    struct stat status { };
    // 0 stands for failure as well as for a file with no permission bits.
    if (!path || ::stat(path->c_str(), &status) != 0)
        return 0;
    return unsigned(status.st_mode & 07777);
}

BOOL FsSetFileMode(LPCWSTR fileName, unsigned mode)
{
    const std::optional<std::string> path = NativePath(fileName);
    if (!path)
        return FALSE;
    if (::chmod(path->c_str(), mode_t(mode & 07777)) != 0) {
        fsinternal::SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    return TRUE;
}

unsigned FsModeAfterUmask(unsigned mode)
{
    // Without the lock a second thread could read the temporary 022 and put it back as the
    // process's mask.
    static std::mutex mutex; // umask can only be read by setting it
    std::lock_guard lock(mutex);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // For example, 0666 under mask 022 gives 0644.
    return mode & ~unsigned(mask) & 07777;
}

bool FsLastWriteLocal(LPCWSTR fileName, FsLocalMinute& out)
{
    const std::optional<std::string> path = NativePath(fileName);
    struct stat status { };
    if (!path || ::stat(path->c_str(), &status) != 0)
        return false;
    tm local {};
    const time_t seconds = status.st_mtim.tv_sec;
    if (::localtime_r(&seconds, &local) == nullptr)
        return false;
    out = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
    return true;
}

BOOL FsSetLastWriteLocal(LPCWSTR fileName, const FsLocalMinute& time)
{
    const std::optional<std::string> path = NativePath(fileName);
    if (!path)
        return FALSE;
    tm local {};
    // tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    // Lets mktime work out whether daylight saving applied on that date; 0 would shift summer
    // times.
    local.tm_isdst = -1;
    const time_t seconds = ::mktime(&local);
    if (seconds == time_t(-1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The first entry is the access time, which is set along with the write time.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (::utimensat(AT_FDCWD, path->c_str(), times, 0) != 0) {
        fsinternal::SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    return TRUE;
}
