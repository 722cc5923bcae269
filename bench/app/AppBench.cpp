// The program on a real display (run by hand under Xvfb, with DISPLAY set; without a display
// they skip), over the program folder of the build tree, or of the tree PANDRIK_TREE names (the
// FreeDict set's freedict/ folder once it holds a skin and a language pack):
// - the start: from making the application to its main frame shown with nothing left to paint
//   (one start per process, so each run of the program measures one; run it several times);
// - a typed character: "hous" in the search field, then "e" typed, to the entry of "house"
//   painted with nothing left to paint.
// The running program's resident memory is read by compare_goldendict.sh from outside.

#include "app/document/MainParts.h"
#include "app/shell/Application.h"
#include "app/shell/MainFrameBinding.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "platform/base/Clock.h"
#include "platform/base/Utf.h"
#include "platform/win/WinUser.h"
#include "platform/x11/DisplayBackend.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/windows/CKvFrame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Program {
    std::unique_ptr<CPdkApplication> application;
    bool started = false;
    std::string error;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// Dispatches what is waiting until the window has nothing left to paint (bounded: 5 s).
bool PumpUntilPainted(HWND window)
{
    const std::uint64_t limit = GetTickCount64() + 5000;
    while (GetTickCount64() < limit) {
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        RECT pending {};
        if (IsWindowVisible(window) && !GetUpdateRect(window, &pending, FALSE))
            return true;
    }
    return false;
}

// The program's shut-down at the end of the process, before the platform's own state goes.
void Stop()
{
    Program& program = TheProgram();
    if (program.started)
        program.application->App().ExitInstance();
    program.started = false;
    program.application.reset();
}

bool Start(Program& program)
{
    if (program.started)
        return true;
    if (!program.error.empty())
        return false;
    if (!InstallDisplayBackend(&program.error))
        return false;
    const char* tree = std::getenv("PANDRIK_TREE");
    const std::u16string module = Utf8ToWide(std::string(tree ? tree : PDK_BUILD_ROOT) + "/Pandrik");
    PdkApplicationOptions options;
    options.modulePath = module.c_str();
    options.closeOnTermination = false;
    program.application = CreateApplication(options);
    if (!program.application->App().InitInstance()) {
        program.error = "the program did not start";
        program.application->App().ExitInstance();
        program.application.reset();
        return false;
    }
    program.started = true;
    std::atexit(Stop);
    return PumpUntilPainted(PdkBoundParts().mainFrame->GetSafeHwnd());
}

void StartToFirstPaintedMainFrame(benchmark::State& state)
{
    Program& program = TheProgram();
    for (auto _ : state) {
        if (program.started) {
            state.SkipWithError("one start per process: run the program again");
            return;
        }
        if (!Start(program)) {
            state.SkipWithError(program.error.c_str());
            return;
        }
    }
}
BENCHMARK(StartToFirstPaintedMainFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void TypedCharacterToPaintedEntry(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!Start(program)) {
        state.SkipWithError(program.error.c_str());
        return;
    }
    PdkMainParts& parts = PdkBoundParts();
    if (!parts.dictEdit || !parts.dictEntry) {
        state.SkipWithError("the skin has no search field or entry window");
        return;
    }
    const HWND edit = parts.dictEdit->GetSafeHwnd();
    const HWND entry = parts.dictEntry->GetSafeHwnd();
    SetFocus(edit);
    for (auto _ : state) {
        state.PauseTiming();
        parts.dictEdit->SetText(u"hous", true);
        PumpUntilPainted(entry);
        state.ResumeTiming();
        SendMessageW(edit, WM_CHAR, 'e', 1);
        if (!PumpUntilPainted(entry)) {
            state.SkipWithError("the entry was not painted within 5 s");
            break;
        }
    }
}
BENCHMARK(TypedCharacterToPaintedEntry)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
