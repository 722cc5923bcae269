/*
 * Tracks which registered window a drag is over and turns pointer positions into enter, over,
 * leave and drop calls on its sink. Drags from other programs arrive as raw input and are answered
 * through the window backend, while drags of this program's own data get their effect as a return
 * value. Both share one state and the same step for moving, so a drop is always preceded by a move
 * to its point and uses the effect found there. Sinks are kept as bare pointers and are not owned
 * here.
 */
#include "platform/shell/DropTargets.h"

#include "platform/base/Platform.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <map>

namespace {

struct DragState {
    std::map<HWND, DropSink*> sinks;
    HWND current = nullptr; // the registered window the drag is over
    DROPEFFECT lastEffect = DROPEFFECT_NONE;
};

DragState& State()
{
    static DragState* state = new DragState;
    return *state;
}

void ResetDrops()
{
    State() = DragState {};
}

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetDrops);
    return true;
}();

HWND RegisteredAt(POINT screen)
{
    WindowCore& core = WindowCore::Get();
    const Window* window = core.HitTest(screen);
    // Climbs from the window hit to its parents, so a child without a sink passes the drag to the
    // nearest registered parent. The climb ends at a window that is not a child.
    for (; window; window = window->IsChild() ? window->parent : nullptr) {
        const auto found = State().sinks.find(window->handle);
        if (found != State().sinks.end())
            return window->handle;
    }
    return nullptr;
}

DropSink* SinkOf(HWND window)
{
    // A registration can outlast its window, so the window is checked before its sink is used.
    if (!WindowCore::Get().Peek(window))
        return nullptr;
    const auto found = State().sinks.find(window);
    return found == State().sinks.end() ? nullptr : found->second;
}

POINT ClientPoint(HWND window, POINT screen)
{
    ScreenToClient(window, &screen);
    return screen;
}

void Leave()
{
    DragState& state = State();
    // Cleared before the sink is called, so a leave nested in DragLeave does not reach the same
    // sink twice.
    const HWND current = std::exchange(state.current, nullptr);
    if (DropSink* sink = SinkOf(current))
        sink->DragLeave(current);
}

// Moves the drag over `screen`: leave and enter where the target changes, then over.
void Over(const FormatSet& data, DWORD keys, POINT screen)
{
    DragState& state = State();
    const HWND target = RegisteredAt(screen);
    if (target != state.current) {
        Leave();
        state.current = target;
        // Without this, a target that has no sink would inherit the effect of the one before it.
        state.lastEffect = DROPEFFECT_NONE;
        if (DropSink* sink = SinkOf(target))
            state.lastEffect = sink->DragEnter(target, data, keys, ClientPoint(target, screen));
    }
    // The sink is looked up again because DragEnter may have revoked it. A new target gets enter
    // and over in the same step, and the answer to over is the one kept.
    if (DropSink* sink = SinkOf(target))
        state.lastEffect = sink->DragOver(target, data, keys, ClientPoint(target, screen));
}

} // namespace

bool RegisterDropSink(HWND window, DropSink* sink)
{
    if (!WindowCore::Get().Find(window) || !sink)
        return false;
    State().sinks[window] = sink;
    return true;
}

void RevokeDropSink(HWND window)
{
    DragState& state = State();
    state.sinks.erase(window);
    // The revoked sink gets no DragLeave; it is simply forgotten.
    if (state.current == window)
        state.current = nullptr;
}

void DeliverDrag(const RawInput& event)
{
    const FormatSet data(event.data);
    WindowBackend* backend = WindowCore::Get().Backend();
    switch (event.kind) {
    case RawInputKind::DragOver:
        Over(data, event.keyState, event.point);
        // The source learns whether its data would be taken here.
        if (backend)
            backend->DragAnswered(State().current ? State().lastEffect : DROPEFFECT_NONE);
        break;
    case RawInputKind::DragLeave:
        Leave();
        break;
    case RawInputKind::Drop: {
        Over(data, event.keyState, event.point);
        DragState& state = State();
        const HWND target = std::exchange(state.current, nullptr);
        bool accepted = false;
        if (DropSink* sink = SinkOf(target)) {
            // A target that refused the data is told that the drag left, and no drop is tried.
            if (state.lastEffect == DROPEFFECT_NONE)
                sink->DragLeave(target);
            else
                accepted
                    = sink->Drop(target, data, state.lastEffect, ClientPoint(target, event.point))
                    != FALSE;
        }
        if (backend)
            backend->DropAnswered(accepted);
        break;
    }
    default:
        break;
    }
}

// True over any of our windows, registered or not: one without a sink yields no effect, and the
// drag is not passed to the backend there.
bool IsOwnDropTargetAt(POINT screen)
{
    return WindowCore::Get().HitTest(screen) != nullptr;
}

DROPEFFECT OwnDragOver(const FormatSet& data, DWORD keyState, POINT screen)
{
    Over(data, keyState, screen);
    return State().current ? State().lastEffect : DROPEFFECT_NONE;
}

void OwnDragLeave()
{
    Leave();
}

DROPEFFECT OwnDrop(const FormatSet& data, DWORD keyState, POINT screen)
{
    Over(data, keyState, screen);
    DragState& state = State();
    const HWND target = std::exchange(state.current, nullptr);
    DropSink* sink = SinkOf(target);
    if (!sink)
        return DROPEFFECT_NONE;
    if (state.lastEffect == DROPEFFECT_NONE) {
        sink->DragLeave(target);
        return DROPEFFECT_NONE;
    }
    // Copied before the call, since code run by the sink may change the shared state. Drop reports
    // only success, so the effect returned is the one agreed in the last move.
    const DROPEFFECT effect = state.lastEffect;
    return sink->Drop(target, data, effect, ClientPoint(target, screen)) ? effect
                                                                         : DROPEFFECT_NONE;
}
