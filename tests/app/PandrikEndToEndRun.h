#pragma once
// One run of the real program for the end-to-end tests: a private X server, a temporary home
// (HOME, the XDG folders, the registry folder, the runtime folder), the program started by a
// shell command in the background with its output kept, and what a user and a window manager do
// to it (click, type, read the screen, close), through xdotool and the tests' window tool
// pdk_xwindow. Every wait is bounded; a failure says what did not come.

#include "platform/image/Image.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // 0xRRGGBB at a screen point; 0xff000000 outside the screen.
    std::uint32_t Pixel(int x, int y) const;
};

class PandrikRun {
public:
    PandrikRun();
    ~PandrikRun();
    PandrikRun(const PandrikRun&) = delete;
    PandrikRun& operator=(const PandrikRun&) = delete;

    // Whether X11 tests must run (X11_TESTS_REQUIRED=1): a missing server or tool then fails.
    static bool Required();
    // Starts the server; false with the reason when the tools or the server are missing.
    bool CanRun(std::string& reason);

    // The command of README.md's paragraph "Build and run the main program".
    static std::string ReadmeRunCommand();
    // Runs the command in the background from the source root, with run.sh's PANDRIK_TREE set to
    // this test's build tree, in the temporary home; false when the shell could not start it.
    bool Start(const std::string& command);
    // Runs a program of an installed tree in the same home, without PANDRIK_TREE.
    bool StartInstalled(const std::string& program);
    // Waits (bounded) for a shown top-level whose title holds the text.
    WindowGeometry WaitForWindow(const std::string& title);
    // A click at a screen point (and the focus to the window first).
    bool Click(const WindowGeometry& window, int x, int y);
    bool Type(const std::string& text);
    // One key by its X name ("Return").
    bool Key(const std::string& name);
    // The screen once the window's part of it has stopped changing (bounded); kept under the
    // name for a failed test.
    Screenshot TakeScreenshot(const WindowGeometry& window, const std::string& name);
    // The settled screen once it `shows` what the test waits for (bounded, generously: a program
    // under the sanitizers on a loaded machine may take seconds to react); the last settled
    // screen when it never did.
    Screenshot TakeScreenshotShowing(const WindowGeometry& window, const std::string& name,
        const std::function<bool(const Screenshot&)>& shows);
    // A shell script on the test's display (other X programs: xclip, xlogo); whether it ended
    // with status 0 (bounded).
    bool RunOnDisplay(const std::string& script) { return Shell(script) == 0; }
    // The text another program reads from the clipboard (xclip); empty when it offers none.
    std::string ClipboardText() const;
    // WM_DELETE_WINDOW, as a close button sends it.
    bool CloseWindow(const WindowGeometry& window);
    // The program's exit status (bounded wait; -1 when it did not end, and then it is killed).
    int WaitForExit();
    // What the program wrote on its output and error output.
    std::string ProgramOutput() const;
    // The text of the user's registry file (HKCU), empty when there is none.
    std::string UserRegistry() const;
    // The registry folder the program uses (PDK_REGISTRY_DIR).
    std::string RegistryFolder() const { return m_home.File("registry"); }

    // A picture of the test's own kept with the screenshots.
    void Keep(const std::string& path) { m_screenshots.push_back(path); }
    std::string HomeFile(const std::string& name) const { return m_home.File(name); }

    // Kills what is still running; copies the screenshots of a failed test to the build tree's
    // Testing/PandrikEndToEnd/ folder.
    void Finish(bool failed, const std::string& testName);

private:
    int Shell(const std::string& script, int timeoutSeconds = 9) const;
    bool Launch(const std::string& command, bool withTree);
    std::string ReadRunFile(const std::string& name) const;

    testsupport::TempDir m_home;
    std::unique_ptr<x11test::XvfbServer> m_server;
    std::string m_display;
    int m_runs = 0;
    std::string m_runFolder; // the files of the current run: pid, status, output
    std::vector<std::string> m_screenshots;
};

} // namespace pandriktest
