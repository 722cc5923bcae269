#include "platform/proc/SharedClosingFlag.h"

#include "platform/base/Clock.h"
#include "platform/ipc/IpcChannel.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Between two looks at the flag while waiting for it.
constexpr DWORD kPollMs = 25;

// The folder when it exists (made 0700 when missing), is a folder of ours and is private.
bool PrivateFolder(const std::string& folder)
{
    mkdir(folder.c_str(), 0700);
    struct stat info { };
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()
        && (info.st_mode & 077) == 0;
}

int OpenLockFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

SharedClosingFlag::SharedClosingFlag(const std::string& name, const std::string& folder)
{
    const std::string place = folder.empty() ? IpcChannel::DefaultFolder() : folder;
    if (!name.empty() && name.find('/') == std::string::npos && PrivateFolder(place))
        m_path = place + "/" + name + ".closing";
}

SharedClosingFlag::~SharedClosingFlag()
{
    Lower();
}

bool SharedClosingFlag::Raise()
{
    if (m_fd.Valid())
        return true;
    if (m_path.empty())
        return false;
    UniqueFd fd(OpenLockFile(m_path));
    if (!fd.Valid())
        return false;
    // Another instance closing at the same moment holds it already; waiting here would stall
    // this close, and the flag is raised either way.
    int result = 0;
    do
        result = flock(fd.Get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return false;
    m_fd = std::move(fd);
    return true;
}

void SharedClosingFlag::Lower()
{
    if (!m_fd.Valid())
        return;
    flock(m_fd.Get(), LOCK_UN);
    m_fd.Reset();
}

bool SharedClosingFlag::IsRaised() const
{
    if (m_path.empty())
        return false;
    const UniqueFd fd(OpenLockFile(m_path));
    if (!fd.Valid())
        return false;
    int result = 0;
    do
        result = flock(fd.Get(), LOCK_SH | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result != 0 && errno == EWOULDBLOCK;
}

bool SharedClosingFlag::WaitUntilLowered(DWORD timeoutMs) const
{
    const ULONGLONG start = GetTickCount64();
    while (IsRaised()) {
        if (GetTickCount64() - start >= timeoutMs) {
            std::fprintf(stderr, "another instance is still closing after %u ms; starting anyway\n",
                static_cast<unsigned>(timeoutMs));
            return false;
        }
        Sleep(kPollMs);
    }
    return true;
}
