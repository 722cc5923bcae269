#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvLineBorder.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/KvMarkupLayout.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/text/Text.h"
#include "tests/framework/graphics/FakeComponent.h"
#include "tests/framework/graphics/GraphicsTestSupport.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using graphicstest::Canvas;
using graphicstest::TestSkin;

// A layout that records its calls: each line is 7 pixels per unit wide and 13 high, drawn
// through the text-output callback in the font the font callback picks for style 1 (bold).
struct RecordingLayout {
    // The callbacks capture nothing, so they reach the record through this static list. It
    // outlives each test and has to be cleared between cases.
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    // Empties the record, then registers the callbacks, so calls made before this point do not
    // appear in a comparison.
    static void Install()
    {
        Calls().clear();
        KvLayoutOperations operations;
        operations.initGdiCallbacks = [](KvLayoutState*, void*) { Calls().push_back("init"); };
        operations.readEntryHeader = [](const WCHAR*) -> INT {
            Calls().push_back("header");
            // The reported header length; the test reads it back as the shared layout's
            // bodyOffset.
            return 2;
        };
        operations.singleLine = [](KvLayoutState* state, const WCHAR* markup, UINT flags) -> INT {
            Calls().push_back(flags == kLayoutMeasure ? "measure" : "draw");
            const std::u16string text(markup);
            // The caller takes the measured width from the state and the height from the return
            // value: "word" gives 4 * 7 = 28 by 13.
            state->lineWidth = INT(text.size()) * 7;
            // Only a drawing call with both callbacks set selects a font and puts out text, so
            // measuring needs no DC.
            if (flags == kLayoutDraw && state->selectFont && state->textOut) {
                CKvFont* base
                    = GetFontCache()->GetFont(u"Tahoma", 10, 0, 0, FW_NORMAL, 0, 0, 0, -1);
                // Bit 0 asks for bold, and the 4 in the bits from 6 up is the size step that
                // leaves the base size unchanged.
                CKvFont* bold = state->selectFont(state, base, 1 | (4 << 6));
                if (bold && bold->GetFontHandle())
                    SelectObject(state->dc, bold->GetFontHandle());
                state->textOut(state, 0, 2, 11, text.c_str(), INT(text.size()));
            }
            return 13;
        };
        operations.beginPaint
            = [](KvLayoutState*, HDC, const RECT*) { Calls().push_back("begin"); };
        operations.releaseFonts = [](KvLayoutState*) { Calls().push_back("release"); };
        SetLayoutOperations(operations);
    }
};

TEST(GUIUtilsMarkup, MeasuresAndDrawsThroughTheLayout)
{
    // Starts at 1 so that the zero below must have been written by the call.
    SIZE size {1, 1};
    CKvGUIUtils::MeasureFormattedText(nullptr, u"word", nullptr, &size);
    EXPECT_EQ(size.cx, 0); // no layout registered: nothing
    // Drops the instance made without a layout. The next call builds a new one, which is why
    // "init" is recorded again after this.
    CKvGUIUtils::Destroy();

    RecordingLayout::Install();
    CKvGUIUtils::MeasureFormattedText(nullptr, u"word", nullptr, &size);
    EXPECT_EQ(size.cx, 28);
    EXPECT_EQ(size.cy, 13);
    // A null state means the shared layout: it is set up once, and then each measurement reads the
    // header, measures and releases the fonts.
    EXPECT_EQ(RecordingLayout::Calls(),
        (std::vector<std::string> {"init", "header", "measure", "release"}));
    EXPECT_EQ(CKvGUIUtils::Get()->SharedLayout().bodyOffset, 2);

    RecordingLayout::Calls().clear();
    SetTextAntialiasing(false);
    Canvas canvas(100, 20);
    SetBkMode(canvas.Handle(), TRANSPARENT);
    RECT rect {0, 0, 100, 20};
    EXPECT_EQ(CKvGUIUtils::DrawFormattedText(nullptr, canvas.Dc(), u"Bold", nullptr, &rect), 13);
    // No "init" this time, since the instance still exists; drawing opens with "begin" instead.
    EXPECT_EQ(RecordingLayout::Calls(),
        (std::vector<std::string> {"begin", "header", "draw", "release"}));
    EXPECT_TRUE(canvas.HasInkIn(RECT {0, 0, 100, 20}, RGB(255, 255, 255)));

    // A layout state of the caller's own is used as it is.
    RecordingLayout::Calls().clear();
    KvLayoutState own;
    CKvGUIUtils::MeasureFormattedText(&own, u"ab", nullptr, &size);
    EXPECT_EQ(size.cx, 14);
    // With the caller's own state there is no set-up, header or release around the call: 2 * 7 =
    // 14 comes from the single line alone.
    EXPECT_EQ(RecordingLayout::Calls(), (std::vector<std::string> {"measure"}));
}

TEST(GUIUtilsMarkup, StyledFontsFromTheBaseFont)
{
    CKvFont* base = GetFontCache()->GetFont(u"Times New Roman", 10, 0, 0, FW_NORMAL, 0, 0, 0, -1);
    struct Case {
        const char* name;
        // Packed fields: bit 0 is bold, bits 1 and 2 together give italic and underlined, the bits
        // from 3 choose a face (0 keeps the base, 1 is phonetic, 5 monospaced), and the bits from
        // 6 hold the size step, where 4 is neutral.
        UINT style;
        const char16_t* face;
        LONG weight;
        BYTE italic;
        BYTE underline;
        INT points;
        BYTE charSet;
    };
    // The base font has 10 points. Step 6 is two above neutral and gives 12, so a step is worth
    // one point here.
    const Case cases[] = {
        {"plain", 4 << 6, u"Times New Roman", FW_NORMAL, 0, 0, 10, 0},
        {"bold", 1 | (4 << 6), u"Times New Roman", FW_BOLD, 0, 0, 10, 0},
        {"italic underlined", 2 | 4 | (4 << 6), u"Times New Roman", FW_NORMAL, 1, 1, 10, 0},
        {"two steps larger", 6 << 6, u"Times New Roman", FW_NORMAL, 0, 0, 12, 0},
        {"phonetic on a roman face", (1 << 3) | (4 << 6), u"SILDoulos ipa02", FW_NORMAL, 0, 0, 10,
            SYMBOL_CHARSET},
        {"monospaced", (5 << 3) | (4 << 6), u"Courier New", FW_NORMAL, 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKvFont* font = CKvGUIUtils::MarkupSelectFont(nullptr, base, c.style);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(std::u16string(font->GetFaceList()), c.face);
        EXPECT_EQ(font->GetLogFont().lfWeight, c.weight);
        EXPECT_EQ(font->GetLogFont().lfItalic, c.italic);
        EXPECT_EQ(font->GetLogFont().lfUnderline, c.underline);
        EXPECT_EQ(font->GetPointSize(), c.points);
        EXPECT_EQ(font->GetLogFont().lfCharSet, c.charSet);
    }
    // The phonetic face follows the kind of the base font: Times New Roman, Courier New and Tahoma
    // each lead to a different one.
    CKvFont* courier = GetFontCache()->GetFont(u"Courier New", 10, 0, 0, FW_NORMAL, 0, 0, 0, -1);
    EXPECT_EQ(
        std::u16string(
            CKvGUIUtils::MarkupSelectFont(nullptr, courier, (1 << 3) | (4 << 6))->GetFaceList()),
        u"SILManuscript ipa02");
    CKvFont* tahoma = GetFontCache()->GetFont(u"Tahoma", 10, 0, 0, FW_NORMAL, 0, 0, 0, -1);
    EXPECT_EQ(
        std::u16string(
            CKvGUIUtils::MarkupSelectFont(nullptr, tahoma, (1 << 3) | (4 << 6))->GetFaceList()),
        u"SILSophia ipa02");
}

TEST(GUIUtils, PrivateFontsAreAddedOnceAndRemovedOnce)
{
    testsupport::TempDir temp;
    const std::filesystem::path dejavu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // copy_file throws if the DejaVu font is not installed at this path, so the test fails here
    // and not at a later count.
    std::filesystem::copy_file(dejavu, temp.File("Kipa02sr.ttf"));
    std::filesystem::copy_file(dejavu, temp.File("Extra.ttf"));
    {
        // The variable has to be set while Get creates the instance, because the fonts directory
        // is read at that point. The scope ends straight after.
        const testsupport::ScopedVariable fonts("PANDRIK_FONTS_DIR", temp.Path());
        CKvGUIUtils::Get();
    }
    const std::u16string phonetic = temp.WideFile("Kipa02sr.ttf");
    const std::u16string extra = temp.WideFile("Extra.ttf");
    EXPECT_EQ(CKvGUIUtils::AddFontFile(phonetic.c_str()), 0); // added at start already
    // The result counts the fonts added, so a file already loaded and a missing file both give 0.
    EXPECT_GT(CKvGUIUtils::AddFontFile(extra.c_str()), 0);
    EXPECT_EQ(CKvGUIUtils::AddFontFile(extra.c_str()), 0);
    EXPECT_EQ(CKvGUIUtils::AddFontFile(temp.WideFile("Missing.ttf").c_str()), 0);
    // Windows counts how often a font file was added, so a file added twice but removed once would
    // still be loaded after this.
    CKvGUIUtils::Destroy();
    // Each added file was removed exactly once: nothing is left to remove.
    EXPECT_FALSE(RemoveFontResourceW(phonetic.c_str()));
    EXPECT_FALSE(RemoveFontResourceW(extra.c_str()));
}

TEST(GUIUtils, WorkAreaScratchDcAndRegions)
{
    RECT area {};
    // Without a rectangle to fill, the call reports failure.
    EXPECT_FALSE(CKvGUIUtils::GetWorkArea(POINT {10, 10}, nullptr));
    ASSERT_TRUE(CKvGUIUtils::GetWorkArea(POINT {10, 10}, &area));
    // The work area is the whole screen here, with no strip taken off for a taskbar.
    EXPECT_EQ(area.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(area.bottom, GetSystemMetrics(SM_CYSCREEN));

    const HDC scratch = CKvGUIUtils::GetScratchDC(20, 10, nullptr);
    ASSERT_NE(scratch, nullptr);
    // Counted after the first request, when the scratch DC and its bitmap exist.
    const std::size_t objects = CountGdiObjects();
    EXPECT_EQ(CKvGUIUtils::GetScratchDC(5, 5, nullptr), scratch);
    EXPECT_EQ(CountGdiObjects(), objects);
    // 30 by 5 is wider than the 20 by 10 bitmap but lower. Each side keeps its maximum, giving 30
    // by 10, and the DC handle stays the same.
    EXPECT_EQ(CKvGUIUtils::GetScratchDC(30, 5, nullptr), scratch);
    BITMAP grown {};
    GetObjectW(GetCurrentObject(scratch, OBJ_BITMAP), sizeof(grown), &grown);
    EXPECT_EQ(grown.bmWidth, 30);
    EXPECT_EQ(grown.bmHeight, 10); // only grows

    const POINT correction = CKvGUIUtils::GetRoundRegionCorrection();
    const HRGN round = CKvGUIUtils::CreateRoundRectRgn(0, 0, 100, 100, 5, 5);
    RECT box {};
    GetRgnBox(round, &box);
    // The correction is the distance between the region's box and the size asked for: a box ending
    // at 99 would need a correction of 1.
    EXPECT_EQ(box.right + correction.x, 100);
    DeleteObject(round);
    EXPECT_EQ(CKvGUIUtils::CombineRgn(nullptr, nullptr, nullptr, RGN_OR), ERROR);
    EXPECT_FALSE(CKvGUIUtils::FillRgn(nullptr, nullptr, nullptr));
    EXPECT_FALSE(CKvGUIUtils::BitBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0));
    // There is no result to compare; the call only has to return with all arguments null.
    CKvGUIUtils::FillRect(nullptr, nullptr, nullptr);

    Canvas canvas(4, 4);
    // The old colour comes back as a CKvColor, so it can be passed in again to restore it. A new
    // DC starts with black text.
    CKvColor* previous = CKvGUIUtils::SetTextColor(canvas.Dc(), GetColorRGB(1, 2, 3));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(CKvGUIUtils::SetTextColor(canvas.Dc(), previous)->GetColor(), RGB(1, 2, 3));
    // 9 points at 96 pixels per inch are 9 * 96 / 72 = 12 pixels.
    EXPECT_EQ(CKvGUIUtils::PointsToPixels(9), 12);
    EXPECT_EQ(CKvGUIUtils::GetCornerColor(nullptr), nullptr);
}

TEST(GUIUtils, RepaintingASceneGrowsNoCache)
{
    TestSkin skin;
    Canvas canvas(120, 60);
    graphicstest::FakeComponent component;
    component.paintDc = canvas.Dc();
    component.client = RECT {0, 0, 120, 60};
    // Created once outside the paint, because the border list keeps every border made this way;
    // one per frame would pile up.
    CKvBorderI* border = CreateLineBorder(1);
    const auto paint = [&] {
        // A new image object in each frame, so a steady bitmap count shows that the cache serves
        // the same file again.
        CKvBufferedImage image(u"images/face.bmp");
        image.SetTransparentByText(u"0x0");
        image.Draw(canvas.Dc(), 2, 2, 0, 0, 0, 0);
        image.DrawTiled(
            canvas.Dc(), 30, 0, 80, 40, true, GetUIDefault(u"window.background.color").AsColor());
        CKvFont* font = GetFontCache()->GetFont(u"Tahoma", 8, 0, 0, FW_NORMAL, 0, 0, 0, -1);
        CKvFont* previous = CKvGUIUtils::SelectFont(canvas.Dc(), font);
        CKvGUIUtils::SetTextColor(canvas.Dc(), GetUIDefault(u"window.text.color").AsColor());
        RECT text {0, 40, 120, 60};
        CKvGUIUtils::DrawText(canvas.Dc(), u"Entry words", -1, &text, CKvGUIUtils::kSingleLine);
        // Puts the earlier font back, so the next frame starts from the same DC state.
        CKvGUIUtils::SelectFont(canvas.Dc(), previous);
        border->Paint(&component, 0, 0, 120, 60);
    };
    // The first paint fills the caches, and only then are the counts taken.
    paint();
    const INT colours = GetColorCache()->GetCount();
    const INT fonts = GetFontCache()->GetCount();
    const INT bitmaps = GetBmpCache()->GetCount();
    const std::size_t objects = CountGdiObjects();
    // A single entry or handle left behind per frame would show as a difference of 1000.
    for (int i = 0; i < 1000; ++i)
        paint();
    EXPECT_EQ(GetColorCache()->GetCount(), colours);
    EXPECT_EQ(GetFontCache()->GetCount(), fonts);
    EXPECT_EQ(GetBmpCache()->GetCount(), bitmaps);
    EXPECT_EQ(CountGdiObjects(), objects);
}

} // namespace
