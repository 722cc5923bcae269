/*
 * Free functions that forward the X11 backend's calls to the WindowCore singleton and the
 * foreign-handle helpers, through an interface without Xlib types.
 */
#include "platform/x11/X11CoreLink.h"

#include "platform/win/WindowCore.h"

void X11QueueInput(RawInput event)
{
    WindowCore::Get().Queue().Raw().push_back(std::move(event));
}

const Surface* X11SurfaceOfHost(HostId host)
{
    for (const Window* top : WindowCore::Get().TopLevels()) {
        if (top->host == host)
            return top->surface.get();
    }
    return nullptr;
}

void X11ResyncKeyState(const std::array<bool, 256>& down, bool capsLock, bool numLock)
{
    WindowCore::Get().ResyncKeyState(down, capsLock, numLock);
}

HWND X11ForeignHandle(std::uint32_t id)
{
    return ForeignWindowHandle(id);
}

std::optional<std::uint32_t> X11ForeignId(HWND window)
{
    // Checked first, so that an ordinary window handle yields no id at all.
    if (!IsForeignHandle(window))
        return std::nullopt;
    return ForeignWindowId(window);
}
