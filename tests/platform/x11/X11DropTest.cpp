/*
 * Runs XDND drops from a second X client onto a window of ours and checks both ends: what the
 * registered sink received and what the source was told. The source lives in its own thread with
 * its own connection, while the test thread pumps messages so that the window can answer. The
 * source announces itself, drops after the first status and stops at the finished message or after
 * 20 seconds. The two sides share only the source's two atomics, which the tests poll while
 * pumping.
 */
#include "platform/shell/DropTargets.h"
#include "platform/win/WinUser.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace x11test {
namespace {

// The answers are set beforehand: effect is returned for both enter and over, takes for the drop.
// The rest records what was called.
struct RecordingSink final : DropSink {
    DROPEFFECT DragEnter(HWND, const FormatSet&, DWORD, POINT) override
    {
        ++enters;
        return effect;
    }
    DROPEFFECT DragOver(HWND, const FormatSet&, DWORD, POINT) override { return effect; }
    void DragLeave(HWND) override { ++leaves; }
    BOOL Drop(HWND, const FormatSet& data, DROPEFFECT, POINT point) override
    {
        // The bytes are read as UTF-16 up to a terminating NUL, so the rendered data has to hold
        // one. When nothing is rendered, text keeps its former value.
        if (const auto bytes = data.Render(CF_UNICODETEXT))
            text = reinterpret_cast<const char16_t*>(bytes->data());
        dropPoint = point;
        ++drops;
        return takes;
    }
    DROPEFFECT effect = DROPEFFECT_COPY;
    BOOL takes = TRUE;
    int enters = 0;
    int leaves = 0;
    int drops = 0;
    std::u16string text;
    POINT dropPoint {};
};

// A minimal drag source in its own connection and thread: offers UTF-8 text over the point and
// drops it, answering the conversion unless it is told to stay silent.
class DragSource {
public:
    DragSource(const std::string& display, unsigned long target, bool silent)
    {
        // The name is captured by value, since the caller's string may be gone before the thread
        // reads it. Starting the thread in the body means the atomics it writes already exist.
        m_thread = std::thread([=, this] { Run(display, target, silent); });
    }
    // Blocks until Run ends, which takes up to its 20 second limit if no finished message came;
    // nothing is pumped meanwhile.
    ~DragSource() { m_thread.join(); }

    // Both hold -1 until the message arrives, then its accept bit, 0 or 1. A refusal is thus
    // distinct from no answer.
    std::atomic<int> statusAccepted {-1};
    std::atomic<int> finishedAccepted {-1};

private:
    void Send(Display* display, ::Window target, const char* name, long l1, long l2, long l3,
        long l4, ::Window source)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(display, name, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &event);
        XFlush(display);
    }

    void Run(const std::string& name, unsigned long target, bool silent)
    {
        // Xlib calls here stay on a connection of this thread's own. If it cannot open, both
        // answers stay -1 and the test's wait runs out.
        Display* display = XOpenDisplay(name.c_str());
        if (!display)
            return;
        // Never mapped: it only owns the selection and is the address for the target's replies.
        const ::Window source
            = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        // Owned before the enter message, so that a target asking for the text at any later moment
        // finds an owner.
        XSetSelectionOwner(
            display, XInternAtom(display, "XdndSelection", False), source, CurrentTime);
        // The top byte of the first value carries protocol version 5; its low bit is clear, so the
        // types are listed in the message itself, here UTF8_STRING alone.
        Send(display, target, "XdndEnter", 5L << 24, long(utf8), 0, 0, source);
        // The point is packed as root x in the high 16 bits and y in the low ones: x 150, y 140.
        Send(display, target, "XdndPosition", 0, (150L << 16) | 140, CurrentTime,
            long(XInternAtom(display, "XdndActionCopy", False)), source);
        const std::string text = "Gr\xC3\xBC\xC3\x9F"
                                 "e dropped";
        const auto limit = GetTickCount64() + 20000;
        bool dropped = false;
        while (GetTickCount64() < limit && finishedAccepted < 0) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                // A silent source still takes the request off the queue but sends no reply,
                // leaving the target to stop waiting by itself.
                if (event.type == SelectionRequest && !silent) {
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    // The property must be written before the notification goes out, because the
                    // requestor reads it on that event.
                    XChangeProperty(display, request.requestor, request.property, utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        int(text.size()));
                    XEvent reply {};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = request.requestor;
                    reply.xselection.selection = request.selection;
                    reply.xselection.target = request.target;
                    reply.xselection.property = request.property;
                    reply.xselection.time = request.time;
                    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                    XFlush(display);
                } else if (event.type == ClientMessage) {
                    char* atomName = XGetAtomName(display, event.xclient.message_type);
                    const std::string kind = atomName ? atomName : "";
                    XFree(atomName);
                    if (kind == "XdndStatus")
                        statusAccepted = int(event.xclient.data.l[1] & 1);
                    else if (kind == "XdndFinished")
                        finishedAccepted = int(event.xclient.data.l[1] & 1);
                }
            }
            // Any status leads to the drop, a refusing one too, so the refused case also shows how
            // the target answers a drop it did not want. The flag keeps it to one drop, as the
            // loop comes round every 5 ms.
            if (statusAccepted >= 0 && !dropped) {
                Send(display, target, "XdndDrop", 0, CurrentTime, 0, 0, source);
                dropped = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XCloseDisplay(display);
    }

    std::thread m_thread;
};

class X11Drop : public X11Test {
protected:
    HWND MakeTarget()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = u"X11DropTarget";
        RegisterClassW(&windowClass);
        const HWND frame
            = CreateWindowExW(0, u"X11DropTarget", u"", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
        // The registration holds the sink's address, so m_sink has to outlive it; the tests end it
        // with RevokeDropSink.
        RegisterDropSink(frame, &m_sink);
        PumpFor(100);
        return frame;
    }

    RecordingSink m_sink;
};

TEST_F(X11Drop, TextDroppedByAnotherProgramReachesTheRegisteredTarget)
{
    const HWND frame = MakeTarget();
    DragSource source(m_server->Name(), XWindowOf(frame), false);
    ASSERT_TRUE(PumpUntil([&] { return m_sink.drops > 0; }, 20000));
    EXPECT_EQ(m_sink.text, u"Gr\u00fc\u00dfe dropped");
    // The source's root point less the window's origin: 150 - 100 = 50, and 140 - 100 = 40 below.
    EXPECT_EQ(m_sink.dropPoint.x, 50);
    EXPECT_EQ(m_sink.dropPoint.y, 40);
    EXPECT_EQ(m_sink.enters, 1);
    // Waited for separately, since the sink's drop runs before the source thread has read the
    // finished message.
    ASSERT_TRUE(PumpUntil([&] { return source.finishedAccepted >= 0; }));
    EXPECT_EQ(source.statusAccepted, 1);
    EXPECT_EQ(source.finishedAccepted, 1);
    RevokeDropSink(frame);
}

TEST_F(X11Drop, TheSourceLearnsTheTargetsAnswers)
{
    // The last three fields are the expected results. In "refused at the drop" the status is 1 and
    // the sink sees one drop, but its FALSE turns finished into 0.
    struct Case {
        const char* name;
        DROPEFFECT effect;
        BOOL takes;
        int status;
        int finished;
        int drops;
    };
    const Case cases[] = {
        {"taken", DROPEFFECT_COPY, TRUE, 1, 1, 1},
        {"refused while dragging", DROPEFFECT_NONE, TRUE, 0, 0, 0},
        {"refused at the drop", DROPEFFECT_COPY, FALSE, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink = RecordingSink {};
        m_sink.effect = c.effect;
        m_sink.takes = c.takes;
        const HWND frame = MakeTarget();
        {
            // The inner scope joins the source's thread before the window it sends to is
            // destroyed.
            DragSource source(m_server->Name(), XWindowOf(frame), false);
            ASSERT_TRUE(PumpUntil([&] { return source.finishedAccepted >= 0; }, 20000));
            EXPECT_EQ(source.statusAccepted, c.status);
            EXPECT_EQ(source.finishedAccepted, c.finished);
        }
        EXPECT_EQ(m_sink.drops, c.drops);
        RevokeDropSink(frame);
        DestroyWindow(frame);
    }
}

TEST_F(X11Drop, ASourceThatStopsAnsweringEndsInALeave)
{
    const HWND frame = MakeTarget();
    DragSource source(m_server->Name(), XWindowOf(frame), true);
    ASSERT_TRUE(PumpUntil([&] { return source.finishedAccepted >= 0; }, 20000));
    // The leave is queued before the answer goes out, but reaches the sink on a later dispatch.
    PumpUntil([&] { return m_sink.leaves > 0; }, 20000);
    // Further pumping gives a second leave the chance to show up; without it the count of exactly
    // one would prove less.
    PumpFor(100);
    EXPECT_EQ(source.finishedAccepted, 0);
    EXPECT_EQ(m_sink.drops, 0);
    EXPECT_EQ(m_sink.leaves, 1);
    RevokeDropSink(frame);
}

} // namespace
} // namespace x11test
