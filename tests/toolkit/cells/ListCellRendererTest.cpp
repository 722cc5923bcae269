#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/KvToolkitServices.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/cells/CKvBasicListCellRenderer.h"
#include "toolkit/cells/KvListCellRendererFactory.h"
#include "toolkit/core/CKvWndSettings.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace toolkittest {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class ListCellRenderer : public ToolkitTest {
protected:
    void SetUp() override { CKvGUIUtils::Get(); }

    // A memory surface of 100 x 20 pixels filled white.
    struct Surface {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = nullptr;
        HGDIOBJ previous = nullptr;
        Surface()
        {
            const HDC screen = GetDC(nullptr); // a colour surface, not the memory DC's 1-bit one
            bitmap = CreateCompatibleBitmap(screen, 100, 20);
            ReleaseDC(nullptr, screen);
            previous = SelectObject(dc, bitmap);
            RECT all {0, 0, 100, 20};
            ::FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        ~Surface()
        {
            SelectObject(dc, previous);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        // Whether a pixel comes near the colour (glyph edges are blended with the fill).
        bool Holds(COLORREF colour) const
        {
            const auto near = [](COLORREF a, COLORREF b) {
                for (int shift = 0; shift < 24; shift += 8)
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 0x20)
                        return false;
                return true;
            };
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 100; ++x)
                    if (near(GetPixel(dc, x, y), colour))
                        return true;
            return false;
        }
    };

    static CKvFont* Font(INT points)
    {
        return GetFontCache()->GetFont(u"DejaVu Sans", points, 0, 0, 400, 0, 0, 0);
    }

    // A list 100 pixels wide and 60 high in the 9-point face, in a frame of its own; null when
    // either cannot be made.
    static CKvWndSimple* MakeList(TestFrame*& frame)
    {
        frame = MakeFrame(u"frame");
        CKvWndSimple* list = frame ? MakeChild(frame, u"list", RECT {0, 0, 100, 60}) : nullptr;
        if (list)
            list->SetFont(Font(9), false, 0);
        return list;
    }
};

TEST_F(ListCellRenderer, RowsTakeTheColoursOfTheirState)
{
    TestFrame* frame = nullptr;
    CKvWndSimple* list = MakeList(frame);
    ASSERT_NE(list, nullptr);

    struct Case {
        const char* what;
        bool selected;
        bool withBackgrounds;
        COLORREF fill; // at a corner, away from the text
        COLORREF text;
    };
    const Case cases[] = {
        {"selected", true, true, RGB(0, 0, 255), RGB(255, 255, 0)},
        {"not selected", false, true, RGB(255, 0, 0), RGB(0, 0, 0)},
        {"selected without background colours", true, false, kWhite, RGB(255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvWndSettings settings(1);
        settings.SetColors(
            0, GetColorRGB(0, 0, 0), c.withBackgrounds ? GetColorRGB(255, 0, 0) : nullptr);
        settings.SetColors(
            2, GetColorRGB(255, 255, 0), c.withBackgrounds ? GetColorRGB(0, 0, 255) : nullptr);
        Surface surface;
        settings.SetCurrentDC(surface.dc);
        CKvBasicListCellRenderer renderer;
        renderer.PaintCell(&settings, list, 0, 0, 100, 20, u"HHHHHH", nullptr, 3, c.selected);
        EXPECT_EQ(GetPixel(surface.dc, 98, 19), c.fill);
        EXPECT_EQ(GetPixel(surface.dc, 4, 10), c.fill); // left of the text's 9-pixel indent
        EXPECT_TRUE(surface.Holds(c.text));
        settings.SetCurrentDC(nullptr);
    }

    CKvWndSettings settings(1);
    Surface untouched;
    settings.SetCurrentDC(untouched.dc);
    CKvBasicListCellRenderer renderer;
    renderer.PaintCell(&settings, nullptr, 0, 0, 100, 20, u"XXXX", nullptr, 0, true);
    EXPECT_FALSE(untouched.Holds(RGB(0, 0, 0)));
}

// A text longer than its row keeps its start and its end with dots between them: the upper half
// of the letters (the dots stand on the baseline) leaves a gap wider than any between two
// letters, with ink on both sides of it; a text that fits shows no such gap.
TEST_F(ListCellRenderer, TooLongTextsAreShortenedWithDots)
{
    TestFrame* frame = nullptr;
    CKvWndSimple* list = MakeList(frame);
    ASSERT_NE(list, nullptr);
    const auto widestGap = [&](const WCHAR* text) {
        CKvWndSettings settings(1);
        settings.SetColors(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
        Surface surface;
        settings.SetCurrentDC(surface.dc);
        CKvBasicListCellRenderer renderer;
        renderer.PaintCell(&settings, list, 0, 0, 80, 20, text, nullptr, 0, false);
        settings.SetCurrentDC(nullptr);
        // Columns with ink in the letters' upper part (the text stands at the row's top), then the widest run without between two of them.
        std::vector<bool> inked(100, false);
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 9; ++y)
                if ((GetPixel(surface.dc, x, y) & 0xFF) < 0x80)
                    inked[std::size_t(x)] = true;
        EXPECT_FALSE(std::any_of(inked.begin() + 80, inked.end(), [](bool b) { return b; }))
            << "nothing past the row";
        int widest = 0;
        int last = -1;
        for (int x = 0; x < 100; ++x) {
            if (!inked[std::size_t(x)])
                continue;
            if (last >= 0)
                widest = std::max(widest, x - last - 1);
            last = x;
        }
        return widest;
    };
    EXPECT_LT(widestGap(u"HHHH"), 6);
    EXPECT_LT(widestGap(u"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHH"), 100); // painted at all
    EXPECT_GE(widestGap(u"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHH"), 6);
    frame->DestroyWindow();
}

TEST_F(ListCellRenderer, RowHeightsAndMeasures)
{
    TestFrame* frame = MakeFrame(u"frame");
    ASSERT_NE(frame, nullptr);
    CKvWndSimple* list = MakeChild(frame, u"list", RECT {0, 0, 100, 60});
    ASSERT_NE(list, nullptr);
    CKvBasicListCellRenderer renderer;
    EXPECT_EQ(renderer.GetRowHeight(nullptr), 16);
    EXPECT_EQ(renderer.GetRowHeight(list), 16); // no font
    list->SetFont(Font(9), false, 0);
    EXPECT_EQ(renderer.GetRowHeight(list), 16); // 12 pixels at 96 dpi, raised
    list->SetFont(Font(20), false, 0);
    EXPECT_EQ(renderer.GetRowHeight(list), CKvGUIUtils::PointsToPixels(20));
    EXPECT_GT(renderer.GetRowHeight(list), 16);

    // Measures follow the font's own extents.
    list->SetFont(Font(9), false, 0);
    HDC screen = GetDC(list->GetSafeHwnd());
    HGDIOBJ old = SelectObject(screen, Font(9)->GetFontHandle());
    SIZE expected {};
    GetTextExtentPoint32W(screen, u"Xp", 2, &expected);
    SelectObject(screen, old);
    ReleaseDC(list->GetSafeHwnd(), screen);
    SIZE measured {};
    EXPECT_EQ(renderer.MeasureItem(nullptr, list, u"Xp", nullptr, 0, &measured), expected.cx);
    EXPECT_EQ(measured.cx, expected.cx);
    EXPECT_EQ(measured.cy, expected.cy);
    EXPECT_GT(renderer.GetCellSize(list, 4, u"Xp"), 2);
    EXPECT_EQ(renderer.GetCellSize(nullptr, -1, nullptr), -1);
}

TEST_F(ListCellRenderer, RenderersByName)
{
    std::unique_ptr<CKvListCellRenderer> basic(CreateListCellRenderer(u"BasicListCellRenderer"));
    EXPECT_NE(dynamic_cast<CKvBasicListCellRenderer*>(basic.get()), nullptr);
    for (const WCHAR* name : {u"CSSListCellRenderer", u"Unknown", u""})
        EXPECT_EQ(CreateListCellRenderer(name), nullptr);
    EXPECT_EQ(CreateListCellRenderer(nullptr), nullptr);

    ListCellRendererRegistry().Register(u"CSSListCellRenderer",
        []() -> CKvListCellRenderer* { return new CKvBasicListCellRenderer(); });
    std::unique_ptr<CKvListCellRenderer> registered(CreateListCellRenderer(u"CSSListCellRenderer"));
    EXPECT_NE(registered, nullptr);

    // The UI defaults make the default renderer by class name and give it back to be deleted.
    static int otherDeleted = 0;
    KvToolkitServices services = GetToolkitServices();
    services.deleteCellRenderer = [](void*) { ++otherDeleted; };
    SetToolkitServices(services);
    InstallListCellRendererService();
    CreateUIManager();
    CKvUIDefaults* defaults = GetUIManager()->GetDefaults();
    EXPECT_NE(dynamic_cast<CKvBasicListCellRenderer*>(
                  static_cast<CKvListCellRenderer*>(defaults->GetListCellRenderer())),
        nullptr);
    DestroyUIManager();
    EXPECT_EQ(otherDeleted, 0);
    CreateUIManager();
    GetUIManager()->GetDefaults()->Put(
        u"list.defaultCellRenderer.name", KvUIValue::Text(u"NoSuchRenderer"));
    EXPECT_EQ(GetUIManager()->GetDefaults()->GetListCellRenderer(), nullptr);
}

} // namespace
} // namespace toolkittest
