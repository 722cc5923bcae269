#include "platform/reg/RegFile.h"

#include "platform/base/UniqueFd.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/NativePath.h"
#include "platform/reg/RegText.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A registry file is a few kilobytes; anything near this size is not one of ours, and reading it
// whole could exhaust memory.
constexpr off_t kMaxFileSize = 64 * 1024 * 1024;

// Damaged files kept beside a root ("<file>.damaged", "<file>.damaged-2", ...); past this many,
// a new damaged file is left in place.
constexpr int kMaxSetAside = 100;

// 100-nanosecond intervals between 1601-01-01 (FILETIME's origin) and 1970-01-01.
constexpr unsigned long long kFileTimeOf1970 = 116444736000000000ull;

LONG ErrorFromErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

long long Nanoseconds(const timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

RegFile::Identity IdentityOf(const struct stat& status)
{
    return {status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim),
        Nanoseconds(status.st_ctim)};
}

LONG MakeFolders(const std::string& folder, mode_t mode)
{
    struct stat status;
    if (stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    const std::string parent = NativeParentFolder(folder);
    if (parent != folder) {
        const LONG error = MakeFolders(parent, mode);
        if (error != ERROR_SUCCESS)
            return error;
    }
    if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        return ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Opens "<file>.lock" and takes its exclusive lock; the descriptor, or -1 with errno set. Read
// access is enough for flock, so every user who may change the root can take the lock.
int OpenLocked(const std::string& lockPath, mode_t mode)
{
    UniqueFd lock(open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, mode));
    if (lock.Get() < 0)
        return -1;
    while (flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return -1;
    }
    return lock.Release();
}

void FlushFolder(const std::string& folder)
{
    UniqueFd descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.Get() >= 0)
        fsync(descriptor.Get()); // a rename reaches the disk with its folder
}

} // namespace

RegFile::RegFile(std::string path, std::string rootName, bool isPrivate, bool forcedReadOnly)
    : m_path(std::move(path))
    , m_folder(NativeParentFolder(m_path))
    , m_rootName(std::move(rootName))
    , m_isPrivate(isPrivate)
    , m_forcedReadOnly(forcedReadOnly)
{
}

RegFile::~RegFile()
{
    Forget();
}

void RegFile::Forget()
{
    m_fd.Reset();
    m_identity = {};
    m_tree.reset();
    m_loadError = ERROR_SUCCESS;
}

LONG RegFile::Read(const RegKey*& tree)
{
    const LONG error = Refresh();
    tree = error == ERROR_SUCCESS ? m_tree.get() : nullptr;
    return error;
}

LONG RegFile::Refresh()
{
    struct stat status;
    int fd = -1;
    if (stat(m_path.c_str(), &status) == 0) {
        if (m_fd.Valid() && IdentityOf(status) == m_identity)
            return m_tree ? ERROR_SUCCESS : m_loadError;
        fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return ErrorFromErrno(errno);
        if (m_fd.Valid() || !m_tree) { // no file (yet): an empty root
            Forget();
            m_tree = std::make_unique<RegKey>(Utf8ToWide(m_rootName));
        }
        return ERROR_SUCCESS;
    }
    return Load(fd);
}

LONG RegFile::Load(int fd)
{
    UniqueFd file(fd);
    Forget();
    struct stat status;
    if (fstat(file.Get(), &status) != 0)
        return ErrorFromErrno(errno);
    std::string text;
    if (status.st_size <= kMaxFileSize) {
        text.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = read(file.Get(), text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return ErrorFromErrno(errno);
            if (got == 0)
                break; // cut short while we read: parsed as it is, and found damaged
            done += static_cast<std::size_t>(got);
        }
        text.resize(done);
    }
    m_identity = IdentityOf(status);
    m_fd = std::move(file);
    if (status.st_size > kMaxFileSize) {
        std::fprintf(stderr, "registry: %s is too large to be a registry file; %s\n",
            m_path.c_str(), SetAside().c_str());
        m_loadError = ERROR_REGISTRY_CORRUPT;
        return m_loadError;
    }
    auto parsed = ParseRegText(m_rootName, text);
    if (!parsed) {
        std::fprintf(stderr, "registry: cannot read %s, line %zu: %s; %s\n", m_path.c_str(),
            parsed.error().line, parsed.error().reason.c_str(), SetAside().c_str());
        m_loadError = ERROR_REGISTRY_CORRUPT;
        return m_loadError;
    }
    m_tree = std::move(parsed).value();
    return ERROR_SUCCESS;
}

std::string RegFile::SetAside()
{
    const std::string leftAlone = "left as it is";
    if (!IsWritable())
        return leftAlone;
    UniqueFd lock(m_locked ? -1 : OpenLocked(m_path + ".lock", m_isPrivate ? 0600 : 0644));
    if (!m_locked && lock.Get() < 0)
        return leftAlone;
    // Another process may have set the file aside, or replaced it with a good one, since it was
    // read: only the damaged file itself moves.
    struct stat status;
    if (stat(m_path.c_str(), &status) != 0 || !(IdentityOf(status) == m_identity))
        return leftAlone;
    for (int number = 1; number <= kMaxSetAside; ++number) {
        std::string aside = m_path + ".damaged";
        if (number > 1)
            aside += '-' + std::to_string(number);
        if (access(aside.c_str(), F_OK) == 0)
            continue; // an earlier damaged file is never overwritten
        if (rename(m_path.c_str(), aside.c_str()) != 0)
            return leftAlone;
        FlushFolder(m_folder);
        return std::string("kept as ").append(aside).append("; the root starts empty");
    }
    return leftAlone;
}

bool RegFile::IsWritable() const
{
    if (m_forcedReadOnly)
        return false;
    if (access(m_path.c_str(), F_OK) == 0)
        return access(m_path.c_str(), W_OK) == 0 && access(m_folder.c_str(), W_OK) == 0;
    std::string folder = m_folder; // the first folder that exists on the way up is made in
    while (access(folder.c_str(), F_OK) != 0 && folder != NativeParentFolder(folder))
        folder = NativeParentFolder(folder);
    return access(folder.c_str(), W_OK) == 0;
}

LONG RegFile::Apply(const Change& change)
{
    if (!IsWritable())
        return ERROR_ACCESS_DENIED;
    LONG error = MakeFolders(m_folder, m_isPrivate ? 0700 : 0755);
    if (error != ERROR_SUCCESS)
        return error;
    UniqueFd lock(OpenLocked(m_path + ".lock", m_isPrivate ? 0600 : 0644));
    if (lock.Get() < 0)
        return ErrorFromErrno(errno);
    m_locked = true;
    error = ApplyLocked(change);
    m_locked = false;
    return error; // the lock goes with its descriptor
}

LONG RegFile::ApplyLocked(const Change& change)
{
    LONG error = Refresh();
    if (error != ERROR_SUCCESS)
        return error;
    bool changed = false;
    error = change(*m_tree, changed);
    if (error == ERROR_SUCCESS && changed)
        error = Write(*m_tree);
    if (error != ERROR_SUCCESS && changed)
        Forget(); // the tree in memory no longer matches the file
    return error;
}

LONG RegFile::Write(const RegKey& tree)
{
    const std::string text = FormatRegText(m_rootName, tree);
    const std::string temporary = m_path + ".tmp";
    mode_t mode = m_isPrivate ? 0600 : 0644;
    struct stat status;
    if (m_fd.Valid() && fstat(m_fd.Get(), &status) == 0)
        mode = status.st_mode & 07777; // a person's choice of permissions stays
    UniqueFd file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (file.Get() < 0)
        return ErrorFromErrno(errno);
    if (fchmod(file.Get(), mode) != 0 || !WriteAll(file.Get(), text) || fsync(file.Get()) != 0
        || rename(temporary.c_str(), m_path.c_str()) != 0) {
        const LONG error = ErrorFromErrno(errno);
        unlink(temporary.c_str());
        return error;
    }
    FlushFolder(m_folder);
    if (fstat(file.Get(), &status) != 0)
        return ErrorFromErrno(errno);
    m_fd = std::move(file);
    m_identity = IdentityOf(status);
    return ERROR_SUCCESS;
}

FILETIME RegFile::LastWriteTime() const
{
    if (!m_fd.Valid())
        return FILETIME {0, 0};
    const unsigned long long time
        = kFileTimeOf1970 + static_cast<unsigned long long>(m_identity.modified / 100);
    return FILETIME {static_cast<DWORD>(time & 0xFFFFFFFF), static_cast<DWORD>(time >> 32)};
}
