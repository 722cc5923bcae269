/*
 * Lets the running copies of one executable find each other through two files in the per-user
 * folder. The constructor derives both names from a hash of the resolved path; TakeFirst then
 * locks one file and keeps the descriptor, and SetWindow records a window handle in the other for
 * later copies to read with FirstWindow. Holding m_fd is what holds the lock.
 */
#include "platform/ipc/SingleInstance.h"

#include "platform/fs/NativeFile.h"
#include "platform/fs/NativePath.h"
#include "platform/ipc/IpcChannel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

SharedImageSection::SharedImageSection(const std::u16string& image)
{
    std::string path = NativePath(image).value_or("");
    char resolved[PATH_MAX] = {};
    // Links and relative parts are resolved so that different spellings share one key; on failure
    // the unresolved path is hashed.
    if (!path.empty() && ::realpath(path.c_str(), resolved) != nullptr)
        path = resolved;
    const std::string folder = IpcChannel::DefaultFolder();
    ::mkdir(folder.c_str(), 0700);
    char name[32];
    std::snprintf(name, sizeof name, "image-%016zx", std::hash<std::string> {}(path));
    m_lockPath = folder + "/" + name + ".lock";
    m_dataPath = folder + "/" + name + ".window";
}

SharedImageSection::~SharedImageSection() = default;

bool SharedImageSection::TakeFirst()
{
    if (m_fd.Valid())
        return true;
    UniqueFd fd(::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.Valid())
        return true; // no folder to coordinate in: run
    // Non-blocking, so a second copy gets its answer at once.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    m_fd = std::move(fd);
    return true;
}

bool SharedImageSection::HeldByAnother() const
{
    // A second open of the file would conflict even with this object's own lock, so that case is
    // answered first.
    if (m_fd.Valid())
        return false;
    const UniqueFd fd(::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.Valid())
        return false;
    // A lock won here goes away when fd closes on return.
    return ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0;
}

HWND SharedImageSection::FirstWindow() const
{
    const std::string text = ReadNativeFile(m_dataPath, 4096).value_or("");
    const std::vector<std::string_view> fields = TextFields(text);
    const std::optional<unsigned long long> value
        = fields.empty() ? std::nullopt : FieldNumber<unsigned long long>(fields[0]);
    if (!value)
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(*value));
}

void SharedImageSection::SetWindow(HWND window)
{
    const std::string temporary = m_dataPath + ".tmp";
    WriteNativeFile(temporary,
        std::to_string(static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window))) + "\n");
    // The rename swaps the file in one step, so a reader never meets a half-written number.
    std::rename(temporary.c_str(), m_dataPath.c_str());
}
