// Starting programs and documents through the shell, with stand-in programs that record how they
// were started.

#include "platform/base/Utf.h"
#include "platform/proc/Process.h"
#include "platform/proc/ShellExecute.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

// A shell script that writes its working folder and arguments (one a line) to `record`. The
// record appears whole (written aside, then renamed), so a reader never sees it half written.
void WriteRecorder(const std::string& path, const std::string& record, int exitCode = 0)
{
    // Quoting "$@" keeps an argument with spaces on one line, and && renames the record only when
    // writing it worked. The paths stand in single quotes, so they must not contain one
    // themselves. The temporary stream closes at the end of the statement, so the script is
    // complete before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" << record
                        << ".new' && mv '" << record << ".new' '" << record << "'\nexit " << exitCode
                        << "\n";
    ::chmod(path.c_str(), 0755);
}

// The record once the started program wrote it (bounded wait, generous for a loaded machine).
std::string ReadRecord(const std::string& path)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        // pwd always prints a line, so a finished record is never empty and ends in a line feed.
        // Anything else means the file is not there yet.
        if (!text.str().empty() && text.str().back() == '\n')
            return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Running out of time gives an empty text, which fails the caller's comparison instead of
    // hanging the test.
    return {};
}

TEST(ShellExecute, StartsProgramsAndHandsDocumentsToTheOpener)
{
    testsupport::TempDir dir;
    WriteRecorder(dir.File("program"), dir.File("program.txt"));
    WriteRecorder(dir.File("opener"), dir.File("opener.txt"));
    WriteRecorder(dir.File("registrar"), dir.File("registrar.txt"));
    // The aliases send both names to recorders in the temporary folder, so neither a real opener
    // nor a real regsvr32.exe has to be installed.
    ProcessSetProgramAlias(u"xdg-open", dir.File("opener"));
    ProcessSetProgramAlias(u"regsvr32.exe", dir.File("registrar"));
    std::ofstream(dir.File("document.txt")) << "text";
    ::mkdir(dir.File("work").c_str(), 0755);

    // Each recorder is started by one case only, so a record found on disk cannot be left over
    // from an earlier case.
    const struct {
        const char* what;
        std::u16string verb, file, parameters, directory;
        int expected; // 33: started
        std::string record, recorded;
    } cases[] = {
        {"a program with parameters and a folder", u"open", dir.WideFile("program"),
            u"one \"two words\"", dir.WideFile("work"), 33, dir.File("program.txt"),
            dir.File("work") + "\none\ntwo words\n"},
        {"regsvr32.exe through its alias", u"", u"regsvr32.exe", u"/s library.dll", u"", 33,
            dir.File("registrar.txt"), "/s\nlibrary.dll\n"},
        {"a document", u"", dir.WideFile("document.txt"), u"", u"", 33, dir.File("opener.txt"),
            dir.File("document.txt") + "\n"},
        {"a missing file", u"open", dir.WideFile("missing.txt"), u"", u"", SE_ERR_FNF, "", ""},
        {"another verb", u"print", dir.WideFile("document.txt"), u"", u"", SE_ERR_NOASSOC, "", ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const HINSTANCE answer = ShellExecuteW(nullptr, entry.verb.c_str(), entry.file.c_str(),
            entry.parameters.c_str(), entry.directory.c_str(), SW_SHOWNORMAL);
        // ShellExecuteW reports success as any value above 32, so all of those are folded into 33
        // and compared as one; an error code such as SE_ERR_FNF passes through unchanged.
        EXPECT_EQ(reinterpret_cast<INT_PTR>(answer) > 32 ? 33 : reinterpret_cast<INT_PTR>(answer),
            entry.expected);
        // A refused start leaves no record, and looking for one would use up the full twenty
        // seconds.
        if (entry.record.empty())
            continue;
        std::string recorded = ReadRecord(entry.record);
        // Drops the first line, the one from pwd: "/any/folder\n/s\nlibrary.dll\n" becomes
        // "/s\nlibrary.dll\n". With an empty record find() gives npos, npos + 1 wraps to 0, and
        // the text stays empty.
        if (entry.directory.empty())
            recorded = recorded.substr(recorded.find('\n') + 1); // the folder is not the point
        EXPECT_EQ(recorded, entry.recorded);
    }
}

TEST(ShellExecute, TheExFormHandsBackTheProcess)
{
    testsupport::TempDir dir;
    WriteRecorder(dir.File("program"), dir.File("record.txt"), 7);
    const std::u16string file = dir.WideFile("program");
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    // This flag asks for the process handle in hProcess. The caller then owns it, hence the
    // CloseHandle below.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = file.c_str();
    ASSERT_TRUE(ShellExecuteExW(&info));
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    // The exit code is final only once the process has ended; asked earlier, GetExitCodeProcess
    // would answer STILL_ACTIVE instead of 7.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &exitCode));
    EXPECT_EQ(exitCode, 7u);
    CloseHandle(info.hProcess);

    const std::u16string missing = dir.WideFile("missing");
    // The same structure is used again with the results of the first call still in it, including
    // the handle just closed. The checks below thus show that a failed call overwrites both
    // hInstApp and hProcess.
    info.lpFile = missing.c_str();
    EXPECT_FALSE(ShellExecuteExW(&info));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), SE_ERR_FNF);
    EXPECT_EQ(info.hProcess, nullptr);
}

} // namespace
