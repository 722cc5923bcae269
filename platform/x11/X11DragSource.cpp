/*
 * Runs the sending half of an XDND drag, driven by calls to Step. Each step makes sure the
 * selection is claimed, finds the aware window under the pointer and, when that changed, sends
 * leave to the old target and enter to the new one before any position. The target's answers come
 * in through Handle and set m_accepted and m_quiet, which later steps read. A drop blocks inside
 * Step, pumping selection requests and answers itself until the target finishes or the time runs
 * out.
 */
#include "platform/x11/X11DragSource.h"

#include "platform/base/Clock.h"
#include "platform/base/Utf.h"
#include "platform/shell/DropTargets.h"
#include "platform/shell/FormatSet.h"
#include "platform/x11/X11Property.h"
#include "platform/x11/X11Selections.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <optional>

namespace {

constexpr long kXdndVersion = 5;
constexpr long kAcceptFlag = 1;
constexpr long kSendPositionsFlag = 2;
constexpr int kMaximumDepth = 32; // window-manager frames nest a few levels; a bound all the same

// Handed to the predicate through Xlib's untyped argument, since a plain function cannot see the
// drag source's members.
struct Matcher {
    ::Window utility;
    Atom finished;
    Atom status;
};

// The events a drop waits for: requests for our selection and the target's answers.
Bool IsDropTraffic(Display*, XEvent* event, XPointer argument)
{
    const auto* matcher = reinterpret_cast<const Matcher*>(argument);
    // Events the predicate turns down stay in Xlib's queue in their order, to be handled after the
    // drop.
    if (event->type == SelectionRequest)
        return event->xselectionrequest.owner == matcher->utility;
    if (event->type == PropertyNotify)
        return event->xproperty.window != matcher->utility;
    return event->type == ClientMessage && event->xclient.window == matcher->utility
        && (event->xclient.message_type == matcher->finished
            || event->xclient.message_type == matcher->status);
}

} // namespace

X11DragSource::X11DragSource(Display* display, ::Window utility, X11Selections& selections,
    std::function<bool(::Window)> isOurs)
    : m_display(display)
    , m_utility(utility)
    , m_selections(selections)
    , m_isOurs(std::move(isOurs))
    , m_aware(XInternAtom(display, "XdndAware", False))
    , m_enter(XInternAtom(display, "XdndEnter", False))
    , m_position(XInternAtom(display, "XdndPosition", False))
    , m_status(XInternAtom(display, "XdndStatus", False))
    , m_leave(XInternAtom(display, "XdndLeave", False))
    , m_drop(XInternAtom(display, "XdndDrop", False))
    , m_finished(XInternAtom(display, "XdndFinished", False))
    , m_selection(XInternAtom(display, "XdndSelection", False))
    , m_actionCopy(XInternAtom(display, "XdndActionCopy", False))
    , m_types {XInternAtom(display, "UTF8_STRING", False),
          XInternAtom(display, "text/plain;charset=utf-8", False),
          XInternAtom(display, "text/plain", False)}
{
}

::Window X11DragSource::AwareWindowAt(POINT point) const
{
    const ::Window root = DefaultRootWindow(m_display);
    ::Window window = root;
    for (int depth = 0; depth < kMaximumDepth; ++depth) {
        if (window != root) {
            const X11Property version(m_display, window, m_aware, 1, XA_ATOM);
            const auto items = version.Items<const Atom>();
            // The property has type ATOM but its value is a plain protocol version. A window
            // announcing less than 3 is passed over and the walk goes on below it.
            if (items.size() == 1 && items[0] >= 3)
                return m_isOurs && m_isOurs(window) ? 0 : window;
        }
        int x = 0;
        int y = 0;
        ::Window child = None;
        // Asks for the child of the current window that holds the point; None means the innermost
        // window was reached and nothing on the way was aware.
        if (!XTranslateCoordinates(m_display, root, window, point.x, point.y, &x, &y, &child)
            || child == None)
            return 0;
        window = child;
    }
    return 0;
}

void X11DragSource::Send(::Window target, Atom message, long l1, long l2, long l3, long l4)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    // The first field names the sender, which is where the target sends its answers.
    event.xclient.data.l[0] = long(m_utility);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the server delivers the event to the client that created the target
    // window.
    XSendEvent(m_display, target, False, NoEventMask, &event);
    XFlush(m_display);
}

bool X11DragSource::Offer(const std::vector<FormatData>& data)
{
    // Later steps reuse the first claim, so the text is rendered once per drag. A failed claim
    // leaves m_time at CurrentTime, and further steps keep failing without another try until
    // m_offered is reset.
    if (m_offered)
        return m_time != CurrentTime;
    m_offered = true;
    const FormatSet formats(data);
    std::string text;
    if (const auto bytes = formats.Render(CF_UNICODETEXT))
        text = WideToUtf8(reinterpret_cast<const char16_t*>(bytes->data()));
    m_time = m_selections.OwnSelection(m_selection, text, {{m_types[2], text}});
    return m_time != CurrentTime;
}

void X11DragSource::Leave()
{
    if (m_target)
        Send(m_target, m_leave, 0, 0, 0, 0);
    // Acceptance and the quiet rectangle belong to the target just left; kept, they would be
    // applied to the next one.
    m_target = 0;
    m_accepted = false;
    m_quiet = RECT {};
}

DWORD X11DragSource::Step(
    OutgoingDragStep step, POINT point, const std::vector<FormatData>& data, DWORD allowed)
{
    if (step == OutgoingDragStep::Leave || step == OutgoingDragStep::Cancel) {
        Leave();
        // A cancelled drag gives up its claim, so the next one renders its own text; a plain leave
        // keeps it for when the pointer finds another target.
        if (step == OutgoingDragStep::Cancel)
            m_offered = false;
        return 0;
    }
    // Copy is the one action offered, so a drag that does not allow it never reaches a target.
    if ((allowed & DROPEFFECT_COPY) == 0 || !Offer(data))
        return 0;
    const ::Window target = AwareWindowAt(point);
    if (target != m_target) {
        Leave();
        m_target = target;
        // The version sits in the top byte: 5 << 24 is 0x05000000. The clear low bit tells the
        // target that the types in this message are the whole list.
        if (target)
            Send(target, m_enter, kXdndVersion << 24, long(m_types[0]), long(m_types[1]),
                long(m_types[2]));
    }
    if (!m_target)
        return 0;
    // Right and bottom are exclusive, so the empty rectangle set by Leave contains no point and a
    // new target gets its first position.
    const bool quiet = point.x >= m_quiet.left && point.x < m_quiet.right
        && point.y >= m_quiet.top && point.y < m_quiet.bottom;
    if (step == OutgoingDragStep::Move) {
        // The point is packed as x high, y low: (100, 40) gives 0x00640028. The mask keeps a
        // negative y from overwriting x.
        if (!quiet)
            Send(m_target, m_position, 0, (long(point.x) << 16) | (point.y & 0xFFFF), long(m_time),
                long(m_actionCopy));
        // This is the last answer received; the status for the position just sent arrives later,
        // through Handle.
        return m_accepted ? DROPEFFECT_COPY : 0;
    }
    // The drop: the target fetches the text, then tells whether it took it.
    const ::Window dropTarget = m_target;
    m_finishedSeen = false;
    m_finishedAccepted = false;
    Send(dropTarget, m_drop, 0, long(m_time), 0, 0);
    // Cleared before the wait, so a late status no longer matches and cannot change m_accepted.
    // The next drag then sees a changed target and starts with enter.
    m_target = 0;
    Matcher matcher {m_utility, m_finished, m_status};
    const std::uint64_t limit = GetTickCount64() + std::uint64_t(finishTimeoutMilliseconds);
    while (!m_finishedSeen) {
        XEvent event;
        while (!m_finishedSeen
            && XCheckIfEvent(m_display, &event, &IsDropTraffic, reinterpret_cast<XPointer>(&matcher))) {
            // The selections come first because the target fetches the text with selection
            // requests; what they decline may be its status or finish.
            if (!m_selections.Handle(event))
                Handle(event);
        }
        const std::uint64_t now = GetTickCount64();
        if (m_finishedSeen || now >= limit)
            break;
        pollfd connection {ConnectionNumber(m_display), POLLIN, 0};
        // Sleeps until the connection has data, for at most 20 ms and never past the limit: with 5
        // ms left it waits 5.
        poll(&connection, 1, int(std::min<std::uint64_t>(limit - now, 20)));
        XEventsQueued(m_display, QueuedAfterReading);
    }
    m_accepted = false;
    m_offered = false;
    // Running out of time counts as a refusal, even if the target already fetched the text.
    return m_finishedSeen && m_finishedAccepted ? DROPEFFECT_COPY : 0;
}

bool X11DragSource::Handle(const XEvent& event)
{
    if (event.type != ClientMessage || event.xclient.window != m_utility)
        return false;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == m_status) {
        // A status from a window the pointer has left is consumed without effect.
        if (::Window(message.data.l[0]) == m_target) {
            m_accepted = (message.data.l[1] & kAcceptFlag) != 0;
            if (message.data.l[1] & kSendPositionsFlag) {
                m_quiet = RECT {};
            } else {
                // Position and size are packed in 16-bit halves: 0x00640028 and 0x00C80032 give
                // left 100, top 40, right 300, bottom 90.
                const int x = int((message.data.l[2] >> 16) & 0xFFFF);
                const int y = int(message.data.l[2] & 0xFFFF);
                m_quiet = RECT {x, y, x + int((message.data.l[3] >> 16) & 0xFFFF),
                    y + int(message.data.l[3] & 0xFFFF)};
            }
        }
        return true;
    }
    if (message.message_type == m_finished) {
        m_finishedSeen = true;
        m_finishedAccepted = (message.data.l[1] & kAcceptFlag) != 0;
        return true;
    }
    return false;
}
