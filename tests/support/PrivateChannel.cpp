/*
 * Starts an IpcChannel in a folder of the test's own, attaches it to the headless backend for the
 * object's life, and polls its top-level windows by title. Both waits share one lookup; without a
 * channel they return at once, one with null and the other with true.
 */
#include "tests/support/PrivateChannel.h"

#include "platform/headless/Headless.h"
#include "platform/ipc/IpcChannel.h"

#include <chrono>
#include <thread>

namespace testsupport {

namespace {

HWND Find(IpcChannel& channel, std::u16string_view titlePart)
{
    for (const HWND window : channel.TopLevels()) {
        // Hidden windows do not count, and an empty `titlePart` matches the first visible one.
        if (channel.IsVisible(window)
            && channel.Text(window).find(titlePart) != std::u16string::npos)
            return window;
    }
    return nullptr;
}

} // namespace

PrivateChannel::PrivateChannel(const std::string& folder)
    : m_folder(folder)
    , m_runtime("XDG_RUNTIME_DIR", folder)
{
    m_channel = IpcChannel::Start(Folder(), &m_error);
    if (m_channel)
        headless::AttachChannel(m_channel.get());
}

PrivateChannel::~PrivateChannel()
{
    // The backend holds a raw pointer to the channel, so it is detached before the reset destroys
    // what it points to.
    if (m_channel)
        headless::AttachChannel(nullptr);
    m_channel.reset();
}

std::string PrivateChannel::Folder() const
{
    return m_folder + "/pandrik";
}

HWND PrivateChannel::WaitForWindow(std::u16string_view titlePart, int milliseconds) const
{
    if (!m_channel)
        return nullptr;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The search comes before the clock check, so a limit of 0 still looks once.
    do {
        if (const HWND window = Find(*m_channel, titlePart))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < limit);
    return nullptr;
}

bool PrivateChannel::WaitForNoWindow(std::u16string_view titlePart, int milliseconds) const
{
    if (!m_channel)
        return true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        if (!Find(*m_channel, titlePart))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < limit);
    return false;
}

} // namespace testsupport
