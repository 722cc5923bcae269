// The system caret: a record of where the focus window's own caret stands, so the backend can
// put the input method's composition there.
#include "platform/base/WinError.h"
#include "platform/gdi/Rect.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>

namespace {

// Tells the backend where the caret's top-level composes (none when the caret is gone).
void PublishSpot(WindowCore& core, HWND previousOwner)
{
    WindowBackend* backend = core.Backend();
    if (!backend)
        return;
    if (Window* previous = core.Peek(previousOwner);
        previous && (!core.caret || core.caret->window != previousOwner)) {
        if (const Window* top = core.TopLevelOf(previous); top && top->host)
            backend->SetInputSpot(top->host, std::nullopt);
    }
    if (!core.caret)
        return;
    Window* window = core.Peek(core.caret->window);
    const Window* top = window ? core.TopLevelOf(window) : nullptr;
    if (!top || !top->host)
        return;
    const POINT origin = core.SurfaceOrigin(window);
    backend->SetInputSpot(
        top->host, POINT {origin.x + core.caret->rect.left, origin.y + core.caret->rect.bottom});
}

} // namespace

BOOL CreateCaret(HWND window, HBITMAP, int width, int height)
{
    WindowCore& core = WindowCore::Get();
    if (!core.Find(window))
        return FALSE;
    const HWND previousOwner = core.caret ? core.caret->window : nullptr;
    core.caret = CaretRecord {window, RECT {0, 0, std::max(width, 0), std::max(height, 0)}};
    PublishSpot(core, previousOwner);
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    WindowCore& core = WindowCore::Get();
    if (!core.caret) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    RECT& rect = core.caret->rect;
    OffsetRect(&rect, x - rect.left, y - rect.top);
    PublishSpot(core, core.caret->window);
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    const WindowCore& core = WindowCore::Get();
    if (!point || !core.caret)
        return FALSE;
    *point = POINT {core.caret->rect.left, core.caret->rect.top};
    return TRUE;
}

BOOL DestroyCaret()
{
    WindowCore& core = WindowCore::Get();
    if (!core.caret)
        return FALSE;
    const HWND owner = core.caret->window;
    core.caret.reset();
    PublishSpot(core, owner);
    return TRUE;
}
