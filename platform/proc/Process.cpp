/*
 * Runs native programs behind the Windows process calls. CreateProcessW splits the command line,
 * resolves the program through aliases, PATH or path mapping, spawns it and puts a ProcessObject
 * into the handle table; the wait, exit code and id calls find that object again by its handle.
 * While the object lives, a child's end is collected in its Collect method, which remembers the
 * result for later calls. OpenProcess makes the same object for a process it does not treat as a
 * child: it can be watched but not collected. The alias table is shared state behind its own
 * mutex.
 */
#include "platform/proc/Process.h"

#include "platform/base/Platform.h"
#include "platform/base/UniqueFd.h"
#include "platform/base/Utf.h"
#include "platform/base/WideString.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/CommandLine.h"
#include "platform/proc/ProcessTable.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// What a process handle refers to. `m_child` decides whether waitpid may be used on the id;
// without it the object can merely report the id and the pidfd.
class ProcessObject : public KernelObject {
public:
    ProcessObject(pid_t pid, int pidfd, bool child)
        : m_pid(pid)
        , m_pidfd(pidfd)
        , m_child(child)
    {
    }

    ~ProcessObject() override
    {
        // The wait may take as long as the child runs, so it moves to a detached thread. The id is
        // captured by value because this object is gone by then.
        if (m_child && !m_ended) {
            // Nobody will wait for it any more: reap it when it ends.
            std::thread([pid = m_pid] {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            }).detach();
        }
    }

    ProcessObject(const ProcessObject&) = delete;
    ProcessObject& operator=(const ProcessObject&) = delete;

    pid_t Pid() const { return m_pid; }
    int Descriptor() const { return m_pidfd.Get(); }

    // Collects the end of a child, blocking or not; true once it has ended.
    bool Collect(bool block)
    {
        // The lock keeps two threads from both calling waitpid: once one has reaped the child, the
        // system may give its id to another process. A blocking call holds the lock while it
        // waits, so other callers queue behind it.
        const std::lock_guard lock(m_mutex);
        if (m_ended || !m_child)
            return m_ended;
        int status = 0;
        pid_t result = 0;
        do {
            result = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        // Zero means that the child still runs (WNOHANG), a negative result that there is nothing
        // to wait for.
        if (result != m_pid)
            return false;
        m_ended = true;
        // An exit with 3 gives 3; a child killed by SIGKILL (9) gives 128 + 9 = 137.
        if (WIFEXITED(status))
            m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            m_exitCode = 128 + static_cast<DWORD>(WTERMSIG(status));
        return true;
    }

    DWORD ExitCode()
    {
        // Collect takes the same non-recursive mutex, so it has to return before the lock below is
        // taken.
        Collect(false);
        const std::lock_guard lock(m_mutex);
        return m_exitCode;
    }

private:
    pid_t m_pid;
    // Owned here and closed with the object; -1 when no pidfd could be opened.
    UniqueFd m_pidfd;
    bool m_child;
    std::mutex m_mutex;
    // Set once, together with the exit code, and never cleared.
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

// Returns -1 both when the headers lack the call and when the kernel refuses it.
// WaitForSingleObject then falls back to waitpid.
int OpenPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

struct AliasState {
    std::mutex mutex;
    std::map<std::u16string, std::string> aliases; // keys upper case
    // The built-in aliases are added on the first use, not at every start: they read where the
    // running program lies, which most programs never ask.
    bool builtInAdded = false;
};

std::string RunningProgramFolder()
{
    // readlink cuts a long path silently and adds no null, so a result that fills the whole buffer
    // counts as a failure.
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    return NativeParentFolder(path);
}

// The aliases, with the built-in ones added; the caller holds the state's mutex.
std::map<std::u16string, std::string>& AliasesLocked(AliasState& state)
{
    if (!state.builtInAdded) {
        // The flag, not the entry, records that this was done, so a built-in alias removed later
        // stays removed until the reset.
        state.builtInAdded = true;
        state.aliases.try_emplace(u"REGSVR32.EXE", RunningProgramFolder() + "/pdkregsvr");
    }
    return state.aliases;
}

AliasState& Aliases()
{
    // Created on first use, so it is ready even for a call made during the static initialization
    // of another file.
    static AliasState state;
    return state;
}

void ResetAliases()
{
    AliasState& state = Aliases();
    const std::lock_guard lock(state.mutex);
    state.aliases.clear();
    // Makes the next lookup add the built-in aliases again.
    state.builtInAdded = false;
}

const bool g_registered = (PlatformRegisterReset(ResetAliases), true);

// Returns a copy, since a reference into the map would outlive the lock. An empty text means that
// there is no alias.
std::string AliasOf(std::u16string_view name)
{
    AliasState& state = Aliases();
    const std::lock_guard lock(state.mutex);
    AliasesLocked(state);
    const auto found = state.aliases.find(AsciiUpperCopy(name));
    return found == state.aliases.end() ? std::string() : found->second;
}

// Takes the error number that the spawn calls return; they do not report through errno.
DWORD ErrorOfSpawn(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// The native program of a Windows program name; empty (with the last error set) when it cannot
// be mapped. `searchPath` is set when the name is to be looked up in PATH.
std::string ProgramPath(std::u16string_view program, bool& searchPath)
{
    searchPath = false;
    // A colon counts too, so "C:tool.exe" is mapped as a path and not looked up by name.
    const bool hasFolder = program.find_first_of(u"\\/:") != std::u16string_view::npos;
    if (!hasFolder) {
        std::string alias = AliasOf(program);
        if (!alias.empty() && ::access(alias.c_str(), F_OK) != 0) {
            // Not beside the program: the program folder's syst/ holds the helper programs.
            const std::size_t slash = alias.rfind('/');
            // For example, "/opt/a/pdkregsvr" becomes "/opt/a/syst/pdkregsvr".
            const std::string inSyst = alias.substr(0, slash + 1) + "syst" + alias.substr(slash);
            if (::access(inSyst.c_str(), F_OK) == 0)
                alias = inSyst;
        }
        // When neither file exists, the alias itself is returned, and the spawn then reports the
        // missing program.
        if (!alias.empty())
            return alias;
        searchPath = true;
        return WideToUtf8(program);
    }
    std::optional<std::string> native = NativePath(program);
    return native ? *native : std::string();
}

// Whether a folder of PATH holds an entry of that name. The search by name answers "permission
// denied" when one folder could not be searched even though none holds the program; that is a
// program not found.
bool NamedInPath(const std::string& name)
{
    const char* variable = std::getenv("PATH");
    const std::string path = variable && *variable ? variable : "/bin:/usr/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(':', start);
        std::string folder = path.substr(start, end == std::string::npos ? end : end - start);
        // An empty entry in PATH, as between the colons of "/bin::/usr/bin", stands for the
        // current folder.
        if (folder.empty())
            folder = ".";
        struct stat status { };
        // Existence is enough, whatever the permissions: a program that is there but may not be
        // run must keep its "access denied".
        if (::stat((folder + "/" + name).c_str(), &status) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// Frees the actions on each way out of CreateProcessW, including the early returns. Copying is
// forbidden because two owners would destroy the same actions.
class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

} // namespace

// Checks and maps everything before the spawn, so a failure up to there starts nothing.
// `processInformation` is written only after the program has started.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID environment, LPCWSTR currentDirectory,
    LPSTARTUPINFOW, LPPROCESS_INFORMATION processInformation)
{
    std::vector<std::u16string> arguments
        = SplitCommandLine(commandLine ? std::u16string_view(commandLine) : u"");
    std::u16string program = applicationName ? std::u16string(applicationName)
                                             : (arguments.empty() ? u"" : arguments.front());
    if (program.empty() || environment || !processInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With an application name and no command line, the child still needs its own name as argv[0].
    if (arguments.empty())
        arguments.push_back(program);

    bool searchPath = false;
    const std::string native = ProgramPath(program, searchPath);
    if (native.empty())
        return FALSE;

    SpawnActions actions;
    if (currentDirectory && *currentDirectory) {
        const std::optional<std::string> folder = NativePath(currentDirectory);
        struct stat status { };
        // Checked here because a failed change of folder in the child would come back as the error
        // of the spawn, where it looks like a missing program.
        if (!folder || ::stat(folder->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        ::posix_spawn_file_actions_addchdir_np(actions.Get(), folder->c_str());
    }
    // Only standard input, output and error reach the child.
    ::posix_spawn_file_actions_addclosefrom_np(actions.Get(), 3);

    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    for (const std::u16string& argument : arguments)
        texts.push_back(WideToUtf8(argument));
    // Filled in a second pass, when `texts` no longer grows: moving a string could leave its
    // pointer dangling.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = searchPath
        ? ::posix_spawnp(&pid, native.c_str(), actions.Get(), nullptr, argv.data(), environ)
        : ::posix_spawn(&pid, native.c_str(), actions.Get(), nullptr, argv.data(), environ);
    if (error != 0) {
        SetLastError(error == EACCES && searchPath && !NamedInPath(native) ? ERROR_FILE_NOT_FOUND
                                                                          : ErrorOfSpawn(error));
        return FALSE;
    }
    // Opening the pidfd after the spawn is no race: a child that has already ended keeps its id
    // until it is reaped, which is left to this object.
    auto process = std::make_shared<ProcessObject>(pid, OpenPidfd(pid), true);
    processInformation->hProcess = HandleTableInsert(process);
    // A plain object that gives the caller something to close. It is no ProcessObject, so waiting
    // on it yields WAIT_FAILED.
    processInformation->hThread = HandleTableInsert(std::make_shared<KernelObject>());
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    // On Linux the first thread of a process has the id of the process.
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    const auto object = HandleTableLookupAs<ProcessObject>(process);
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const auto object = HandleTableLookupAs<ProcessObject>(handle);
    if (!object)
        return WAIT_FAILED;
    // Answers at once for a child that has ended, also when `milliseconds` is 0.
    if (object->Collect(false))
        return WAIT_OBJECT_0;
    // Without a pidfd, an endless wait blocks in waitpid and a limited one checks every 10 ms. The
    // limit is rounded up to whole steps: 25 ms makes three sleeps, about 30 ms.
    if (object->Descriptor() < 0) {
        if (milliseconds == INFINITE)
            return object->Collect(true) ? WAIT_OBJECT_0 : WAIT_FAILED;
        for (DWORD waited = 0; waited < milliseconds; waited += 10) {
            ::usleep(10'000);
            if (object->Collect(false))
                return WAIT_OBJECT_0;
        }
        return WAIT_TIMEOUT;
    }
    pollfd entry {object->Descriptor(), POLLIN, 0};
    // A negative timeout makes poll wait without limit.
    const int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds);
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, timeout);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return WAIT_TIMEOUT;
    // The result is not needed: for a process that is not our child nothing can be collected, yet
    // the readable pidfd proves that it has ended.
    object->Collect(true); // a pidfd is readable once the process has ended
    return WAIT_OBJECT_0;
}

// The descriptor still belongs to the process object: the caller may poll it but must not close
// it.
int ProcessWaitDescriptor(HANDLE process)
{
    const auto object = HandleTableLookupAs<ProcessObject>(process);
    return object ? object->Descriptor() : -1;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

HANDLE GetCurrentProcess()
{
    return INVALID_HANDLE_VALUE;
}

DWORD GetProcessId(HANDLE process)
{
    // The pseudo handle is a fixed value that was never inserted into the handle table, so it is
    // compared before the lookup.
    if (process == GetCurrentProcess())
        return GetCurrentProcessId();
    const auto object = HandleTableLookupAs<ProcessObject>(process);
    return object ? static_cast<DWORD>(object->Pid()) : 0;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    if (processId == 0 || !ProcessTableFind(processId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const pid_t pid = static_cast<pid_t>(processId);
    // Marked as no child, so neither Collect nor the destructor calls waitpid for it.
    return HandleTableInsert(std::make_shared<ProcessObject>(pid, OpenPidfd(pid), false));
}

void ProcessSetProgramAlias(std::u16string_view name, std::string nativePath)
{
    AliasState& state = Aliases();
    const std::lock_guard lock(state.mutex);
    // The built-in aliases have to be in the map before the change; added afterwards, one that was
    // just removed would come back.
    std::map<std::u16string, std::string>& aliases = AliasesLocked(state);
    if (nativePath.empty())
        aliases.erase(AsciiUpperCopy(name));
    else
        aliases[AsciiUpperCopy(name)] = std::move(nativePath);
}
