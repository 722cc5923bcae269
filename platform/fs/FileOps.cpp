// Calls on files and folders by name: attributes, folders, deleting, moving and copying.

#include "platform/fs/FileApi.h"

#include "platform/base/UniqueFd.h"
#include "platform/base/Utf.h"
#include "platform/fs/FaultInjection.h"
#include "platform/fs/FsInternal.h"
#include "platform/fs/NativePath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using fsinternal::SetLastErrorFromErrno;

namespace {

// Common first step of the calls that take a path. An empty result means the call must fail at
// once; the callers return without setting an error of their own, so the last error has to be in
// place already.
std::optional<std::string> ResolveArgument(LPCWSTR path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return NativePath(path);
}

// ResolveArgument with the status of the path found (fsinternal::NativePathStatus).
std::optional<std::string> ResolveWithStatus(LPCWSTR path, struct stat& status, bool& exists)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return fsinternal::NativePathStatus(path, status, exists);
}

// A name beside `target` that no other copy uses at the same time.
std::string TemporaryNameBeside(const std::string& target)
{
    // The process id keeps processes apart and the atomic counter keeps threads and successive
    // copies apart, for example "a.txt.copy-1234-0" and then "a.txt.copy-1234-1". Staying in the
    // target's folder keeps the temporary file on the target's file system, which the closing
    // rename needs.
    static std::atomic<unsigned> counter {0};
    return target + ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Copies the data, permissions and last-write time of `source` into a new temporary file beside
// `target`, then moves it into place (replacing an existing target only when `replace` is set).
// The target is never left half written: a failure removes the temporary file.
bool CopyThroughTemporary(const std::string& source, const std::string& target, bool replace)
{
    if (FsFaultFires(FsOperation::Open, source))
        return false;
    UniqueFd input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStatus { };
    // The status is taken from the open descriptor, not the name, so the mode, times and identity
    // used below belong to the very file being read, even if the name is given to another file
    // meanwhile.
    if (input.Get() < 0 || ::fstat(input.Get(), &sourceStatus) != 0) {
        SetLastErrorFromErrno(errno, source);
        return false;
    }
    if (S_ISDIR(sourceStatus.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    struct stat targetStatus { };
    // stat follows links, so a target that is a link to the source has the same device and inode
    // numbers and is refused as the same file.
    if (::stat(target.c_str(), &targetStatus) == 0) {
        if (!replace) {
            SetLastError(ERROR_FILE_EXISTS);
            return false;
        }
        if (targetStatus.st_dev == sourceStatus.st_dev
            && targetStatus.st_ino == sourceStatus.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION); // a file copied onto itself would be emptied
            return false;
        }
    }
    if (FsFaultFires(FsOperation::Open, target))
        return false;
    const std::string temporary = TemporaryNameBeside(target);
    // O_EXCL refuses a name that is already taken, so no existing file is overwritten. Mode 0600
    // keeps the data private to the owner until the source's permissions are applied at the end.
    UniqueFd output(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (output.Get() < 0) {
        SetLastErrorFromErrno(errno, temporary);
        return false;
    }
    // Every failure after the temporary file exists must leave through here, or that file stays
    // behind. The error arrives as a value, worked out before unlink can change errno, and is set
    // after the unlink.
    const auto fail = [&](DWORD error) {
        ::unlink(temporary.c_str());
        SetLastError(error);
        return false;
    };
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        if (FsFaultFires(FsOperation::Read, source))
            return fail(GetLastError());
        const ssize_t got = ::read(input.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(fsinternal::ErrorFromErrno(errno));
        if (got == 0)
            break;
        std::size_t length = static_cast<std::size_t>(got);
        // The fault is looked up under the target's name, not the temporary one. A hit with
        // bytesWrittenFirst of 100 on a 65536-byte block writes 100 bytes and then fails; without
        // a count nothing of the block is written.
        const std::optional<FsFaultHit> hit = FsFaultCheck(FsOperation::Write, target);
        if (hit)
            length = std::min<std::size_t>(length, hit->bytesWrittenFirst.value_or(0));
        // write may accept fewer bytes than asked, so the loop goes on from `done` until the block
        // is out.
        for (std::size_t done = 0; done < length;) {
            const ssize_t put = ::write(output.Get(), buffer.data() + done, length - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return fail(fsinternal::ErrorFromErrno(errno));
            done += static_cast<std::size_t>(put);
        }
        // A hit that carries no error code becomes ERROR_WRITE_FAULT, so the failure is not
        // reported with NO_ERROR.
        if (hit)
            return fail(hit->error == NO_ERROR ? ERROR_WRITE_FAULT : hit->error);
    }
    // Permissions and times come after the last write, because writing would move the last-write
    // time again. A read-only source is no obstacle: the descriptor stays writable whatever mode
    // the file is given.
    const timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
    if (::fchmod(output.Get(), sourceStatus.st_mode & 07777) != 0
        || ::futimens(output.Get(), times) != 0)
        return fail(fsinternal::ErrorFromErrno(errno));
    // The check near the top can be overtaken by a target created during the copy.
    // RENAME_NOREPLACE then makes the rename fail with EEXIST instead of overwriting it; with
    // `replace` the plain rename swaps the files in one step.
    const int flags = replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(
            AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), static_cast<unsigned>(flags))
        != 0)
        return fail(errno == EEXIST ? ERROR_FILE_EXISTS : fsinternal::ErrorFromErrno(errno));
    return true;
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    struct stat status { };
    bool exists = false;
    const std::optional<std::string> path = ResolveWithStatus(fileName, status, exists);
    if (!path)
        return INVALID_FILE_ATTRIBUTES;
    // A path with `exists` false is a name that was resolved but has no file. The reason is read
    // from errno, so no call that might change errno may come between the lookup and this test.
    if (!exists) {
        SetLastErrorFromErrno(errno, *path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return fsinternal::AttributesFromMode(status.st_mode);
}

BOOL GetFileAttributesExW(
    LPCWSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID fileInformation)
{
    if (infoLevel != GetFileExInfoStandard || !fileInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat status { };
    bool exists = false;
    const std::optional<std::string> path = ResolveWithStatus(fileName, status, exists);
    if (!path)
        return FALSE;
    if (!exists) {
        SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    // The caller's structure is written only once the lookup has succeeded; on failure it keeps
    // its old contents.
    auto& data = *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(fileInformation);
    data = WIN32_FILE_ATTRIBUTE_DATA {};
    data.dwFileAttributes = fsinternal::AttributesFromMode(status.st_mode);
    data.ftLastWriteTime
        = fsinternal::FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    // The last-write time stands in for the creation time here.
    data.ftCreationTime = data.ftLastWriteTime;
    data.ftLastAccessTime
        = fsinternal::FileTimeFromUnix(status.st_atim.tv_sec, status.st_atim.tv_nsec);
    // Folders keep size 0. A file's 64-bit size is split in two: 5 GiB (0x140000000) gives high 1
    // and low 0x40000000.
    if (!S_ISDIR(status.st_mode)) {
        const auto size = static_cast<std::uint64_t>(status.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    }
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes)
{
    const std::optional<std::string> path = ResolveArgument(fileName);
    if (!path)
        return FALSE;
    struct stat status { };
    if (::stat(path->c_str(), &status) != 0) {
        SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    if (S_ISDIR(status.st_mode))
        return TRUE; // read-only has no meaning for folders here
    // Setting read-only takes write permission from everybody, clearing it returns it to the owner
    // alone: 0664 becomes 0444, and then 0644.
    const mode_t mode = (fileAttributes & FILE_ATTRIBUTE_READONLY)
        ? (status.st_mode & 07777 & ~mode_t {0222})
        : ((status.st_mode & 07777) | S_IWUSR);
    if (::chmod(path->c_str(), mode) != 0) {
        SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES /*securityAttributes*/)
{
    const std::optional<std::string> path = ResolveArgument(pathName);
    if (!path || FsFaultFires(FsOperation::CreateFolder, *path))
        return FALSE;
    if (::mkdir(path->c_str(), 0777) != 0) {
        // For mkdir, ENOENT speaks of the parent folder, so it is reported as a missing path and
        // not as a missing file.
        if (errno == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    fsinternal::ListingNoteCreated(*path);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    const std::optional<std::string> path = ResolveArgument(pathName);
    if (!path || FsFaultFires(FsOperation::Delete, *path))
        return FALSE;
    if (::rmdir(path->c_str()) != 0) {
        // EEXIST is one of the two codes POSIX allows rmdir for a folder that still has entries,
        // so here it means "not empty", not "already exists".
        if (errno == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else if (errno == EEXIST)
            SetLastError(ERROR_DIR_NOT_EMPTY);
        else
            SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    fsinternal::ListingNoteRemoved(*path);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    const std::optional<std::string> path = ResolveArgument(fileName);
    if (!path || FsFaultFires(FsOperation::Delete, *path))
        return FALSE;
    struct stat status { };
    // lstat looks at a link itself, so a link to a folder can be deleted and its target's write
    // permission does not matter.
    if (::lstat(path->c_str(), &status) != 0) {
        SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    // Folders are removed with RemoveDirectoryW; read-only files are protected from deletion.
    if (S_ISDIR(status.st_mode) || (S_ISREG(status.st_mode) && !(status.st_mode & S_IWUSR))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(path->c_str()) != 0) {
        SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    fsinternal::ListingNoteRemoved(*path);
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    const std::optional<std::string> source = ResolveArgument(existingFileName);
    if (!source)
        return FALSE;
    std::optional<std::string> target = ResolveArgument(newFileName);
    if (!target)
        return FALSE;
    struct stat sourceStatus { };
    // A link is moved as a link, so it is its own status that counts, not its target's.
    if (::lstat(source->c_str(), &sourceStatus) != 0) {
        SetLastErrorFromErrno(errno, *source);
        return FALSE;
    }
    // With "a.txt" on disk, moving "a.txt" to "A.txt" resolves both names to "a.txt". The target
    // is rebuilt from the parent folder and the last component as the caller spelled it.
    if (*target == *source) {
        // The target named the source in another case: a rename that changes only the case.
        target = NativeParentFolder(*source) + "/" + WideToUtf8(PathFileName(newFileName));
    }
    if (FsFaultFires(FsOperation::Rename, *source) || FsFaultFires(FsOperation::Rename, *target))
        return FALSE;
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    struct stat targetStatus { };
    const bool targetExists = ::lstat(target->c_str(), &targetStatus) == 0;
    if (targetExists && *target != *source && !replace) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // This must be tested before the rename, since POSIX rename would let a folder replace an
    // empty folder.
    if (targetExists && replace
        && (S_ISDIR(targetStatus.st_mode) || S_ISDIR(sourceStatus.st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED); // only files are replaced
        return FALSE;
    }
    // Without replace, the check above and the rename are made one step by RENAME_NOREPLACE;
    // file systems without it fall back to the plain rename after the check.
    int result = ::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(),
        replace ? 0u : static_cast<unsigned>(RENAME_NOREPLACE));
    if (result != 0 && !replace && errno == EINVAL)
        result = ::rename(source->c_str(), target->c_str());
    // errno comes from whichever rename ran last, so EXDEV from the fallback leads to the copy as
    // well.
    if (result != 0 && errno == EXDEV) {
        if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(sourceStatus.st_mode)) {
            SetLastError(ERROR_NOT_SAME_DEVICE);
            return FALSE;
        }
        if (!CopyThroughTemporary(*source, *target, replace))
            return FALSE;
        // The new file is noted before the source is deleted, because it exists even if that
        // deletion fails; the call then returns FALSE with both files present.
        fsinternal::ListingNoteCreated(*target);
        if (::unlink(source->c_str()) != 0) {
            SetLastErrorFromErrno(errno, *source);
            return FALSE;
        }
        result = 0;
    }
    if (result != 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_ALREADY_EXISTS);
        else
            SetLastErrorFromErrno(errno, *target);
        return FALSE;
    }
    // Removal is noted before creation, so if both names are equal the file ends up noted as
    // present.
    fsinternal::ListingNoteRemoved(*source);
    fsinternal::ListingNoteCreated(*target);
    // The flush follows the rename, since it is the renamed entry that has to reach the disk.
    // FALSE from here means the flush failed; the file has already moved.
    if (flags & MOVEFILE_WRITE_THROUGH) {
        const std::u16string folder = Utf8ToWide(NativeParentFolder(*target));
        if (!FlushFolder(folder.c_str()))
            return FALSE;
    }
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail and is kept.
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    const std::optional<std::string> source = ResolveArgument(existingFileName);
    if (!source)
        return FALSE;
    const std::optional<std::string> target = ResolveArgument(newFileName);
    if (!target)
        return FALSE;
    // The copy sets the last error itself, and the listing is told of the target only once the
    // finished file is in place.
    if (!CopyThroughTemporary(*source, *target, !failIfExists))
        return FALSE;
    fsinternal::ListingNoteCreated(*target);
    return TRUE;
}
