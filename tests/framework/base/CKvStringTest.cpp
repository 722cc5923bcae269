/*
 * Checks a string class that owns its text buffer, converts between encodings, loads localized
 * texts and draws itself, along with the text pool and collation helpers. Outside services are
 * replaced by hooks: fake engine tables for case and encoding, a fake configuration for localized
 * texts, and a recording painter in place of real drawing. These hooks must be installed before
 * the string calls that depend on them. The drawing tests then compare the recorded calls, their
 * order and their rectangles with values worked out from fixed character widths.
 */
#include "framework/base/CKvString.h"

#include "framework/base/TextCollation.h"
#include "framework/base/TextEncoding.h"
#include "platform/gdi/Gdi.h"
#include "tests/framework/base/FakeConfig.h"
#include "tests/framework/base/FakeEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Shows a null text pointer as a visible marker, so it cannot pass for an empty string.
std::u16string Text(const CKvString& string)
{
    return string.GetText() ? std::u16string(string.GetText()) : std::u16string(u"<none>");
}

TEST(CKvString, StartsEmptyOrWithACopy)
{
    const CKvString empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetCapacity(), 32);
    EXPECT_EQ(empty.GetFlags(), 0x41u);
    EXPECT_EQ(empty.GetStringNumber(), -1);
    EXPECT_EQ(Text(empty), u"");

    const WCHAR source[] = u"label";
    CKvString string(source, 7);
    EXPECT_NE(string.GetText(), source);
    EXPECT_EQ(Text(string), u"label");
    // A copy gets a capacity equal to its length, five here, whereas an empty string starts with
    // 32.
    EXPECT_EQ(string.GetCapacity(), 5);
    EXPECT_EQ(string.GetStringNumber(), 7);

    const WCHAR* buffer = string.GetText();
    string.SetText(u"abc"); // fits: the buffer is reused
    EXPECT_EQ(string.GetText(), buffer);
    EXPECT_EQ(string.GetLength(), 3);
    string.SetText(u"a longer text");
    EXPECT_EQ(string.GetLength(), 13);
    EXPECT_EQ(string.GetCapacity(), 13);
    // The source lies inside the buffer being overwritten, so SetText must neither release the
    // buffer first nor copy in a way that breaks on overlap.
    string.SetText(string.GetText() + 2); // a part of its own text, in place
    EXPECT_EQ(Text(string), u"longer text");
    CKvString grow(u"ab");
    grow.SetText(grow.GetText());
    EXPECT_EQ(Text(grow), u"ab");
    string.SetText(nullptr);
    EXPECT_EQ(Text(string), u"");
    string.FreeBuffers();
    EXPECT_EQ(string.GetLength(), 0);
}

TEST(CKvString, CapitalsGoThroughTheEngineTables)
{
    ScopedEngineHooks engine(fakeengine::Hooks());
    CKvString string;
    string.SetCapitals(true);
    string.SetText(u"small \u00e9 words");
    // The accented letter stays small because the mapping comes from the hooked engine tables, not
    // from general Unicode rules.
    EXPECT_EQ(Text(string), u"SMALL \u00e9 WORDS");
}

TEST(CKvString, ConvertsNarrowTextByEncoding)
{
    ScopedEngineHooks engine(fakeengine::Hooks());
    struct Case {
        const char* what;
        const char* narrow;
        INT encoding;
        std::u16string wide;
    };
    // The engine encoding spells the accented letter as a six-character escape, UTF-8 uses two
    // bytes and the ANSI form one. The emoji becomes a surrogate pair in the wide text. Null input
    // gives an empty string that still keeps its number.
    const Case cases[] = {
        {"engine", "caf\\u00e9", kEncodingEngine, u"caf\u00e9"},
        {"utf-8", "caf\xc3\xa9 \xf0\x9f\x98\x80", kEncodingUtf8, u"caf\u00e9 \U0001F600"},
        {"ansi", "caf\xe9", kEncodingAnsi, u"caf\u00e9"},
        {"null", nullptr, kEncodingUtf8, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CKvString string = CKvString::CreateFromNarrow(c.narrow, c.encoding, 3);
        EXPECT_EQ(Text(string), c.wide);
        EXPECT_EQ(string.GetStringNumber(), 3);
    }
}

TEST(CKvString, CopiesOutBounded)
{
    ScopedEngineHooks engine(fakeengine::Hooks());
    const CKvString string(u"sixlet");
    char narrow[8];
    // The fill proves that the terminator is written right behind the third character, which is
    // why four bytes are compared.
    std::memset(narrow, 'Z', sizeof narrow);
    string.CopyToNarrow(narrow, 3, kEncodingUtf8, sizeof narrow);
    EXPECT_EQ(std::string(narrow, 4), std::string("six\0", 4));

    const CKvString accented(u"\u00e9\u00e9\u00e9");
    string.CopyToNarrow(narrow, -1, kEncodingUtf8, sizeof narrow);
    accented.CopyToNarrow(narrow, 2, kEncodingUtf8, sizeof narrow);
    EXPECT_EQ(std::string(narrow), "\xc3\xa9\xc3\xa9"); // two characters, four bytes
    accented.CopyToNarrow(narrow, -1, kEncodingEngine, sizeof narrow);
    // One escape takes six bytes and the terminator one, which fits in eight; two escapes would
    // need 13.
    EXPECT_EQ(std::string(narrow), "\\u00e9"); // the second escape does not fit whole

    WCHAR wide[8];
    string.CopyToWide(wide, 2);
    EXPECT_EQ(std::u16string(wide), u"si");
    string.CopyToWide(wide, -1);
    EXPECT_EQ(std::u16string(wide), u"sixlet");
    // A count beyond the end is cut to the text length, so nothing behind the terminator is
    // copied.
    string.CopyToWide(wide, 50);
    EXPECT_EQ(std::u16string(wide), u"sixlet");
}

TEST(CKvString, CopiesShareNoBuffers)
{
    CKvString source(u"text", 5);
    source.SetFlags(0x122);
    source.SetRenderMode(CKvString::kRenderMarkup);
    source.SetCapitals(true);
    // The copy takes over text, flags and string number, but render mode and capitals go back to
    // their defaults.
    CKvString copy = CKvString::CreateCopy(source);
    EXPECT_EQ(Text(copy), u"text");
    EXPECT_NE(copy.GetText(), source.GetText());
    EXPECT_EQ(copy.GetFlags(), 0x122u);
    EXPECT_EQ(copy.GetStringNumber(), 5);
    EXPECT_EQ(copy.GetRenderMode(), CKvString::kRenderPlain);
    EXPECT_FALSE(copy.GetCapitals());

    source.SetStringKey(u"okButton");
    // While a key is set the number reads as -1. Setting 9 below is remembered but stays hidden,
    // in the clone as well, until the key is cleared.
    EXPECT_EQ(source.GetStringNumber(), -1);
    source.SetStringNumber(9);
    const auto clone = source.Clone();
    EXPECT_EQ(std::u16string(clone->GetStringKey()), u"okButton");
    EXPECT_NE(clone->GetStringKey(), source.GetStringKey());
    EXPECT_EQ(clone->GetStringNumber(), -1);
    source.SetStringKey(u"");
    EXPECT_EQ(source.GetStringKey(), nullptr);
    EXPECT_EQ(source.GetStringNumber(), 9);
}

std::string ActLangGerman()
{
    return "de";
}

TEST(CKvString, LoadsLocalizedTexts)
{
    EngineHooks engineHooks = fakeengine::Hooks();
    engineHooks.getActLang = ActLangGerman;
    ScopedEngineHooks engine(engineHooks);
    SetLocalizationHooks(fakeconfig::Hooks());
    // Number 13 is left out on purpose, so the "#13;word" entry has to fall back to the word
    // behind the semicolon.
    fakeconfig::LanguageStrings() = {{12, u"Zwölf"}, {4, u"Vier"}};
    fakeconfig::Values() = {{u"strings/greet|de", u"Hallo"}, {u"strings|fallback", u"plain"},
        {u"strings|numbered", u"#12;word"}, {u"strings|emptyNumber", u"#13;word"},
        {u"strings|letters", u"#x2;word"}, {u"strings|long", std::u16string(1000, u'L')}};

    struct Case {
        const char* what;
        std::u16string key;
        std::u16string expected;
    };
    // A value such as "#12;word" is replaced by language string 12. If the number is unknown or
    // not a number, "word" remains. When no entry exists the old text stays, and long values are
    // cut to 255 characters.
    const Case cases[] = {
        {"language section", u"greet", u"Hallo"},
        {"plain section", u"fallback", u"plain"},
        {"language string", u"numbered", u"Zwölf"},
        {"empty language string", u"emptyNumber", u"word"},
        {"not a number", u"letters", u"word"},
        {"nothing found", u"absent", u"before"},
        {"cut to the scratch size", u"long", std::u16string(255, u'L')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvString string(u"before");
        string.SetStringKey(c.key.c_str());
        string.LoadLocalizedText();
        EXPECT_EQ(Text(string), c.expected);
        // The key survives loading, so a second call repeats the lookup and must not parse the
        // loaded text again.
        string.LoadLocalizedText(); // callable again
        EXPECT_EQ(Text(string), c.expected);
    }

    CKvString numbered(u"x", 4);
    numbered.LoadLocalizedText();
    EXPECT_EQ(Text(numbered), u"Vier");
    // These hooks are global and are not put back by a scope object, so they are cleared by hand
    // for later tests.
    SetLocalizationHooks({});
}

TEST(PoolStringDup, CopiesIntoLongLivedChunks)
{
    const WCHAR* first = PoolStringDup(u"name");
    EXPECT_EQ(std::u16string(first), u"name");
    EXPECT_EQ(PoolStringDup(nullptr), nullptr);
    const std::u16string huge(256001, u'h');
    const WCHAR* big = PoolStringDup(huge.c_str());
    EXPECT_EQ(std::u16string(big), huge);
    // The oversized text sits in a chunk of exactly its own length plus the terminator, 256002
    // units.
    EXPECT_EQ(PoolChunkCapacityOf(big), huge.size() + 1);
    EXPECT_EQ(std::u16string(first), u"name"); // never moved or freed
}

TEST(TextCollation, OrdersThroughTheEngineKeys)
{
    ScopedEngineHooks engine(fakeengine::Hooks());
    struct Case {
        const char16_t* a;
        const char16_t* b;
        INT expected;
    };
    // Keys are compared first, and equal keys are settled by the count of significant characters.
    // "co.op" has five against four in "coop", hence 1, while "co-op" also has four and ties. Null
    // sorts before text.
    const Case cases[] = {
        {u"apple", u"banana", -1},
        {u"pear", u"Pear", -1},
        {u"same", u"same", 0},
        {u"co-op", u"coop", 0}, // the hyphen is ignored
        {u"co.op", u"coop", 1}, // same key: more significant characters come last
        {u"coop", u"co.op", -1},
        {nullptr, u"x", -1},
        {u"x", nullptr, 1},
        {nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? "a" : "null") << " vs " << (c.b ? "b" : "null"));
        EXPECT_EQ(CollateCompareIgnoring(c.a, c.b), c.expected);
    }
    // Only a, b, c and d count; the brackets, space, hyphen, apostrophe and plus sign do not.
    EXPECT_EQ(CountSignificantChars(u"(a) b-c'd+"), 4);
    EXPECT_EQ(CountCharsNotInSetA("a-b", ""), 3);
    EXPECT_EQ(CountCharsNotInSetA("a-b", "-"), 2);
    char text[] = "ab\\uc";
    TextUpperAll(text);
    // The 'u' after the backslash belongs to an escape marker and stays small, while the 'c'
    // behind it is raised.
    EXPECT_EQ(std::string(text), "AB\\uC");
}

} // namespace

namespace {

// Records every drawing call: which text, where and with which flags; text is 7 pixels a unit.
struct DrawCall {
    std::u16string text;
    RECT rect;
    UINT flags;
    bool markup;
};
// Shared by both recorders and cleared before each drawing block, because the recorders' return
// values are derived from its size.
std::vector<DrawCall> g_calls;

INT RecordText(HDC, const WCHAR* text, INT, RECT* rect, UINT flags, CKvFont*)
{
    g_calls.push_back({text, *rect, flags, false});
    // The entry is added first, so the first plain call returns 101 and the second 102. Markup
    // calls count from 201, so a result tells which recorder ran and when.
    return 100 + static_cast<INT>(g_calls.size());
}

SIZE Measure(const WCHAR* text, INT, CKvFont*)
{
    return SIZE {7 * static_cast<LONG>(std::char_traits<char16_t>::length(text)), 12};
}

INT RecordMarkup(HDC, const WCHAR* text, RECT* rect, UINT flags, CKvFont*)
{
    g_calls.push_back({text, *rect, flags, true});
    return 200 + static_cast<INT>(g_calls.size());
}

SIZE MeasureMarkup(const WCHAR* text, CKvFont*)
{
    // Five pixels a unit against seven for plain text, so a width shows which measuring function
    // was used.
    return SIZE {5 * static_cast<LONG>(std::char_traits<char16_t>::length(text)), 20};
}

KvStringPainter RecordingPainter()
{
    KvStringPainter painter;
    painter.drawText = RecordText;
    painter.measureText = Measure;
    painter.drawFormattedText = RecordMarkup;
    painter.measureFormattedText = MeasureMarkup;
    return painter;
}

TEST(CKvString, MapsFlagsToDrawingFlags)
{
    struct Case {
        UINT flags;
        UINT drawing;
    };
    // DT_SINGLELINE is present unless 0x100 is set, which puts DT_WORDBREAK in its place. The
    // other flags combine freely, as in 0x08 | 0x10.
    const Case cases[] = {
        {0x41, DT_SINGLELINE},
        {0x02, DT_SINGLELINE | DT_RIGHT},
        {0x08 | 0x10, DT_SINGLELINE | DT_BOTTOM | DT_VCENTER},
        {0x20, DT_SINGLELINE | DT_CENTER},
        {0x80, DT_SINGLELINE | DT_PATH_ELLIPSIS},
        {0x100 | 0x20, DT_WORDBREAK | DT_CENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CKvString string(u"x");
        string.SetFlags(c.flags);
        EXPECT_EQ(string.DrawingFlags(), c.drawing);
    }
}

TEST(CKvString, DrawsThroughTheGuiUtilities)
{
    SetStringPainter(RecordingPainter());
    HDC dc = CreateCompatibleDC(nullptr);
    SetBkMode(dc, OPAQUE);
    RECT rect {0, 0, 200, 30};

    g_calls.clear();
    CKvString plain(u"word");
    EXPECT_EQ(plain.Draw(dc, &rect, 0x22, nullptr), 101);
    EXPECT_EQ(plain.GetFlags(), 0x22u); // stored
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].flags, DT_SINGLELINE | DT_RIGHT | DT_CENTER);
    EXPECT_EQ(GetBkMode(dc), OPAQUE); // restored after drawing

    g_calls.clear();
    CKvString tabbed(u"Open\tCtrl+O");
    // Passing -1 keeps the stored flags, here the default 0x41. The part after the tab is drawn
    // first, aligned right, so its result is 101.
    EXPECT_EQ(tabbed.Draw(dc, &rect, -1, nullptr), 101); // the right part's result
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].text, u"Ctrl+O");
    EXPECT_EQ(g_calls[0].flags, DT_SINGLELINE | DT_RIGHT);
    EXPECT_EQ(g_calls[0].rect.right, 200);
    EXPECT_EQ(g_calls[1].text, u"Open");
    // The left part ends where the right one begins: "Ctrl+O" is six units of 7 pixels, so 200 -
    // 42 = 158.
    EXPECT_EQ(g_calls[1].rect.right, 200 - 6 * 7);

    g_calls.clear();
    CKvString markup(u"head\tkey");
    markup.SetRenderMode(CKvString::kRenderMarkup);
    EXPECT_EQ(markup.Draw(dc, &rect, -1, nullptr), 201);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_TRUE(g_calls[0].markup);
    // The markup measure applies here: three units of 5 pixels leave 200 - 15 = 185.
    EXPECT_EQ(g_calls[1].rect.right, 200 - 3 * 5);

    INT width = -1;
    INT height = -1;
    plain.GetExtent(nullptr, &width, &height);
    EXPECT_EQ(width, 28);
    EXPECT_EQ(height, 12);
    // A null output pointer is skipped. The width covers the whole text including the tab, eight
    // units of 5 pixels.
    markup.GetExtent(nullptr, &width, nullptr);
    EXPECT_EQ(width, 40);
    // The variables still hold 40 and 12, so the zeros show that an empty string writes both
    // results.
    CKvString().GetExtent(nullptr, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    DeleteDC(dc);
}

} // namespace
