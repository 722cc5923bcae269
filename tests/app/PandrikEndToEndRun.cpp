/*
 * Drives one real program on a private X server by shell scripts and reads what happened back from
 * files. CanRun must succeed first, since it starts the server and makes the home folders that the
 * launches use. Each launch gets a run folder in which the background shell leaves the pid, the
 * output and, once the program has ended, its exit status. The waits and the cleanup look at that
 * status file to tell a running program from an ended one. Clicks, keys, screenshots and closing
 * go through the same script runner, each as processes of their own.
 */
#include "tests/app/PandrikEndToEndRun.h"

#include "platform/base/Clock.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace pandriktest {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file. The polling of
// the status file relies on this.
std::string ReadText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << text;
}

// A shell word in single quotes.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    // A quote cannot stand inside single quotes, so it closes the word, adds an escaped quote and
    // opens the word again: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

std::uint32_t Screenshot::Pixel(int x, int y) const
{
    // The masked colours below have no bits above 0xffffff, so this value never equals a real
    // pixel, and a comparison with a 24-bit colour counts a point outside as different.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return 0xff000000u;
    return image.argb[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] & 0xffffffu;
}

PandrikRun::PandrikRun() = default;

PandrikRun::~PandrikRun()
{
    // After an earlier Finish this does nothing more: the run folder and the picture list are
    // empty and the server is gone.
    Finish(false, {});
}

bool PandrikRun::Required()
{
    const char* required = std::getenv("X11_TESTS_REQUIRED");
    return required && std::string(required) == "1";
}

bool PandrikRun::CanRun(std::string& reason)
{
    if (!x11test::XvfbServer::Available()) {
        reason = "Xvfb is not installed";
        return false;
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        reason = "xdotool is not installed";
        return false;
    }
    m_server = std::make_unique<x11test::XvfbServer>();
    m_display = m_server->Name();
    if (m_display.empty()) {
        reason = "Xvfb did not start";
        return false;
    }
    for (const char* folder : {"home", "config", "data", "cache", "registry", "documents"})
        std::filesystem::create_directories(m_home.File(folder));
    std::filesystem::create_directories(m_home.File("runtime"));
    // The XDG rules ask for a runtime folder that only its owner can enter (mode 0700).
    std::filesystem::permissions(m_home.File("runtime"), std::filesystem::perms::owner_all);
    return true;
}

std::string PandrikRun::ReadmeRunCommand()
{
    const std::string readme = ReadText(std::string(PDK_SOURCE_ROOT) + "/README.md");
    const std::size_t paragraph = readme.find("Build and run the main program");
    if (paragraph == std::string::npos)
        return {};
    std::istringstream lines(readme.substr(paragraph));
    std::string line;
    while (std::getline(lines, line)) {
        // An rfind from position 0 tests the prefix only. The first line indented by four spaces
        // after the paragraph's start is the command, returned without its indentation.
        if (line.rfind("    ", 0) == 0)
            return line.substr(line.find_first_not_of(' '));
    }
    return {};
}

int PandrikRun::Shell(const std::string& script, int timeoutSeconds) const
{
    // Every call overwrites the same step.sh, so two calls must not overlap.
    const std::string file = m_home.File("step.sh");
    WriteText(file, "set -u\n" + script + "\n");
    const std::string command = "DISPLAY=" + m_display + " timeout " + std::to_string(timeoutSeconds)
        + " sh " + Quoted(file);
    const int status = std::system(command.c_str());
    // The exit status sits in the second byte of the wait status: a script ending with 1 makes
    // system return 256, and 256 >> 8 is 1. When the time is up, timeout itself ends with 124, so
    // callers see a failure.
    return status == -1 ? -1 : (status >> 8) & 0xff;
}

std::string PandrikRun::ReadRunFile(const std::string& name) const
{
    return m_runFolder.empty() ? std::string() : ReadText(m_runFolder + "/" + name);
}

bool PandrikRun::Start(const std::string& command)
{
    return Launch(command, true);
}

bool PandrikRun::StartInstalled(const std::string& program)
{
    // A path is quoted as one word here, while Start passes its command on as a shell line with
    // arguments.
    return Launch(Quoted(program), false);
}

bool PandrikRun::Launch(const std::string& command, bool withTree)
{
    // A new folder for each start (run1, run2) keeps the status of an earlier run from being taken
    // for the end of this one. The home is shared, so the registry carries over between starts.
    m_runFolder = m_home.File("run" + std::to_string(++m_runs));
    std::filesystem::create_directories(m_runFolder);
    // The program of this build tree, in a home of its own, without sound, with the fonts the
    // tests pin, and with the leaks of system libraries it cannot free left out of the report.
    std::string environment;
    const std::pair<std::string, std::string> values[] = {
        {"HOME", m_home.File("home")},
        {"XDG_CONFIG_HOME", m_home.File("config")},
        {"XDG_DATA_HOME", m_home.File("data")},
        {"XDG_CACHE_HOME", m_home.File("cache")},
        {"XDG_RUNTIME_DIR", m_home.File("runtime")},
        {"XDG_DOCUMENTS_DIR", m_home.File("documents")},
        {"PDK_REGISTRY_DIR", RegistryFolder()},
        {"PANDRIK_SOUND", "null"},
        {"PANDRIK_TREE", PDK_BUILD_ROOT},
        {"FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS},
        {"LSAN_OPTIONS", std::string("suppressions=") + PDK_SOURCE_ROOT + "/tests/app/PandrikEndToEnd.supp"},
    };
    for (const auto& [name, value] : values)
        if (withTree || name != "PANDRIK_TREE")
            environment += "export " + name + "=" + Quoted(value) + "\n";
    const std::string run = m_runFolder;
    // Unsetting keeps values inherited from the test's own environment away from the program. The
    // subshell stays behind to wait for the program and write its status, so the script returns at
    // once and its time limit does not cover the program's life. The redirection creates the
    // status file before echo fills it, which is why readers test for text and not for the file.
    const std::string script = environment + "unset PANDRIK_BACKEND" + (withTree ? "" : " PANDRIK_TREE") + "\n"
        + "cd " + Quoted(PDK_SOURCE_ROOT) + " || exit 1\n"
        + "( " + command + " >" + Quoted(run + "/output") + " 2>&1 </dev/null & echo $! >"
        + Quoted(run + "/pid") + "; wait $!; echo $? >" + Quoted(run + "/status") + " ) >/dev/null 2>&1 &\n";
    // True means only that the script reached the background. A command that cannot be run shows
    // up later, as a non-zero status.
    return Shell(script) == 0;
}

WindowGeometry PandrikRun::WaitForWindow(const std::string& title)
{
    WindowGeometry geometry;
    // Bounded: a sanitized program starts in a few seconds. The shell's bound leaves the tool
    // time for its own start on a loaded machine, so a wait is never cut short and started again.
    for (int attempt = 0; attempt < 4 && !geometry.found; ++attempt) {
        if (!ReadRunFile("status").empty())
            break; // it ended instead
        const std::string out = m_runFolder + "/window";
        if (Shell(std::string(PDK_XWINDOW_TOOL) + " find " + Quoted(title) + " 8000 >" + Quoted(out), 30) != 0)
            continue;
        std::istringstream fields(ReadText(out));
        // Found only when all five numbers were read; shorter output leads to another attempt.
        geometry.found = bool(fields >> geometry.id >> geometry.x >> geometry.y >> geometry.width >> geometry.height);
    }
    return geometry;
}

bool PandrikRun::Click(const WindowGeometry& window, int x, int y)
{
    // The coordinates are the screen's, not the window's, so callers add the window's position.
    return Shell("xdotool windowfocus --sync " + std::to_string(window.id) + " && xdotool mousemove --sync "
               + std::to_string(x) + " " + std::to_string(y) + " click 1")
        == 0;
}

std::string PandrikRun::ClipboardText() const
{
    const std::string file = m_home.File("clipboard.txt");
    if (Shell("xclip -selection clipboard -o > " + Quoted(file)) != 0)
        return {};
    return ReadText(file);
}

bool PandrikRun::Type(const std::string& text)
{
    // The keys go to whichever window has the focus, so a Click normally comes first.
    return Shell("xdotool type --delay 40 " + Quoted(text)) == 0;
}

bool PandrikRun::Key(const std::string& name)
{
    return Shell("xdotool key " + Quoted(name)) == 0;
}

Screenshot PandrikRun::TakeScreenshot(const WindowGeometry& window, const std::string& name)
{
    // The tool grabs the screen until the window's part of it has settled (two grabs a moment
    // apart alike) and encodes only that last grab: one start of the sanitized tool per picture.
    // Bounded generously: on a loaded machine the start alone takes seconds.
    Screenshot shot;
    shot.path = m_home.File(name + ".png");
    const std::string region = std::to_string(window.x) + " " + std::to_string(window.y) + " "
        + std::to_string(window.width) + " " + std::to_string(window.height);
    if (Shell(std::string(PDK_XWINDOW_TOOL) + " shot " + Quoted(shot.path) + " " + region, 60) != 0)
        return {};
    const std::string bytes = ReadText(shot.path);
    auto decoded = DecodePng(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!decoded)
        return {};
    shot.image = std::move(decoded.value());
    shot.valid = true;
    // Repeated pictures under one name overwrite the same file, so the path is listed once.
    if (std::find(m_screenshots.begin(), m_screenshots.end(), shot.path) == m_screenshots.end())
        m_screenshots.push_back(shot.path);
    return shot;
}

Screenshot PandrikRun::TakeScreenshotShowing(const WindowGeometry& window, const std::string& name,
    const std::function<bool(const Screenshot&)>& shows)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        Screenshot shot = TakeScreenshot(window, name);
        // The limit is checked only between pictures, so at least one is taken and the last may
        // end after it. A failed picture ends the wait at once, and the caller must test the
        // result again.
        if (!shot.valid || shows(shot) || std::chrono::steady_clock::now() >= limit)
            return shot;
        Pause(200);
    }
}

bool PandrikRun::CloseWindow(const WindowGeometry& window)
{
    // The sanitized tool's start alone may take seconds on a loaded machine.
    return Shell(std::string(PDK_XWINDOW_TOOL) + " close " + std::to_string(window.id), 30) == 0;
}

int PandrikRun::WaitForExit()
{
    const std::uint64_t limit = GetTickCount64() + 20000;
    while (GetTickCount64() < limit) {
        const std::string status = ReadRunFile("status");
        if (!status.empty())
            return std::atoi(status.c_str());
        Pause(100);
    }
    const std::string pid = ReadRunFile("pid");
    // The closing true hides the failure of kill when the program has just ended by itself.
    if (!pid.empty())
        Shell("kill -9 " + std::to_string(std::atoi(pid.c_str())) + " 2>/dev/null; true");
    return -1;
}

std::string PandrikRun::ProgramOutput() const
{
    return ReadRunFile("output");
}

std::string PandrikRun::UserRegistry() const
{
    return ReadText(RegistryFolder() + "/HKCU.reg");
}

void PandrikRun::Finish(bool failed, const std::string& testName)
{
    // A program still running (the test stopped early) is ended: only the one this run started.
    if (!m_runFolder.empty() && ReadRunFile("status").empty()) {
        const std::string pid = ReadRunFile("pid");
        if (!pid.empty())
            Shell("kill -9 " + std::to_string(std::atoi(pid.c_str())) + " 2>/dev/null; true");
    }
    m_runFolder.clear();
    if (failed) {
        const std::filesystem::path kept = std::filesystem::path(PDK_BUILD_ROOT) / "Testing" / "PandrikEndToEnd";
        std::error_code error;
        std::filesystem::create_directories(kept, error);
        // The pictures lie in the temporary home, so they are copied out here, typed.png of test T
        // as T-typed.png. With the error code, a copy that fails does not throw or stop the
        // others.
        for (const std::string& shot : m_screenshots)
            std::filesystem::copy_file(shot, kept / (testName + "-" + std::filesystem::path(shot).filename().string()),
                std::filesystem::copy_options::overwrite_existing, error);
    }
    m_screenshots.clear();
    // The server goes last, after the program that draws on it has been killed.
    m_server.reset();
}

} // namespace pandriktest
