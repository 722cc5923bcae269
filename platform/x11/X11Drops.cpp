/*
 * Answers XDND messages from other programs and turns them into raw input for the core. Enter
 * picks a text type and opens m_drag; each position queues a drag-over, and its status goes out
 * when DragAnswered is called. A drop fetches the text, queues it and moves the two windows into
 * m_finish, where DropAnswered finds them after m_drag is closed. An answer from the core that has
 * no open request behind it sends nothing.
 */
#include "platform/x11/X11Drops.h"

#include "platform/base/Utf.h"
#include "platform/shell/DropTargets.h"
#include "platform/shell/FormatSet.h"
#include "platform/x11/X11CoreLink.h"
#include "platform/x11/X11Property.h"
#include "platform/x11/X11Selections.h"

#include <X11/Xatom.h>

#include <vector>

namespace {

constexpr long kXdndVersion = 5;
constexpr long kTypeListFlag = 1;
constexpr long kAcceptFlag = 1;
constexpr long kSendPositionsFlag = 2;

} // namespace

X11Drops::X11Drops(Display* display, X11Selections& selections)
    : m_display(display)
    , m_selections(selections)
    , m_aware(XInternAtom(display, "XdndAware", False))
    , m_enter(XInternAtom(display, "XdndEnter", False))
    , m_position(XInternAtom(display, "XdndPosition", False))
    , m_status(XInternAtom(display, "XdndStatus", False))
    , m_leave(XInternAtom(display, "XdndLeave", False))
    , m_drop(XInternAtom(display, "XdndDrop", False))
    , m_finished(XInternAtom(display, "XdndFinished", False))
    , m_typeList(XInternAtom(display, "XdndTypeList", False))
    , m_selection(XInternAtom(display, "XdndSelection", False))
    , m_actionCopy(XInternAtom(display, "XdndActionCopy", False))
    , m_textTypes {XInternAtom(display, "text/plain;charset=utf-8", False),
          XInternAtom(display, "UTF8_STRING", False), XInternAtom(display, "text/plain", False)}
{
}

void X11Drops::MakeAware(::Window host)
{
    // Xlib takes format 32 data as an array of longs, so the version must be held in an Atom, not
    // in a 32-bit integer.
    const Atom version = kXdndVersion;
    XChangeProperty(m_display, host, m_aware, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&version), 1);
}

Atom X11Drops::ChooseType(const XClientMessageEvent& enter)
{
    std::vector<Atom> offered;
    // The flag says the source has more types than the message can hold and lists them in a
    // property on its window; otherwise they are in the last three fields, with None in unused
    // ones.
    if (enter.data.l[1] & kTypeListFlag) {
        const X11Property list(m_display, ::Window(enter.data.l[0]), m_typeList, 256, XA_ATOM);
        const auto types = list.Items<const Atom>();
        offered.assign(types.begin(), types.end());
    } else {
        for (int index = 2; index <= 4; ++index)
            offered.push_back(Atom(enter.data.l[index]));
    }
    // Our order decides, not the source's: an offer of text/plain followed by UTF8_STRING gives
    // UTF8_STRING.
    for (const Atom wanted : m_textTypes) {
        for (const Atom type : offered) {
            if (type == wanted)
                return type;
        }
    }
    return None;
}

void X11Drops::Reply(Atom message, ::Window source, ::Window target, long accepted)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = source;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(target);
    event.xclient.data.l[1] = accepted;
    // The two messages carry the action in different fields. In a status, fields 2 and 3 stay
    // zero, an empty rectangle.
    if (message == m_status)
        event.xclient.data.l[4] = (accepted & kAcceptFlag) ? long(m_actionCopy) : long(None);
    else
        event.xclient.data.l[2] = (accepted & kAcceptFlag) ? long(m_actionCopy) : long(None);
    XSendEvent(m_display, source, False, NoEventMask, &event);
    XFlush(m_display);
}

void X11Drops::Queue(RawInputKind kind, const std::optional<std::string>& text)
{
    RawInput input;
    input.kind = kind;
    // Needs an open drag, so callers queue before they reset m_drag.
    input.point = m_drag->point;
    if (text) {
        std::u16string wide = Utf8ToWide(*text);
        // The terminator is part of the data: "ab" becomes 3 units, 6 bytes.
        wide.push_back(u'\0');
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(wide.data());
        input.data.push_back(
            FormatData {CF_UNICODETEXT, std::vector<std::uint8_t>(bytes, bytes + wide.size() * 2)});
    }
    X11QueueInput(std::move(input));
}

bool X11Drops::Handle(const XEvent& event)
{
    if (event.type != ClientMessage)
        return false;
    const XClientMessageEvent& message = event.xclient;
    const auto source = ::Window(message.data.l[0]);
    if (message.message_type == m_enter) {
        // Replaces a drag still open, so a source that went away without a leave does not block
        // the next one.
        m_drag = Drag {source, message.window, ChooseType(message), POINT {}};
        return true;
    }
    // Messages from a source that has not entered, or was replaced, are consumed without an
    // answer; unrelated client messages are left to other handlers.
    if (!m_drag || m_drag->source != source) {
        return message.message_type == m_position || message.message_type == m_leave
            || message.message_type == m_drop;
    }
    if (message.message_type == m_position) {
        m_drag->point
            = POINT {int((message.data.l[2] >> 16) & 0xFFFF), int(message.data.l[2] & 0xFFFF)};
        // The text itself comes with the drop; while dragging the target learns only that
        // text is offered, and the source gets the target's answer once the core has it.
        if (m_drag->type == None) {
            // Without a usable type the core is not asked: the source is refused at once but keeps
            // sending positions.
            Reply(m_status, source, m_drag->target, kSendPositionsFlag);
            return true;
        }
        m_drag->statusPending = true;
        // An empty string differs from nullopt here: it attaches a text entry holding just the
        // terminator, which shows the core that text is offered.
        Queue(RawInputKind::DragOver, std::string());
        return true;
    }
    if (message.message_type == m_leave) {
        Queue(RawInputKind::DragLeave, std::nullopt);
        m_drag.reset();
        return true;
    }
    if (message.message_type == m_drop) {
        std::optional<std::string> text;
        if (m_drag->type != None) {
            // Blocks until the source delivers or the time runs out, and passes on the timestamp
            // the drop message carries.
            text = m_selections.Convert(
                m_selection, m_drag->type, Time(message.data.l[2]), dropTimeoutMilliseconds);
        }
        // A source that does not deliver in time: the drag just leaves.
        if (text) {
            Queue(RawInputKind::Drop, text);
            m_finish = Finish {source, m_drag->target};
        } else {
            Queue(RawInputKind::DragLeave, std::nullopt);
            // The core sees only a leave and has no drop to answer, so the refusal is sent from
            // here.
            Reply(m_finished, source, m_drag->target, 0);
        }
        m_drag.reset();
        return true;
    }
    return false;
}

void X11Drops::DragAnswered(DWORD effect)
{
    if (!m_drag || !m_drag->statusPending)
        return;
    // Each answer uses up the pending mark, so a second one without a new position in between
    // sends nothing.
    m_drag->statusPending = false;
    // Copy gives 2 | 1 = 3; an effect without the copy bit gives 2, a refusal.
    Reply(m_status, m_drag->source, m_drag->target,
        kSendPositionsFlag | ((effect & DROPEFFECT_COPY) != 0 ? kAcceptFlag : 0));
}

void X11Drops::DropAnswered(bool accepted)
{
    if (!m_finish)
        return;
    Reply(m_finished, m_finish->source, m_finish->target, accepted ? kAcceptFlag : 0);
    // Cleared so that the source hears of its finish once.
    m_finish.reset();
}
