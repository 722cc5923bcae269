// The whole road on the sample data: scan the data folder, build and parse a set specification,
// open the set, find a word, read it by entry id and format it through its view.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/InstalledFiles.h"
#include "engine/dict/SetSpec.h"
#include "engine/files/LdContainer.h"
#include "tests/engine/dict/DictFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dictfixtures::Words;

using dictfixtures::Show;

// Opens the sample set anew for each test and closes it afterwards, since the engine's
// configuration, description and open sets are shared by the whole program. If a check in SetUp
// fails, the test body is skipped but TearDown still runs.
class SampleSet : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: the scan below reads the data folders from the engine's
        // configuration.
        dictfixtures::UseSampleData(m_dir);
        char installed[kInstalledListSize];
        ASSERT_EQ(DictScanInstalled(DictEngineConfig().dataFolders, nullptr, installed), 1);
        ASSERT_STREQ(installed, "*sample.ddf");
        // The set list is built from the opened descriptions, so this must precede
        // DictBuildSetList.
        DictOpen(installed, nullptr);
        char sets[kDictSetListSize];
        ASSERT_EQ(DictBuildSetList("", "en", sets), 1);
        // Copies up to the first zero, which is the first and here only specification in the list.
        m_specification = sets;
        m_set = DictOpenSet(sets, m_flags);
        // The first set opened gets index 0, so this also shows that no earlier test left a set
        // open.
        ASSERT_EQ(m_set, 0);
        m_context.setIndex = m_set;
    }
    void TearDown() override { DictClose(); }

    // Finds the entry at or nearest to a word in the first dictionary of a direction and packs
    // direction, slot and item number into an entry id. The check is not fatal: if nothing is
    // found, the id of item 0 comes back and the test goes on.
    std::uint32_t Nearest(int direction, const char* word)
    {
        std::uint32_t item = 0;
        LdContainer* container = DictGetSet(m_set)->Slot(direction, 0)->data.get();
        EXPECT_TRUE(container && LdFindNearest(word, *container, item) == 1) << word;
        return EntryIdMake(direction, 0, item);
    }

    std::string Headword(std::uint32_t id)
    {
        char headword[kEntryHeadwordSize];
        GetEntryHeadword(m_set, id, headword, sizeof headword, false);
        return headword;
    }

    // Formats an entry with the fixture's context, so flags and hits set there beforehand shape
    // the result. The text is cut by the returned length, and Show writes characters such as "ä"
    // as <00E4> to keep the expected strings plain.
    std::string Format(std::uint32_t id, FormatRequest request = {})
    {
        std::vector<char16_t> out(8192);
        const std::size_t length = EntrFormatView(m_context, request, id, out.data(), out.size());
        return Show(std::u16string_view(out.data(), length));
    }

    testsupport::TempDir m_dir;
    std::string m_specification;
    int m_set = -1;
    std::uint32_t m_flags[6] = {};
    LookupContext m_context;
};

TEST_F(SampleSet, FoundByTheDataFolderScan)
{
    // The text before the first colon is the set's title. The empty field after "en-de-sample"
    // means that the first direction has no extra files.
    EXPECT_EQ(m_specification, "English - German|EN-DE:en:de:*en-de-sample::*de-en-sample:");
    SetSpec spec;
    ASSERT_TRUE(DictParseSetSpec(m_specification.c_str(), spec));
    EXPECT_STREQ(spec.lang1, "en");
    EXPECT_EQ(m_flags[0], kCapTwoDirections | kCapPicture | kCapSound | kCapMoreViews);
    const DictionarySet& set = *DictGetSet(m_set);
    // Lower bounds, so that entries can be added to the sample data without breaking the test.
    EXPECT_GE(set.slots[0].entryCount, 151u);
    // Slots lie in one array, with those of the second direction starting at
    // kDictSlotsPerDirection.
    EXPECT_GE(set.slots[kDictSlotsPerDirection].entryCount, 151u);
    EXPECT_STREQ(set.slots[0].name, "en-de-sample");
    EXPECT_EQ(set.slots[0].views[1]->name, "sample_full");
    EXPECT_EQ(set.slots[0].views[9]->name, "sample_plain");
    EXPECT_NE(set.slots[0].pictureMedia, 0);
    EXPECT_NE(set.slots[0].soundMedia, 0);
    // 0 means no media file: only the English side has sounds.
    EXPECT_EQ(set.slots[kDictSlotsPerDirection].soundMedia, 0);
}

TEST_F(SampleSet, HeadwordsAndTranslationsByEntryId)
{
    // "hous" is no headword itself; the search goes to the nearest one.
    const std::uint32_t house = Nearest(0, "hous");
    EXPECT_EQ(Headword(house), "house");
    char16_t list[256];
    int count = 0;
    EntrGetTranslationList(m_context, house, list, std::size(list), &count);
    EXPECT_EQ(Words(list, count),
        (std::vector<std::u16string> {u"Haus", u"Geb\u00E4ude", u"Publikum", u"Saal"}));
    EXPECT_TRUE(EntrHasTranslation(m_context, house, u"Saal"));
    // Only a whole translation counts, so the beginning of "Saal" is not enough.
    EXPECT_FALSE(EntrHasTranslation(m_context, house, u"Sa"));

    const std::uint32_t reference = Nearest(0, "reference");
    EntrGetTranslationList(m_context, reference, list, std::size(list), &count);
    EXPECT_EQ(
        Words(list, count), (std::vector<std::u16string> {u"Verweis", u"Bezug", u"Bezug auf"}));

    const std::uint32_t apple = Nearest(1, "Apf");
    EXPECT_EQ(Headword(apple), "Apfel");
    // The direction is a bit of the id, so later calls need no separate argument for it.
    EXPECT_TRUE(apple & kEntrySecondDirection);

    char16_t title[64];
    m_context.flags = kContextDirectionMark;
    // The context looks from the first direction while the entry is from the second, which is what
    // adds the " ~" mark.
    m_context.direction = 0;
    EntrGetHeadwordText(m_context, apple, title, std::size(title));
    EXPECT_EQ(std::u16string(title), u"Apfel ~");
    // This special item number stands for the dictionary's title entry instead of a word.
    EXPECT_EQ(
        Headword(EntryIdMake(0, 0, kEntryDictionaryItself)), "Sample dictionary English-German");

    // Homographs and capitalised headwords are separate entries.
    std::uint32_t items[kLdMaxItemsFound];
    LdContainer& english = *DictGetSet(m_set)->Slot(0, 0)->data;
    EXPECT_EQ(LdFindEntry("bank", english, 0, items, nullptr), 2);
    for (const char* word : {"Turkey", "turkey"}) {
        // Case tells the two words apart, so each spelling finds exactly one entry and not both.
        ASSERT_EQ(LdFindEntry(word, english, 0, items, nullptr), 1);
        EXPECT_EQ(Headword(EntryIdMake(0, 0, items[0])), word);
    }
}

TEST_F(SampleSet, GoldenMarkup)
{
    // Adds the "|I{...}" blocks at the start of the text; the results further down, made with
    // flags 0, have none.
    m_context.flags = kContextMarkers;
    EXPECT_EQ(Format(Nearest(0, "house")),
        "|I{v=}|I{d=+0}|I{e=house}|I{w=1}"
        "|d0|cX|s6|b+|l1house|l.|b.|s.|c.|x1|d1|h1|cR[|fIhaUs|f.]|c.|h1|i+noun|i.|h1|cA(houses)|c."
        "|h1|A{t=pron;num=1}|n1|Ix"
        "|d1|cE 1.|c.|h1|d3|l2Haus, Geb<00E4>ude|l.|n1"
        "|d3|l1|b+|i+a big house|i.|b.|l.|h1|l2ein gro<00DF>es Haus|l.|n1"
        "|d3|l1|b+|i+a house of cards|i.|b.|l.|h1|l2ein Kartenhaus|l.|n1"
        "|d3|cG=> |A{t=link;ent=home}|b+home|b.|A.|c.|n1"
        "|d1|cE 2.|c.|h1|cB(theatre)|c.|h1|d3|l2Publikum; Saal|l.|n1"
        "|d3|cC|l2|D{t=pict;num=1}|l.|c.|n1"
        "|d2|b+|l1on the house|l.|b.|h1|d3|l2auf Kosten des Hauses|l.|n1"
        "|d2|b+|l1to keep house|l.|b.|h1|d3|l2den Haushalt f<00FC>hren|l.|n1"
        "|d2|b+|l1household|l.|b.|h1|d3|l2Haushalt|l.|n1");

    // The title page: its picture is an embedded code of the title entry.
    EXPECT_EQ(Format(EntryIdMake(0, 0, kEntryDictionaryItself)),
        "|I{v=}|I{d=+0}|I{w=1}"
        "|d2|cX|s6|b+Sample dictionary English-German|b.|s.|c.|n1"
        "|d2|cXA small dictionary that ships with the program.|c.|n1"
        "|d2|cA|D{t=pict;num=1}|c.|n1|n2");

    // The second direction, without markers; only the heading.
    m_context.flags = 0;
    FormatRequest heading;
    heading.flags = kFormatHeading;
    // The heading ends with the separator "|Ix"; the senses that would follow are left out.
    EXPECT_EQ(Format(Nearest(1, "Apfel"), heading),
        "|d0|cX|s6|b+|l1Apfel|l.|b.|s.|c.|x1|d1|h1|cR[|fI'apfl|f.]|c.|h1|i+Substantiv|i.|n1|Ix");

    // "note" names view 9 through its "vlnk" field.
    EXPECT_EQ(Format(Nearest(0, "note")), "|d0|b+note|b.|n1|Ix|d1|l2Notiz; Note; Banknote|l.|n1");

    // Group headings, numbered senses per group, a further heading part and a derived entry.
    EXPECT_EQ(Format(Nearest(0, "run")),
        "|d0|cX|s6|b+|l1run|l.|b.|s.|c.|x1|d1|h1|cR[|fIrVn|f.]|c.|h1|i+verb|i.|n1"
        "|d0|hB, |cX|s6|b+|l1ran|l.|b.|s.|c.|x1|n1|d0|hB, |cX|s6|b+|l1run|l.|b.|s.|c.|x1|n1|Ix"
        "|d1|cA|d2|b+|l1Verb|l.|b.|h1|c.|n1"
        "|d1|cE 1.|c.|h1|d3|l2laufen, rennen|l.|n1|d3|l1|b+|i+to run fast|i.|b.|l.|h1|l2schnell "
        "laufen|l.|n1"
        "|d1|cE 2.|c.|h1|d3|l2leiten, f<00FC>hren|l.|n1|d3|l1|b+|i+to run a business|i.|b.|l.|h1"
        "|l2ein Gesch<00E4>ft f<00FC>hren|l.|n1"
        "|n1|d1|cA|d2|b+|l1Noun|l.|b.|h1|c.|n1|d1|d3|l2Lauf|l.|n1"
        "|d2|b+|l1runner|l.|b.|h1|d3|l2L<00E4>ufer|l.|n1");

    // Words of a full-text query's hits are marked: the second word of the first translation
    // (sub-item 0, field id 16) and the second word of the second sample pair's value; a hit of
    // another entry marks nothing.
    const std::uint32_t house = Nearest(0, "house");
    // The third number is the word, counted from 1: word 2 of "Haus, Gebäude" and word 2 of "a
    // house of cards", whose pair has index 1. The hit of house + 1 would mark "Haus" if the entry
    // id were ignored.
    const FtxHit hits[] = {
        {house, 4, 2, 16, 0, 0, 0}, {house, 4, 2, 9, 0, 1, 0}, {house + 1, 4, 1, 16, 0, 0, 0}, {}};
    m_context.hits = hits;
    m_context.hitCapacity = std::size(hits);
    m_context.flags = 0;
    FormatRequest senses;
    senses.flags = kFormatSubItems;
    const std::string marked = Format(house, senses);
    EXPECT_NE(marked.find("|l2Haus, |c!Geb<00E4>ude|c.|l."), std::string::npos) << marked;
    EXPECT_NE(marked.find("|i+a |c!house|c. of cards|i."), std::string::npos) << marked;
    // Starts one character into the last expected mark, so any further mark after it would be
    // found.
    EXPECT_EQ(marked.find("|c!", marked.find("|c!house|c.") + 1), std::string::npos) << marked;
    // The context holds only a pointer to the local array, so it is cleared once the hits are no
    // longer wanted.
    m_context.hits = nullptr;

    char16_t line[128];
    EntrFormatListItem(m_context, Nearest(0, "house"), line, std::size(line));
    EXPECT_EQ(Show(line), "house");
}

// A view's layout and separator changed between two entries, in place too, show in the next one.
TEST_F(SampleSet, FormattingFollowsChangesToTheView)
{
    const std::uint32_t id = Nearest(1, "Apfel");
    FormatRequest heading;
    heading.flags = kFormatHeading;
    const std::string before = Format(id, heading);
    const DictView* shown
        = DictGetSet(m_set)->Slot(1, 0)->views[DictGetSlotView(m_set, 1, 0, kDictCurrentView)];
    DictView* view = nullptr;
    // The slot gives read-only access to the view, so its owner in the engine's description is
    // found by address to get one that can be changed.
    for (const auto& candidate : DictEngineDescription().views) {
        if (candidate.get() == shown)
            view = candidate.get();
    }
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->layouts[kLayoutHead] && view->sep1) << before;
    std::string& layout = *view->layouts[kLayoutHead];
    std::string& separator = *view->sep1;
    // The edits below replace the character at index 2, and the expected text is cut by three
    // characters at each end; both need exactly these beginnings and endings.
    ASSERT_TRUE(layout.starts_with("|d0") && separator == "|Ix") << layout << ' ' << separator;
    ASSERT_TRUE(before.starts_with("|d0") && before.ends_with("|Ix")) << before;
    const std::string kept[] = {layout, separator};
    // Same length, same place.
    layout[2] = '7';
    // Size and place of both strings stay the same, so formatted layouts kept from before must be
    // checked by content, not by address or length.
    separator[2] = 'y';
    // Drops "|d0" and "|Ix", six characters together, and puts the changed codes around what is
    // left.
    std::string expected = "|d7" + before.substr(3, before.size() - 6) + "|Iy";
    EXPECT_EQ(Format(id, heading), expected);
    // Longer texts.
    layout = "|n2" + layout;
    separator += "|n3";
    expected = "|n2" + expected + "|n3";
    EXPECT_EQ(Format(id, heading), expected);
    // Putting the old texts back must give the first result again, so nothing of the changed
    // layouts may linger.
    layout = kept[0];
    separator = kept[1];
    EXPECT_EQ(Format(id, heading), before);
}

// Opens the engine with no description at all, so there is no set list to build from and the
// specification is written by hand. It stands outside the fixture and therefore opens and closes
// the engine itself.
TEST(SampleSetWithoutDescription, FallsBackToTheBuiltInDefaultView)
{
    testsupport::TempDir dir;
    dictfixtures::UseSampleData(dir);
    DictOpen("", nullptr);
    const int set = DictOpenSet("Sample:en:de:*en-de-sample::*de-en-sample:", nullptr);
    ASSERT_EQ(set, 0);
    DictionarySlot& slot = *DictGetSet(set)->Slot(0, 0);
    EXPECT_EQ(slot.views[1]->name, "vn_def");
    EXPECT_EQ(slot.pictureMedia, 1); // found by the file's own name
    std::uint32_t item = 0;
    ASSERT_EQ(LdFindNearest("home", *slot.data, item), 1);
    LookupContext context;
    context.setIndex = set;
    char16_t out[1024];
    const std::size_t length
        = EntrFormatView(context, FormatRequest {}, EntryIdMake(0, 0, item), out, std::size(out));
    // The built-in view differs visibly from the sample's own: the word class is bold, "|b+noun",
    // and not italic, and no "|Ix" separates heading and senses.
    EXPECT_EQ(Show(std::u16string_view(out, length)),
        "|d0|cX|s6|b+|l1home|l.|b.|s.|c.|x1|h1|cR[|fIhEUm|f.]|c.|b+noun|b.|n1"
        "|d1|d3|l2Heim; Zuhause|l.|n1|d3|l1|b+|i+at home|i.|b.|l.|h1|l2zu Hause|l.|n1");
    // Leaves no set open, so that a later test again gets index 0 for its first one.
    DictClose();
}

} // namespace
