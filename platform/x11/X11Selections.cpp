/*
 * Serves and reads X selections through one utility window and one receiving property. Owned data
 * stays in memory until a SelectionClear arrives; requests are answered from it, directly or piece
 * by piece as the requestor deletes each piece. Reads send a conversion request and wait with a
 * time limit, and during that wait other selection events still go through Handle, so serving goes
 * on inside a read. Because all reads share the receiving property, they must run one after
 * another.
 */
#include "platform/x11/X11Selections.h"

#include "platform/base/Clock.h"
#include "platform/x11/X11Property.h"

#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <poll.h>

namespace {

// Characters above U+00FF become '?', one for each sequence. For é the bytes C3 A9 give (3 << 6) |
// 0x29 = 0xE9, which fits in one byte.
std::string Latin1FromUtf8(const std::string& utf8)
{
    std::string result;
    for (std::size_t index = 0; index < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[index]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Cuts the length at the end of the string, so a truncated sequence is not read past it.
        length = std::min(length, utf8.size() - index);
        unsigned code = lead;
        if (length == 2)
            code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[index + 1]) & 0x3Fu);
        result.push_back(length == 1 || (length == 2 && code < 0x100) ? char(code) : '?');
        index += length;
    }
    return result;
}

// Each byte from 0x80 up becomes two: 0xE9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
std::string Utf8FromLatin1(const std::string& latin1)
{
    std::string result;
    for (const char byte : latin1) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            result.push_back(char(code));
        } else {
            result.push_back(char(0xC0 | (code >> 6)));
            result.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

} // namespace

// The utility window must have PropertyChangeMask selected by its creator, since ServerTime and
// ReceiveIncr wait for its PropertyNotify events. Without XFixes, m_fixesEvent stays -1 and the
// change handler is not called.
X11Selections::X11Selections(Display* display, ::Window utility, ChangeHandler onChange)
    : m_display(display)
    , m_utility(utility)
    , m_onChange(std::move(onChange))
    , m_clipboard(XInternAtom(display, "CLIPBOARD", False))
    , m_targets(XInternAtom(display, "TARGETS", False))
    , m_timestamp(XInternAtom(display, "TIMESTAMP", False))
    , m_multiple(XInternAtom(display, "MULTIPLE", False))
    , m_utf8(XInternAtom(display, "UTF8_STRING", False))
    , m_textPlainUtf8(XInternAtom(display, "text/plain;charset=utf-8", False))
    , m_text(XInternAtom(display, "TEXT", False))
    , m_incr(XInternAtom(display, "INCR", False))
    , m_property(XInternAtom(display, "_PANDRIK_SELECTION", False))
{
    int eventBase = 0;
    int errorBase = 0;
    if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
        m_fixesEvent = eventBase + XFixesSelectionNotify;
        for (const Atom selection : {Atom(XA_PRIMARY), m_clipboard})
            XFixesSelectSelectionInput(
                display, utility, selection, XFixesSetSelectionOwnerNotifyMask);
    }
}

// On a timeout the result is CurrentTime, which is 0; stored as the start of ownership, it makes
// Answer treat no request as too early.
Time X11Selections::ServerTime()
{
    // A zero-length append changes nothing but brings back a PropertyNotify with the server's time.
    XChangeProperty(m_display, m_utility, m_property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    if (WaitFor(PropertyNotify, &event, GetTickCount64() + std::uint64_t(readTimeoutMilliseconds)))
        return event.xproperty.time;
    return CurrentTime;
}

bool X11Selections::Own(bool primary, std::string text, std::vector<Extra> extras)
{
    const Atom selection = SelectionAtom(primary);
    const Time time = ServerTime();
    XSetSelectionOwner(m_display, selection, m_utility, time);
    // XSetSelectionOwner reports no refusal, so the owner is read back. The stored data is
    // replaced only once the server confirms us; a refusal leaves the earlier entry as it was.
    if (XGetSelectionOwner(m_display, selection) != m_utility)
        return false;
    m_owned[selection] = Owned {std::move(text), std::move(extras)};
    m_ownedSince[selection] = time;
    return true;
}

Time X11Selections::OwnSelection(Atom selection, std::string text, std::vector<Extra> extras)
{
    const Time time = ServerTime();
    XSetSelectionOwner(m_display, selection, m_utility, time);
    if (XGetSelectionOwner(m_display, selection) != m_utility)
        return CurrentTime;
    m_owned[selection] = Owned {std::move(text), std::move(extras)};
    m_ownedSince[selection] = time;
    return time;
}

// Our own selection is returned from memory without asking the server. Otherwise UTF8_STRING is
// tried first and STRING, which is Latin-1, second, so an owner that never answers costs two
// timeouts, 2 seconds at the default.
std::optional<std::string> X11Selections::Read(bool primary)
{
    const Atom selection = SelectionAtom(primary);
    const auto owned = m_owned.find(selection);
    if (owned != m_owned.end())
        return owned->second.text;
    if (XGetSelectionOwner(m_display, selection) == None)
        return std::nullopt;
    if (std::optional<std::string> text
        = Convert(selection, m_utf8, CurrentTime, readTimeoutMilliseconds))
        return text;
    if (std::optional<std::string> text
        = Convert(selection, XA_STRING, CurrentTime, readTimeoutMilliseconds))
        return Utf8FromLatin1(*text);
    return std::nullopt;
}

// Waits until the limit for an event of this type on the utility window. The queue is drained
// before the clock is checked, so an event that has already arrived counts even when the limit has
// passed.
bool X11Selections::WaitFor(int type, XEvent* event, std::uint64_t limit)
{
    // Only selection traffic is handled while waiting; every other event stays queued for the
    // loop, so no window procedure runs inside a read.
    const auto isSelectionTraffic = [](Display*, XEvent* candidate, XPointer) -> Bool {
        const int kind = candidate->type;
        return kind == SelectionNotify || kind == SelectionRequest || kind == SelectionClear
            || kind == PropertyNotify;
    };
    for (;;) {
        while (XCheckIfEvent(m_display, event, isSelectionTraffic, nullptr)) {
            // TakeProperty deletes the property, which also raises a PropertyNotify; asking for
            // PropertyNewValue keeps that deletion from passing for a new piece.
            if (event->type == type && event->xany.window == m_utility
                && (type != PropertyNotify
                    || (event->xproperty.atom == m_property
                        && event->xproperty.state == PropertyNewValue)))
                return true;
            Handle(*event);
        }
        const std::uint64_t now = GetTickCount64();
        if (now >= limit)
            return false;
        pollfd descriptor {ConnectionNumber(m_display), POLLIN, 0};
        // The poll's result is not needed: the next round searches the queue and checks the time
        // again. XEventsQueued moves what arrived on the socket into Xlib's queue.
        poll(&descriptor, 1, int(std::min<std::uint64_t>(limit - now, 100)));
        XEventsQueued(m_display, QueuedAfterReading);
    }
}

std::optional<std::string> X11Selections::Convert(
    Atom selection, Atom target, Time time, int timeoutMilliseconds)
{
    // Removes what an earlier request that timed out may have left, so it cannot be read as this
    // answer.
    XDeleteProperty(m_display, m_utility, m_property);
    XConvertSelection(m_display, selection, target, m_property, m_utility, time);
    XFlush(m_display);
    XEvent event;
    const std::uint64_t limit = GetTickCount64() + std::uint64_t(timeoutMilliseconds);
    for (;;) {
        if (!WaitFor(SelectionNotify, &event, limit))
            return std::nullopt;
        // A late reply to an earlier request for another selection or target is skipped. The limit
        // was fixed before the loop, so such replies do not lengthen the wait.
        if (event.xselection.selection == selection && event.xselection.target == target)
            break;
    }
    if (event.xselection.property == None)
        return std::nullopt;
    bool incremental = false;
    std::optional<std::string> text = TakeProperty(&incremental);
    // This has to be tested before the text is used: an INCR announcement has format 32, so
    // TakeProperty returns none for it. Its deletion there is the owner's signal to send the first
    // piece.
    if (incremental)
        return ReceiveIncr();
    return text;
}

// An empty string means a zero-length value, which ReceiveIncr takes as the end; none means
// failure. The request asks for one 4-byte unit more than the limit, so data that is too long
// shows up. The server deletes the property only when it was read to its end; a longer one stays
// until the next Convert removes it.
std::optional<std::string> X11Selections::TakeProperty(bool* incremental)
{
    const X11Property value(
        m_display, m_utility, m_property, long(sizeLimit / 4 + 1), AnyPropertyType, true);
    if (!value.Read())
        return std::nullopt;
    *incremental = value.Type() == m_incr;
    if (!value.Data() || value.Count() == 0)
        return std::string();
    const auto bytes = value.Bytes();
    if (bytes.empty() || value.After() != 0 || bytes.size() > sizeLimit)
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

// Appends pieces until an empty one arrives. The timeout starts anew for each piece, so a slow but
// steady owner can take longer in total than readTimeoutMilliseconds, while sizeLimit bounds the
// sum. The announcement's own PropertyNotify precedes the SelectionNotify, so WaitFor has already
// consumed it by now.
std::optional<std::string> X11Selections::ReceiveIncr()
{
    std::string text;
    for (;;) {
        XEvent event;
        if (!WaitFor(
                PropertyNotify, &event, GetTickCount64() + std::uint64_t(readTimeoutMilliseconds)))
            return std::nullopt;
        bool incremental = false;
        const std::optional<std::string> piece = TakeProperty(&incremental);
        if (!piece || incremental)
            return std::nullopt;
        const std::string& chunk = *piece;
        if (chunk.empty())
            return text;
        if (text.size() + chunk.size() > sizeLimit)
            return std::nullopt;
        text += chunk;
    }
}

bool X11Selections::Handle(XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        Answer(event.xselectionrequest);
        return true;
    case SelectionClear:
        // The data is now another program's.
        if (event.xselectionclear.window == m_utility) {
            m_owned.erase(event.xselectionclear.selection);
            return true;
        }
        return false;
    case PropertyNotify:
        // A requestor deleting the property on its own window has read the last piece and is ready
        // for the next.
        if (event.xproperty.state == PropertyDelete && event.xproperty.window != m_utility)
            return ContinueTransfer(event.xproperty);
        return event.xproperty.window == m_utility;
    default:
        break;
    }
    // The XFixes event number is assigned at run time, so it cannot be a case label.
    if (m_fixesEvent >= 0 && event.type == m_fixesEvent) {
        const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        // Our own takeovers and a selection left without an owner are not reported, but the event
        // still counts as handled.
        if (change.owner != m_utility && change.owner != None)
            m_onChange(change.selection == XA_PRIMARY, change.owner);
        return true;
    }
    return false;
}

bool X11Selections::Convert(const Owned& owned, ::Window requestor, Atom target, Atom property)
{
    const std::string& text = owned.text;
    if (target == m_targets) {
        // Format 32 data is passed to Xlib as an array of longs, which Atom matches in size even
        // where a long has 64 bits.
        std::vector<Atom> targets {
            m_targets, m_timestamp, m_multiple, m_utf8, m_textPlainUtf8, XA_STRING, m_text};
        for (const Extra& extra : owned.extras)
            targets.push_back(extra.first);
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(targets.data()), int(targets.size()));
        return true;
    }
    // Answer serves a direct TIMESTAMP request itself, so this refusal is met only by a TIMESTAMP
    // pair inside MULTIPLE.
    if (target == m_timestamp)
        return false;
    const auto extra = std::find_if(owned.extras.begin(), owned.extras.end(),
        [&](const Extra& candidate) { return candidate.first == target; });
    Atom type = 0;
    std::string data;
    if (target == m_utf8 || target == m_textPlainUtf8 || target == m_text) {
        // TEXT leaves the encoding to the owner, so the reply names the type actually sent,
        // UTF8_STRING.
        type = target == m_text ? m_utf8 : target;
        data = text;
    } else if (target == XA_STRING) {
        type = XA_STRING;
        data = Latin1FromUtf8(text);
    } else if (extra != owned.extras.end()) {
        type = target;
        data = extra->second;
    } else {
        return false;
    }
    // Above a quarter of the largest request (counted in 4-byte units) the data goes in pieces.
    if (data.size() > std::size_t(XMaxRequestSize(m_display))) {
        // Must come before the INCR property is written, or the requestor's deletion could go
        // unnoticed and the transfer would never start.
        XSelectInput(m_display, requestor, PropertyChangeMask);
        const long size = long(data.size());
        XChangeProperty(m_display, requestor, property, m_incr, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&size), 1);
        m_transfers.push_back(Transfer {requestor, property, type, std::move(data), 0});
        return true;
    }
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    return true;
}

// The reply starts with property None, which means refusal, and gets a property only once the data
// has been written. Every path sends it, so the requestor is not left waiting.
void X11Selections::Answer(const XSelectionRequestEvent& request)
{
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    const auto owned = m_owned.find(request.selection);
    const Time since = m_ownedSince[request.selection];
    // A request stamped before we took the selection was meant for the previous owner and is
    // refused; CurrentTime carries no stamp and is accepted.
    const bool tooEarly = request.time != CurrentTime && request.time < since;
    if (owned != m_owned.end() && !tooEarly) {
        // Older clients may send None as the property; the target's name then serves as the
        // property.
        const Atom property = request.property != None ? request.property : request.target;
        if (request.target == m_timestamp) {
            const long time = long(since);
            XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(&time), 1);
            reply.xselection.property = property;
        } else if (request.target == m_multiple) {
            // Pairs of (target, property); a pair that cannot be converted gets property None.
            const X11Property list(m_display, request.requestor, property, 1024);
            if (const auto pairs = list.Items<Atom>(); !pairs.empty()) {
                for (std::size_t index = 0; index + 1 < pairs.size(); index += 2) {
                    // The pairs point into the buffer held by list, so a None written here is part
                    // of the data written back below.
                    if (!Convert(owned->second, request.requestor, pairs[index], pairs[index + 1]))
                        pairs[index + 1] = None;
                }
                XChangeProperty(m_display, request.requestor, property, list.Type(), 32,
                    PropModeReplace, list.Data(), int(pairs.size()));
                reply.xselection.property = property;
            }
        } else if (Convert(owned->second, request.requestor, request.target, property)) {
            reply.xselection.property = property;
        }
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}

// Each deletion by the requestor brings one more piece. With a limit of 65535, 150000 bytes go as
// 65535, 65535, 18930 and 0 bytes, and the empty piece tells the requestor that the data is
// complete.
bool X11Selections::ContinueTransfer(const XPropertyEvent& event)
{
    const auto transfer
        = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& candidate) {
              return candidate.requestor == event.window && candidate.property == event.atom;
          });
    if (transfer == m_transfers.end())
        return false;
    const std::size_t chunk = std::size_t(XMaxRequestSize(m_display));
    const std::size_t length = std::min(chunk, transfer->data.size() - transfer->offset);
    XChangeProperty(m_display, transfer->requestor, transfer->property, transfer->type, 8,
        PropModeReplace,
        reinterpret_cast<const unsigned char*>(transfer->data.data() + transfer->offset),
        int(length));
    transfer->offset += length;
    // The zero-length piece that ends the transfer has been written.
    if (length == 0)
        m_transfers.erase(transfer);
    XFlush(m_display);
    return true;
}
