// One-line mark-up measured and drawn by the GUI utilities through the installed layout
// operations, with their shared state and with a state of the caller's.

#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/KvMarkupLayout.h"
#include "platform/mfc/Dc.h"
#include "tests/entryview/GdiFixture.h"

#include <gtest/gtest.h>

namespace {

using gdilayout::Surface;
using layouttest::Markup;

CKvFont* Sans()
{
    return GetFontCache()->GetFont(u"DejaVu Sans", 10, 0, 0, FW_NORMAL, 0, 0, 0, -1);
}

SIZE Measure(const std::u16string& text, KvLayoutState* state = nullptr)
{
    SIZE size {-1, -1};
    CKvGUIUtils::MeasureFormattedText(state, Markup(text).c_str(), Sans(), &size);
    return size;
}

TEST(FormattedText, MeasuresStyledRuns)
{
    SetTextAntialiasing(false);
    const SIZE plain = Measure(u"Wording");
    EXPECT_GT(plain.cx, 30);
    EXPECT_GT(plain.cy, 8);
    EXPECT_GT(Measure(u"|b+Wording|b.").cx, plain.cx);
    EXPECT_GT(Measure(u"|s8Wording").cy, plain.cy);
    // The header is skipped; only style codes and objects count: no breaks, no tables.
    EXPECT_EQ(Measure(u"|I{d=+1;e=x}Wording").cx, plain.cx);
    EXPECT_EQ(Measure(u"Wor|n1di|T{t=tab}ng|Tc").cx, plain.cx);
    EXPECT_EQ(Measure(u"").cx, 0);
    SetTextAntialiasing(true);
}

TEST(FormattedText, DrawsInTheRectangle)
{
    SetTextAntialiasing(false);
    Surface surface(200, 40);
    CDC dc;
    dc.Attach(surface.Dc());
    const RECT rect {10, 10, 200, 40};
    const int height
        = CKvGUIUtils::DrawFormattedText(nullptr, &dc, Markup(u"|cRred|c. black").c_str(), Sans(), &rect);
    dc.Detach();
    EXPECT_GT(height, 8);
    EXPECT_EQ(surface.Ink(RECT {0, 0, 200, 10}, RGB(255, 255, 255)), 0);
    EXPECT_GT(surface.Count(RECT {10, 10, 40, 40}, RGB(175, 0, 0)), 10);
    EXPECT_GT(surface.Count(RECT {40, 10, 120, 40}, RGB(0, 0, 0)), 10);
    SetTextAntialiasing(true);
}

TEST(FormattedText, PhoneticTextWithoutAByteFace)
{
    SetTextAntialiasing(false);
    Surface surface(200, 40);
    CDC dc;
    dc.Attach(surface.Dc());
    const RECT rect {0, 0, 200, 40};
    CKvGUIUtils::DrawFormattedText(nullptr, &dc, Markup(u"|fI'haUs").c_str(), Sans(), &rect);
    dc.Detach();
    const EntryLayoutState* pass = LayoutStateOf(&CKvGUIUtils::Get()->SharedLayout());
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->textFlags & kTextUnicodeIpa);
    // Drawn as IPA in the base face: as wide as the converted text, not as the keys.
    SIZE ipa {};
    SIZE keys {};
    CKvGUIUtils::MeasureFormattedText(nullptr, u"\u02C8ha\u028As", Sans(), &ipa);
    CKvGUIUtils::MeasureFormattedText(nullptr, Markup(u"|fI'haUs").c_str(), Sans(), &keys);
    EXPECT_EQ(keys.cx, ipa.cx);
    EXPECT_GT(surface.Ink(RECT {0, 0, 200, 40}, RGB(255, 255, 255)), 20);
    SetTextAntialiasing(true);
}

TEST(FormattedText, StateOfTheCaller)
{
    Surface surface(200, 40);
    HGDIOBJ previous = SelectObject(surface.Dc(), Sans()->GetFontHandle());
    KvLayoutState own;
    own.dc = surface.Dc();
    const SIZE shared = Measure(u"|b+Wording");
    const SIZE mine = Measure(u"|b+Wording", &own);
    EXPECT_EQ(mine.cx, shared.cx);
    EXPECT_NE(own.layout, nullptr);
    // The owner of the state frees its pass.
    GetLayoutOperations().releaseLayout(&own);
    EXPECT_EQ(own.layout, nullptr);
    // An entry layout state's own part is its owner's to free.
    EntryLayoutState entry;
    GetLayoutOperations().releaseLayout(&entry.frame);
    EXPECT_EQ(entry.frame.layout, &entry);
    SelectObject(surface.Dc(), previous);
}

TEST(FormattedText, UtilitiesMadeBeforeTheOperations)
{
    SetLayoutOperations({});
    CKvGUIUtils::Get();
    EXPECT_EQ(Measure(u"Wording").cx, 0);
    InstallEntryLayoutOperations();
    EXPECT_GT(Measure(u"Wording").cx, 30);
    EXPECT_NE(CKvGUIUtils::Get()->SharedLayout().layout, nullptr);
    // The destruction frees the pass (the sanitizers' leak check holds it to that).
    CKvGUIUtils::Destroy();
    EXPECT_GT(Measure(u"Wording").cx, 30);
    CKvGUIUtils::Destroy();
}

} // namespace
