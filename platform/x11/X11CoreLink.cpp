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
    constexpr BYTE kDown = 0x80;
    constexpr BYTE kToggled = 0x01;
    std::array<BYTE, 256>& state = WindowCore::Get().keyState;
    // The mouse buttons (below VK_BACK) follow the pointer's own events.
    for (UINT vk = VK_BACK; vk < state.size(); ++vk) {
        if ((state[vk] & kDown) != 0 && !down[GenericVirtualKey(vk)])
            state[vk] &= BYTE(~kDown);
    }
    const auto setToggle = [&](UINT vk, bool on) {
        state[vk] = BYTE(on ? (state[vk] | kToggled) : (state[vk] & ~kToggled));
    };
    setToggle(VK_CAPITAL, capsLock);
    setToggle(VK_NUMLOCK, numLock);
}

HWND X11ForeignHandle(std::uint32_t id)
{
    return ForeignWindowHandle(id);
}

std::optional<std::uint32_t> X11ForeignId(HWND window)
{
    if (!IsForeignHandle(window))
        return std::nullopt;
    return ForeignWindowId(window);
}
