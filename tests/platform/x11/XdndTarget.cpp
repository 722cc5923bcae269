/*
 * Plays the receiving side of an XDND drag on a thread and an X connection of its own, so that the
 * code under test meets it as a foreign client. Run creates the window, raises m_ready, then polls
 * for events until m_stop: enter, position and drop messages lead to a selection request, whose
 * answer brings the text. The steps, text and offered types are shared with the test thread under
 * m_mutex, and the accessors return copies. Callers should wait for WaitReady before they start a
 * drag.
 */
#include "tests/platform/x11/XdndTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

namespace x11test {

XdndTarget::XdndTarget(
    const std::string& display, int x, int y, int width, int height, bool finishes)
{
    // The lambda copies the display name, since the caller's string may be gone before the thread
    // reads it.
    m_thread = std::thread([=, this] { Run(display, x, y, width, height, finishes); });
}

XdndTarget::~XdndTarget()
{
    // The flag must be set before the join, or Run's loop would not end. Run looks at it between
    // passes, about 5 ms apart when idle.
    m_stop = true;
    m_thread.join();
}

bool XdndTarget::WaitReady(int milliseconds)
{
    // Sleeps in steps of 10 ms, so the limit is rounded up: 25 allows three sleeps, 30 ms. If the
    // display cannot be opened, m_ready stays false and the full time passes.
    for (int waited = 0; waited < milliseconds && !m_ready; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_ready;
}

std::vector<std::string> XdndTarget::Steps()
{
    std::lock_guard lock(m_mutex);
    return m_steps;
}

std::string XdndTarget::Text()
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

std::string XdndTarget::OfferedTypes()
{
    std::lock_guard lock(m_mutex);
    return m_types;
}

void XdndTarget::Run(std::string name, int x, int y, int width, int height, bool finishes)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return;
    XSetWindowAttributes attributes {};
    // Keeps a window manager from moving or framing the window, so the rectangle stays where the
    // test asked for it.
    attributes.override_redirect = True;
    attributes.event_mask = PropertyChangeMask;
    const ::Window window = XCreateWindow(display, DefaultRootWindow(display), x, y,
        unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWEventMask, &attributes);
    // Xlib reads format 32 properties as an array of longs, so the version is held in an Atom,
    // which has that width, and not in an int.
    const Atom version = 5;
    XChangeProperty(display, window, XInternAtom(display, "XdndAware", False), XA_ATOM, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
    XMapRaised(display, window);
    // The round trip makes sure the server has handled the property and the mapping before the
    // test thread is told to go on.
    XSync(display, False);
    m_ready = true;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom selection = XInternAtom(display, "XdndSelection", False);
    const Atom property = XInternAtom(display, "XDND_TEST_DATA", False);
    const Atom copy = XInternAtom(display, "XdndActionCopy", False);
    auto reply = [&](const char* message, ::Window source, long l1, long l2) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = source;
        event.xclient.message_type = XInternAtom(display, message, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        if (std::string(message) == "XdndStatus")
            event.xclient.data.l[4] = long(copy);
        // With an empty event mask the server delivers the event to the client that created the
        // source window.
        XSendEvent(display, source, False, NoEventMask, &event);
        XFlush(display);
    };
    ::Window source = 0;
    while (!m_stop) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionNotify) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                std::string text;
                // A property of None means the source refused the conversion. The text then stays
                // empty and the type None, so m_text becomes "(type 0)". The read takes at most
                // 65536 units of four bytes, 256 KiB, and deletes the property once it was read to
                // its end.
                if (event.xselection.property != None
                    && XGetWindowProperty(display, window, property, 0, 65536, True,
                           AnyPropertyType, &type, &format, &count, &after, &data)
                        == Success
                    && data)
                    text.assign(reinterpret_cast<const char*>(data), count);
                if (data)
                    XFree(data);
                {
                    std::lock_guard lock(m_mutex);
                    m_text = type == utf8 ? text : "(type " + std::to_string(type) + ")";
                    m_steps.push_back("data");
                }
                // Without this answer the source is left waiting, which lets a test try its
                // behaviour with a target that does not finish.
                if (finishes)
                    reply("XdndFinished", source, 1, long(copy));
                continue;
            }
            if (event.type != ClientMessage)
                continue;
            char* atomName = XGetAtomName(display, event.xclient.message_type);
            const std::string kind = atomName ? atomName : "";
            XFree(atomName);
            // Every XDND message from a source carries its window first. It is kept outside the
            // loop because the later SelectionNotify needs it for the XdndFinished answer.
            source = ::Window(event.xclient.data.l[0]);
            std::lock_guard lock(m_mutex);
            if (kind == "XdndEnter") {
                m_steps.push_back("enter");
                m_types.clear();
                // The message itself has room for three types, with 0 in unused places. Two
                // offered types give a string such as "text/plain;UTF8_STRING;".
                for (int index = 2; index <= 4; ++index) {
                    if (event.xclient.data.l[index] == 0)
                        continue;
                    char* type = XGetAtomName(display, Atom(event.xclient.data.l[index]));
                    m_types += std::string(type ? type : "") + ";";
                    XFree(type);
                }
            } else if (kind == "XdndPosition") {
                m_steps.push_back("position");
                // Bit 0 accepts the drop and bit 1 asks for further positions; the zero rectangle
                // leaves no area in which the source may stay silent.
                reply("XdndStatus", source, 1 | 2, 0);
            } else if (kind == "XdndLeave") {
                m_steps.push_back("leave");
            } else if (kind == "XdndDrop") {
                m_steps.push_back("drop");
                // This is just the request: the data arrives later as a SelectionNotify. The time
                // is the one the drop message carries, so the request refers to that drag's
                // selection.
                XConvertSelection(display, selection, utf8, property, window,
                    Time(event.xclient.data.l[2]));
                XFlush(display);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

} // namespace x11test
