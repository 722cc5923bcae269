#pragma once
// What the tests of the real drawing callbacks share: a memory DC over a 32-bit bitmap that can
// be read back, and a layout state with the device-context callbacks, buffers and a base font.

#include "entryview/layout/EntryLayout.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"
#include "tests/entryview/LayoutFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gdilayout {

class Surface {
public:
    Surface(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : m_width(width)
        , m_height(height)
    {
        const HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        DeleteDC(screen);
        m_dc = CreateCompatibleDC(nullptr);
        m_previous = SelectObject(m_dc, m_bitmap);
        Fill(fill);
    }
    ~Surface()
    {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void Fill(COLORREF colour)
    {
        const RECT all {0, 0, m_width, m_height};
        const HBRUSH brush = CreateSolidBrush(colour);
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    HDC Dc() const { return m_dc; }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }
    int Count(const RECT& area, COLORREF colour) const
    {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += Pixel(x, y) == colour ? 1 : 0;
        return count;
    }
    // Pixels in the area that are not `background`.
    int Ink(const RECT& area, COLORREF background) const
    {
        return (area.right - area.left) * (area.bottom - area.top) - Count(area, background);
    }
    // The lowest row with ink in the columns [left, right), -1 when none.
    int LowestInk(int left, int right, COLORREF background) const
    {
        for (int y = m_height - 1; y >= 0; --y)
            for (int x = left; x < right; ++x)
                if (Pixel(x, y) != background)
                    return y;
        return -1;
    }

private:
    int m_width;
    int m_height;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// A layout state with the device-context callbacks, as the entry record sets it up.
class GdiLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTextAntialiasing(false);
        m_state.buffers = std::make_unique<EntryLayoutBuffers>(kEntryRestartCapacity,
            kEntryWordCapacity, kEntryObjectCapacity, kEntryHighlightCapacity);
        LayoutInitGdiCallbacks(&m_state, this);
        m_state.drawFlags = 0x22;
        m_state.marginLeft = 5;
        m_state.baseFont = Base(u"DejaVu Sans", 10);
    }
    void TearDown() override
    {
        LayoutFree(&m_state);
        SetTextAntialiasing(true);
    }

    static CKvFont* Base(const WCHAR* face, int points)
    {
        return GetFontCache()->GetFont(face, points, 0, 0, FW_NORMAL, 0, 0, 0, -1);
    }

    // Lays the mark-up out and draws it on `dc` in a 600-pixel-wide rectangle.
    std::int32_t Paint(HDC dc, std::u16string_view text, int width = 600, int height = 400)
    {
        m_text = layouttest::Markup(text);
        const RECT rect {0, 0, width, height};
        LayoutBeginPaint(&m_state, &rect, dc);
        LayoutReset(&m_state);
        const std::int32_t body = LayoutReadEntryHeader(&m_state, m_text.c_str());
        LayoutEntry(&m_state, m_text.c_str(), body, kLayoutFirstPass);
        return LayoutEntry(&m_state, m_text.c_str(), body, kLayoutRecordItems);
    }

    // The font the layout made for a style key, or null.
    CKvFont* FontOf(StyleCode key) const
    {
        for (std::int32_t i = 0; i < m_state.fontCount; ++i)
            if (m_state.fontKeys[std::size_t(i)] == (key & kStyleFontKeyMask))
                return m_state.fonts[std::size_t(i)];
        return nullptr;
    }

    EntryLayoutState m_state;
    std::u16string m_text;
};

} // namespace gdilayout
