#include "tests/entryview/EntryDisplayFixture.h"

#include "platform/gdi/SurfaceDc.h"
#include "platform/mfc/Dc.h"

#include <functional>

namespace {

using entrytest::EntryDisplayTest;

// Rows [first, last) of a band of ink: consecutive rows holding a non-white pixel.
struct Band {
    int first = 0;
    int last = 0;
};

std::vector<Band> InkBands(int width, int height, const std::function<bool(int, int)>& inked)
{
    std::vector<Band> bands;
    bool inside = false;
    for (int y = 0; y < height; ++y) {
        bool any = false;
        for (int x = 0; x < width && !any; ++x)
            any = inked(x, y);
        if (any && !inside)
            bands.push_back({y, y + 1});
        if (any)
            bands.back().last = y + 1;
        inside = any;
    }
    return bands;
}

std::vector<Band> ScreenBands(const Surface& surface, int width = -1)
{
    return InkBands(width < 0 ? surface.Width() : std::min(width, surface.Width()),
        surface.Height(),
        [&](int x, int y) { return (surface.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; });
}

std::vector<std::uint32_t> Pixels(const Surface& surface)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            pixels.push_back(surface.Pixel(x, y));
    return pixels;
}

TEST_F(EntryDisplayTest, PrintsTheWholeEntryAtThePrintersResolution)
{
    ASSERT_TRUE(m_document->IsOpen());
    CKvEntryWnd* window = MakeWindow(CKvEntryWndSetup {}, 300, 60);
    ASSERT_NE(window, nullptr);
    window->DisplayEntry(m_document->Find(u"house"), 1);
    headless::RunUntilIdle();
    CKvEntryView* body = window->GetBodyView();
    const std::unique_ptr<Surface> before = headless::Capture(body->GetSafeHwnd());
    ASSERT_NE(before, nullptr);
    const INT paintedBefore = body->GetPaintedHeight();
    const INT scrollBefore = body->GetScrollY();
    const std::vector<Band> screenBands = ScreenBands(*before);
    ASSERT_FALSE(screenBands.empty());

    // The same entry in a tall window: how many lines it has.
    CKvEntryWnd* tall = MakeWindow(CKvEntryWndSetup {}, 300, 700);
    tall->DisplayEntry(m_document->Find(u"house"), 1);
    headless::RunUntilIdle();
    const std::unique_ptr<Surface> whole = headless::Capture(tall->GetBodyView()->GetSafeHwnd());
    const std::vector<Band> wholeBands = ScreenBands(*whole);
    ASSERT_GT(wholeBands.size(), screenBands.size());

    const int dpi = 600;
    const SIZE page {300 * dpi / 96, 700 * dpi / 96};
    HDC printer = CreatePrinterDC(page, dpi);
    ASSERT_NE(printer, nullptr);
    const RECT all {0, 0, page.cx, page.cy};
    FillRect(printer, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    {
        CDC dc;
        dc.Attach(printer);
        ASSERT_TRUE(dc.IsPrinting());
        body->DrawNow(&dc);
        dc.Detach();
    }
    const auto printerInk
        = [&](int x, int y) { return (GetPixel(printer, x, y) & 0xFFFFFF) != 0xFFFFFF; };
    const std::vector<Band> printed = InkBands(page.cx, page.cy, printerInk);
    // The headword alone: the first 30 screen pixels of its line and the same on the page.
    const std::vector<Band> printedHeadword = InkBands(30 * dpi / 96, page.cy, printerInk);
    const std::vector<Band> screenHeadword = ScreenBands(*before, 30);
    DeleteDC(printer);
    // Every line of the entry, not only what the small window shows.
    EXPECT_GE(printed.size(), wholeBands.size() - 1);
    ASSERT_FALSE(printedHeadword.empty());
    ASSERT_FALSE(screenHeadword.empty());
    // The headword's ink about 600 / 96 times as tall as on screen.
    const double ratio = double(printedHeadword[0].last - printedHeadword[0].first)
        / double(screenHeadword[0].last - screenHeadword[0].first);
    EXPECT_GT(ratio, 600.0 / 96 * 0.7);
    EXPECT_LT(ratio, 600.0 / 96 * 1.3);

    // The screen state stays: the same pixels after a repaint.
    EXPECT_EQ(body->GetPaintedHeight(), paintedBefore);
    EXPECT_EQ(body->GetScrollY(), scrollBefore);
    window->Repaint(CKvBaseEntryWnd::kBothParts, true);
    headless::RunUntilIdle();
    const std::unique_ptr<Surface> after = headless::Capture(body->GetSafeHwnd());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(Pixels(*after), Pixels(*before));
}

} // namespace

namespace {

TEST_F(EntryDisplayTest, PaintsTheHeadAboveTheDividerAndTheClickedWordSelected)
{
    ASSERT_TRUE(m_document->IsOpen());
    CKvEntryWndSetup setup;
    setup.split = true;
    setup.dividerPos = 20;
    CKvEntryWnd* window = MakeWindow(setup, 400, 300);
    ASSERT_NE(window, nullptr);
    window->DisplayEntry(m_document->Find(u"house"), 1);
    headless::RunUntilIdle();
    CKvEntryView* head = window->GetHeadView();
    CKvEntryView* body = window->GetBodyView();

    // The head view lies above the divider and shows the headword's ink in its first line.
    RECT headRect {};
    RECT bodyRect {};
    GetWindowRect(head->GetSafeHwnd(), &headRect);
    GetWindowRect(body->GetSafeHwnd(), &bodyRect);
    EXPECT_LT(headRect.bottom, bodyRect.top);
    EXPECT_GE(bodyRect.top - headRect.bottom, 10 - 1);
    const std::unique_ptr<Surface> headPixels = headless::Capture(head->GetSafeHwnd());
    const std::vector<Band> headBands = ScreenBands(*headPixels);
    ASSERT_FALSE(headBands.empty());
    EXPECT_LT(headBands[0].first, 20);

    // The body's lines: the senses indented at their stops, right of the headword's start.
    auto* record = dynamic_cast<CKvPDKIEntry*>(body->GetEntryObject(0));
    ASSERT_NE(record, nullptr);
    const EntryLayoutBuffers& buffers = *record->GetLayoutState().buffers;
    ASSERT_GT(buffers.wordCount, 1);
    const std::int32_t firstX = buffers.words[0].x;
    bool indented = false;
    for (std::int32_t i = 1; i < buffers.wordCount; ++i)
        indented = indented || (buffers.words[i].y > buffers.words[0].y
            && buffers.words[i].x > firstX);
    EXPECT_TRUE(indented);

    // A clicked word is drawn in the selection colours (white on black) inside its box: rows
    // mostly black where there were none before.
    const LayoutWordItem item = buffers.words[0];
    const auto filledRows = [&] {
        const std::unique_ptr<Surface> pixels = headless::Capture(body->GetSafeHwnd());
        int rows = 0;
        for (int y = item.y - body->GetScrollY(); y < item.y + item.height - body->GetScrollY();
             ++y) {
            int dark = 0;
            for (int x = item.x; x < item.x + item.width; ++x)
                dark += (pixels->Pixel(x, y) & 0xFFFFFF) == 0;
            rows += dark * 2 > item.width ? 1 : 0;
        }
        return rows;
    };
    EXPECT_EQ(filledRows(), 0);
    POINT point {item.x + item.width / 2 - body->GetScrollX(),
        item.y + item.height / 2 - body->GetScrollY()};
    ClientToScreen(body->GetSafeHwnd(), &point);
    headless::Click(point);
    headless::RunUntilIdle();
    EXPECT_GE(filledRows(), 3);
    const std::unique_ptr<Surface> bodyPixels = headless::Capture(body->GetSafeHwnd());
    // Beyond the line's text the page stays white.
    RECT client {};
    GetClientRect(body->GetSafeHwnd(), &client);
    EXPECT_EQ(bodyPixels->Pixel(client.right - 3, item.y + 1) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
