/*
 * Checks the colour and font caches: which key each lookup builds, when two lookups share one
 * object, and how values are derived from texts and point sizes. The caches own their objects, and
 * callers hold references that are counted but never delete anything. Reference counts are
 * compared with values read beforehand, since other users of the shared caches may hold the same
 * colour. The font tests also cover lists of faces, overlong input and wrappers around fonts that
 * the cache did not create.
 */
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvWndColor.h"
#include "platform/base/Utf.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"
#include "tests/framework/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ColorCache, KeysFromValuesTextsAndNames)
{
    CKvColor* first = GetColorRGB(255, 233, 188);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetColor(), RGB(255, 233, 188));
    // The key is the value in upper-case hex: 255, 233, 188 gives FF, E9, BC.
    EXPECT_EQ(GetColorCache()->FindColor(u"#FFE9BC"), first);
    const INT count = first->GetReferenceCount();
    EXPECT_EQ(GetColorRGB(255, 233, 188), first);
    // A lookup that finds an existing colour still adds a reference for the caller.
    EXPECT_EQ(first->GetReferenceCount(), count + 1);
    EXPECT_EQ(GetColorFromColorRef(RGB(255, 233, 188)), first);

    // A named key keeps its first value.
    CKvColor* named = GetColorRGB(1, 2, 3, u"tooltip.color.text");
    EXPECT_EQ(GetColorRGB(9, 9, 9, u"tooltip.color.text"), named);
    EXPECT_EQ(named->GetColor(), RGB(1, 2, 3));

    struct TextCase {
        const WCHAR* text;
        COLORREF colour;
        bool complete;
    };
    const TextCase texts[] = {
        {u"#FF0000", RGB(255, 0, 0), true},
        {u"#ff0000", RGB(255, 0, 0), true},
        {u"#1a2B3c", RGB(0x1A, 0x2B, 0x3C), true},
        {u"#FF00", RGB(255, 0, 0), false}, // missing fields are 0
        {u"red", RGB(0, 0, 0), false},
        {u"#", RGB(0, 0, 0), false},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(WideToUtf8(c.text));
        // Starts at a value that no case expects, so a parser that left the output alone on
        // failure would be noticed.
        COLORREF parsed = 1;
        // Incomplete text returns false but still writes a colour: "#FF00" gives FF, 00 and a
        // missing blue of 0.
        EXPECT_EQ(ParseColorText(c.text, &parsed), c.complete);
        EXPECT_EQ(parsed, c.colour);
        CKvColor* colour = GetColorByText(c.text);
        // Even text that does not parse gets a colour object; only a null text gives null.
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->GetColor(), c.colour);
        EXPECT_EQ(GetColorCache()->FindColor(c.text), colour); // stored under the very text
    }
    // Same value, two objects: the text is the key exactly as written, so the case of its letters
    // matters here.
    EXPECT_NE(GetColorByText(u"#ff0000"), GetColorByText(u"#FF0000"));
    EXPECT_EQ(GetColorByText(nullptr), nullptr);

    struct NameCase {
        const WCHAR* name;
        COLORREF colour;
    };
    // Names are found in several spellings of upper and lower case. Green is 128, not 255.
    const NameCase names[]
        = {{u"BLACK", RGB(0, 0, 0)}, {u"white", RGB(255, 255, 255)}, {u"WHITE", RGB(255, 255, 255)},
            {u"Red", RGB(255, 0, 0)}, {u"green", RGB(0, 128, 0)}, {u"BLUE", RGB(0, 0, 255)}};
    for (const NameCase& c : names) {
        SCOPED_TRACE(WideToUtf8(c.name));
        CKvColor* colour = GetColorByName(c.name);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->GetColor(), c.colour);
    }
    // An unknown name gives null until a colour has been stored under it, as the next lines do.
    EXPECT_EQ(GetColorByName(u"Yellow"), nullptr);
    CKvColor* yellow = GetColorRGB(255, 255, 0, u"Yellow");
    EXPECT_EQ(GetColorByName(u"Yellow"), yellow);
}

TEST(ColorCache, BrushIsMadeOnceAndCountsNeverDelete)
{
    CKvColor* colour = GetColorRGB(10, 20, 30);
    const HBRUSH brush = colour->GetBrushHandle();
    ASSERT_NE(brush, nullptr);
    // The second call returns the handle made by the first, so the brush belongs to the colour and
    // must not be deleted by the caller.
    EXPECT_EQ(colour->GetBrush(), brush);
    LOGBRUSH description {};
    ASSERT_EQ(GetObjectW(brush, sizeof(description), &description), int(sizeof(description)));
    EXPECT_EQ(description.lbColor, RGB(10, 20, 30));

    // More releases than references push the count below zero, and the object still has to
    // survive, because the cache and not the count decides its lifetime.
    for (int i = 0; i < 5; ++i)
        colour->Release();
    EXPECT_LT(colour->GetReferenceCount(), 0);
    EXPECT_EQ(GetColorRGB(10, 20, 30), colour); // still the cache's
}

TEST(WndColor, HoldsOneReferencePerColourHeld)
{
    CKvColor* text = GetColorRGB(1, 1, 1);
    CKvColor* back = GetColorRGB(2, 2, 2);
    CKvColor* other = GetColorRGB(3, 3, 3);
    const INT textCount = text->GetReferenceCount();
    const INT backCount = back->GetReferenceCount();
    {
        CKvWndColor colours;
        colours.SetAllColors(text, back);
        // There are four states, 0 to 3, and each holds its own reference to the colour.
        EXPECT_EQ(text->GetReferenceCount(), textCount + 4);
        EXPECT_EQ(colours.GetForeground(3), text);
        EXPECT_EQ(colours.GetBackground(0), back);
        other->AddRef();
        // A null argument means "leave as it is": the background of state 1 stays, and the text
        // colour loses one of its four references.
        colours.SetColors(1, other, nullptr); // replaces the text colour of state 1 only
        EXPECT_EQ(text->GetReferenceCount(), textCount + 3);
        EXPECT_EQ(colours.GetBackground(1), back);
        // A state past the last one gives null instead of reading beyond the array.
        EXPECT_EQ(colours.GetForeground(4), nullptr);

        CKvWndColor copy;
        copy.CopyFrom(colours);
        // Four references from the original plus four from the copy; a copy that took only the
        // pointers would release too often at the end of the scope.
        EXPECT_EQ(back->GetReferenceCount(), backCount + 8);
        CKvColor* first = nullptr;
        CKvColor* second = nullptr;
        copy.GetColors(1, &first, &second);
        EXPECT_EQ(first, other);
        EXPECT_EQ(second, back);
    }
    // Both holders are gone here, so every reference they took must have been given back.
    EXPECT_EQ(text->GetReferenceCount(), textCount);
    EXPECT_EQ(back->GetReferenceCount(), backCount);
}

TEST(FontCache, KeysAndHeightsAtNinetySixDotsPerInch)
{
    CKvFontCache* cache = GetFontCache();
    CKvFont* tahoma = cache->GetFont(u"Tahoma", 8, 0, 0, FW_NORMAL, 0, 0, 0, -1);
    ASSERT_NE(tahoma, nullptr);
    // The key joins the arguments with colons, with FW_NORMAL as 400 and the resolution last, as
    // the -1 that was passed.
    EXPECT_EQ(cache->FindFont(u"Tahoma:8:0:0:400:0:0:0:-1"), tahoma);
    EXPECT_EQ(tahoma->GetLogFont().lfHeight, -11); // 10.67 rounded
    EXPECT_EQ(tahoma->GetLogFont().lfQuality, PROOF_QUALITY);
    EXPECT_EQ(tahoma->GetLogFont().lfOrientation, 100);
    EXPECT_NE(tahoma->GetFontHandle(), nullptr); // a skin face, mapped to an installed family
    EXPECT_EQ(tahoma->GetPointSize(), 8);

    struct HeightCase {
        INT points;
        INT pixelsPerInch;
        LONG height;
    };
    // The height is minus points times resolution over 72, rounded. 8 at 120 gives 13.33, so -13;
    // 9 at 192 gives -24. A negative size turns the sign round: -8 at 96 gives 11.
    const HeightCase heights[] = {{12, 96, -16}, {8, 120, -13}, {9, 192, -24}, {-8, 96, 11}};
    for (const HeightCase& c : heights) {
        SCOPED_TRACE(c.points);
        CKvFont* font
            = cache->GetFont(u"Verdana", c.points, 0, 0, FW_NORMAL, 0, 0, 0, c.pixelsPerInch);
        EXPECT_EQ(font->GetLogFont().lfHeight, c.height);
    }

    CKvFont* shadowed
        = cache->GetFont(u"Tahoma", 8, 0, 0, FW_NORMAL, 0, 0, 0, -1, nullptr, u"1,1,FF-00-00");
    EXPECT_NE(shadowed, tahoma);
    // The tag follows the resolution without a separator, so "-1" and "1,1,FF-00-00" run together
    // as "-11,1,FF-00-00".
    EXPECT_EQ(cache->FindFont(u"Tahoma:8:0:0:400:0:0:0:-11,1,FF-00-00"), shadowed);
    EXPECT_EQ(std::u16string(shadowed->GetTag()), u"1,1,FF-00-00");
    // With an explicit key the first font stored under it wins, and the second call's face, size
    // and weight are ignored.
    EXPECT_EQ(cache->GetFont(u"Arial", 10, 0, 0, FW_BOLD, 1, 0, 0, -1, u"my.key"),
        cache->GetFont(u"Courier New", 99, 0, 0, FW_NORMAL, 0, 0, 0, -1, u"my.key"));
}

TEST(FontCache, FaceListsFallThroughAndUnknownFacesFail)
{
    CKvFont font;
    // The faces are tried in order and the blank after the comma is not part of the name. The
    // whole list stays readable through GetFaceList.
    EXPECT_TRUE(font.Create(u"No Such Face, Verdana", 10, 0, 0, FW_NORMAL, 0, 0, 0, 96, nullptr));
    EXPECT_EQ(std::u16string(font.GetLogFont().lfFaceName), u"Verdana");
    EXPECT_EQ(std::u16string(font.GetFaceList()), u"No Such Face, Verdana");
    LOGFONTW made {};
    GetObjectW(font.GetFontHandle(), sizeof(made), &made);
    EXPECT_EQ(std::u16string(made.lfFaceName), u"Verdana"); // the name asked for, not the family

    CKvFont unknown;
    EXPECT_FALSE(unknown.Create(u"No Such Face", 10, 0, 0, FW_NORMAL, 0, 0, 0, 96, nullptr));
    EXPECT_EQ(unknown.GetFontHandle(), nullptr);

    // Overlong faces and lists are cut, never written past.
    const std::u16string longFace(300, u'W');
    CKvFont cut;
    cut.Create((longFace + u",Arial").c_str(), 10, 0, 0, FW_NORMAL, 0, 0, 0, 96, longFace.c_str());
    // Reaching exactly these sizes shows that the limits count the text without its terminator.
    EXPECT_EQ(std::u16string(cut.GetFaceList()).size(), std::size_t(CKvFont::kFaceListUnits));
    EXPECT_EQ(std::u16string(cut.GetTag()).size(), std::size_t(CKvFont::kTagUnits));
    // Face and tag bring 600 units to the cache's key, far more than an ordinary one.
    CKvFont* cached = GetFontCache()->GetFont(
        longFace.c_str(), 10, 0, 0, FW_NORMAL, 0, 0, 0, -1, nullptr, longFace.c_str());
    ASSERT_NE(cached, nullptr);
}

TEST(FontCache, PositiveHeightsRoundTripAsCellHeights)
{
    // In a LOGFONTW a positive height means the cell and a negative one the character, so a lost
    // sign would give a font of another size.
    for (const LONG height : {16L, 13L, -16L, -11L}) {
        SCOPED_TRACE(height);
        // Zeroed first, because copy writes no terminator after the face name.
        LOGFONTW asked {};
        asked.lfHeight = height;
        asked.lfWeight = FW_NORMAL;
        std::u16string(u"Tahoma").copy(asked.lfFaceName, 6);
        CKvFont* font = GetFontCache()->GetFontByLogFont(asked);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetLogFont().lfHeight, height);
    }
}

TEST(FontCache, SelectFontHandsBackTheCacheFontAndBorrowedFontsCannotGoStale)
{
    graphicstest::Canvas canvas(10, 10);
    CKvFont* tahoma = GetFontCache()->GetFont(u"Tahoma", 8, 0, 0, FW_NORMAL, 0, 0, 0, -1);
    CKvFont* verdana = GetFontCache()->GetFont(u"Verdana", 8, 0, 0, FW_NORMAL, 0, 0, 0, -1);
    CKvGUIUtils::SelectFont(canvas.Dc(), tahoma);
    // Selecting returns the previous font as the cache's own object, not as a new wrapper, so
    // callers can restore it later.
    EXPECT_EQ(CKvGUIUtils::SelectFont(canvas.Dc(), verdana), tahoma);

    // A font made elsewhere is wrapped once per handle; a later font never meets the wrapper of
    // a deleted one.
    LOGFONTW description {};
    description.lfHeight = -12;
    std::u16string(u"Arial").copy(description.lfFaceName, 5);
    const HFONT first = CreateFontIndirectW(&description);
    CKvFont* wrapped = GetFontCache()->GetFontForCFont(first);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_TRUE(wrapped->IsBorrowed());
    EXPECT_EQ(GetFontCache()->GetFontForCFont(first), wrapped);
    // A borrowed wrapper does not own the handle, so the test deletes the font itself.
    DeleteObject(first);
    const HFONT second = CreateFontIndirectW(&description);
    // Wrappers are found by handle value, so a new font needs a value of its own to miss the
    // deleted font's wrapper.
    EXPECT_NE(second, first);
    CKvFont* other = GetFontCache()->GetFontForCFont(second);
    EXPECT_NE(other, wrapped);
    EXPECT_EQ(other->GetFontHandle(), second);
    DeleteObject(second);
}

} // namespace
