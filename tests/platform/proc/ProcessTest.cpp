/*
 * Tests command-line splitting and joining, child processes, the process table, the snapshot and
 * module lists built on it, and library loading. Child processes are real ones, mostly /bin/sh,
 * started by one helper and ended by another that waits, reads the exit code and closes both
 * handles, so these must not be used afterwards. The snapshot and module-list tests replace the
 * process table with a fixed one for the whole program. The test that reads the real table
 * therefore stands ahead of them.
 */
#include "platform/proc/Process.h"

#include "platform/base/Utf.h"
#include "platform/module/Module.h"
#include "platform/proc/CommandLine.h"
#include "platform/proc/ProcessTable.h"
#include "platform/proc/Psapi.h"
#include "platform/proc/ToolHelp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

// The file's bytes; empty when it cannot be read whole (a /proc file of a process reaped while it
// is read fails with "No such process", which the stream reports by throwing).
std::string ReadFile(const std::string& path)
{
    try {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::exception&) {
        return {};
    }
}

// Starts a command line; the handles, or nullopt.
std::optional<PROCESS_INFORMATION> Start(std::u16string commandLine, LPCWSTR folder = nullptr)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
            &startup, &process))
        return std::nullopt;
    return process;
}

// Waits without a time limit, so a child that never ends hangs the test. The exit code is read
// before the handles are closed, as it is reached through the process handle.
DWORD WaitForExit(const PROCESS_INFORMATION& process)
{
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Whether `pid` is still a child of this process (running or a zombie). Once reaped, the number
// may already belong to somebody else's process, which is not ours.
bool IsStillOurChild(DWORD pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The second field is the program's name in parentheses and may itself contain spaces or a
    // closing parenthesis, so parsing starts after the last one. From "57 (true) Z 40" the rest is
    // "Z 40": state Z, parent 40. With no parenthesis at all the process is gone.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    DWORD parent = 0;
    fields >> state >> parent;
    return parent == GetCurrentProcessId();
}

TEST(CommandLine, SplitsByTheWindowsRules)
{
    struct Case {
        std::u16string_view line;
        std::vector<std::u16string> arguments;
    };
    // Backslashes are literal unless a quote follows. Then each pair gives one backslash, and an
    // odd one left over makes the quote literal: two backslashes and a quote give one backslash
    // and open a quoted part. A doubled quote inside quotes gives one quote. A pair of quotes
    // alone is an empty argument, and a missing closing quote lets the argument run to the end.
    const Case cases[] = {
        {u"", {}},
        {u"   ", {}},
        {u"prog", {u"prog"}},
        {u"\"C:\\Program Files\\a.exe\" x", {u"C:\\Program Files\\a.exe", u"x"}},
        {u"p a\tb   c", {u"p", u"a", u"b", u"c"}},
        {u"p \"a b\" c", {u"p", u"a b", u"c"}},
        {u"p a\\\\b", {u"p", u"a\\\\b"}},
        {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
        {u"p a\\\"b", {u"p", u"a\"b"}},
        {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
        {u"p \"\"", {u"p", u""}},
        {u"p \"unterminated arg", {u"p", u"unterminated arg"}},
        {u"p c:\\dir\\", {u"p", u"c:\\dir\\"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.line));
        EXPECT_EQ(SplitCommandLine(test.line), test.arguments);
    }
}

TEST(CommandLine, JoinedArgumentsSplitBackToThemselves)
{
    struct Case {
        std::vector<std::u16string> arguments;
        std::u16string_view joined;
    };
    const Case cases[] = {
        {{}, u""},
        {{u"a", u"b"}, u"a b"},
        {{u""}, u"\"\""},
        {{u"a b"}, u"\"a b\""},
        {{u"tab\there"}, u"\"tab\there\""},
        {{u"say \"hi\""}, u"\"say \\\"hi\\\"\""},
        {{u"c:\\dir\\"}, u"c:\\dir\\"},
        {{u"c:\\my dir\\"}, u"\"c:\\my dir\\\\\""},
        {{u"a\\\"b"}, u"\"a\\\\\\\"b\""},
        {{u"\\\\server\\share", u"x y", u"", u"\"\""}, u""},
    };
    for (const Case& test : cases) {
        const std::u16string joined = JoinCommandLineArguments(test.arguments);
        SCOPED_TRACE(WideToUtf8(joined));
        // An empty expectation means that just the round trip is checked, except for the empty
        // argument list, whose joined form really is empty.
        if (!test.joined.empty() || test.arguments.empty()) {
            EXPECT_EQ(joined, test.joined);
        }
        // A program name goes in front, as in a real command line, so the arguments under test
        // start at the second place.
        std::vector<std::u16string> expected {u"prog"};
        expected.insert(expected.end(), test.arguments.begin(), test.arguments.end());
        EXPECT_EQ(SplitCommandLine(u"prog " + joined), expected);
    }
}

TEST(Process, RunsAChildInAFolderWithQuotedArgumentsAndGivesItsExitCode)
{
    TempDir dir;
    // The escaped quotes survive the split and reach the shell, which sees "$0" and "$1" in its
    // script. The words after the script fill these two, so "two words" arrives as one argument
    // and printf writes "two words|100%|" before pwd adds the folder.
    const auto process = Start(
        u"/bin/sh -c \"printf '%s|' \\\"$0\\\" \\\"$1\\\" > out.txt; pwd >> out.txt; exit 7\" "
        u"\"two words\" 100%",
        dir.WidePath().c_str());
    ASSERT_TRUE(process);
    EXPECT_EQ(WaitForExit(*process), 7u);
    // The path is made canonical because pwd may print the folder with symbolic links resolved.
    EXPECT_EQ(ReadFile(dir.File("out.txt")),
        "two words|100%|" + std::filesystem::canonical(dir.Path()).string() + "\n");
}

TEST(Process, AKilledChildReportsItsSignalAndARunningOneIsStillActive)
{
    const auto process = Start(u"/bin/sh -c \"kill -9 $$\"");
    ASSERT_TRUE(process);
    // Death by a signal is reported as 128 plus its number, here 137, the way a shell does it.
    EXPECT_EQ(WaitForExit(*process), 128u + 9u);

    const auto sleeper = Start(u"/bin/sleep 5");
    ASSERT_TRUE(sleeper);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(sleeper->hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // Ten milliseconds are far less than the child's five seconds, so the wait must time out and
    // leave the child running.
    EXPECT_EQ(WaitForSingleObject(sleeper->hProcess, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(ProcessWaitDescriptor(sleeper->hProcess), 0);
    ::kill(static_cast<pid_t>(sleeper->dwProcessId), SIGTERM);
    EXPECT_EQ(WaitForExit(*sleeper), 128u + SIGTERM);
}

TEST(Process, FailuresSayWhy)
{
    TempDir dir;
    struct Case {
        std::u16string line;
        std::u16string folder;
        DWORD error;
    };
    // The temporary stream closes the file at the end of this statement, so it is complete before
    // the first case runs. It gets no execute permission, which is what turns its case into access
    // denied.
    std::ofstream(dir.File("plain.txt")) << "not a program";
    const Case cases[] = {
        {dir.WideFile("missing"), u"", ERROR_FILE_NOT_FOUND},
        {u"no-such-program-anywhere", u"", ERROR_FILE_NOT_FOUND},
        {dir.WideFile("plain.txt"), u"", ERROR_ACCESS_DENIED},
        {u"/bin/true", dir.WideFile("nofolder"), ERROR_DIRECTORY},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(WideToUtf8(test.line));
        // A fresh copy, because the cases are const and CreateProcessW needs a buffer it may write
        // to.
        std::u16string line = test.line;
        STARTUPINFOW startup {};
        PROCESS_INFORMATION process {};
        EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
            test.folder.empty() ? nullptr : test.folder.c_str(), &startup, &process));
        EXPECT_EQ(GetLastError(), test.error);
    }
}

// A folder of PATH that cannot be searched makes the system's search answer "permission denied"
// even when no folder holds the program: that is still a program not found.
TEST(Process, AProgramInNoFolderOfThePathIsNotFoundBesideAFolderThatCannotBeSearched)
{
    TempDir dir;
    const std::string locked = dir.File("locked");
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0);
    // The search runs in a child without the rights to pass the locked folder (a superuser's
    // child gives them up).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on both paths, so it neither runs the remaining tests nor
    // removes the parent's temporary folder.
    if (child == 0) {
        // The group is given up first, because after setuid the process would no longer have the
        // right to change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::setenv("PATH", (locked + ":/usr/bin:/bin").c_str(), 1);
        std::u16string line = u"no-such-program-anywhere";
        STARTUPINFOW startup {};
        PROCESS_INFORMATION process {};
        // The outcome travels in the exit status: 98 when a program started after all, otherwise
        // the low seven bits of the error. ERROR_FILE_NOT_FOUND is 2 and fits.
        const BOOL started = CreateProcessW(
            nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
        ::_exit(started ? 98 : int(GetLastError() & 0x7F));
    }
    int status = 0;
    // The folder gets its permissions back only after the child has ended, since the child's
    // search has to meet it locked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(locked.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 99) << "the child could not give up its rights";
    EXPECT_EQ(DWORD(WEXITSTATUS(status)), ERROR_FILE_NOT_FOUND);
}

TEST(Process, AChildNobodyWaitsForLeavesNoZombie)
{
    const auto process = Start(u"/bin/true");
    ASSERT_TRUE(process);
    const DWORD pid = process->dwProcessId;
    // Both handles are closed without a wait, so collecting the ended child is left to the
    // platform.
    CloseHandle(process->hThread);
    CloseHandle(process->hProcess);
    // The child is collected at some later moment, so the test polls every ten milliseconds and
    // gives up after ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && IsStillOurChild(pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(IsStillOurChild(pid)) << "left a zombie";
}

TEST(Process, ProgramAliasesNameNativePrograms)
{
    // Set and used in different letter case, to show that the alias is matched without regard to
    // it.
    ProcessSetProgramAlias(u"Helper.EXE", "/bin/sh");
    const auto process = Start(u"helper.exe -c \"exit 3\"");
    ASSERT_TRUE(process);
    EXPECT_EQ(WaitForExit(*process), 3u);
}

TEST(ProcessTable, ThisProcessListsItsExecutableFirstAndTheCLibrary)
{
    const std::optional<ProcessRecord> self = ProcessTableFind(GetCurrentProcessId());
    ASSERT_TRUE(self);
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(WideToUtf8(self->executable), exe);
    ASSERT_FALSE(self->modules.empty());
    EXPECT_EQ(WideToUtf8(self->modules.front()), exe);
    EXPECT_TRUE(
        std::any_of(self->modules.begin(), self->modules.end(), [](const std::u16string& path) {
            return WideToUtf8(path).find("libc.so") != std::string::npos;
        }));
    // Sorting a copy brings equal paths together for the search and leaves the module order alone.
    // A library is mapped in several segments, yet its path may be listed just once.
    std::vector<std::u16string> sorted = self->modules;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a path twice";

    const std::vector<ProcessRecord> all = ProcessTableList();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
        [](const ProcessRecord& record) { return record.id == GetCurrentProcessId(); }));
}

// The rows stand in descending order of process id, 40 before 7, so that the walk below can prove
// that the snapshot sorts them.
std::vector<ProcessRecord> FakeTable()
{
    return {
        {40, 1, u"/opt/tools/viewer.EXE", {u"/opt/tools/viewer.EXE", u"/data/dict.dat"}},
        {7, 1, u"/usr/bin/saver.scr", {u"/usr/bin/saver.scr"}},
    };
}

TEST(ToolHelp, SnapshotsWalkAnInjectedTable)
{
    ProcessTableSetForTests(FakeTable());
    const HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(processes, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry {};
    // The size has to be filled in before the first call, which refuses a structure of the wrong
    // size, as the module walk shows with a size of 3.
    entry.dwSize = sizeof entry;
    std::vector<std::pair<DWORD, std::u16string>> seen;
    for (BOOL more = Process32FirstW(processes, &entry); more;
         more = Process32NextW(processes, &entry))
        seen.emplace_back(entry.th32ProcessID, entry.szExeFile);
    // The walk ends with a call that returns FALSE, and this error tells the end of the list from
    // a failure. It is read before CloseHandle can change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    CloseHandle(processes);
    const std::vector<std::pair<DWORD, std::u16string>> expected
        = {{7, u"/usr/bin/saver.scr"}, {40, u"/opt/tools/viewer.EXE"}};
    EXPECT_EQ(seen, expected);

    const HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 40);
    ASSERT_NE(modules, INVALID_HANDLE_VALUE);
    MODULEENTRY32W module {};
    module.dwSize = sizeof module;
    // The first entry is the executable itself, so the second call is the one that reaches the
    // data file. The third must fail, as process 40 has two modules.
    ASSERT_TRUE(Module32FirstW(modules, &module));
    ASSERT_TRUE(Module32NextW(modules, &module));
    EXPECT_EQ(std::u16string(module.szExePath), u"/data/dict.dat");
    EXPECT_EQ(std::u16string(module.szModule), u"dict.dat");
    EXPECT_FALSE(Module32NextW(modules, &module));
    module.dwSize = 3;
    EXPECT_FALSE(Module32FirstW(modules, &module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(modules);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 99), INVALID_HANDLE_VALUE);
}

TEST(Psapi, ModuleListsThroughProcessHandles)
{
    ProcessTableSetForTests(FakeTable());
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 40);
    ASSERT_NE(process, nullptr);
    HMODULE modules[1] {};
    DWORD needed = 0;
    // The buffer holds one handle while the process has two modules. The call still succeeds and
    // reports the room needed for both, so a caller can tell that the list was cut.
    ASSERT_TRUE(EnumProcessModules(process, modules, sizeof modules, &needed));
    EXPECT_EQ(needed, 2 * sizeof(HMODULE));
    WCHAR path[8];
    // Eight characters of room leave seven for the path and one for the terminator, so the longer
    // path is cut to "/opt/to" and 7 is returned.
    EXPECT_EQ(GetModuleFileNameExW(process, modules[0], path, 8), 7u);
    EXPECT_EQ(std::u16string(path), u"/opt/to");
    EXPECT_EQ(GetModuleFileNameExW(process, reinterpret_cast<HMODULE>(9), path, 8), 0u);
    CloseHandle(process);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 12345), nullptr);
}

TEST(Module, BuiltinModulesAndSharedObjects)
{
    const HMODULE psapi = LoadLibraryW(u"PSAPI");
    ASSERT_NE(psapi, nullptr);
    // Letter case and a missing .dll ending make no difference: both names give the same handle,
    // and the load is counted again.
    EXPECT_EQ(LoadLibraryW(u"psapi.dll"), psapi);
    EXPECT_EQ(GetProcAddress(psapi, "EnumProcessModules"), AsExport(&EnumProcessModules));
    EXPECT_EQ(GetProcAddress(psapi, "NoSuchCall"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Two loads allow two releases, and the third must fail.
    EXPECT_TRUE(FreeLibrary(psapi));
    EXPECT_TRUE(FreeLibrary(psapi));
    EXPECT_FALSE(FreeLibrary(psapi));

    const HMODULE libc = LoadLibraryW(u"libc.so.6");
    ASSERT_NE(libc, nullptr);
    using Length = std::size_t (*)(const char*);
    // The export comes back as a generic function pointer and must be cast to its true signature
    // before the call. It is used while the library is still loaded.
    const auto length = reinterpret_cast<Length>(GetProcAddress(libc, "strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_TRUE(FreeLibrary(libc));

    EXPECT_EQ(LoadLibraryW(u"nothing-like-this.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

} // namespace
