/*
 * Fetches a window property in the constructor and frees Xlib's buffer in the destructor, so its
 * spans must not outlive the object.
 */
#include "platform/x11/X11Property.h"

X11Property::X11Property(
    Display* display, ::Window window, Atom property, long longs, Atom wanted, bool remove)
{
    m_read = XGetWindowProperty(display, window, property, 0, longs, remove ? True : False, wanted,
                 &m_type, &m_format, &m_count, &m_after, &m_data)
        == Success;
    if (!m_read)
        m_data = nullptr;
}

X11Property::~X11Property()
{
    if (m_data)
        XFree(m_data);
}

std::span<const char> X11Property::Bytes() const
{
    // The count is in items, which are bytes only at format 8.
    if (!m_data || m_format != 8)
        return {};
    return {reinterpret_cast<const char*>(m_data), m_count};
}
