/*
 * Holds the message traffic of the user-interface thread. Posted messages and incoming sends are
 * guarded by one mutex, so other threads can add them, and they are taken out oldest first. Raw
 * and converted input, the quit request and the remembered key characters are meant for the
 * user-interface thread alone. A key's characters are stored under a serial that travels in its
 * message and are looked up by it later.
 */
#include "platform/win/MessageQueue.h"

namespace {

// Key messages whose characters TranslateMessage may still ask for.
constexpr std::size_t kRememberedKeys = 64;

bool InRange(UINT message, UINT first, UINT last)
{
    if (first == 0 && last == 0)
        return true;
    return message >= first && message <= last;
}

} // namespace

void MessageQueue::Post(const MSG& message)
{
    std::lock_guard lock(m_mutex);
    m_posted.push_back(message);
}

void MessageQueue::PostIncomingSend(IncomingSend send)
{
    std::lock_guard lock(m_mutex);
    m_incoming.push_back(std::move(send));
}

std::optional<IncomingSend> MessageQueue::TakeIncomingSend()
{
    std::lock_guard lock(m_mutex);
    if (m_incoming.empty())
        return std::nullopt;
    IncomingSend send = std::move(m_incoming.front());
    m_incoming.pop_front();
    return send;
}

bool MessageQueue::HasIncomingSend()
{
    std::lock_guard lock(m_mutex);
    return !m_incoming.empty();
}

std::optional<MSG> MessageQueue::TakePosted(
    HWND window, bool anyWindow, UINT first, UINT last, bool remove)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (!anyWindow && it->hwnd != window)
            continue;
        if (!InRange(it->message, first, last))
            continue;
        const MSG found = *it;
        if (remove)
            m_posted.erase(it);
        return found;
    }
    return std::nullopt;
}

void MessageQueue::DropPostedTo(HWND window)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_posted, [window](const MSG& message) { return message.hwnd == window; });
    std::erase_if(
        m_converted, [window](const InputMessage& input) { return input.message.hwnd == window; });
}

bool MessageQueue::HasPosted()
{
    std::lock_guard lock(m_mutex);
    return !m_posted.empty();
}

void MessageQueue::Clear()
{
    std::lock_guard lock(m_mutex);
    m_posted.clear();
    // Each waiting sender is released with 0, or it would wait on. The replies run with `m_mutex`
    // held, so a reply must not call back into this queue.
    for (IncomingSend& send : m_incoming)
        send.reply(0);
    m_incoming.clear();
    m_quit = false;
    m_quitCode = 0;
    m_raw.clear();
    m_converted.clear();
    m_characters.clear();
}

std::u16string MessageQueue::CharactersOf(DWORD serial) const
{
    for (const auto& [key, characters] : m_characters) {
        if (key == serial)
            return characters;
    }
    // Also reached for a key pushed out by 64 newer ones.
    return {};
}

DWORD MessageQueue::RememberCharacters(std::u16string characters)
{
    // The counter skips 0 when it wraps, since messages without characters carry 0 in lPrivate.
    const DWORD serial = m_nextSerial++;
    if (m_nextSerial == 0)
        m_nextSerial = 1;
    m_characters.emplace_back(serial, std::move(characters));
    if (m_characters.size() > kRememberedKeys)
        m_characters.pop_front();
    return serial;
}
