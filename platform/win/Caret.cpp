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
    // Without a backend there is nobody to tell, and the record kept in the core is already up to
    // date.
    WindowBackend* backend = core.Backend();
    if (!backend)
        return;
    // Withdrawing comes before publishing: when the caret moves between two windows of one
    // top-level, the spot set further down must be the last word for that host.
    if (Window* previous = core.Peek(previousOwner);
        previous && (!core.Caret() || core.Caret()->window != previousOwner)) {
        if (const Window* top = core.TopLevelOf(previous); top && top->host)
            backend->SetInputSpot(top->host, std::nullopt);
    }
    const std::optional<CaretRecord>& caret = core.Caret();
    if (!caret)
        return;
    Window* window = core.Peek(caret->window);
    const Window* top = window ? core.TopLevelOf(window) : nullptr;
    if (!top || !top->host)
        return;
    // The spot is the caret's lower left corner on the host's surface: origin (5, 30) and a caret
    // rectangle of (10, 20)-(12, 36) give (15, 66).
    const POINT origin = core.SurfaceOrigin(window);
    backend->SetInputSpot(
        top->host, POINT {origin.x + caret->rect.left, origin.y + caret->rect.bottom});
}

} // namespace

bool WindowCore::MoveCaret(POINT point)
{
    if (!m_caret)
        return false;
    // Shifting by the difference keeps width and height: a 2x16 caret at (10, 20) moved to (4, 5)
    // becomes (4, 5)-(6, 21).
    RECT& rect = m_caret->rect;
    OffsetRect(&rect, point.x - rect.left, point.y - rect.top);
    return true;
}

BOOL CreateCaret(HWND window, HBITMAP, int width, int height)
{
    WindowCore& core = WindowCore::Get();
    if (!core.Find(window))
        return FALSE;
    // Read before SetCaret replaces the record, or the old owner's top-level could not be told.
    const HWND previousOwner = core.Caret() ? core.Caret()->window : nullptr;
    core.SetCaret(CaretRecord {window, RECT {0, 0, std::max(width, 0), std::max(height, 0)}});
    PublishSpot(core, previousOwner);
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    WindowCore& core = WindowCore::Get();
    if (!core.MoveCaret(POINT {x, y})) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Owner and previous owner are the same here, so nothing is withdrawn and only the new spot
    // goes out.
    PublishSpot(core, core.Caret()->window);
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    const WindowCore& core = WindowCore::Get();
    if (!point || !core.Caret())
        return FALSE;
    *point = POINT {core.Caret()->rect.left, core.Caret()->rect.top};
    return TRUE;
}

BOOL DestroyCaret()
{
    WindowCore& core = WindowCore::Get();
    if (!core.Caret())
        return FALSE;
    const HWND owner = core.Caret()->window;
    core.RemoveCaret();
    PublishSpot(core, owner);
    return TRUE;
}
