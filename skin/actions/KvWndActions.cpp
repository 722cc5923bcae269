/*
 * Lets scripts control frames, other windows and the components in them: showing, moving and
 * sizing, timers, focus, selection and range values. An action looks up its target by the name in
 * a parameter, checks that it was found and then calls the component or the Windows API directly.
 * Two maps outlive the single calls: one holds the timers that scripts started, the other the
 * component that was active before a frame was made current, so that it can be brought back later.
 * A table at the end lists the functions, many under two names, for registration with the script.
 */
#include "skin/actions/KvWndActions.h"

#include "framework/base/CKvTokenizer.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/core/CKvContainer.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvBoundedRangeModel.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvSingleSelectionModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

using namespace kvactions;

// Pixels between the pointer and the frame's top edge in WndUpdatePosition, before the frame is
// kept on the screen.
constexpr INT kBelowPointer = 30;

// Script timers by (window, script id): the same id on two windows are two timers.
std::map<std::pair<HWND, INT>, UINT_PTR>& Timers()
{
    // Built on first use and shared by the actions that set and kill timers. The value is the id
    // that SetTimer returned, which KillTimer needs.
    static std::map<std::pair<HWND, INT>, UINT_PTR> timers;
    return timers;
}

// The component each frame remembered when it was made current (by window, so a destroyed
// component is never reached).
std::map<HWND, HWND>& Remembered()
{
    // Key and value are both window handles: the frame, and the component that was active before
    // it. FrameSetCurrent writes an entry and FrameRestoreCurrent reads it without erasing, so one
    // entry can be restored more than once.
    static std::map<HWND, HWND> remembered;
    return remembered;
}

// Frames are found by name through FrameNamed, while windows and components go through the typed
// Component lookup.
CKvFrame* FrameParam(Params* params, void* context, std::u16string_view action)
{
    return FrameNamed(Text(params, u"frame", context), action);
}

CKvWndSimple* WndParam(Params* params, void* context, std::u16string_view action)
{
    return Component<CKvWndSimple>(params, u"wnd", context, action);
}

CKvContainer* CompParam(Params* params, void* context, std::u16string_view action)
{
    return Component<CKvContainer>(params, u"component", context, action);
}

WCHAR* WndClose(Params* params, void* context)
{
    // Asks whether a parameter was passed, not whether it found something. SetStop is therefore
    // called even when the name matches no frame.
    const bool given = Has(params, u"frame") || Has(params, u"wnd");
    CKvFrame* frame = FrameParam(params, context, u"WndClose");
    WndParam(params, context, u"WndClose");
    // Posted rather than sent, so the frame handles the close after this action has returned and
    // not in the middle of it.
    if (frame && IsWindow(frame->GetSafeHwnd()))
        PostMessageW(frame->GetSafeHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    if (given)
        SetStop(context);
    return nullptr;
}

WCHAR* WndMinimize(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndMinimize");
    WndParam(params, context, u"WndMinimize");
    // Sent rather than posted, unlike the close, so the frame has handled the command before the
    // next action runs.
    if (frame && IsWindow(frame->GetSafeHwnd()))
        SendMessageW(frame->GetSafeHwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return nullptr;
}

WCHAR* WndMaximizeRestore(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndMaximizeRestore");
    WndParam(params, context, u"WndMaximizeRestore");
    if (frame && IsWindow(frame->GetSafeHwnd()))
        frame->MaximizeRestore();
    return nullptr;
}

WCHAR* WndHide(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndHide");
    CKvWndSimple* wnd = WndParam(params, context, u"WndHide");
    const INT endParam = Int(-1, params, u"endParam", context);
    if (frame && frame->IsVisible()) {
        // The result is stored before the frame is hidden. WM_NULL asks for no work; it only wakes
        // a message loop waiting on the queue, so that the loop gets a chance to look at the
        // result.
        if (frame->IsDialog()) {
            frame->SetModalResult(endParam);
            PostMessageW(frame->GetSafeHwnd(), WM_NULL, 0, 0);
        }
        frame->SetVisible(false, false, true);
    }
    if (wnd && wnd->IsVisible())
        wnd->SetVisible(false, false, true);
    return nullptr;
}

// Applies the same size and position parameters to a frame, to a window or to both. The frame is
// dealt with first, and for a dialog the window's turn comes only after DoModal returns.
WCHAR* WndShow(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndShow");
    CKvWndSimple* wnd = WndParam(params, context, u"WndShow");
    const INT x = Int(-1, params, u"positionX", context);
    const INT y = Int(-1, params, u"positionY", context);
    const INT width = Int(-1, params, u"width", context);
    const INT height = Int(-1, params, u"height", context);
    const bool onTop = Bool(false, params, u"onTop", context);
    const bool activate = Bool(false, params, u"activate", context);
    const bool center = Bool(false, params, u"center", context);
    // Starts with size, position and z-order all left alone; a complete pair of parameters clears
    // its bit. The size needs width and height of 0 or more, the position needs both values other
    // than -1, so positionX=-5 with positionY=10 is a valid place.
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    if (width >= 0 && height >= 0)
        flags &= ~UINT(SWP_NOSIZE);
    if (x != -1 && y != -1)
        flags &= ~UINT(SWP_NOMOVE);
    if (frame && IsWindow(frame->GetSafeHwnd())) {
        // Lasts until the end of this block and so spans the DoModal call too.
        CKvActionClutch::UseScope keep(*frame);
        // Skipped when both bits are still set, as there is then neither a size nor a position to
        // apply.
        if ((flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
            CKvFrame::SetWindowPosInScreen(frame, 0, x, y, flags, width, height);
        if (center)
            frame->CenterWindow();
        // A hidden frame gets activate passed along with the showing; a visible one is only
        // brought to the foreground, and only when activate is set.
        if (!frame->IsVisible())
            frame->SetVisible(true, activate, true);
        else if (activate)
            SetForegroundWindow(frame->GetSafeHwnd());
        if (onTop)
            frame->SetOnTop(true);
        // Has to come last: DoModal holds this action until the dialog ends, so the size, place,
        // visibility and on-top state must be settled before it.
        if (frame->IsDialog())
            frame->DoModal();
    }
    if (wnd && IsWindow(wnd->GetSafeHwnd())) {
        // A width or height of 0 is raised to 1. When only a position was given, both become 1 as
        // well, but SWP_NOSIZE is still set and the numbers are ignored.
        if ((flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
            SetWindowPos(wnd->GetSafeHwnd(), nullptr, x, y, std::max(width, 1), std::max(height, 1), flags);
        if (!wnd->IsVisible())
            wnd->SetVisible(true, activate, true);
    }
    return nullptr;
}

WCHAR* WndIsVisible(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndIsVisible");
    CKvWndSimple* wnd = WndParam(params, context, u"WndIsVisible");
    const bool checkParent = Bool(false, params, u"checkParent", context);
    // The window wins when both parameters name something. With neither found the answer is false.
    CKvContainer* target = wnd ? static_cast<CKvContainer*>(wnd) : frame;
    return NewBool(target && target->IsVisible(checkParent));
}

WCHAR* WndEnable(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndEnable");
    CKvWndSimple* wnd = WndParam(params, context, u"WndEnable");
    if (frame)
        frame->SetEnabled(true);
    if (wnd)
        wnd->SetEnabled(true);
    return nullptr;
}

WCHAR* WndDisable(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndDisable");
    CKvWndSimple* wnd = WndParam(params, context, u"WndDisable");
    const bool updateNow = Bool(false, params, u"updateNow", context);
    // The casts give both pointers the common base type, so that one loop can serve the frame and
    // the window; either may be null.
    for (CKvContainer* target : {static_cast<CKvContainer*>(frame), static_cast<CKvContainer*>(wnd)}) {
        if (!target)
            continue;
        target->SetEnabled(false);
        // UpdateWindow paints the pending area at once, so the disabled look shows before the next
        // action runs instead of waiting for the message loop.
        if (updateNow)
            UpdateWindow(target->GetClientWindow());
    }
    return nullptr;
}

WCHAR* WndResize(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndResize");
    CKvWndSimple* wnd = WndParam(params, context, u"WndResize");
    const INT width = Int(-1, params, u"width", context);
    const INT height = Int(-1, params, u"height", context);
    const INT posx = Int(-1, params, u"posx", context);
    const INT posy = Int(-1, params, u"posy", context);
    // One coordinate alone does not move anything; SWP_NOMOVE then stays set and both are ignored.
    const bool move = posx != -1 && posy != -1;
    const UINT flags = SWP_NOZORDER | (move ? 0u : UINT(SWP_NOMOVE));
    if (frame && IsWindow(frame->GetSafeHwnd())) {
        RECT rect {};
        GetWindowRect(frame->GetSafeHwnd(), &rect);
        // A side left at -1 keeps its present length: a frame of 400 by 300 resized with width=500
        // becomes 500 by 300.
        const INT w = width == -1 ? rect.right - rect.left : width;
        const INT h = height == -1 ? rect.bottom - rect.top : height;
        CKvFrame::SetWindowPosInScreen(frame, 0, posx, posy, flags, w, h);
        // The preferred size is set to the same numbers, so it does not go on holding the earlier
        // size.
        frame->SetPreferredSize(w, h);
    }
    if (wnd && IsWindow(wnd->GetSafeHwnd())) {
        RECT rect {};
        GetWindowRect(wnd->GetSafeHwnd(), &rect);
        // Unlike the frame branch, this one never goes below 1, whether the length was given or
        // measured.
        const INT w = std::max(width == -1 ? INT(rect.right - rect.left) : width, 1);
        const INT h = std::max(height == -1 ? INT(rect.bottom - rect.top) : height, 1);
        SetWindowPos(wnd->GetSafeHwnd(), nullptr, posx, posy, w, h, flags);
        wnd->SetPreferredSize(w, h);
    }
    return nullptr;
}

// Places the frame just below the mouse pointer and pushes it back where it would leave the
// primary screen.
WCHAR* WndUpdatePosition(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndUpdatePosition");
    if (!frame || !IsWindow(frame->GetSafeHwnd()))
        return nullptr;
    POINT pointer {};
    GetCursorPos(&pointer);
    RECT rect {};
    GetWindowRect(frame->GetSafeHwnd(), &rect);
    const INT width = rect.right - rect.left;
    const INT height = rect.bottom - rect.top;
    INT x = pointer.x;
    INT y = pointer.y + kBelowPointer;
    // On a screen of 1920 by 1080 with a frame of 300 by 200 and the pointer at 1800,1000, x drops
    // to 1620 and y from 1030 to 880.
    x = std::min(x, GetSystemMetrics(SM_CXSCREEN) - width);
    y = std::min(y, GetSystemMetrics(SM_CYSCREEN) - height);
    // The lower limit of 0 is applied last, so a frame larger than the screen keeps its top left
    // corner in view. SWP_NOACTIVATE leaves the focus where it is while the frame moves.
    SetWindowPos(frame->GetSafeHwnd(), nullptr, std::max(x, 0), std::max(y, 0), 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return nullptr;
}

WCHAR* WndSetPosition(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"WndSetPosition");
    const std::u16string from = Text(params, u"fromFrame", context);
    INT x = Int(-1, params, u"posX", context);
    INT y = Int(-1, params, u"posY", context);
    if (!frame || !IsWindow(frame->GetSafeHwnd()))
        return nullptr;
    // Another frame's top left corner replaces posX and posY. If that frame cannot be found,
    // nothing moves, even when both numbers were given.
    if (!from.empty()) {
        CKvFrame* other = FrameNamed(from, u"WndSetPosition");
        if (!other || !IsWindow(other->GetSafeHwnd()))
            return nullptr;
        RECT rect {};
        GetWindowRect(other->GetSafeHwnd(), &rect);
        x = rect.left;
        y = rect.top;
    }
    // -1 stands for a missing coordinate, and both are needed.
    if (x == -1 || y == -1)
        return nullptr;
    SetWindowPos(frame->GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return nullptr;
}

// Shared by the X and Y actions. A missing window answers 0, which a script cannot tell from a
// real position of 0.
WCHAR* WndGetPosition(Params* params, void* context, bool top, std::u16string_view action)
{
    CKvWndSimple* wnd = WndParam(params, context, action);
    if (!wnd || !IsWindow(wnd->GetSafeHwnd()))
        return NewNumber(0);
    RECT rect {};
    GetWindowRect(wnd->GetSafeHwnd(), &rect);
    // GetWindowRect gives screen coordinates. A frame reports those as they are, while another
    // window is measured from its parent's client area.
    if (!wnd->IsFrame()) {
        const HWND parent = GetParent(wnd->GetSafeHwnd());
        RECT outer {};
        // The parent's rectangle is fetched only to see that the handle works; the numbers used
        // come from ClientToScreen.
        if (parent && GetWindowRect(parent, &outer)) {
            POINT origin {0, 0};
            // Turns the client corner into screen coordinates, leaving out the parent's border and
            // caption: a window at screen x 250 in a client area starting at 200 reports 50.
            ClientToScreen(parent, &origin);
            rect.left -= origin.x;
            rect.top -= origin.y;
        }
    }
    return NewNumber(top ? rect.top : rect.left);
}

WCHAR* WndGetPositionX(Params* params, void* context)
{
    return WndGetPosition(params, context, false, u"WndGetPositionX");
}

WCHAR* WndGetPositionY(Params* params, void* context)
{
    return WndGetPosition(params, context, true, u"WndGetPositionY");
}

WCHAR* WndSetCursor(Params* params, void* context)
{
    CKvWndSimple* wnd = WndParam(params, context, u"WndSetCursor");
    const INT id = Int(-1, params, u"id", context);
    // With a null instance LoadCursorW takes the id as one of the system's predefined cursors.
    // Those are shared, so the handle needs no destroying.
    if (wnd)
        wnd->SetCursorHandle(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
    return nullptr;
}

WCHAR* WndSetFocus(Params* params, void* context)
{
    CKvWndSimple* wnd = WndParam(params, context, u"WndSetFocus");
    if (wnd && IsWindow(wnd->GetSafeHwnd())) {
        // Sent by hand because SetFocus sends no message to a window that already has the focus;
        // this way its handler runs in that case too.
        SendMessageW(wnd->GetSafeHwnd(), WM_SETFOCUS, 0, 0);
        SetFocus(wnd->GetSafeHwnd());
    }
    return nullptr;
}

// Windows removes a window's timers together with the window, so the entries are only forgotten,
// with no KillTimer. Both timer actions call this first, which keeps the map from filling up with
// destroyed windows.
void DropDeadTimers()
{
    std::erase_if(Timers(), [](const auto& entry) { return !IsWindow(entry.first.first); });
}

WCHAR* WndSetTimer(Params* params, void* context)
{
    CKvWndSimple* wnd = WndParam(params, context, u"WndSetTimer");
    const INT id = Int(-1, params, u"timerID", context);
    const INT timeout = Int(-1, params, u"timeout", context);
    // A timer id of 0 is refused, while the default of -1 is accepted as an id.
    if (!wnd || id == 0 || !IsWindow(wnd->GetSafeHwnd()))
        return nullptr;
    DropDeadTimers();
    // The step through UINT stops a negative id from being sign-extended in a 64-bit build: -1
    // becomes 4294967295. With no callback the window receives WM_TIMER. Using the same window and
    // id again replaces the running timer, and the map entry is overwritten to match.
    const UINT_PTR made = SetTimer(wnd->GetSafeHwnd(), UINT_PTR(UINT(id)), UINT(timeout), nullptr);
    if (made)
        Timers()[{wnd->GetSafeHwnd(), id}] = made;
    return nullptr;
}

WCHAR* WndKillTimer(Params* params, void* context)
{
    CKvWndSimple* wnd = WndParam(params, context, u"WndKillTimer");
    const INT id = Int(-1, params, u"timerID", context);
    DropDeadTimers();
    if (!wnd)
        return nullptr;
    // Only timers recorded by WndSetTimer are found, so an id that no script started on this
    // window is left alone.
    const auto found = Timers().find({wnd->GetSafeHwnd(), id});
    if (found == Timers().end())
        return nullptr;
    // The kill reads the id out of the entry, so the erase has to come after it.
    KillTimer(wnd->GetSafeHwnd(), found->second);
    Timers().erase(found);
    return nullptr;
}

WCHAR* FrameStartMover(Params* params, void* context)
{
    std::u16string name = Text(params, u"frame", context);
    // Falls back to the script variable this_frame only when the parameter is absent. A frame
    // parameter that is present but empty is used as it stands.
    if (!Has(params, u"frame"))
        if (CKvAppSI* script = CKvAppSI::Get())
            if (const WCHAR* thisFrame = script->GetVariable(u"this_frame"))
                name = thisFrame;
    if (CKvFrame* frame = FrameNamed(name, u"StartMover"))
        frame->StartMover();
    return nullptr;
}

WCHAR* FrameStartResizing(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"StartResizing");
    // Stops only when StartResizing reports success; otherwise the click can go on to whatever the
    // script does next.
    if (frame && frame->StartResizing())
        SetStop(context);
    return nullptr;
}

WCHAR* FrameSetResizingCursor(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"SetResizingCursor");
    // A result of 0 or less means no stop, in the same way as for FrameStartResizing.
    if (frame && frame->SetResizingCursor() > 0)
        SetStop(context);
    return nullptr;
}

WCHAR* FrameMouseCapture(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"MouseCapture");
    // The frame then receives the mouse input until the capture is released or another window
    // takes it; this action does not release it.
    if (frame && IsWindow(frame->GetSafeHwnd()))
        SetCapture(frame->GetSafeHwnd());
    return nullptr;
}

WCHAR* FrameSetCurrent(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"FrameSetCurrent");
    CKvAppSI* script = CKvAppSI::Get();
    if (!frame || !script)
        return nullptr;
    // Must be read before SetActiveComponent replaces it. With no active component a null handle
    // is stored, which also overwrites an older entry and makes a later restore do nothing.
    CKvContainer* active = script->GetActiveComponent();
    Remembered()[frame->GetSafeHwnd()] = active ? active->GetClientWindow() : nullptr;
    script->SetActiveComponent(frame);
    return nullptr;
}

WCHAR* FrameRestoreCurrent(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"FrameRestoreCurrent");
    CKvAppSI* script = CKvAppSI::Get();
    if (!frame || !script)
        return nullptr;
    const auto found = Remembered().find(frame->GetSafeHwnd());
    if (found == Remembered().end() || !found->second)
        return nullptr;
    // Looks the component up afresh from its window handle. If none belongs to that handle any
    // more, the active component is left as it is.
    if (CKvContainer* component = CKvContainer::FromWindow(found->second))
        script->SetActiveComponent(component);
    return nullptr;
}

WCHAR* FrameSetOnTop(Params* params, void* context)
{
    CKvFrame* frame = FrameParam(params, context, u"SetOnTop");
    const bool onTop = Bool(false, params, u"onTop", context);
    if (frame)
        frame->SetOnTop(onTop);
    return nullptr;
}

WCHAR* CompSetSelected(Params* params, void* context)
{
    CKvContainer* component = CompParam(params, context, u"CompSetSelected");
    // Defaults to true, so naming just the component selects it.
    const bool selected = Bool(true, params, u"selected", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    CKvSelectableModel* model = component ? component->AsSelectableModel() : nullptr;
    if (!model)
        return nullptr;
    // Created before the model is touched and alive until the return, so the change happens within
    // the quiet scope.
    QuietScope silence(component, quiet);
    model->SetSelected(selected, true);
    return nullptr;
}

WCHAR* CompIsSelected(Params* params, void* context)
{
    CKvContainer* component = CompParam(params, context, u"CompIsSelected");
    CKvSelectableModel* model = component ? component->AsSelectableModel() : nullptr;
    return NewBool(model && model->IsSelected());
}

WCHAR* CompToggleSelection(Params* params, void* context)
{
    CKvContainer* component = CompParam(params, context, u"CompToggleSelection");
    const bool quiet = Bool(false, params, u"quiet", context);
    CKvSelectableModel* model = component ? component->AsSelectableModel() : nullptr;
    if (!model)
        return nullptr;
    QuietScope silence(component, quiet);
    model->SetSelected(!model->IsSelected(), true);
    return nullptr;
}

WCHAR* CompSetSelectedIndex(Params* params, void* context)
{
    CKvContainer* component = CompParam(params, context, u"CompSetSelectedIndex");
    const INT index = Int(-1, params, u"index", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    const bool force = Bool(false, params, u"force", context);
    CKvSingleSelectionModel* model = component ? component->AsSingleSelectionModel() : nullptr;
    // An index that is already selected is not set again unless force is given, so the model is
    // not called at all in that case.
    if (!model || (!force && model->GetSelectedIndex() == index))
        return nullptr;
    QuietScope silence(component, quiet);
    model->SetSelectedIndex(index, true);
    return nullptr;
}

WCHAR* CompGetSelectedIndex(Params* params, void* context)
{
    CKvContainer* component = CompParam(params, context, u"CompGetSelectedIndex");
    CKvSingleSelectionModel* model = component ? component->AsSingleSelectionModel() : nullptr;
    // -1 also stands for a missing component or one without a single-selection model.
    return NewNumber(model ? model->GetSelectedIndex() : -1);
}

WCHAR* CompGetIndexOf(Params* params, void* context)
{
    CKvContainer* group = Component<CKvContainer>(params, u"group", context, u"CompGetIndexOf");
    CKvContainer* component = CompParam(params, context, u"CompGetIndexOf");
    if (!group || !component)
        return NewNumber(-1);
    INT index = 0;
    // Counts direct children from 0, so the third child gives 2. A component nested deeper in the
    // group is not found and ends as -1.
    for (CKvContainer* child = group->GetFirstChild(); child; child = child->GetNextSibling(false), ++index)
        if (child == component)
            return NewNumber(index);
    return NewNumber(-1);
}

// One body for the four range actions. The operation is a template argument, so each instance is
// an ordinary function that fits the table's function column. A value of -1 counts as not given
// and leaves the range untouched.
template <void (*Apply)(CKvBoundedRangeModel&, INT)>
WCHAR* RangeAction(Params* params, void* context)
{
    CKvContainer* component = CompParam(params, context, u"CompSetRange");
    const INT value = Int(-1, params, u"value", context);
    CKvBoundedRangeModel* model = component ? component->AsBoundedRangeModel() : nullptr;
    if (model && value != -1)
        Apply(*model, value);
    return nullptr;
}

// Free functions, because the template parameter takes a plain function pointer and not a pointer
// to a member.
void SetMinimum(CKvBoundedRangeModel& model, INT value) { model.SetMinimum(value); }
void SetMaximum(CKvBoundedRangeModel& model, INT value) { model.SetMaximum(value); }
void SetValue(CKvBoundedRangeModel& model, INT value) { model.SetValue(value); }
void AddValue(CKvBoundedRangeModel& model, INT value) { model.AddValue(value); }

WCHAR* CompDoButton(Params* params, void* context)
{
    CKvPushButton* button = Component<CKvPushButton>(params, u"component", context, u"CompDoButton");
    Bool(true, params, u"visual", context);
    // A disabled button is not clicked from a script either.
    if (button && IsWindowEnabled(button->GetSafeHwnd())) {
        // Lasts through the whole click, until the block ends.
        CKvActionClutch::UseScope keep(*button);
        button->DoClick();
    }
    return nullptr;
}

WCHAR* CompGetFirstVisible(Params* params, void* context)
{
    const std::u16string names = Text(params, u"components", context);
    const bool hasDefault = Has(params, u"default");
    const std::u16string fallback = Text(params, u"default", context);
    CKvAppSI* script = CKvAppSI::Get();
    if (script && !names.empty()) {
        CKvTokenizer tokens;
        tokens.Init(names.c_str(), u",");
        // Names are tried in the order written: for a,b,c with a hidden and b visible the answer
        // is b, and c is never looked up.
        while (const WCHAR* name = tokens.NextTokenWide(nullptr, nullptr)) {
            // A name that is unknown, or that belongs to something other than a container, ends as
            // null here and is passed over.
            auto* component = dynamic_cast<CKvContainer*>(script->FindComponent(name));
            if (component && component->IsVisible(true))
                return NewText(name);
        }
    }
    // A default that was passed but is empty still returns a text; only a missing one returns
    // nullptr.
    return hasDefault ? NewText(fallback) : nullptr;
}

WCHAR* CompShowToolTip(Params* params, void* context)
{
    CKvContainer* component = CompParam(params, context, u"CompShowToolTip");
    const bool show = Bool(true, params, u"show", context);
    const bool hasTip = Has(params, u"tooltip");
    const std::u16string tip = Text(params, u"tooltip", context);
    if (!component)
        return nullptr;
    // Without the parameter the tip keeps its present text; an empty parameter is passed on as the
    // new one.
    if (hasTip)
        component->SetToolTip(tip.c_str());
    // Done for show=false as well, so hiding the tip now leaves tips enabled for the component.
    component->EnableToolTip(true);
    component->ShowToolTip(show);
    return nullptr;
}

// Where a function has two script names, both rows carry the same function and parameter list, so
// a changed parameter has to be edited in each of them.
constexpr ActionRow kWndRows[] = {
    {u"WndClose", WndClose, u"frame wnd"},
    {u"WndMinimize", WndMinimize, u"frame wnd"},
    {u"WndMaximizeRestore", WndMaximizeRestore, u"frame wnd"},
    {u"WndHide", WndHide, u"frame wnd endParam"},
    {u"WndShow", WndShow, u"frame wnd positionX positionY width height onTop activate center"},
    {u"WndIsVisible", WndIsVisible, u"frame wnd checkParent"},
    {u"WndEnable", WndEnable, u"frame wnd"},
    {u"WndDisable", WndDisable, u"frame wnd updateNow"},
    {u"WndResize", WndResize, u"frame wnd width height posx posy"},
    {u"WndUpdatePosition", WndUpdatePosition, u"frame"},
    {u"SetWndPosition", WndSetPosition, u"frame fromFrame posX posY"},
    {u"WndSetPosition", WndSetPosition, u"frame fromFrame posX posY"},
    {u"WndGetPositionX", WndGetPositionX, u"wnd"},
    {u"WndGetPositionY", WndGetPositionY, u"wnd"},
    {u"SetWndCursor", WndSetCursor, u"wnd id"},
    {u"WndSetCursor", WndSetCursor, u"wnd id"},
    {u"SetFocus", WndSetFocus, u"wnd"},
    {u"WndSetFocus", WndSetFocus, u"wnd"},
    {u"WndSetTimer", WndSetTimer, u"wnd timerID timeout"},
    {u"WndKillTimer", WndKillTimer, u"wnd timerID"},
    {u"StartMover", FrameStartMover, u"frame"},
    {u"FrameStartMover", FrameStartMover, u"frame"},
    {u"StartResizing", FrameStartResizing, u"frame"},
    {u"FrameStartResizing", FrameStartResizing, u"frame"},
    {u"SetResizingCursor", FrameSetResizingCursor, u"frame"},
    {u"FrameSetResizingCursor", FrameSetResizingCursor, u"frame"},
    {u"MouseCapture", FrameMouseCapture, u"frame"},
    {u"FrameMouseCapture", FrameMouseCapture, u"frame"},
    {u"SetCurrentFrame", FrameSetCurrent, u"frame"},
    {u"FrameSetCurrent", FrameSetCurrent, u"frame"},
    {u"RestoreCurrentFrame", FrameRestoreCurrent, u"frame"},
    {u"FrameRestoreCurrent", FrameRestoreCurrent, u"frame"},
    {u"SetOnTop", FrameSetOnTop, u"frame onTop"},
    {u"FrameSetOnTop", FrameSetOnTop, u"frame onTop"},
    {u"SetSelected", CompSetSelected, u"component selected quiet"},
    {u"CompSetSelected", CompSetSelected, u"component selected quiet"},
    {u"IsSelected", CompIsSelected, u"component"},
    {u"CompIsSelected", CompIsSelected, u"component"},
    {u"ToggleSelection", CompToggleSelection, u"component quiet"},
    {u"CompToggleSelection", CompToggleSelection, u"component quiet"},
    {u"SetSelectedIndex", CompSetSelectedIndex, u"component index quiet force"},
    {u"CompSetSelectedIndex", CompSetSelectedIndex, u"component index quiet force"},
    {u"GetSelectedIndex", CompGetSelectedIndex, u"component"},
    {u"CompGetSelectedIndex", CompGetSelectedIndex, u"component"},
    {u"GetIndexOf", CompGetIndexOf, u"group component"},
    {u"CompGetIndexOf", CompGetIndexOf, u"group component"},
    {u"SetRangeMinimum", RangeAction<SetMinimum>, u"component value"},
    {u"CompSetRangeMinimum", RangeAction<SetMinimum>, u"component value"},
    {u"SetRangeMaximum", RangeAction<SetMaximum>, u"component value"},
    {u"CompSetRangeMaximum", RangeAction<SetMaximum>, u"component value"},
    {u"SetRangeValue", RangeAction<SetValue>, u"component value"},
    {u"CompSetRangeValue", RangeAction<SetValue>, u"component value"},
    {u"AddRangeValue", RangeAction<AddValue>, u"component value"},
    {u"CompAddRangeValue", RangeAction<AddValue>, u"component value"},
    {u"CompDoButton", CompDoButton, u"component visual"},
    {u"CompGetFirstVisible", CompGetFirstVisible, u"components default"},
    {u"CompShowToolTip", CompShowToolTip, u"component show tooltip"},
};

} // namespace

// The rows live in static storage and stay valid after this call.
void RegisterWndActions(CKvAppSI& script)
{
    RegisterRows(script, kWndRows);
}
