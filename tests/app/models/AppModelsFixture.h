#pragma once
// What the application's model, painter and history tests share: the toolkit's headless window
// system and graphics state, empty name registries, no current document, the entry layout's
// operations for one-line mark-up, and a 24-bit memory surface to paint into and read back.

#include "entryview/document/CKvDictDocumentI.h"
#include "entryview/document/CKvKelvorEntryListener.h"
#include "entryview/layout/EntryLayout.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/KvMarkupLayout.h"
#include "platform/gdi/Gdi.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/cells/KvListCellRendererFactory.h"
#include "toolkit/lists/KvTreeCellRendererFactory.h"
#include "toolkit/models/KvDataModelFactory.h"

#include <cstdint>
#include <string>

namespace apptest {

inline void ClearAppRegistries()
{
    DataModelRegistry().Clear();
    ListCellRendererRegistry().Clear();
    TreeCellRendererRegistry().Clear();
    CKvDictDocumentI::SetCurrent(nullptr);
    CKvKelvorEntryListener::SetDocumentListener(nullptr);
}

class AppModelsTest : public toolkittest::ToolkitTest {
protected:
    AppModelsTest()
    {
        ClearAppRegistries();
        InstallEntryLayoutOperations();
        CKvGUIUtils::Get();
        CreateUIManager();
    }
    ~AppModelsTest() override { ClearAppRegistries(); }
};

// Maps "|", "{" and "}" to the code mark, the tag start and the tag end of entry mark-up.
inline std::u16string Markup(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text)
        out += c == u'|' ? char16_t(0x7F) : c == u'{' ? char16_t(2) : c == u'}' ? char16_t(5) : c;
    return out;
}

// A memory DC on a colour bitmap, filled with one colour.
class Surface {
public:
    Surface(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : m_width(width)
        , m_height(height)
    {
        const HDC screen = GetDC(nullptr); // a colour surface, not the memory DC's 1-bit one
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        m_previous = SelectObject(m_dc, m_bitmap);
        const RECT all {0, 0, width, height};
        const HBRUSH brush = CreateSolidBrush(fill);
        ::FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    ~Surface()
    {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC Dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // Pixels of the area (right and bottom exclusive) that pass the test.
    template <typename Test> int Count(RECT area, Test test) const
    {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += test(At(x, y)) ? 1 : 0;
        return count;
    }
    int CountColour(RECT area, COLORREF colour) const
    {
        return Count(area, [colour](COLORREF pixel) { return pixel == colour; });
    }
    // Text in a dark colour, smoothed or not: every channel below the middle.
    int CountDark(RECT area) const
    {
        return Count(area, [](COLORREF pixel) {
            return GetRValue(pixel) < 0x80 && GetGValue(pixel) < 0x80 && GetBValue(pixel) < 0x80;
        });
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width;
    int m_height;
    HDC m_dc = CreateCompatibleDC(nullptr);
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

} // namespace apptest
