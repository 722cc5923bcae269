/*
 * Records in memory what the window core asks of a window system, and supplies the wait at the
 * bottom of its message loops. Host calls look an id up in the host map and change that record;
 * tray icons, drags and grabs leave their traces in other public fields that tests read back or
 * set. Wait either runs the idle handlers and moves the virtual clock, or blocks on a condition
 * variable that Wake signals. The wake flag is the only field here guarded by the mutex. Clear
 * returns the public state to its defaults between runs.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/base/Clock.h"
#include "platform/dlg/Dialogs.h"
#include "platform/ipc/IpcChannel.h"

#include "platform/win/UsLayout.h"
#include "platform/win/WindowCore.h"
#include <chrono>
#include <cstdio>

HostId HeadlessBackend::CreateHost(const HostDescription& description)
{
    // Ids only count up, and Clear does not rewind the counter, so an id kept from before a Clear
    // matches no later host.
    const HostId host = m_nextHost++;
    HeadlessHost& made = hosts[host];
    // Title and topmost are copied out because their setters change only the copies; the
    // description keeps the values given at creation, except for its rectangle, which MoveHost
    // overwrites.
    made.description = description;
    made.topmost = description.topmost;
    made.title = description.title;
    return host;
}

void HeadlessBackend::DestroyHost(HostId host)
{
    hosts.erase(host);
    std::erase(stacking, host);
}

void HeadlessBackend::MoveHost(HostId host, const RECT& rect)
{
    // Uses find rather than operator[], which would create an empty host for an id already
    // destroyed; the other setters ignore unknown ids the same way.
    if (const auto found = hosts.find(host); found != hosts.end())
        found->second.description.rect = rect;
}

void HeadlessBackend::ShowHost(HostId host, bool visible)
{
    if (const auto found = hosts.find(host); found != hosts.end()) {
        found->second.visible = visible;
        // Showing also restores from the iconified state, while hiding leaves that flag as it was.
        if (visible)
            found->second.iconified = false;
    }
}

void HeadlessBackend::IconifyHost(HostId host)
{
    if (const auto found = hosts.find(host); found != hosts.end())
        found->second.iconified = true;
}

void HeadlessBackend::SetHostTopmost(HostId host, bool topmost)
{
    if (const auto found = hosts.find(host); found != hosts.end())
        found->second.topmost = topmost;
}

void HeadlessBackend::SetHostTitle(HostId host, const std::u16string& title)
{
    if (const auto found = hosts.find(host); found != hosts.end())
        found->second.title = title;
}

void HeadlessBackend::SetInputSpot(HostId host, std::optional<POINT> spot)
{
    if (const auto found = hosts.find(host); found != hosts.end())
        found->second.inputSpot = spot;
}

void HeadlessBackend::SetHostIcon(HostId host, HICON icon)
{
    if (const auto found = hosts.find(host); found != hosts.end())
        found->second.icon = icon;
}

void HeadlessBackend::SetHostShape(HostId host, const std::optional<PixelRegion>& shape)
{
    if (const auto found = hosts.find(host); found != hosts.end())
        found->second.shape = shape;
}

void HeadlessBackend::Present(HostId host, const Surface&, const RECT&)
{
    // The pixels are not kept, only the number of presents.
    if (const auto found = hosts.find(host); found != hosts.end())
        ++found->second.presents;
}

UINT HeadlessBackend::ScanCodeOfKey(UINT vk)
{
    return UsScanCodeOfKey(vk);
}

UINT HeadlessBackend::KeyOfScanCode(UINT scanCode)
{
    return UsKeyOfScanCode(scanCode);
}

DWORD HeadlessBackend::KeyboardLayout()
{
    return kUsLayout;
}

bool HeadlessBackend::AddTrayIcon(const TrayIconDescription& icon)
{
    if (!hasTrayHost)
        return false;
    trayIcons.push_back(icon);
    return true;
}

void HeadlessBackend::ModifyTrayIcon(const TrayIconDescription& icon)
{
    for (TrayIconDescription& shown : trayIcons) {
        // Window and id together identify an icon; the same id under another window is a different
        // one. With no match, nothing is added.
        if (shown.window == icon.window && shown.id == icon.id)
            shown = icon;
    }
}

void HeadlessBackend::RemoveTrayIcon(HWND window, UINT id)
{
    std::erase_if(trayIcons,
        [&](const TrayIconDescription& shown) { return shown.window == window && shown.id == id; });
}

void HeadlessBackend::Wake()
{
    std::lock_guard lock(m_wakeMutex);
    // Set under the mutex so that a wake cannot slip between a waiter's check and its sleep. The
    // flag stays set until a real-time wait consumes it, so a wake that comes early still ends the
    // next one.
    m_woken = true;
    m_wakeSignal.notify_all();
}

RemoteWindows* HeadlessBackend::Remote()
{
    if (channel)
        return channel;
    return &remoteWindows;
}

// Returns true when the loop should look again for messages or due timers, false when nothing is
// left that could give it work. The deadline is an absolute GetTickCount64 value; none means no
// timer is pending.
bool HeadlessBackend::Wait(std::optional<std::uint64_t> deadline)
{
    WindowCore& core = WindowCore::Get();
    if (channel)
        channel->PublishWindows();
    if (realTime) {
        // A driven dialog's handler acts before the loop waits, as on the virtual clock.
        if (const std::function<void()> dialogIdle = DialogHooks().idle) {
            dialogIdle();
            if (core.HasWork())
                return true;
        }
        std::unique_lock lock(m_wakeMutex);
        // Checked before blocking and again after each signal, so work queued before the wait
        // began is not slept through and a spurious wakeup does not end it.
        const auto woken = [this, &core] {
            return m_woken || core.Queue().HasIncomingSend() || core.Queue().HasPosted();
        };
        if (deadline) {
            const std::uint64_t now = GetTickCount64();
            // A deadline already past gives 0 instead of wrapping around in unsigned arithmetic:
            // with now at 100300 and a deadline of 100250 the wait ends at once.
            const auto remaining = std::chrono::milliseconds(*deadline > now ? *deadline - now : 0);
            // The result is not needed: a timeout means the timer is due, which is work for the
            // loop just as a wake is.
            m_wakeSignal.wait_for(lock, remaining, woken);
        } else if (core.ModalLoops() > 0) {
            // Without a display nobody can answer a modal dialog but another thread or process
            // (through the channel). The channel's thread keeps the process from ever being
            // without a possible sender, so a dialog nobody drives would wait for good: when
            // nothing arrived for the quiet bound, its loop would block, and it ends as cancelled.
            if (!m_wakeSignal.wait_for(
                    lock, std::chrono::milliseconds(modalQuietMilliseconds), woken)) {
                std::fprintf(stderr,
                    "a modal dialog without a display had nothing to answer it for %d ms; it "
                    "ends as cancelled\n",
                    modalQuietMilliseconds);
                return false;
            }
        } else {
            m_wakeSignal.wait(lock, woken);
        }
        // Consumed while the lock is still held, so a Wake that comes after this sets the flag
        // anew for the next wait.
        m_woken = false;
        return true;
    }
    if (const std::function<void()> dialogIdle = DialogHooks().idle) {
        dialogIdle(); // a driven dialog's handler acts before time moves on
        if (core.HasWork())
            return true;
    }
    if (idleHandler) {
        const std::function<void()> handler = idleHandler; // it may replace itself
        handler();
        if (core.HasWork())
            return true;
    }
    // Checked only after both handlers had their chance, since either may have posted a message or
    // started something that counts as work.
    if (!deadline)
        return false;
    const std::uint64_t now = GetTickCount64();
    // Jumps straight to the timer instead of sleeping: from tick 100000 with a deadline of 100250
    // the clock moves by 250. A deadline already reached leaves the clock alone.
    if (*deadline > now)
        ClockAdvance(*deadline - now);
    return true;
}

void HeadlessBackend::Clear()
{
    hosts.clear();
    stacking.clear();
    focusRequests.clear();
    cursor = nullptr;
    pointerGrab.reset();
    keyboardGrab.reset();
    idleHandler = nullptr;
    published.clear();
    trayIcons.clear();
    hasTrayHost = true;
    watchingPointer = false;
    foreignTarget.reset();
    primary.reset();
    primaryChanged = nullptr;
    remoteWindows.Clear();
    // Only detaches the channel; the backend does not own it and does not delete it.
    channel = nullptr;
    realTime = false;
    modalQuietMilliseconds = 5000;
}

// Plays the foreign target's side of a drag and returns the effect it accepts, 0 for none. Two
// moves inside the area and an accepted drop log enter, over, over, drop.
DWORD HeadlessBackend::OutgoingDrag(
    OutgoingDragStep step, POINT point, DWORD, const std::vector<FormatData>& data, DWORD allowed)
{
    if (!foreignTarget)
        return 0;
    HeadlessForeignTarget& target = *foreignTarget;
    // Right and bottom edges are outside: an area from 10 to 20 contains 19 but not 20.
    const bool over = point.x >= target.area.left && point.x < target.area.right
        && point.y >= target.area.top && point.y < target.area.bottom;
    auto leave = [&] {
        // Logged only after an enter, so repeated moves outside the area add nothing.
        if (target.inside)
            target.steps.push_back("leave");
        target.inside = false;
    };
    switch (step) {
    case OutgoingDragStep::Move:
        if (!over) {
            leave();
            return 0;
        }
        if (!target.inside)
            target.steps.push_back("enter");
        target.inside = true;
        target.steps.push_back("over");
        target.lastPoint = point;
        // Only effects both sides permit survive: an answer of 3 with 1 allowed gives 1, and with
        // 4 allowed gives 0.
        return target.answer & allowed;
    case OutgoingDragStep::Drop:
        // A drop with no common effect counts as leaving, and the data of an earlier drop stays
        // untouched.
        if (!over || (target.answer & allowed) == 0) {
            leave();
            return 0;
        }
        // An accepted drop ends the visit itself, so a Leave or Cancel that follows logs nothing.
        target.inside = false;
        target.steps.push_back("drop");
        target.dropped = data;
        target.lastPoint = point;
        return target.answer & allowed;
    case OutgoingDragStep::Leave:
    case OutgoingDragStep::Cancel:
        leave();
        return 0;
    }
    return 0;
}
