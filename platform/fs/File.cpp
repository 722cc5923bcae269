// Open files: CreateFileW and the calls on its handles.

#include "platform/fs/FileApi.h"

#include "platform/base/UniqueFd.h"
#include "platform/fs/FaultInjection.h"
#include "platform/fs/FsInternal.h"
#include "platform/fs/NativePath.h"
#include "platform/fs/PinnedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using fsinternal::SetLastErrorFromErrno;

namespace {

// A write beyond the process's file-size limit ("ulimit -f") fails with EFBIG, which the calls
// report as a full disk, instead of raising SIGXFSZ, whose default ends the process before a save
// can keep its changes elsewhere. A disposition the program chose itself stays.
struct FileSizeLimitAsError {
    FileSizeLimitAsError()
    {
        struct sigaction current { };
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGXFSZ, SIG_IGN);
    }
};
const FileSizeLimitAsError g_fileSizeLimitAsError;

} // namespace

namespace fsinternal {

class FileObject final : public KernelObject {
public:
    FileObject(UniqueFd descriptor, std::string nativePath, bool canRead, bool canWrite)
        : m_descriptor(std::move(descriptor))
        , m_nativePath(std::move(nativePath))
        , m_canRead(canRead)
        , m_canWrite(canWrite)
    {
    }
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    // A close can report a write error that an earlier call did not (a full disk on a network
    // file system); the descriptor is released either way and never closed a second time. A
    // file without write access has no error to report: its descriptor is released with the
    // object, after the last caller still reading it (a pin, platform/fs/PinnedFile.h), so a
    // read racing the close never reaches a file that took the descriptor's number.
    bool Close() override
    {
        m_closed.store(true, std::memory_order_release);
        if (FsFaultFires(FsOperation::Close, m_nativePath)) {
            if (m_canWrite)
                m_descriptor.Reset();
            return false;
        }
        if (!m_canWrite)
            return true;
        if (m_descriptor.Close() != 0 && errno != EINTR) {
            SetLastError(fsinternal::ErrorFromErrno(errno));
            return false;
        }
        return true;
    }

    int Descriptor() const { return m_descriptor.Get(); }
    const std::string& NativePath() const { return m_nativePath; }
    bool CanRead() const { return m_canRead; }
    bool CanWrite() const { return m_canWrite; }
    // True once the handle was closed: reads through a pin fail from then on.
    bool Closed() const { return m_closed.load(std::memory_order_acquire); }

private:
    UniqueFd m_descriptor;
    std::string m_nativePath;
    bool m_canRead;
    bool m_canWrite;
    std::atomic<bool> m_closed {false};
};

} // namespace fsinternal

namespace {

using fsinternal::FileObject;

void SetLastErrorFromErrno(int error)
{
    SetLastError(fsinternal::ErrorFromErrno(error));
}

// Reads until `size` bytes or the end of the file; at `offset` when it is given. The count read
// goes to `done` also on failure.
bool ReadAll(int descriptor, std::uint8_t* buffer, std::size_t size, const std::int64_t* offset,
    std::size_t& done)
{
    done = 0;
    while (done < size) {
        const ssize_t result = offset ? ::pread(descriptor, buffer + done, size - done,
                                   static_cast<off_t>(*offset + static_cast<std::int64_t>(done)))
                                      : ::read(descriptor, buffer + done, size - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0) {
            SetLastErrorFromErrno(errno);
            return false;
        }
        if (result == 0)
            break;
        done += static_cast<std::size_t>(result);
    }
    return true;
}

bool WriteAll(int descriptor, const std::uint8_t* data, std::size_t size, std::size_t& done)
{
    done = 0;
    while (done < size) {
        const ssize_t result = ::write(descriptor, data + done, size - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0) {
            SetLastErrorFromErrno(errno);
            return false;
        }
        done += static_cast<std::size_t>(result);
    }
    return true;
}

bool FileSize(int descriptor, std::int64_t& size)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    size = status.st_size;
    return true;
}

// The position base(method) + distance; false (last error set) when it would lie before the
// start or the method is unknown.
bool SeekTarget(
    const FileObject& file, std::int64_t distance, DWORD moveMethod, std::int64_t& position)
{
    std::int64_t base = 0;
    switch (moveMethod) {
    case FILE_BEGIN:
        break;
    case FILE_CURRENT:
        base = ::lseek(file.Descriptor(), 0, SEEK_CUR);
        if (base < 0) {
            SetLastErrorFromErrno(errno);
            return false;
        }
        break;
    case FILE_END:
        if (!FileSize(file.Descriptor(), base))
            return false;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (__builtin_add_overflow(base, distance, &position)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (position < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    return true;
}

bool MoveTo(const FileObject& file, std::int64_t position)
{
    if (::lseek(file.Descriptor(), static_cast<off_t>(position), SEEK_SET) < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

// A file created with a template takes the template's permissions, so a file written anew in
// place of another keeps who may read it.
bool CopyTemplatePermissions(HANDLE templateFile, int descriptor)
{
    const std::shared_ptr<FileObject> model = HandleTableLookupAs<FileObject>(templateFile);
    if (!model)
        return false;
    struct stat status { };
    if (::fstat(model->Descriptor(), &status) != 0
        || ::fchmod(descriptor, status.st_mode & 07777) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

} // namespace

namespace {

// The open() flags of an access and a creation disposition; false for a disposition that is
// unknown or needs a write access it lacks.
bool OpenFlags(DWORD access, DWORD creationDisposition, int& flags)
{
    const bool canRead = (access & GENERIC_READ) != 0;
    const bool canWrite = (access & GENERIC_WRITE) != 0;
    flags = O_CLOEXEC;
    switch (creationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        if (!canWrite)
            return false;
        flags |= O_TRUNC;
        break;
    default:
        return false;
    }
    if (canRead && canWrite)
        flags |= O_RDWR;
    else if (canWrite)
        flags |= O_WRONLY;
    else if (!canRead && creationDisposition == OPEN_EXISTING)
        flags |= O_PATH; // attributes and times only: needs no permission to read
    else
        flags |= O_RDONLY;
    return true;
}

int OpenRetrying(const char* path, int flags, mode_t mode)
{
    int descriptor;
    do {
        descriptor = ::open(path, flags, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

HANDLE InsertFile(UniqueFd descriptor, std::string nativePath, DWORD access)
{
    return HandleTableInsert(std::make_shared<FileObject>(std::move(descriptor),
        std::move(nativePath), (access & GENERIC_READ) != 0, (access & GENERIC_WRITE) != 0));
}

// The usual open, of a file that must exist, named by a plain path: opened as given first,
// without asking its status. An open that succeeds found the path as given, which is what the
// path resolves to; a folder opened for reading or for nothing is told by the descriptor's
// status (one opened for writing fails with EISDIR). nullopt when the full way is to be taken,
// with `openError` for it: ENOENT or ENOTDIR, which a status call of the path would give too,
// or 0 after any other failure (no permission, a loop of links), which the full way takes as
// if nothing had been tried, so that its errors stay the same.
std::optional<HANDLE> OpenAsGiven(std::string& nativePath, DWORD access, int flags, int& openError)
{
    // A name the listing scope's searches have seen its folder lack in every case is not asked
    // for: the full way would find it in no case either, in a folder that is there (it was
    // listed), and fail as for a missing file.
    if (fsinternal::ListedAbsentToListedSearches(nativePath)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    openError = 0;
    UniqueFd descriptor(OpenRetrying(nativePath.c_str(), flags, 0));
    if (!descriptor.Valid()) {
        if (errno == EISDIR) {
            SetLastError(ERROR_ACCESS_DENIED); // folders are not opened as files
            return INVALID_HANDLE_VALUE;
        }
        if (errno == ENOENT || errno == ENOTDIR)
            openError = errno;
        return std::nullopt;
    }
    if ((flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH) != 0) {
        struct stat status { };
        if (::fstat(descriptor.Get(), &status) != 0) {
            SetLastErrorFromErrno(errno);
            return INVALID_HANDLE_VALUE;
        }
        if (S_ISDIR(status.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    const HANDLE handle = InsertFile(std::move(descriptor), std::move(nativePath), access);
    SetLastError(NO_ERROR);
    return handle;
}

} // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD /*shareMode*/,
    LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
    DWORD flagsAndAttributes, HANDLE templateFile)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = 0;
    const bool flagsValid = OpenFlags(access, creationDisposition, flags);
    const bool mustExist
        = creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING;
    const std::u16string_view name(fileName);
    std::string plain;
    int plainError = 0;
    if (flagsValid && mustExist && !fsinternal::AnyFaultSet()
        && fsinternal::PlainNativePath(name, plain)) {
        if (const std::optional<HANDLE> opened = OpenAsGiven(plain, access, flags, plainError))
            return *opened;
    }

    struct stat status { };
    bool exists = false;
    const fsinternal::PlainPathMissing missing {plain, plainError};
    const std::optional<std::string> path
        = fsinternal::NativePathStatus(name, status, exists, plainError != 0 ? &missing : nullptr);
    if (!path)
        return INVALID_HANDLE_VALUE;
    const int statusError = exists ? 0 : errno; // the status call's, of the path returned
    if (!flagsValid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    if (FsFaultFires(FsOperation::Open, *path))
        return INVALID_HANDLE_VALUE;

    // A file to open that has no entry by its name, nor a folder to hold one, fails as the
    // opening would, with its status call's error (an optional file probed for by opening it
    // costs that one call).
    if (mustExist && !exists && (statusError == ENOENT || statusError == ENOTDIR)) {
        SetLastErrorFromErrno(statusError, *path);
        return INVALID_HANDLE_VALUE;
    }
    // (A link that leads nowhere is a name to create through, as stat tells.)
    const bool existed = exists && !S_ISLNK(status.st_mode);
    if (existed && S_ISDIR(status.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED); // folders are not opened as files
        return INVALID_HANDLE_VALUE;
    }
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    UniqueFd descriptor(OpenRetrying(path->c_str(), flags, mode));
    if (!descriptor.Valid()) {
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetLastErrorFromErrno(errno, *path);
        return INVALID_HANDLE_VALUE;
    }
    const bool created = !existed || creationDisposition == CREATE_ALWAYS;
    if (templateFile && templateFile != INVALID_HANDLE_VALUE && created
        && !CopyTemplatePermissions(templateFile, descriptor.Get())) {
        const DWORD error = GetLastError();
        descriptor.Reset();
        if (!existed)
            ::unlink(path->c_str());
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    if (!existed)
        fsinternal::ListingNoteCreated(*path);
    const HANDLE handle = InsertFile(std::move(descriptor), *path, access);
    const bool reportsExisting
        = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
    return handle;
}

namespace {

// The read of ReadFile (at the file position: no offset), ReadFileAt and PinnedFile::ReadAt (at
// `offset`) from an open file's object; `*bytesRead` is 0 already.
BOOL ReadFromObject(const FileObject* object, std::optional<ULONGLONG> offset, bool overlapped,
    LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead)
{
    const bool offsetTooLarge = offset
        && *offset > static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max() - bytesToRead);
    if (overlapped || (!buffer && bytesToRead > 0) || offsetTooLarge) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!object->CanRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (fsinternal::AnyFaultSet() && FsFaultFires(FsOperation::Read, object->NativePath()))
        return FALSE;
    std::int64_t start = 0;
    if (offset)
        start = static_cast<std::int64_t>(*offset);
    std::size_t done = 0;
    const bool ok = ReadAll(object->Descriptor(), static_cast<std::uint8_t*>(buffer), bytesToRead,
        offset ? &start : nullptr, done);
    if (bytesRead)
        *bytesRead = static_cast<DWORD>(done);
    return ok ? TRUE : FALSE;
}

BOOL ReadFromFile(HANDLE file, std::optional<ULONGLONG> offset, bool overlapped, LPVOID buffer,
    DWORD bytesToRead, LPDWORD bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return FALSE;
    return ReadFromObject(object.get(), offset, overlapped, buffer, bytesToRead, bytesRead);
}

} // namespace

PinnedFile::PinnedFile(HANDLE file)
    : m_object(HandleTableLookupAs<FileObject>(file))
{
}

namespace {

// PinnedFile::ReadAt past its usual read: an error to report, a fault to check, a read cut short
// or interrupted. Out of line, so that the usual read saves no registers for it.
[[gnu::noinline]] BOOL ReadPinnedFully(
    const FileObject* object, ULONGLONG offset, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!object || object->Closed()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return ReadFromObject(object, offset, false, buffer, bytesToRead, bytesRead);
}

} // namespace

BOOL PinnedFile::ReadAt(ULONGLONG offset, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) const
{
    // The usual read, whole at once from an open file with no fault set, is one pread; anything
    // else is read again the full way.
    const FileObject* object = m_object.get();
    if (object && buffer && !object->Closed() && object->CanRead() && !fsinternal::AnyFaultSet()
        && offset <= static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max() - bytesToRead)
        && ::pread(object->Descriptor(), buffer, bytesToRead, static_cast<off_t>(offset))
            == static_cast<ssize_t>(bytesToRead)) {
        if (bytesRead)
            *bytesRead = bytesToRead;
        return TRUE;
    }
    return ReadPinnedFully(object, offset, buffer, bytesToRead, bytesRead);
}

BOOL ReadFile(
    HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    return ReadFromFile(file, std::nullopt, overlapped != nullptr, buffer, bytesToRead, bytesRead);
}

BOOL ReadFileAt(HANDLE file, ULONGLONG offset, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead)
{
    return ReadFromFile(file, offset, false, buffer, bytesToRead, bytesRead);
}

BOOL WriteFile(
    HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    if (bytesWritten)
        *bytesWritten = 0;
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return FALSE;
    if (overlapped || (!buffer && bytesToWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!object->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    if (const std::optional<FsFaultHit> hit
        = FsFaultCheck(FsOperation::Write, object->NativePath())) {
        const std::size_t first
            = std::min<std::size_t>(hit->bytesWrittenFirst.value_or(0), bytesToWrite);
        const bool ok = WriteAll(object->Descriptor(), data, first, done);
        if (bytesWritten)
            *bytesWritten = static_cast<DWORD>(done);
        FsFaultExitIfAsked(*hit);
        if (!ok)
            return FALSE;
        SetLastError(hit->error);
        return hit->error == NO_ERROR ? TRUE : FALSE;
    }
    const bool ok = WriteAll(object->Descriptor(), data, bytesToWrite, done);
    if (bytesWritten)
        *bytesWritten = static_cast<DWORD>(done);
    return ok ? TRUE : FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod)
{
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return INVALID_SET_FILE_POINTER;
    std::int64_t distance = distanceToMove;
    if (distanceToMoveHigh) {
        const auto high
            = static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceToMoveHigh));
        distance
            = static_cast<std::int64_t>((high << 32) | static_cast<std::uint32_t>(distanceToMove));
    }
    std::int64_t position = 0;
    if (!SeekTarget(*object, distance, moveMethod, position))
        return INVALID_SET_FILE_POINTER;
    if (!distanceToMoveHigh && position > std::int64_t {0xFFFFFFFF}) {
        SetLastError(ERROR_INVALID_PARAMETER); // the caller could not see the high half
        return INVALID_SET_FILE_POINTER;
    }
    if (!MoveTo(*object, position))
        return INVALID_SET_FILE_POINTER;
    if (distanceToMoveHigh)
        *distanceToMoveHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(static_cast<std::uint64_t>(position) & 0xFFFFFFFF);
}

BOOL SetFilePointerEx(
    HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer, DWORD moveMethod)
{
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return FALSE;
    std::int64_t position = 0;
    if (!SeekTarget(*object, distanceToMove.QuadPart, moveMethod, position)
        || !MoveTo(*object, position))
        return FALSE;
    if (newFilePointer)
        newFilePointer->QuadPart = position;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    std::int64_t size = 0;
    if (!object || !FileSize(object->Descriptor(), size))
        return INVALID_FILE_SIZE;
    if (fileSizeHigh)
        *fileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(size) >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(static_cast<std::uint64_t>(size) & 0xFFFFFFFF);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize)
{
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return FALSE;
    if (!fileSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t size = 0;
    if (!FileSize(object->Descriptor(), size))
        return FALSE;
    fileSize->QuadPart = size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return FALSE;
    if (!object->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (FsFaultFires(FsOperation::Flush, object->NativePath()))
        return FALSE;
    if (::fsync(object->Descriptor()) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file)
{
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return FALSE;
    if (!object->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (FsFaultFires(FsOperation::Write, object->NativePath()))
        return FALSE;
    const off_t position = ::lseek(object->Descriptor(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(object->Descriptor(), position) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(
    HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime, FILETIME* lastWriteTime)
{
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return FALSE;
    struct statx status { };
    if (::statx(object->Descriptor(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &status)
        != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    const auto toFileTime = [](const struct statx_timestamp& time) {
        return fsinternal::FileTimeFromUnix(time.tv_sec, time.tv_nsec);
    };
    if (creationTime)
        *creationTime
            = toFileTime((status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime);
    if (lastAccessTime)
        *lastAccessTime = toFileTime(status.stx_atime);
    if (lastWriteTime)
        *lastWriteTime = toFileTime(status.stx_mtime);
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* /*creationTime*/, const FILETIME* lastAccessTime,
    const FILETIME* lastWriteTime)
{
    const std::shared_ptr<FileObject> object = HandleTableLookupAs<FileObject>(file);
    if (!object)
        return FALSE;
    if (!object->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    const FILETIME* given[2] = {lastAccessTime, lastWriteTime};
    for (int i = 0; i < 2; ++i) {
        if (!given[i])
            continue;
        std::int64_t seconds = 0;
        long nanoseconds = 0;
        fsinternal::UnixFromFileTime(*given[i], seconds, nanoseconds);
        times[i] = {static_cast<time_t>(seconds), nanoseconds};
    }
    if (::futimens(object->Descriptor(), times) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFolder(LPCWSTR folderName)
{
    if (!folderName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<std::string> path = NativePath(folderName);
    if (!path)
        return FALSE;
    if (FsFaultFires(FsOperation::Flush, *path))
        return FALSE;
    UniqueFd descriptor(::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.Valid()) {
        SetLastErrorFromErrno(errno, *path);
        return FALSE;
    }
    // A file system that cannot flush folders (EINVAL) keeps nothing back to flush.
    const bool ok = ::fsync(descriptor.Get()) == 0 || errno == EINVAL;
    const int error = errno;
    descriptor.Reset();
    if (!ok) {
        SetLastErrorFromErrno(error);
        return FALSE;
    }
    return TRUE;
}
