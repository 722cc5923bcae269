/*
 * Gives the X11 tests their access to WindowCore: exchanging the backend, looking up a window's
 * host, waiting for work, and drawing a scene headless in between.
 */
#include "tests/platform/x11/X11TestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/headless/Headless.h"
#include "platform/win/WindowCore.h"

namespace x11test {

void InstallBackend(WindowBackend* backend)
{
    WindowCore& core = WindowCore::Get();
    core.Reset();
    core.SetBackend(backend);
    core.AdoptCurrentThread();
    core.SetRunMessageBoxes(true);
}

void RemoveBackend()
{
    WindowCore& core = WindowCore::Get();
    core.Reset();
    core.SetBackend(nullptr);
}

HostId HostOfWindow(HWND topLevel)
{
    const Window* window = WindowCore::Get().Peek(topLevel);
    // 0 stands for a handle the core does not know.
    return window ? window->host : 0;
}

void WaitForWork(int milliseconds)
{
    // The core takes a point in time on the tick clock, not a duration.
    WindowCore::Get().WaitForWork(GetTickCount64() + std::uint64_t(milliseconds));
}

WindowBackend* InstalledBackend()
{
    return WindowCore::Get().Backend();
}

std::unique_ptr<Surface> CaptureHeadless(
    const std::function<HWND()>& makeScene, std::vector<RECT>* shapeRects)
{
    // The display's backend is remembered before the headless reset and installed again at the
    // end. That installation resets the core, so the picture and the shape are taken first.
    WindowBackend* display = WindowCore::Get().Backend();
    headless::Reset();
    const HWND frame = makeScene();
    std::unique_ptr<Surface> captured = headless::Capture(frame);
    // GetWindowRgn copies into a region that already exists, so an empty one is made for it.
    const HRGN shape = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(frame, shape);
    *shapeRects = RegionOf(shape).Rects();
    DeleteObject(shape);
    ClockSetReal();
    InstallBackend(display);
    return captured;
}

} // namespace x11test
