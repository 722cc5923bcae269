/*
 * Shows surfaces through memory shared with the X server, one segment for each window. Create
 * tests sharing with a tiny segment and returns null when it does not work. Put copies the changed
 * area into the window's segment and marks it busy, and Handle frees it again when the server's
 * completion event arrives; until then Put refuses that window. Completion events must therefore
 * be passed to Handle, or a window would stay refused.
 */
#include "platform/x11/X11SharedPresenter.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// Xlib's error handler receives no pointer of ours, so the result travels through a global.
bool g_attachFailed = false;

int NoteFailure(Display*, XErrorEvent*)
{
    g_attachFailed = true;
    return 0;
}

// Attaches the segment for the server; false when the server cannot reach it (a remote display,
// another machine's or container's memory).
bool AttachChecked(Display* display, XShmSegmentInfo* info)
{
    // Errors of earlier requests must reach the previous handler, so they are flushed out first.
    // The second XSync brings in the attach's own error before that handler is restored.
    XSync(display, False);
    g_attachFailed = false;
    const auto previous = XSetErrorHandler(&NoteFailure);
    const bool sent = XShmAttach(display, info) != False;
    XSync(display, False);
    XSetErrorHandler(previous);
    return sent && !g_attachFailed;
}

} // namespace

std::unique_ptr<X11SharedPresenter> X11SharedPresenter::Create(Display* display, Visual* visual)
{
    // The surface's little-endian words go to the server unswapped.
    if (!XShmQueryExtension(display) || ImageByteOrder(display) != LSBFirst)
        return nullptr;
    std::unique_ptr<X11SharedPresenter> presenter(
        new X11SharedPresenter(display, visual, XShmGetEventBase(display) + ShmCompletion));
    // One small segment shows whether sharing works for this connection at all.
    const ::Window probe = DefaultRootWindow(display);
    // A successful probe also sets m_checked, so later segments skip the round trip.
    if (!presenter->SegmentFor(probe, 1, 1))
        return nullptr;
    presenter->Forget(probe);
    return presenter;
}

X11SharedPresenter::X11SharedPresenter(Display* display, Visual* visual, int completionEvent)
    : m_display(display)
    , m_visual(visual)
    , m_completionEvent(completionEvent)
{
}

X11SharedPresenter::~X11SharedPresenter()
{
    for (auto& [window, segment] : m_segments)
        Release(segment);
}

void X11SharedPresenter::Release(Segment& segment)
{
    if (!segment.image)
        return;
    // The server keeps its own attachment until it handles the detach; ours can go now.
    XShmDetach(m_display, &segment.info);
    // The pixels belong to the shared segment and are given back by shmdt, so the image lets go of
    // them before it is destroyed.
    segment.image->data = nullptr;
    XDestroyImage(segment.image);
    shmdt(segment.info.shmaddr);
    segment.image = nullptr;
}

// A segment of the same size is returned even while busy, which Put checks itself. For another
// size a busy segment gives null, because the server may still be reading it; an idle one is
// released and rebuilt.
X11SharedPresenter::Segment* X11SharedPresenter::SegmentFor(::Window window, int width, int height)
{
    Segment& segment = m_segments[window];
    if (segment.image && segment.image->width == width && segment.image->height == height)
        return &segment;
    if (segment.busy)
        return nullptr;
    Release(segment);
    XImage* image = XShmCreateImage(m_display, m_visual, 24, ZPixmap, nullptr, &segment.info,
        unsigned(width), unsigned(height));
    if (!image)
        return nullptr;
    const int id = shmget(
        IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(height), IPC_CREAT | 0600);
    if (id < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        XDestroyImage(image);
        return nullptr;
    }
    segment.info.shmid = id;
    segment.info.shmaddr = static_cast<char*>(memory);
    segment.info.readOnly = False;
    image->data = segment.info.shmaddr;
    // Only the first segment is checked with a round trip: after it, the server reaches ours.
    const bool attached = m_checked ? XShmAttach(m_display, &segment.info) != False
                                    : AttachChecked(m_display, &segment.info);
    m_checked = m_checked || attached;
    // Gone with the last detach, even when the program ends without one.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(memory);
        // The reference segment is invalid from here on.
        m_segments.erase(window);
        return nullptr;
    }
    segment.image = image;
    return &segment;
}

// Copies and sends only the area, which must lie inside the surface because nothing clips it.
// Image and surface have the same size, so both use the same coordinates: at 400 bytes a line, row
// 2 and column 10 start at byte 840.
bool X11SharedPresenter::Put(::Window window, const Surface& surface, const RECT& area)
{
    if (surface.Format() != PixelFormat::Xrgb32)
        return false;
    Segment* segment = SegmentFor(window, surface.Width(), surface.Height());
    if (!segment || segment->busy)
        return false;
    XImage* image = segment->image;
    const std::size_t rowBytes = std::size_t(area.right - area.left) * 4;
    for (LONG y = area.top; y < area.bottom; ++y)
        std::memcpy(image->data + std::size_t(y) * std::size_t(image->bytes_per_line)
                + std::size_t(area.left) * 4,
            surface.Row(int(y)) + std::size_t(area.left) * 4, rowBytes);
    // The final True asks for the completion event that clears busy.
    XShmPutImage(m_display, window, DefaultGC(m_display, DefaultScreen(m_display)), image,
        area.left, area.top, area.left, area.top, unsigned(area.right - area.left),
        unsigned(area.bottom - area.top), True);
    segment->busy = true;
    return true;
}

void X11SharedPresenter::Forget(::Window window)
{
    const auto found = m_segments.find(window);
    if (found == m_segments.end())
        return;
    Release(found->second);
    m_segments.erase(found);
}

bool X11SharedPresenter::Handle(const XEvent& event)
{
    if (event.type != m_completionEvent)
        return false;
    const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
    for (auto& [window, segment] : m_segments) {
        // Matched by segment, not window, so a completion for a segment already forgotten changes
        // nothing.
        if (segment.image && segment.info.shmseg == completion.shmseg)
            segment.busy = false;
    }
    return true;
}
