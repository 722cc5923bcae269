// Moving frames by dragging their background: the move itself and the application mouse
// listener's moves. The frame follows the pointer's position as the window core knows it now,
// not the point of a queued message, so moves that were queued before the frame moved cannot
// make it jump.

#include "app/shell/FrameDrag.h"

#include "app/shell/FrameFactory.h"
#include "app/shell/PdkApp.h"
#include "framework/base/CKvAppSI.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/Cursors.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvProgressBar.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/core/CKvMouseListener.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/windows/CKvFrame.h"
#include "toolkit/windows/CKvPanel.h"

#include <typeinfo>

bool PdkFrameDrag::IsBackground(CKvContainer* component)
{
    if (!component)
        return false;
    if (component->IsFrame())
        return true;
    // A component another one listens to (a split divider, a combo box's parts, the tooltip's
    // label) is that one's to handle; the skin makes the application every component's listener.
    if (CKvMouseListener* listener = component->GetMouseListener();
        listener && listener != GetAppMouseListener())
        return false;
    if (auto* panel = dynamic_cast<CKvPanel*>(component)) {
        if (auto* split = dynamic_cast<CKvSplitPanel*>(component->GetParentComponent());
            split && split->GetDivider() == panel)
            return false;
        // Plain and tabbed panels only: entry windows, lists, trees, scroll and split panels
        // and the keyboard panel are panels that use the button.
        return typeid(*panel) == typeid(CKvPanel) || typeid(*panel) == typeid(CKvTabbedPanel);
    }
    return dynamic_cast<CKvLabel*>(component) || dynamic_cast<CKvProgressBar*>(component);
}

bool PdkFrameDrag::IsFixed(CKvFrame* frame)
{
    CPdkApp* app = CPdkApp::GetApp();
    const auto* factory = app ? dynamic_cast<CKvFrameFactory*>(app->GetFrameFactory()) : nullptr;
    return factory && factory->IsFixed(frame);
}

CKvFrame* PdkFrameDrag::MovableFrameOf(CWnd* window, POINT screenPoint)
{
    const HWND handle = window ? window->GetSafeHwnd() : nullptr;
    CKvContainer* component = handle ? CKvContainer::FromWindow(handle) : nullptr;
    if (!component || !IsBackground(component))
        return nullptr;
    auto* frame = dynamic_cast<CKvFrame*>(component->GetFrame());
    const CKvAppSI* script = CKvAppSI::Get();
    if (!frame || !script || script->GetActiveComponent() != frame || !IsWindow(frame->GetSafeHwnd())
        || !frame->IsVisible(false) || frame->IsMaximized() || frame->IsMinimized() || IsFixed(frame))
        return nullptr;
    // The frame's own resize handles (a frame without the window system's border) resize it.
    const INT code = frame->HitTestBorder(screenPoint.x, screenPoint.y, -1);
    if (code != -1 && code != INT(HTCAPTION))
        return nullptr;
    return frame;
}

bool PdkFrameDrag::Pressed(CWnd* window, POINT screenPoint)
{
    Cancel();
    CKvFrame* frame = MovableFrameOf(window, screenPoint);
    RECT rect {};
    if (!frame || !GetWindowRect(frame->GetSafeHwnd(), &rect))
        return false;
    m_frame = frame->GetSafeHwnd();
    m_capture = window->GetSafeHwnd();
    m_startCursor = screenPoint;
    m_startOrigin = POINT {rect.left, rect.top};
    SetCapture(m_capture);
    SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    return true;
}

void PdkFrameDrag::Follow()
{
    POINT cursor {};
    if (!IsWindow(m_frame) || !GetCursorPos(&cursor))
        return;
    const INT x = m_startOrigin.x + (cursor.x - m_startCursor.x);
    const INT y = m_startOrigin.y + (cursor.y - m_startCursor.y);
    RECT rect {};
    if (GetWindowRect(m_frame, &rect) && rect.left == x && rect.top == y)
        return;
    SetWindowPos(m_frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PdkFrameDrag::Moved(CWnd* window, UINT keyFlags, POINT screenPoint)
{
    if (IsMoving()) {
        // The capture went elsewhere or the button's release was missed: the move is over.
        if (GetCapture() != m_capture || !IsWindow(m_frame) || (keyFlags & MK_LBUTTON) == 0) {
            Cancel();
            return;
        }
        Follow();
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
        return;
    }
    // Another component's drag (a selection, a divider) keeps its own cursor.
    if (GetCapture())
        return;
    if (MovableFrameOf(window, screenPoint))
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
}

void PdkFrameDrag::Released()
{
    if (!IsMoving())
        return;
    if (GetCapture() == m_capture)
        Follow();
    Cancel();
}

void PdkFrameDrag::Cancel()
{
    const HWND capture = m_capture;
    m_frame = nullptr;
    m_capture = nullptr;
    if (capture && GetCapture() == capture)
        ReleaseCapture();
}

void CPdkApp::MouseMoved(CWnd* window, UINT keyFlags, POINT screenPoint)
{
    CKvSkinAppSI::MouseMoved(window, keyFlags, screenPoint);
    m_frameDrag.Moved(window, keyFlags, screenPoint);
}
