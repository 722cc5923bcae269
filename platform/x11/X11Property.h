#pragma once
// A window property read in one request and freed with the value: the reply's type, format and
// items, or nothing when the read failed or the property is missing.

#include <X11/Xlib.h>

#include <span>

class X11Property {
public:
    // Reads at most `longs` 32-bit units of `property` from the start; `wanted` restricts the
    // type (AnyPropertyType takes any), `remove` deletes the property after the read.
    X11Property(Display* display, ::Window window, Atom property, long longs,
        Atom wanted = AnyPropertyType, bool remove = false);
    ~X11Property();
    X11Property(const X11Property&) = delete;
    X11Property& operator=(const X11Property&) = delete;

    // True when the read succeeded (even for a missing or empty property).
    bool Read() const { return m_read; }
    Atom Type() const { return m_type; }
    int Format() const { return m_format; }
    // Items in the reply (of Format() bits each) and bytes left unread behind them.
    unsigned long Count() const { return m_count; }
    unsigned long After() const { return m_after; }

    // The 32-bit items, which the X library hands over as longs (atoms, windows, cardinals);
    // empty unless the reply holds format-32 data.
    template <class Item>
    std::span<Item> Items() const
    {
        static_assert(sizeof(Item) == sizeof(long));
        if (!m_data || m_format != 32)
            return {};
        return {reinterpret_cast<Item*>(m_data), m_count};
    }
    // The bytes of a format-8 reply; empty otherwise.
    std::span<const char> Bytes() const;
    unsigned char* Data() const { return m_data; }

private:
    bool m_read = false;
    Atom m_type = 0;
    int m_format = 0;
    unsigned long m_count = 0;
    unsigned long m_after = 0;
    unsigned char* m_data = nullptr;
};
