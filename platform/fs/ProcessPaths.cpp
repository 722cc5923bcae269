// Paths of the process: its program file, the current and temporary folders, full paths, and
// the free space of a disk.

#include "platform/fs/FileApi.h"

#include "platform/base/Platform.h"
#include "platform/base/Utf.h"
#include "platform/fs/FsInternal.h"
#include "platform/fs/NativePath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using fsinternal::CopyToBuffer;

namespace {

// Returns the current folder as UTF-8. The buffer starts at 256 bytes and doubles (512, 1024 and
// so on) while getcwd reports ERANGE. Any other failure gives an empty string, and
// GetCurrentDirectoryW then takes the reason from errno.
std::string CurrentDirectory()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

// Captured once, on the first call, and fixed from then on. That call has to come before anything
// changes the folder, which is why kResetRegistered makes it during static initialisation.
const std::string& StartupDirectory()
{
    static const std::string directory = CurrentDirectory();
    return directory;
}

// Tests that change the current directory must not move the next test's relative paths.
void RestoreStartupDirectory()
{
    // An empty startup folder means it could not be read at launch, so there is nothing to go back
    // to.
    if (!StartupDirectory().empty() && CurrentDirectory() != StartupDirectory())
        static_cast<void>(::chdir(StartupDirectory().c_str()));
}

// The comma expression sets the order: the startup folder is recorded first, then the reset
// callback that depends on it is registered. The constant itself only exists to run both before
// main.
const bool kResetRegistered
    = (StartupDirectory(), PlatformRegisterReset(&RestoreStartupDirectory), true);

} // namespace

namespace {

// Atomic, so a lookup can be installed while another thread is inside GetModuleFileNameW, which
// loads the pointer once and uses that copy for both its null test and its call.
std::atomic<ModulePathLookup> g_modulePathLookup {nullptr};

} // namespace

void SetModulePathLookup(ModulePathLookup lookup)
{
    g_modulePathLookup.store(lookup);
}

// A null module means the running program, found through /proc/self/exe; any other module is
// resolved by the installed lookup and fails with ERROR_MOD_NOT_FOUND without one. The result is
// the length without the terminator, 0 on failure, or `size` when the text was cut.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    std::string path(1024, '\0');
    const ModulePathLookup lookup = g_modulePathLookup.load();
    if (module && (!lookup || !lookup(module, path))) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    while (!module) { // the program itself
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            SetLastError(fsinternal::ErrorFromErrno(errno));
            return 0;
        }
        // readlink neither terminates its result nor reports truncation, so a result that fills
        // the buffer may be cut. With 1024 bytes, a length of 1023 is accepted while 1024 doubles
        // the buffer and reads again.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::u16string wide = Utf8ToWide(path);
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator needs a place too: a path of 10 characters with `size` 10 is cut to 9 plus
    // the zero and returns 10. A complete copy returns less than `size`, so the two cases stay
    // distinct.
    if (wide.size() >= size) {
        std::copy_n(wide.begin(), size - 1, fileName);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(wide.begin(), wide.end(), fileName);
    fileName[wide.size()] = 0;
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(wide.size());
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
    PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes)
{
    // A null folder stands for the current one.
    const std::optional<std::string> path = NativePath(directoryName ? directoryName : u".");
    if (!path)
        return FALSE;
    struct statvfs status { };
    if (::statvfs(path->c_str(), &status) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : fsinternal::ErrorFromErrno(errno));
        return FALSE;
    }
    // statvfs counts blocks in f_frsize units; f_bsize is the fallback when that field is zero.
    // The 64-bit unit keeps the products below from being cut to 32 bits.
    const ULONGLONG unit = status.f_frsize ? status.f_frsize : status.f_bsize;
    // f_bavail leaves out blocks reserved for privileged users, while f_bfree, used for the total
    // free count, includes them.
    if (freeBytesAvailableToCaller)
        freeBytesAvailableToCaller->QuadPart = unit * status.f_bavail;
    if (totalNumberOfBytes)
        totalNumberOfBytes->QuadPart = unit * status.f_blocks;
    if (totalNumberOfFreeBytes)
        totalNumberOfFreeBytes->QuadPart = unit * status.f_bfree;
    return TRUE;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    const char* variable = std::getenv("TMPDIR");
    // Only an absolute TMPDIR counts: unset, empty or relative values fall back to /tmp. The
    // result ends in a slash, so /var/tmp becomes /var/tmp/.
    std::string folder = variable && variable[0] == '/' ? variable : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return CopyToBuffer(Utf8ToWide(folder), buffer, bufferLength);
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    if (filePart)
        *filePart = nullptr;
    if (!fileName || !fileName[0]) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string_view name(fileName);
    // Declared at this level because `name` may become a view into it, and that view is parsed
    // again below.
    std::u16string absolute;
    if (fsinternal::ParsePath(name).prefix == fsinternal::PathPrefix::Relative) {
        absolute = Utf8ToWide(CurrentDirectory()) + u"/" + std::u16string(name);
        name = absolute;
    }
    const fsinternal::ParsedPath parsed = fsinternal::ParsePath(name);
    std::u16string full;
    char16_t separator = u'/';
    switch (parsed.prefix) {
    case fsinternal::PathPrefix::Drive:
        separator = u'\\';
        full = std::u16string {parsed.driveLetter, u':', u'\\'};
        break;
    case fsinternal::PathPrefix::Share:
        separator = u'\\';
        // A bare share gets its separator here, since the trailing-separator step after the loop
        // only runs when there are components.
        full = parsed.shareName;
        if (!parsed.components.empty() || parsed.endsWithSeparator)
            full += u'\\';
        break;
    default:
        full = u"/";
        break;
    }
    // Offset in `full` where the last component begins: for /a/b it ends as 3, so `filePart` would
    // point at the b.
    std::size_t lastStart = 0;
    for (std::size_t i = 0; i < parsed.components.size(); ++i) {
        if (i > 0)
            full += separator;
        lastStart = full.size();
        full += parsed.components[i];
    }
    const bool hasFilePart = !parsed.components.empty() && !parsed.endsWithSeparator;
    if (parsed.endsWithSeparator && !parsed.components.empty())
        full += separator;
    const DWORD result = CopyToBuffer(full, buffer, bufferLength);
    // `filePart` points into the caller's buffer, so it is set only when the result fits. With a
    // bufferLength of 0 this is never true, which covers a null buffer passed just to learn the
    // size.
    if (result < bufferLength && filePart && hasFilePart)
        *filePart = buffer + lastStart;
    return result;
}

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD bufferLength)
{
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::string> path = NativePath(longPath);
    if (!path)
        return 0;
    // One name per file: links resolved, so two spellings of one file compare equal.
    char* canonical = ::realpath(path->c_str(), nullptr);
    // realpath needs the whole path to exist, so a missing file fails here. On success it returns
    // malloc memory, which is freed as soon as it has been converted.
    if (!canonical) {
        fsinternal::SetLastErrorFromErrno(errno, *path);
        return 0;
    }
    const std::u16string result = Utf8ToWide(canonical);
    std::free(canonical);
    return CopyToBuffer(result, shortPath, bufferLength);
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    const std::string directory = CurrentDirectory();
    if (directory.empty()) {
        SetLastError(fsinternal::ErrorFromErrno(errno));
        return 0;
    }
    return CopyToBuffer(Utf8ToWide(directory), buffer, bufferLength);
}

// The folder belongs to the whole process, so this changes how relative paths resolve on every
// thread. RestoreStartupDirectory undoes it on a platform reset.
BOOL SetCurrentDirectoryW(LPCWSTR pathName)
{
    if (!pathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<std::string> path = NativePath(pathName);
    if (!path)
        return FALSE;
    if (::chdir(path->c_str()) != 0) {
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : fsinternal::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
