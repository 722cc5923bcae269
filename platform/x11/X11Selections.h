#pragma once
// The CLIPBOARD and PRIMARY selections of the X11 backend, both served and read the same way:
// owned with a real server timestamp, answered for the text targets (large data through INCR),
// read from other programs with a bounded wait and size, and watched through XFixes so another
// program's change is reported once.

#include "platform/win/Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class X11Selections {
public:
    // A change of a selection by another program: primary or clipboard, the new owner's window.
    using ChangeHandler = std::function<void(bool primary, ::Window owner)>;

    X11Selections(Display* display, ::Window utility, ChangeHandler onChange);

    // Further data offered beside the text: a target and its bytes, served as they are.
    using Extra = std::pair<Atom, std::string>;

    // Takes the selection with this text (UTF-8) and the extra targets; false when the server
    // refused.
    bool Own(bool primary, std::string text, std::vector<Extra> extras = {});
    // Takes another selection (an XDND drag's) with this text and extras; the server time it
    // was taken at, CurrentTime when the server refused.
    Time OwnSelection(Atom selection, std::string text, std::vector<Extra> extras = {});
    // Another program's selection as UTF-8; none when nobody owns it, the owner does not answer
    // in time or sends more than the limit.
    std::optional<std::string> Read(bool primary);

    // Another program's selection in one target, requested at `time` (a drop's), with this bound.
    std::optional<std::string> Convert(
        Atom selection, Atom target, Time time, int timeoutMilliseconds);

    // Handles the event when it belongs to the selections (true), else leaves it (false).
    bool Handle(XEvent& event);

    int readTimeoutMilliseconds = 1000;
    std::size_t sizeLimit = 16u << 20;

private:
    struct Transfer { // an INCR send in progress
        ::Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::string data;
        std::size_t offset = 0;
    };

    struct Owned {
        std::string text;
        std::vector<Extra> extras;
    };

    Atom SelectionAtom(bool primary) const { return primary ? XA_PRIMARY : m_clipboard; }
    Time ServerTime();
    void Answer(const XSelectionRequestEvent& request);
    // Writes one target into the requestor's property; false when the target is not offered.
    bool Convert(const Owned& owned, ::Window requestor, Atom target, Atom property);
    // False when the event belongs to no transfer of ours.
    bool ContinueTransfer(const XPropertyEvent& event);

    std::optional<std::string> ReceiveIncr();
    // Reads and deletes our receiving property: its bytes (none when unreadable or above the
    // limit), and whether it announces an incremental transfer.
    std::optional<std::string> TakeProperty(bool* incremental);
    bool WaitFor(int type, XEvent* event, std::uint64_t limit);

    Display* m_display;
    ::Window m_utility;
    ChangeHandler m_onChange;
    Atom m_clipboard;
    Atom m_targets;
    Atom m_timestamp;
    Atom m_multiple;
    Atom m_utf8;
    Atom m_textPlainUtf8;
    Atom m_text;
    Atom m_incr;
    Atom m_property;
    int m_fixesEvent = -1;
    std::map<Atom, Owned> m_owned;
    std::map<Atom, Time> m_ownedSince;
    std::vector<Transfer> m_transfers;
};
