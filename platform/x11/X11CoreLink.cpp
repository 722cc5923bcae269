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
