/*
 * Tests how running programs are listed, how the holder of a file is found, and how a blocked
 * delete is put to the script. A faked process table supplies the programs, and where a test sets
 * the Windows version it calls InitProcessApi afterwards. The map filled by a listing is then
 * handed to the file lookup, which answers with a process id.
 */
#include "framework/system/Processes.h"

#include "platform/base/Utf.h"
#include "platform/fs/FaultInjection.h"
#include "platform/proc/PerfData.h"
#include "platform/proc/Process.h"
#include "platform/proc/ProcessTable.h"
#include "platform/reg/ComputedValues.h"
#include "platform/sysinfo/Version.h"
#include "tests/framework/system/SystemFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace systemfixture;

TEST_F(SystemServices, ProcessListsOfBothFamilies)
{
    const std::string held = m_dir.File("dict.dat");
    WriteFile(held, "x");
    ProcessTableSetForTests({
        {40, 1, u"/opt/viewer.EXE", {u"/opt/viewer.EXE", Utf8ToWide(held)}},
        {7, 1, u"/usr/bin/saver.scr", {u"/usr/bin/saver.scr"}},
        {9, 1, u"/usr/bin/tool.so.dll", {}},
    });
    SystemVersionSet(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    EXPECT_TRUE(InitProcessApi());
    CKvMapStringToString processes(17);
    EXPECT_TRUE(EnumProcessesToolhelp(&processes));
    // The map is keyed by the process id in decimal. Of these three names only saver.scr loses its
    // ending.
    EXPECT_EQ(std::u16string(processes.GetText(u"40")), u"viewer.EXE");
    EXPECT_EQ(std::u16string(processes.GetText(u"7")), u"saver");
    EXPECT_EQ(std::u16string(processes.GetText(u"9")), u"tool.so.dll");
    // Process 40 is the answer because it is the one whose module list names dict.dat.
    EXPECT_EQ(GetProcessUsingFileW(Utf8ToWide(held).c_str(), &processes), 40u);
    EXPECT_EQ(GetProcessUsingFileA(held.c_str(), &processes), 40u);

    // The NT family reads the process list from the performance data: instance names without
    // extension, "_Total" left out but "_total" kept (the comparison is exact).
    ProcessTableSetForTests({
        {40, 1, u"/opt/viewer.EXE", {u"/opt/viewer.EXE", Utf8ToWide(held)}},
        {41, 1, u"/x/_Total", {}},
        {42, 1, u"/x/_total", {}},
    });
    SystemVersionSet(VER_PLATFORM_WIN32_NT, 5, 1);
    EXPECT_TRUE(InitProcessApi());
    CKvMapStringToString perf(17);
    EnumProcessesPerfData(&perf);
    // Three processes go in and two come out, since 41 is dropped for its name.
    EXPECT_EQ(perf.GetCount(), 2);
    EXPECT_EQ(std::u16string(perf.GetText(u"40")), u"viewer");
    EXPECT_EQ(std::u16string(perf.GetText(u"42")), u"_total");
    EXPECT_EQ(perf.GetText(u"41"), nullptr);
    EXPECT_EQ(GetProcessUsingFileW(Utf8ToWide(held).c_str(), &perf), 40u);

    // Goes back to the real process table, so that the module list can be compared with this
    // running test program.
    ProcessTableUseSystem();
    CKvPointerArray modules(true);
    ASSERT_TRUE(EnumProcessModulesPsapi(0, &modules));
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // The module path is expected in upper case, so the path from /proc is raised the same way
    // before comparing.
    for (char& c : exe)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(WideToUtf8(static_cast<const WCHAR*>(modules.GetAt(0, true))), exe);
    EXPECT_TRUE(FreeProcessApi());
}

// Feeds randomly cut and overwritten copies of a valid block to the parser. The seed is fixed, so
// a failing round can be repeated.
TEST_F(SystemServices, DamagedPerformanceDataIsNeverReadOutsideItsBlock)
{
    ProcessTableSetForTests({{40, 1, u"/opt/viewer.exe", {}}, {41, 1, u"/opt/other.exe", {}}});
    const std::vector<std::uint8_t> good = BuildProcessPerfData(u"230");
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> damaged = good;
        if (round % 3 == 0)
            damaged.resize(next() % damaged.size());
        for (int hit = 0; hit < 4; ++hit) {
            // Cutting may leave an empty block, and the modulo by its size would then divide by
            // zero.
            if (!damaged.empty())
                damaged[next() % damaged.size()] = static_cast<std::uint8_t>(next());
        }
        RegistrySetPerformanceData([&damaged](std::u16string_view) { return damaged; });
        CKvMapStringToString processes(17);
        EnumProcessesPerfData(&processes);
        EXPECT_LE(processes.GetCount(), 3) << "never more than the block's instances";
    }
}

TEST_F(SystemServices, DeletingAHeldFileAsksTheSkin)
{
    FakeScript script;
    SystemVersionSet(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    InitProcessApi();

    const std::string open = m_dir.File("open.dat");
    WriteFile(open, "held");
    // The stream stays open across the delete. On Linux an open file can still be unlinked, so no
    // question to the script is needed.
    std::ifstream holder(open);
    DeleteFileWithEventW(Utf8ToWide(open).c_str());
    EXPECT_FALSE(std::filesystem::exists(open)) << "a file held open is deleted at once";

    const std::string held = m_dir.File("held.dat");
    WriteFile(held, "x");
    ProcessTableSetForTests({{40, 1, u"/opt/viewer.exe", {u"/opt/viewer.exe", Utf8ToWide(held)}}});
    // The fault stays in force for the rest of the test, so the two later deletes of held.dat fail
    // as well.
    FsFaultAdd({FsOperation::Delete, u"*held.dat", ERROR_ACCESS_DENIED, kFaultAlways, {}});
    DeleteFileWithEventW(Utf8ToWide(held).c_str());
    // The script handles the event, so the delete is tried again; after the third event FakeScript
    // sets context 2 and the loop stops.
    EXPECT_EQ(script.events.size(), 3u) << "retried while handled, ended by context 2";
    // Error 5 is ERROR_ACCESS_DENIED, and viewer.exe is the name found for process 40.
    EXPECT_EQ(script.seen.front(), u"5/viewer.exe");
    EXPECT_EQ(script.GetVariable(u"processName"), nullptr);

    script.events.clear();
    // The third event above left the context at 2. It is put back so that the single event below
    // is due to the unhandled answer alone.
    script.SetScriptContext(0);
    script.handles = false;
    DeleteFileWithEventW(Utf8ToWide(held).c_str());
    EXPECT_EQ(script.events.size(), 1u) << "an event nobody handles ends the loop";

    script.events.clear();
    ProcessTableSetForTests({{GetCurrentProcessId(), 1, u"/self", {Utf8ToWide(held)}}});
    DeleteFileWithEventW(Utf8ToWide(held).c_str());
    EXPECT_TRUE(script.events.empty()) << "held only by this process";
}

} // namespace
