#pragma once
// One run of the real program for the end-to-end tests: a private X server, a temporary home
// (HOME, the XDG folders, the registry folder, the runtime folder), the program started by a
// shell command in the background with its output kept, and what a user and a window manager do
// to it (type, read the screen, close), through xdotool and the tests' window tool pdk_xwindow.
// Every wait is bounded; a failure says what did not come.

#include "platform/image/Image.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

namespace x11test {
class XvfbServer;
}

namespace pandriktest {

struct WindowGeometry {
    bool found = false;
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Screenshot {
    bool valid = false;
    std::string path;
    DecodedImage image;
    // 0xRRGGBB at a screen point; 0xff000000 outside.
    std::uint32_t Pixel(int x, int y) const;
};

class PandrikRun {
public:
    PandrikRun();
    ~PandrikRun();
    PandrikRun(const PandrikRun&) = delete;
    PandrikRun& operator=(const PandrikRun&) = delete;

    // Whether X11 tests must run (X11_TESTS_REQUIRED=1): a missing server then fails.
    static bool Required();
    // Starts the server; false with the reason when the tools or the server are missing.
    bool CanRun(std::string& reason);

    // The command of README.md's "Build and run the main program" paragraph.
    std::string ReadmeRunCommand() const;
    // Runs the command in the background from the source root (for run.sh's PANDRIK_TREE, the
    // test's build tree), in the temporary home; false when the shell could not start it.
    bool Start(const std::string& command);
    // Starts a program file directly (the installed tree's command).
    bool StartProgram(const std::string& program);
    // Waits (bounded) for a shown top-level whose title holds the text.
    WindowGeometry WaitForWindow(const std::string& title);
    // Clicks into the search field (its place taken from the reference render) and types.
    bool TypeIntoSearchField(const WindowGeometry& window, const std::string& word);
    // The screen now, once the picture has stopped changing (bounded); kept under the name.
    Screenshot TakeScreenshot(const std::string& name);
    // WM_DELETE_WINDOW, as a close button sends it.
    bool CloseWindow(const WindowGeometry& window);
    // The program's exit status (bounded wait; -1 when it did not end, and then it is killed).
    int WaitForExit();
    // What the program wrote on its output and error output.
    std::string ProgramOutput() const;
    // The text of the user's registry file (HKCU), empty when there is none.
    std::string UserRegistry() const;
    // Sets a value under the program's key in the user's registry file (the program not running).
    bool SetUserValue(const std::string& name, const std::string& value);

    // Checks of the first start: the search field shows the word, the word list's selected row is
    // the headword's, the entry window shows the same pixels as the headless render of the same
    // entry and is not blank.
    void CheckTypedWord(const Screenshot& shot, const WindowGeometry& window, const std::string& word);
    // The tool bar's split divider stands at the position (its grip colour at the place).
    void CheckSplitAt(const Screenshot& shot, const WindowGeometry& window, int position);

    // Kills what is still running; keeps the screenshots of a failed test.
    void Finish(bool failed, const std::string& testName);

    const testsupport::TempDir& Home() const { return m_home; }

private:
    int Shell(const std::string& script, int timeoutSeconds = 10) const;
    std::string Environment() const;

    testsupport::TempDir m_home;
    std::unique_ptr<x11test::XvfbServer> m_server;
    std::string m_display;
    int m_runs = 0;
    std::string m_runFolder; // the files of the current run: pid, status, output
    std::vector<std::string> m_screenshots;
};

} // namespace pandriktest
