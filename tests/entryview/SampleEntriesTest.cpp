// Real entries of the sample dictionaries, formatted by the engine through their view and laid
// out with the drawing callbacks: regions of the rendered entry and the items recorded; and the
// pronunciations and headings of the FreeDict fixture as the entry display shows them.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/InstalledFiles.h"
#include "engine/doc/DocFormat.h"
#include "engine/search/WordSearch.h"
#include "engine/files/LdContainer.h"
#include "entryview/layout/LayoutInternal.h"
#include "tests/engine/dict/DictFixtures.h"
#include "tests/engine/doc/FreeDictFixture.h"
#include "tests/entryview/GdiFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using gdilayout::GdiLayoutTest;
using gdilayout::Surface;

class SampleEntries : public GdiLayoutTest {
protected:
    void SetUp() override
    {
        GdiLayoutTest::SetUp();
        dictfixtures::UseSampleData(m_dir);
        char installed[kInstalledListSize];
        ASSERT_EQ(DictScanInstalled(DictEngineConfig().dataFolders, nullptr, installed), 1);
        DictOpen(installed, nullptr);
        char sets[kDictSetListSize];
        ASSERT_EQ(DictBuildSetList("", "en", sets), 1);
        std::uint32_t flags[6] = {};
        m_set = DictOpenSet(sets, flags);
        ASSERT_EQ(m_set, 0);
        m_context.setIndex = m_set;
        m_context.flags |= kContextMarkers; // the header items the entry display reads
        static HBITMAP icon = nullptr;
        m_icon = icon = CreateBitmap(8, 8, 1, 32, nullptr);
        m_state.imageSource = [](void*, int, const char*, LayoutImage* image) {
            image->bitmap = icon;
            image->size = SIZE {8, 8};
            return true;
        };
    }
    void TearDown() override
    {
        GdiLayoutTest::TearDown();
        DeleteObject(m_icon);
        DictClose();
    }

    // The entry's mark-up as the engine formats it through its view.
    std::u16string Entry(const char* headword)
    {
        std::uint32_t item = 0;
        LdContainer* container = DictGetSet(m_set)->Slot(0, 0)->data.get();
        EXPECT_TRUE(container && LdFindNearest(headword, *container, item) == 1) << headword;
        std::vector<char16_t> out(8192);
        const std::size_t length = EntrFormatView(
            m_context, FormatRequest {}, EntryIdMake(0, 0, item), out.data(), out.size());
        return std::u16string(out.data(), length);
    }

    // Lays an entry's mark-up out and draws it (the mark-up kept in m_text).
    void Show(Surface& surface, const char* headword)
    {
        m_markup = Entry(headword);
        const RECT rect {0, 0, 600, 400};
        m_text = m_markup;
        LayoutBeginPaint(&m_state, &rect, surface.Dc());
        LayoutReset(&m_state);
        const std::int32_t body = LayoutReadEntryHeader(&m_state, m_text.c_str());
        m_height = LayoutEntry(&m_state, m_text.c_str(), body, kLayoutFirstPass);
        LayoutEntry(&m_state, m_text.c_str(), body, kLayoutRecordItems);
    }

    const LayoutWordItem* Word(std::u16string_view word) const
    {
        const EntryLayoutBuffers& b = *m_state.buffers;
        for (std::int32_t i = 0; i < b.wordCount; ++i) {
            const LayoutWordItem& item = b.words[std::size_t(i)];
            if (std::u16string_view(m_text).substr(std::size_t(item.offset),
                    std::size_t(item.length)) == word)
                return &item;
        }
        return nullptr;
    }

    testsupport::TempDir m_dir;
    int m_set = -1;
    LookupContext m_context;
    HBITMAP m_icon = nullptr;
    std::u16string m_markup;
    std::int32_t m_height = 0;
};

TEST_F(SampleEntries, HouseRenderedByRegions)
{
    Surface surface(600, 400);
    Show(surface, "house");
    ASSERT_GT(m_height, 60);
    const LayoutWordItem* headword = Word(u"house");
    const LayoutWordItem* sense = Word(u"Haus,");
    ASSERT_NE(headword, nullptr);
    ASSERT_NE(sense, nullptr);
    // The headword: bold, size 6, in colour "X", on the first line.
    EXPECT_EQ(headword->style & kStyleBold, kStyleBold);
    EXPECT_EQ((headword->style >> kStyleSizeShift) & 15, 6u);
    EXPECT_GT(surface.Count(RECT {headword->x, headword->y, headword->x + headword->width,
                                headword->y + headword->height},
                  RGB(0, 0, 255)),
        20);
    EXPECT_LT(headword->y + headword->height, sense->y + 1);
    // The sense starts at stop 3 of the default list.
    EXPECT_EQ(sense->x, m_state.tabStops[3] + m_state.marginLeft);
    // The phonetic run between its red brackets, in Unicode IPA without an IPA byte face.
    EXPECT_TRUE(m_state.textFlags & kTextUnicodeIpa);
    const int right = headword->x + headword->width;
    EXPECT_GT(surface.Count(RECT {right, 0, right + 120, headword->height}, RGB(175, 0, 0)), 20);
    // The sound icon: an item of its own ("w=1"), hit before any word.
    const EntryLayoutBuffers& b = *m_state.buffers;
    ASSERT_GE(b.objectCount, 1) << dictfixtures::Show(m_markup);
    EXPECT_TRUE(m_state.wideIcons);
    EXPECT_STREQ(m_state.entryName, "house");
    const LayoutObjectItem& icon = b.objects[0];
    EXPECT_EQ(icon.kind, kObjectPronunciation);
    EXPECT_GT(icon.x, right);
    EXPECT_EQ(m_text[icon.data], 0x7F);
    EXPECT_EQ(m_text[icon.data + 1], u'A');
    std::uint32_t data = 0;
    EXPECT_EQ(LayoutHitTest(&m_state, icon.x + 2, icon.y + 2, 0, nullptr, 0, &data),
        kObjectPronunciation);
    EXPECT_EQ(data, icon.data);
    WCHAR word[kLayoutHitWordUnits];
    EXPECT_EQ(LayoutHitTest(&m_state, sense->x + 2, sense->y + 2, kHitSingleWord, word,
                  kLayoutHitWordUnits, &data),
        kHitWord);
    EXPECT_EQ(std::u16string(word), u"Haus");
}

TEST_F(SampleEntries, TablesBlocksLinksAndOverlays)
{
    Surface surface(600, 400);
    Show(surface, "swim");
    ASSERT_EQ(m_state.buffers->tableCount, 1);
    const LayoutTable& table = *m_state.buffers->tables[0];
    EXPECT_EQ(table.widestRow, 3);
    EXPECT_GT(table.widths[2], 0);
    EXPECT_EQ(table.width, table.widths[0] + table.widths[1] + table.widths[2]);

    Show(surface, "colour");
    ASSERT_EQ(m_state.buffers->blockCount, 1);
    EXPECT_EQ(m_state.buffers->blocks[0]->items, 7);
    EXPECT_EQ(m_state.buffers->blocks[0]->columns, 3);

    Show(surface, "dwelling");
    const EntryLayoutBuffers& b = *m_state.buffers;
    bool link = false;
    for (std::int32_t i = 0; i < b.objectCount; ++i)
        link = link || b.objects[std::size_t(i)].kind == kObjectLink;
    EXPECT_TRUE(link);

    Show(surface, "senor");
    EXPECT_NE(m_markup.find(u"\x7F" u"a\x02"), std::u16string::npos);
}

// The phonetic runs ("|fI" to "|f.") of an entry's mark-up.
std::vector<std::u16string> PhoneticRuns(const std::u16string& markup)
{
    std::vector<std::u16string> runs;
    const std::u16string open = u"\x7F" u"fI";
    const std::u16string close = u"\x7F" u"f.";
    for (std::size_t at = markup.find(open); at != std::u16string::npos;
         at = markup.find(open, at + 1)) {
        const std::size_t end = markup.find(close, at);
        if (end == std::u16string::npos)
            break;
        runs.push_back(markup.substr(at + open.size(), end - at - open.size()));
    }
    return runs;
}

std::u16string Ipa(const std::u16string& keys)
{
    std::vector<WCHAR> out(keys.size() * 2 + 1);
    std::int32_t length = 0;
    PhoneticToIpa(out.data(), keys.c_str(), std::int32_t(keys.size()), out.data() + out.size(),
        &length, kTextUnicodeIpa);
    return std::u16string(out.data(), std::size_t(length));
}

// The sample's pronunciations are written in the program's phonetic keys: every character of
// every entry's phonetic run is one the conversion shows (a small letter, a key letter, a "\p"
// pair, stress or length), none is dropped, and known words read as their IPA.
TEST_F(SampleEntries, PronunciationsUseThePhoneticKeys)
{
    const std::u16string shown = u"abcdefghijklmnopqrstuvwxyz',:ACDEFHINOQSTUVZ";
    int runs = 0;
    for (int direction = 0; direction < 2; ++direction) {
        const DictionarySlot* slot = DictGetSet(m_set)->Slot(direction, 0);
        ASSERT_TRUE(slot && slot->data);
        for (std::uint32_t item = 1; item < slot->entryCount; ++item) {
            std::vector<char16_t> out(16384);
            const std::size_t length = EntrFormatView(m_context, FormatRequest {},
                EntryIdMake(direction, 0, item), out.data(), out.size());
            for (const std::u16string& run : PhoneticRuns(std::u16string(out.data(), length))) {
                ++runs;
                for (const char16_t c : run) {
                    const bool pair = c >= 0x100 && !Ipa(std::u16string(1, c)).empty();
                    EXPECT_TRUE(pair || shown.find(c) != std::u16string::npos)
                        << "entry " << direction << ":" << item << " has character " << int(c);
                }
            }
        }
    }
    EXPECT_GT(runs, 300);

    const struct {
        const char* headword;
        std::u16string ipa;
    } words[] = {
        {"bank", u"b\u00E6\u014Bk"},
        {"home", u"h\u0259\u028Am"},
        {"bird", u"b\u025C\u02D0d"},
        {"kitchen", u"\u02C8k\u026A\u02A7\u026An"},
    };
    for (const auto& word : words) {
        const std::vector<std::u16string> found = PhoneticRuns(Entry(word.headword));
        ASSERT_FALSE(found.empty()) << word.headword;
        EXPECT_EQ(Ipa(found.front()), word.ipa) << word.headword;
    }
}

// FreeDict writes its pronunciations in IPA; the converted set shows them as that IPA through
// the program's phonetic keys. The fixture's "speech sounds" holds every IPA character of the
// FreeDict pronunciations, one blank-separated item a case; a sound without a key of its own
// is shown as its nearest letter, and the open e as the key's epsilon.
class FreeDictPronunciations : public docfixtures::FreeDictSetTest {
protected:
    std::u16string ShownIpa(const std::u16string& word)
    {
        std::vector<char16_t> markup(65536);
        context().direction = 0;
        const std::size_t length = EntrLookupAndFormat(context(), word, markup, false);
        const std::vector<std::u16string> runs
            = PhoneticRuns(std::u16string(markup.data(), length));
        EXPECT_EQ(runs.size(), 1u) << WideToUtf8(word);
        return runs.empty() ? std::u16string() : Ipa(runs.front());
    }
};

TEST_F(FreeDictPronunciations, ShowTheSourceIpa)
{
    const struct {
        std::u16string source;
        std::u16string shown;
    } sounds[] = {
        {u"\u02C8a", u"\u02C8a"}, {u"\u02CCa", u"\u02CCa"}, {u"a\u02D0", u"a\u02D0"},
        {u"\u00F0", u"\u00F0"}, {u"\u014B", u"\u014B"}, {u"\u0250", u"\u0250"},
        {u"\u0251", u"\u0251"}, {u"\u0252", u"\u0252"}, {u"\u0254", u"\u0254"},
        {u"\u0259", u"\u0259"}, {u"\u025B", u"\u03B5"}, {u"\u025C", u"\u025C"},
        {u"\u0261", u"g"}, {u"\u026A", u"\u026A"}, {u"\u026C", u"l"}, {u"\u0279", u"r"},
        {u"\u0283", u"\u0283"}, {u"\u028A", u"\u028A"}, {u"\u028C", u"\u028C"},
        {u"\u0292", u"\u0292"}, {u"\u0294", u"\u0294"}, {u"n\u02B2", u"nj"},
        {u"\u03B8", u"\u03B8"}, {u"\u00E6", u"\u00E6"}, {u"\u00E7", u"\u00E7"},
        {u"\u00F8", u"\u00F8"}, {u"\u0153", u"\u0153"}, {u"\u027E", u"r"},
        {u"\u0251\u0303", u"\u0251\u0303"}, {u"\u0252\u0303", u"\u0252\u0303"},
        {u"\u025B\u0303", u"\u03B5\u0303"}, {u"\u0254\u0303", u"\u0254\u0303"},
        {u"a\u0303", u"\u00E3"}, {u"\u026A\u0303", u"\u026A"}, {u"y", u"y"}, {u"x", u"x"},
        {u"\u02A4", u"d\u0292"},
    };
    std::u16string expected;
    for (const auto& sound : sounds)
        expected += (expected.empty() ? u"" : u" ") + sound.shown;
    EXPECT_EQ(WideToUtf8(ShownIpa(u"speech sounds")), WideToUtf8(expected));

    const struct {
        std::u16string word;
        std::u16string shown;
    } words[] = {
        {u"house", u"h\u02C8a\u028As"},
        {u"set", u"s\u02C8\u03B5t"},
        {u"go", u"g\u02C8\u0259\u028A"},
        {u"minting", u"m\u02C8\u026Ant\u026A\u014B"},
    };
    for (const auto& word : words)
        EXPECT_EQ(WideToUtf8(ShownIpa(word.word)), WideToUtf8(word.shown)) << WideToUtf8(word.word);
}

// The heading of an entry (its head, above the body) stays inside the entry window: a heading
// longer than a line wraps, and the head takes the lines it needs.
class FreeDictHeadings : public docfixtures::FreeDictSetTestOn<GdiLayoutTest> {};

TEST_F(FreeDictHeadings, LongHeadingsWrapInsideTheWindow)
{
    const struct {
        std::u16string word;
        bool wraps;
    } cases[] = {
        {u"house", false},
        {u"house music", false},
        {u"the right of way of people on foot at a marked crossing, over every vehicle that "
         u"comes along the road, whatever its size and speed",
            true},
    };
    const int width = 400;
    context().flags |= kContextMarkers;
    for (const auto& c : cases) {
        const std::string label = WideToUtf8(c.word);
        std::vector<std::uint32_t> ids;
        context().direction = 0;
        DictSearchWord(context(), c.word, 0, ids);
        ASSERT_FALSE(ids.empty()) << label;
        std::vector<char16_t> out(65536);
        m_text.assign(out.data(), EntrFormatById(context(), ids.front(), out));
        Surface surface(width, 300);
        const RECT rect {0, 0, width, 300};
        LayoutBeginPaint(&m_state, &rect, surface.Dc());
        LayoutReset(&m_state);
        const std::int32_t body = LayoutReadEntryHeader(&m_state, m_text.c_str());
        LayoutEntry(&m_state, m_text.c_str(), body, kLayoutFirstPass | kLayoutStopAtShortForm);
        LayoutEntry(&m_state, m_text.c_str(), body, kLayoutRecordItems | kLayoutStopAtShortForm);
        const EntryLayoutBuffers& b = *m_state.buffers;
        ASSERT_GT(b.wordCount, 0) << label;
        std::set<std::int32_t> lines;
        for (std::int32_t i = 0; i < b.wordCount; ++i) {
            const LayoutWordItem& word = b.words[std::size_t(i)];
            EXPECT_LE(word.x + word.width, width) << label;
            lines.insert(word.y);
        }
        EXPECT_EQ(lines.size() > 1, c.wraps) << label;
    }
}

} // namespace
