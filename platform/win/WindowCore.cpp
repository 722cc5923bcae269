#include "platform/win/WindowCore.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowClasses.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// A handle is (generation << kGenerationShift) | (slot + 1): never 0, never one of the special
// values HWND_TOPMOST ... HWND_BROADCAST, and a reused slot gets a new generation.
constexpr unsigned kGenerationShift = 20;
constexpr std::uintptr_t kSlotMask = (std::uintptr_t(1) << kGenerationShift) - 1;
// Windows of other processes (reached through the X11 backend's remote-window interface) carry
// this bit; the core's own table never issues it.
constexpr std::uintptr_t kForeignHandleBit = std::uintptr_t(1) << 62;
constexpr std::uint32_t kGenerationLimit = std::uint32_t(1) << 30;
constexpr int kSendDepthLimit = 256;

HWND MakeHandle(std::uint32_t slot, std::uint32_t generation)
{
    return reinterpret_cast<HWND>((std::uintptr_t(generation) << kGenerationShift) | (slot + 1));
}

void ResetWindowCore()
{
    WindowCore::Get().Reset();
}

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetWindowCore);
    return true;
}();

// The core is made by the first use of windows, not at start; the thread that started the
// platform (ran its static initialisers) owns the windows all the same.
const std::thread::id g_startThread = std::this_thread::get_id();

std::atomic<void (*)(const RawInput&)> g_shellInput {nullptr};

} // namespace

HWND ForeignWindowHandle(std::uint32_t id)
{
    return reinterpret_cast<HWND>(kForeignHandleBit | (std::uintptr_t(id) + 1));
}

bool IsForeignHandle(HWND window)
{
    return (reinterpret_cast<std::uintptr_t>(window) & kForeignHandleBit) != 0;
}

std::uint32_t ForeignWindowId(HWND window)
{
    return std::uint32_t((reinterpret_cast<std::uintptr_t>(window) & ~kForeignHandleBit) - 1);
}

RemoteWindows* RemoteFor(HWND window)
{
    WindowBackend* backend = WindowCore::Get().Backend();
    if (!IsForeignHandle(window) || !backend)
        return nullptr;
    return backend->RemoteOwning(window);
}

WindowCore& WindowCore::Get()
{
    static WindowCore* core = [] {
        auto* made = new WindowCore;
        // (Made by a static initialiser before this file's own ran: on the start thread too.)
        made->m_uiThread
            = g_startThread == std::thread::id() ? std::this_thread::get_id() : g_startThread;
        return made;
    }();
    return *core;
}

void WindowCore::SetShellInput(void (*receiver)(const RawInput&))
{
    g_shellInput.store(receiver);
}

void WindowCore::DeliverShellInput(const RawInput& event)
{
    if (void (*receiver)(const RawInput&) = g_shellInput.load())
        receiver(event);
}

void WindowCore::Reset()
{
    // Top-levels first (each destroys its owned windows and children with their messages).
    for (int guard = 0; !m_topLevels.empty() && guard < 10000; ++guard)
        DestroyWindow(m_topLevels.back()->handle);
    for (const HWND handle : AllWindows())
        DestroyTree(handle);
    // Whatever a handler kept alive goes without messages now.
    for (Slot& slot : m_slots) {
        if (slot.window) {
            if (m_backend && !slot.window->IsChild() && slot.window->host)
                m_backend->DestroyHost(slot.window->host);
            Release(slot.window.get());
        }
    }
    // The slots stay with their generations, so no handle of an earlier window ever comes back.
    m_topLevels.clear();
    m_queue.Clear();
    m_timers.Clear();
    m_sendDepth = 0;
    m_logging = false;
    m_log.clear();
    for (const auto& [dc, window] : m_dcs)
        DeleteDC(dc);
    m_dcs.clear();
    m_focus = m_active = m_capture = nullptr;
    m_appActive = false;
    m_cursorPos = POINT {0, 0};
    m_cursor = nullptr;
    m_waitCursorCount = 0;
    m_keyState.fill(0);
    m_caret.reset();
    m_lastPress = LastPress {};
    m_leaveTracking.clear();
    m_creationHook = nullptr;
    m_messageBoxHandler = nullptr;
    m_popupMenuHandler = nullptr;
    m_runMessageBoxes = true;
    m_messageBoxes.clear();
    m_trackedMenus.clear();
    m_menuWindow = nullptr;
    m_uiThread = std::this_thread::get_id();
    m_messageTime = 0;
    m_messagePos = POINT {0, 0};
    m_wouldBlockReport = nullptr;
    ResetWindowClasses();
}

// ---- Handles
// ---------------------------------------------------------------------------------------

Window* WindowCore::Peek(HWND handle) const
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0 || (value & kForeignHandleBit) != 0)
        return nullptr;
    const std::uintptr_t slot = (value & kSlotMask) - 1;
    if ((value & kSlotMask) == 0 || slot >= m_slots.size())
        return nullptr;
    const Slot& entry = m_slots[slot];
    if (!entry.window || entry.window->handle != handle)
        return nullptr;
    return entry.window.get();
}

Window* WindowCore::Find(HWND handle)
{
    Window* window = Peek(handle);
    if (!window)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

Window* WindowCore::Insert(std::unique_ptr<Window> window)
{
    std::uint32_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = std::uint32_t(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& entry = m_slots[slot];
    window->handle = MakeHandle(slot, entry.generation);
    entry.window = std::move(window);
    return entry.window.get();
}

void WindowCore::Release(Window* window)
{
    const auto value = reinterpret_cast<std::uintptr_t>(window->handle);
    const std::uint32_t slot = std::uint32_t((value & kSlotMask) - 1);
    Slot& entry = m_slots[slot];
    if (m_caret && m_caret->window == window->handle)
        m_caret.reset();
    entry.window.reset();
    // A slot whose generations are used up is retired instead of ever repeating a handle.
    if (++entry.generation < kGenerationLimit)
        m_freeSlots.push_back(slot);
}

std::vector<HWND> WindowCore::AllWindows() const
{
    std::vector<HWND> handles;
    for (const Slot& slot : m_slots) {
        if (slot.window)
            handles.push_back(slot.window->handle);
    }
    return handles;
}

// ---- Tree
// ------------------------------------------------------------------------------------------

std::vector<Window*>& WindowCore::SiblingList(Window* window)
{
    return window->IsChild() ? window->parent->children : m_topLevels;
}

const std::vector<Window*>& WindowCore::SiblingsOf(const Window* window) const
{
    return window->IsChild() ? window->parent->children : m_topLevels;
}

void WindowCore::Link(Window* window, std::size_t position)
{
    std::vector<Window*>& siblings = SiblingList(window);
    position = std::min(position, siblings.size());
    siblings.insert(siblings.begin() + std::ptrdiff_t(position), window);
}

void WindowCore::Unlink(Window* window)
{
    std::erase(SiblingList(window), window);
}

namespace {

bool IsEffectivelyTopmost(const Window* window)
{
    for (int depth = 0; window && depth < 1000; window = window->owner, ++depth) {
        if (window->IsTopmost())
            return true;
    }
    return false;
}

} // namespace

void WindowCore::NormaliseTopLevelOrder()
{
    std::stable_partition(m_topLevels.begin(), m_topLevels.end(), IsEffectivelyTopmost);
    // Owned windows stay above their owner: move each one found below its owner to just above it.
    // Every move lifts a window past its owner once, so the passes are bounded.
    const std::size_t count = m_topLevels.size();
    for (std::size_t pass = 0; pass < count + 1; ++pass) {
        bool moved = false;
        for (std::size_t index = 0; index < m_topLevels.size(); ++index) {
            Window* window = m_topLevels[index];
            if (!window->owner)
                continue;
            const auto owner = std::find(m_topLevels.begin(), m_topLevels.end(), window->owner);
            if (owner == m_topLevels.end() || owner - m_topLevels.begin() > std::ptrdiff_t(index))
                continue;
            if (IsEffectivelyTopmost(window) != IsEffectivelyTopmost(*owner))
                continue;
            const std::ptrdiff_t ownerIndex = owner - m_topLevels.begin();
            m_topLevels.erase(m_topLevels.begin() + std::ptrdiff_t(index));
            m_topLevels.insert(m_topLevels.begin() + ownerIndex, window);
            moved = true;
        }
        if (!moved)
            break;
    }
    if (!m_backend)
        return;
    std::vector<HostId> hosts;
    for (const Window* window : m_topLevels)
        hosts.push_back(window->host);
    m_backend->RestackHosts(hosts);
}

Window* WindowCore::TopLevelOf(Window* window) const
{
    while (window && window->IsChild())
        window = window->parent;
    return window;
}

bool WindowCore::IsDescendant(const Window* ancestor, const Window* window) const
{
    for (; window && window->IsChild(); window = window->parent) {
        if (window->parent == ancestor)
            return true;
    }
    return false;
}

bool WindowCore::IsVisible(const Window* window) const
{
    for (; window; window = window->IsChild() ? window->parent : nullptr) {
        if (!window->IsVisibleFlag())
            return false;
    }
    return true;
}

POINT WindowCore::SurfaceOrigin(const Window* window) const
{
    POINT origin {0, 0};
    for (; window && window->IsChild(); window = window->parent) {
        origin.x += window->rect.left;
        origin.y += window->rect.top;
    }
    return origin;
}

POINT WindowCore::ScreenOrigin(const Window* window) const
{
    POINT origin {0, 0};
    for (; window; window = window->IsChild() ? window->parent : nullptr) {
        origin.x += window->rect.left;
        origin.y += window->rect.top;
    }
    return origin;
}

namespace {

// Whether a point in the parent's client coordinates lies in the window (rectangle and region).
bool Contains(const Window* window, POINT point)
{
    if (point.x < window->rect.left || point.x >= window->rect.right || point.y < window->rect.top
        || point.y >= window->rect.bottom)
        return false;
    return !window->region
        || window->region->Contains(point.x - window->rect.left, point.y - window->rect.top);
}

} // namespace

Window* WindowCore::HitTest(POINT screen, bool* disabledTopLevel)
{
    if (disabledTopLevel)
        *disabledTopLevel = false;
    for (Window* top : m_topLevels) {
        if (!top->IsVisibleFlag() || top->minimized || !Contains(top, screen))
            continue;
        if (top->IsDisabledFlag()) {
            if (disabledTopLevel)
                *disabledTopLevel = true;
            return nullptr;
        }
        Window* found = top;
        POINT point {screen.x - top->rect.left, screen.y - top->rect.top};
        for (bool descended = true; descended;) {
            descended = false;
            for (Window* child : found->children) {
                // A transparent child (a group box's frame) lets the mouse through to the
                // windows beneath it.
                if (!child->IsVisibleFlag() || (child->exStyle & WS_EX_TRANSPARENT) != 0
                    || !Contains(child, point))
                    continue;
                if (child->IsDisabledFlag())
                    return found; // a disabled child's input goes to its parent
                point.x -= child->rect.left;
                point.y -= child->rect.top;
                found = child;
                descended = true;
                break;
            }
        }
        return found;
    }
    return nullptr;
}

// ---- Messages
// --------------------------------------------------------------------------------------

void WindowCore::StartMessageLog()
{
    m_log.clear();
    m_logging = true;
}

void WindowCore::Log(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool sent)
{
    if (m_logging)
        m_log.push_back(LoggedMessage {window, message, wParam, lParam, m_sendDepth, sent});
}

LRESULT WindowCore::Send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = Find(handle);
    if (!window)
        return 0;
    Log(handle, message, wParam, lParam, true);
    return CallProcedure(*window, message, wParam, lParam);
}

LRESULT WindowCore::CallProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A skin whose actions trigger each other must fail here instead of overflowing the stack.
    if (m_sendDepth >= kSendDepthLimit) {
        SetLastError(ERROR_STACK_OVERFLOW);
        return 0;
    }
    const WNDPROC procedure = window.procedure;
    const HWND handle = window.handle;
    if (!procedure)
        return DefWindowProcW(handle, message, wParam, lParam);
    ++m_sendDepth;
    // The window may be destroyed inside: nothing of it is touched after the call.
    const LRESULT result = procedure(handle, message, wParam, lParam);
    --m_sendDepth;
    return result;
}

// ---- Surfaces
// --------------------------------------------------------------------------------------

void AllocateSurface(Window& topLevel)
{
    // At least one pixel, so DCs always have a surface to point at; the client rectangle clips
    // drawing to nothing while the window has no size.
    const int width = std::max<LONG>(1, topLevel.Width());
    const int height = std::max<LONG>(1, topLevel.Height());
    if (topLevel.surface && topLevel.surface->Width() == width
        && topLevel.surface->Height() == height)
        return;
    std::unique_ptr<Surface> replaced = std::move(topLevel.surface);
    topLevel.surface = Surface::Create(width, height, PixelFormat::Xrgb32);
    if (!topLevel.surface)
        topLevel.surface = Surface::Create(1, 1, PixelFormat::Xrgb32);
    WindowCore::Get().RetargetDcs(&topLevel);
}

PixelRegion RegionOf(HRGN region)
{
    const RegionObject* object = FindGdiObjectOf<RegionObject>(region);
    return object ? object->region : PixelRegion();
}

HRGN MakeRegion(const PixelRegion& region)
{
    auto object = std::make_unique<RegionObject>();
    object->region = region;
    return RegisterAs<HRGN>(std::move(object));
}

void WindowCore::RegisterDc(HDC dc, HWND window)
{
    m_dcs.emplace_back(dc, window);
}

void WindowCore::UnregisterDc(HDC dc)
{
    std::erase_if(m_dcs, [dc](const auto& entry) { return entry.first == dc; });
}

HWND WindowCore::WindowOfDc(HDC dc) const
{
    for (const auto& [registered, window] : m_dcs) {
        if (registered == dc)
            return window;
    }
    return nullptr;
}

bool WindowCore::HasDc(HDC dc) const
{
    return std::any_of(
        m_dcs.begin(), m_dcs.end(), [dc](const auto& entry) { return entry.first == dc; });
}

void WindowCore::RetargetDcs(Window* topLevel)
{
    for (const auto& [dc, handle] : m_dcs) {
        Window* window = Peek(handle);
        if (window && TopLevelOf(window) == topLevel)
            SetSurfaceDCSurface(dc, *topLevel->surface);
    }
}
