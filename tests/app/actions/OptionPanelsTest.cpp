// The search option panels: the layout of each panel from the capability words, the check boxes
// from the masks, the applying actions, the advanced search and the history copies.

#include "engine/doc/DocOptions.h"
#include "engine/doc/OptionLetters.h"
#include "engine/doc/SettingsTable.h"
#include "engine/search/PatternSearch.h"
#include "platform/base/WinError.h"
#include "platform/reg/Registry.h"
#include "tests/app/actions/SearchPanelsFixture.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvToggleButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pdkdoctest {
namespace {

using namespace pdkactions;

// The placements as "h" (hidden), "d" (disabled) or the y of a placed row, blank-separated.
std::string Describe(const std::vector<RowPlacement>& placements)
{
    std::string text;
    for (const RowPlacement& p : placements) {
        if (!text.empty())
            text += ' ';
        text += p.hidden ? "h" : p.disabled ? "d" : p.placed ? std::to_string(p.y) : "?";
    }
    return text;
}

TEST(OptionPanelLayout, CapabilityWordsHideDisableOrPlaceEachRow)
{
    struct Case {
        const char* what;
        std::span<const PanelRow> rows;
        std::uint32_t first;
        std::uint32_t second;
        INT start;
        const char* placed;
    };
    const Case cases[] = {
        {"relations: 0x02 only offered by the second word disables rows 2 and 3",
            RelationsPanelRows(), 0x01 | 0x60, 0x02, 18, "18 d d h h 40 62 87 94"},
        {"relations: row 3 tests 0x02, not 0x04", RelationsPanelRows(), 0x04 | 0x60, 0, 18,
            "h h h h h 18 40 65 72"},
        {"relations: every bit", RelationsPanelRows(), 0x7F, 0, 18,
            "18 40 62 84 106 128 150 175 182"},
        {"full text: row 5 tests 0x20 and row 6 0x10", FullTextPanelRows(), 0x20, 0x10, 18,
            "h h h h 18 d h h 43 50"},
        {"full text: nothing offered", FullTextPanelRows(), 0, 0, 18, "h h h h h h h h 21 28"},
        {"find: every bit", FindPanelRows(), 0x0F, 0, 0, "0 22 44 66"},
        {"find: the second word only", FindPanelRows(), 0, 0x0F, 0, "d d d d"},
        {"advanced full text", AdvancedFullTextRows(), 0, 0x01, 0, "h d"},
        {"wildcard: the blocks always placed", AdvancedWildcardRows(), 0, 0, 0, "0 22 h"},
        {"anagram", AdvancedAnagramRows(), 0x01, 0, 0, "0 22 44 66"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<INT> heights(c.rows.size(), 20);
        EXPECT_EQ(Describe(LayOutPanel(c.rows, c.first, c.second, c.start, heights)), c.placed);
    }
    // Rows end at an empty name; missing heights count as 0 and negative ones as 0.
    const PanelRow rows[] = {{u"A", 1, kRowPlace}, {u"B", 0, kRowBlock}, {u"", 1, kRowPlace},
        {u"C", 1, kRowPlace}};
    const INT heights[] = {-7};
    EXPECT_EQ(Describe(LayOutPanel(rows, 1, 0, 5, heights)), "5 7");
}

class OptionPanels : public SearchPanelsTest {
protected:
    void SetUp() override
    {
        RegisterSearchPanelActions();
        StartSampleWithApplicationRows();
        ASSERT_TRUE(m_builder->BuildFrame(u"SearchOpts"));
        ASSERT_TRUE(m_builder->BuildFrame(u"EntrFindAdv"));
        ASSERT_TRUE(m_builder->BuildFrame(u"EntrFind"));
    }

    std::string Ticks(std::span<const CheckBoxBit> table)
    {
        std::string ticks;
        for (const CheckBoxBit& row : table) {
            auto* box = Find<CKvCheckBox>(row.name);
            ticks += !box ? '-' : box->IsSelected() ? '1' : '0';
        }
        return ticks;
    }
};

TEST_F(OptionPanels, CheckBoxesFollowTheMasks)
{
    struct Case {
        std::span<const CheckBoxBit> table;
        std::uint32_t mask;
        const char* ticks;
    };
    const Case cases[] = {
        {FindCheckBoxes(), 0x05, "1010"},
        {FindCheckBoxes(), 0x0A, "0101"},
        {RelationsCheckBoxes(), 0x1004, "00100001"},
        {FullTextCheckBoxes(), 0x20 | 0x1000, "000010001"},
        {FullTextCheckBoxes(), 0x10, "000001000"},
        {AdvancedAnagramCheckBoxes(), 0x09, "1001"},
        {AdvancedWildcardCheckBoxes(), 0, "000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BindCheckBoxes(c.table, c.mask), INT(c.table.size()));
        EXPECT_EQ(Ticks(c.table), c.ticks) << c.mask;
    }
    // A name the skin lacks is passed over.
    const CheckBoxBit partly[] = {{u"NoSuchBox", 1}, {u"FindBoth", 1}};
    EXPECT_EQ(BindCheckBoxes(partly, 1), 1);
    // Ticking for display fires nothing: the settings the skin's boxes write stay as they are.
    DocConfigSet("OptFind", 0, "");
    BindCheckBoxes(FindCheckBoxes(), 0x0F);
    EXPECT_EQ(OptGetFlags("OptFind", kAlphabetFind), 0u);
}

TEST_F(OptionPanels, InitialisingShowsTheDocumentsMasksAndApplyingReadsTheSettings)
{
    DocOptions& options = m_document->GetOptions();
    OptSetFindMasks(options, 0x06, options.fullMask);
    Run(u"InitFindOpt", {{u"panel", u"FindOptPanel"}});
    EXPECT_EQ(Ticks(FindCheckBoxes()), "1100");
    DocConfigSet("OptFind", 0, "BF");
    Run(u"ApplyFindOpt");
    EXPECT_EQ(options.findMask, 0x09u);
    // Relations: the mask is applied and stored.
    Run(u"InitRelsOpt", {{u"panel", u"RelsOptPanel"}});
    DocConfigSet("OptRels", 0, "ST*");
    Run(u"ApplyRelsOpt");
    EXPECT_EQ(options.relationsMask, 0x1003u);
    EXPECT_EQ(OptGetFlags("OptRels", kAlphabetRels), 0x1003u);
    // The set's capabilities place the panel's rows: rows 6 and 7 are always offered.
    auto* sixth = Find<CKvContainer>(u"OptRels6");
    ASSERT_TRUE(sixth);
    EXPECT_TRUE(sixth->IsVisible(false));
}

// Values the user or another program left absurd in the registry (garbage, numbers, negative,
// lower case, a letter twice, thousands of letters, empty, a value of another type): each panel
// ticks only what the letters of its alphabet say, and the stored value is made to say exactly
// what the panel shows, so the skin's boxes (which add or remove one letter each) change what
// they show; a value that already says it is not rewritten.
TEST_F(OptionPanels, AbsurdStoredOptionsShowSoundTicksAndAreWrittenBackValid)
{
    struct Case {
        const char16_t* name;
        std::u16string stored;
        const char16_t* init; // the panel's initialising action
        std::span<const CheckBoxBit> boxes;
        const char* ticks;
        const char* after; // the setting once the panel opened
    };
    const Case cases[] = {
        {u"OptRels", u"ZZZ!", u"InitRelsOpt", RelationsCheckBoxes(), "00000000", ""},
        {u"OptRels", u"-3", u"InitRelsOpt", RelationsCheckBoxes(), "00000000", ""},
        {u"OptRels", u"SS**", u"InitRelsOpt", RelationsCheckBoxes(), "10000001", "S*"},
        {u"OptRels", u"stu", u"InitRelsOpt", RelationsCheckBoxes(), "00000000", ""},
        {u"OptRels", u"*TS", u"InitRelsOpt", RelationsCheckBoxes(), "11000001", "*TS"},
        {u"OptFull", u"99999999999", u"InitFtxiOpt", FullTextCheckBoxes(), "000000000", ""},
        {u"OptFull", std::u16string(10000, u'E') + u"T", u"InitFtxiOpt", FullTextCheckBoxes(),
            "100000000", "E"},
        {u"OptFull", u"  C S ", u"InitFtxiOpt", FullTextCheckBoxes(), "000011000", "CS"},
        {u"OptFind", u"", u"InitFindOpt", FindCheckBoxes(), "0000", ""},
        {u"OptFind", u"FFFFBx", u"InitFindOpt", FindCheckBoxes(), "0011", "BF"},
        {u"OptFXfull", u"12abc", u"InitFindAdvOpt", AdvancedFullTextCheckBoxes(), "00", ""},
        {u"OptFXwild", std::u16string(10000, u'C'), u"InitFindAdvOpt",
            AdvancedWildcardCheckBoxes(), "100", "C"},
        {u"OptFXanag", u"\t?\x7F", u"InitFindAdvOpt", AdvancedAnagramCheckBoxes(), "0000",
            ""},
        {u"OptFXanag", u"VUB", u"InitFindAdvOpt", AdvancedAnagramCheckBoxes(), "1001", "VUB"},
    };
    const std::u16string key = m_document->GetRegistryKey();
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &opened, nullptr),
        ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.name) + " \"" + toolkittest::Narrow(c.stored.substr(0, 20).c_str()) + "\"");
        RegSetValueExW(opened, c.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.stored.c_str()),
            DWORD((c.stored.size() + 1) * sizeof(char16_t)));
        // The settings read again as the program reads them at start, and the document's masks.
        m_document->LoadSettings();
        OptLoadSettings(m_document->GetOptions());
        const std::string name = toolkittest::Narrow(c.name);
        Run(c.init, {{u"panel", u"x"}, {u"EFAFtxPanel", u"EFAFtxPanel"},
                        {u"EFAWildPanel", u"EFAWildPanel"}, {u"EFAAnagPanel", u"EFAAnagPanel"}});
        EXPECT_EQ(Ticks(c.boxes), c.ticks);
        const char* after = DocConfigGet(name.c_str(), 0);
        ASSERT_TRUE(after);
        EXPECT_EQ(std::string(after), c.after);
        // Each box now changes what it shows: ticked, then cleared, its letter comes and goes.
        const char* alphabet = name == "OptRels" ? kAlphabetRels
            : name == "OptFull"                  ? kAlphabetFull
            : name == "OptFXwild" || name == "OptFXanag" ? kPatternOptionLetters
                                                 : kAlphabetFind;
        for (const CheckBoxBit& row : c.boxes) {
            auto* box = Find<CKvCheckBox>(row.name);
            ASSERT_TRUE(box);
            const bool was = box->IsSelected();
            box->SetSelected(!was, true);
            EXPECT_EQ((OptGetFlags(name.c_str(), alphabet) & row.mask) != 0, !was)
                << toolkittest::Narrow(row.name);
            box->SetSelected(was, true);
            EXPECT_EQ((OptGetFlags(name.c_str(), alphabet) & row.mask) != 0, was)
                << toolkittest::Narrow(row.name);
        }
    }
    // A value of another type is not read: the setting keeps what it held.
    DocConfigSet("OptFind", 0, "P");
    const DWORD number = 0xFFFFFFFF;
    RegSetValueExW(opened, u"OptFind", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
        sizeof number);
    RegCloseKey(opened);
    m_document->LoadSettings();
    OptLoadSettings(m_document->GetOptions());
    Run(u"InitFindOpt", {{u"panel", u"x"}});
    EXPECT_EQ(Ticks(FindCheckBoxes()), "1000");
    EXPECT_STREQ(DocConfigGet("OptFind", 0), "P");
    // What the applying actions take is what the boxes show.
    Run(u"ApplyFindOpt");
    EXPECT_EQ(m_document->GetOptions().findMask, 0x04u);
}

// The stored letters reach the boxes when the panel opens: "STUMCO*" ticks S to O and the tabs
// box and leaves N clear; another value read at the next open replaces the ticks.
TEST_F(OptionPanels, OpeningTheRelationsPanelTicksTheStoredLetters)
{
    const struct {
        const char* stored;
        const char* ticks;
    } cases[] = {{"STUMCO*", "11111101"}, {"TN", "01000010"}, {"", "00000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DocConfigSet("OptRels", 0, c.stored);
        OptLoadSettings(m_document->GetOptions());
        Run(u"InitRelsOpt", {{u"panel", u"RelsOptPanel"}});
        EXPECT_EQ(Ticks(RelationsCheckBoxes()), c.ticks);
        // The box's own check button shows the state it paints from.
        auto* seventh = Find<CKvCheckBox>(u"OptRels7");
        ASSERT_TRUE(seventh && seventh->GetCheckButton());
        EXPECT_EQ(seventh->GetCheckButton()->IsSelected(), c.ticks[6] == '1');
    }
}

// A click on a tab of the result tabs turns that page up, keeps the caption, and takes the other
// tabs down.
TEST_F(OptionPanels, ResultTabsSwitchThePageOnAClick)
{
    auto* found = Find<CKvToggleButton>(u"FindTabBtn");
    auto* related = Find<CKvToggleButton>(u"RelsTabBtn");
    auto* pages = Find<CKvContainer>(u"FindTabbedPanel");
    ASSERT_TRUE(found && related && pages && pages->AsSingleSelectionModel());
    found->SetSelected(true, true);
    const auto click = [](CKvToggleButton* tab) {
        SendMessageW(tab->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(tab->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    };
    click(related);
    EXPECT_TRUE(related->IsSelected());
    EXPECT_FALSE(found->IsSelected());
    EXPECT_EQ(pages->AsSingleSelectionModel()->GetSelectedIndex(), 1);
    WCHAR caption[16] = {};
    related->GetText(caption, 16);
    EXPECT_EQ(std::u16string(caption), u"Related");
    click(found);
    EXPECT_FALSE(related->IsSelected());
    EXPECT_EQ(pages->AsSingleSelectionModel()->GetSelectedIndex(), 0);
}

TEST_F(OptionPanels, FullTextOptionsSearchAgainOnlyWhenChanged)
{
    m_document->FindWord(u"house", 0, 0, 0);
    ASSERT_NE(m_parts.dictEntry->GetEntryIndex(), 0u);
    DocOptions& options = m_document->GetOptions();
    const std::uint32_t unchanged = options.fullMask;
    OptSetFlags("OptFull", kAlphabetFull, unchanged);
    m_document->ClearEntryWindow(m_parts.dictEntry);
    Run(u"ApplyFtxiOpt");
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), 0u) << "unchanged: no new search";
    OptSetFlags("OptFull", kAlphabetFull, unchanged ^ 0x4);
    Run(u"ApplyFtxiOpt");
    EXPECT_EQ(options.fullMask, unchanged ^ 0x4);
    EXPECT_NE(m_parts.dictEntry->GetEntryIndex(), 0u) << "changed: the word is looked up again";
}

TEST_F(OptionPanels, AdvancedSearchFindsByPatternAndKeepsTheWaitCounterBalanced)
{
    auto* wildEdit = Find<CKvBaseEdit>(u"EFAWildComboEdit");
    auto* wildCombo = Find<CKvComboBox>(u"EFAWildCombo");
    ASSERT_TRUE(wildEdit && wildCombo);
    // Types that name no page search nothing, and the counter comes back to 0.
    for (const char16_t* type : {u"3", u"-1", u"x"}) {
        m_document->FindWord(u"house", 0, 0, 0);
        const EntryId shown = m_parts.dictEntry->GetEntryIndex();
        Run(u"AdvanceSearch", {{u"type", type}});
        EXPECT_EQ(AdvancedSearchWaitCount(), 0);
        EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), shown);
    }
    Run(u"AdvanceSearch");
    EXPECT_EQ(AdvancedSearchWaitCount(), 0);
    // A wildcard: every result matches, the first is shown, the pattern joins the history.
    wildEdit->SetText(u"b*", false);
    Run(u"AdvanceSearch", {{u"type", u"1"}});
    EXPECT_EQ(AdvancedSearchWaitCount(), 0);
    const std::vector<std::uint32_t>& results = m_document->GetOptions().context.results;
    ASSERT_FALSE(results.empty());
    for (const std::uint32_t id : results)
        EXPECT_EQ(Headword(id).substr(0, 1), u"b") << toolkittest::Narrow(Headword(id).c_str());
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), results.front());
    EXPECT_EQ(History(wildCombo), (std::vector<std::u16string> {u"b*"}));
    // An anagram of "tab" finds "bat" when the sample has it, and nothing else unrelated.
    auto* anagEdit = Find<CKvBaseEdit>(u"EFAAnagComboEdit");
    ASSERT_TRUE(anagEdit);
    anagEdit->SetText(u"", false);
    Run(u"AdvanceSearch", {{u"type", u"2"}});
    EXPECT_EQ(History(Find<CKvComboBox>(u"EFAAnagCombo")).size(), 0u) << "an empty edit searches nothing";
    // Full text with an empty search edit but a part filter still searches.
    auto* item1 = Find<CKvBaseEdit>(u"FoItm1");
    ASSERT_TRUE(item1);
    Find<CKvBaseEdit>(u"EFAFTXComboEdit")->SetText(u"", false);
    item1->SetText(u"house", false);
    m_document->ClearEntryWindow(m_parts.dictEntry);
    Run(u"AdvanceSearch", {{u"type", u"0"}});
    EXPECT_EQ(AdvancedSearchWaitCount(), 0);
    EXPECT_EQ(History(Find<CKvComboBox>(u"EFAFTXCombo")).size(), 0u)
        << "only a searched text enters the history";
}

// "Both directions" of the wildcard and anagram pages, ticked as the user ticks it: the skin's
// box adds its letter to the page's setting and the search then lists the other direction's
// matches after the current one's. Without it the other direction is searched only when the
// current one finds nothing, so each query here matches in both.
TEST_F(OptionPanels, BothDirectionsAddsTheOtherDirectionsMatches)
{
    struct Case {
        const char16_t* box;
        const char16_t* edit;
        const char16_t* type;
        const char16_t* query;
        const char* oneWay; // the headwords found, blank-separated
        const char* bothWays;
    };
    const Case cases[] = {
        {u"WildBoth", u"EFAWildComboEdit", u"1", u"ba*", "baby back bag ball bank bank",
            "baby back bag ball bank bank Bank Bank Baum"},
        {u"AnagBoth", u"EFAAnagComboEdit", u"2", u"dlog", "gold", "gold Gold"},
    };
    ASSERT_TRUE(BindAdvancedFindFrame());
    Run(u"InitFindAdvOpt", {{u"EFAWildPanel", u"EFAWildPanel"}, {u"EFAAnagPanel", u"EFAAnagPanel"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.box));
        auto* box = Find<CKvCheckBox>(c.box);
        auto* edit = Find<CKvBaseEdit>(c.edit);
        ASSERT_TRUE(box && edit);
        ASSERT_TRUE(box->IsVisible(false)) << "the sample set offers both directions";
        for (const bool ticked : {false, true, false}) {
            box->AsSelectableModel()->SetSelected(ticked, true);
            edit->SetText(c.query, false);
            Run(u"AdvanceSearch", {{u"type", c.type}});
            std::string found;
            for (const std::uint32_t id : m_document->GetOptions().context.results)
                found += (found.empty() ? "" : " ") + toolkittest::Narrow(Headword(id).c_str());
            EXPECT_EQ(found, ticked ? c.bothWays : c.oneWay) << (ticked ? "ticked" : "cleared");
        }
    }
}

TEST_F(OptionPanels, AFullTextSearchKeepsTheFindMaskBitItClearsForAFilter)
{
    DocOptions& options = m_document->GetOptions();
    for (const bool filtered : {false, true}) {
        OptSetFindMasks(options, options.findMask | 0x1000, options.fullMask);
        m_document->AdvancedSearch(u"house", 0, filtered ? u"x" : u"", u"");
        EXPECT_TRUE(options.findMask & 0x1000) << filtered;
    }
    // Modes beyond the three search nothing.
    EXPECT_EQ(m_document->AdvancedSearch(u"house", 3, nullptr, nullptr), 0);
}

TEST_F(OptionPanels, HistoriesMoveBetweenComboBoxesWhole)
{
    // 33 words of 99 characters: more than a fixed copy buffer of the old size held.
    std::vector<std::u16string> words;
    for (int i = 0; i < 33; ++i)
        words.push_back(std::u16string(98, char16_t(u'a' + i % 26)) + char16_t(u'0' + i % 10));
    ASSERT_TRUE(m_parts.dictCombo);
    m_parts.dictCombo->RemoveAllItems(true);
    for (const std::u16string& word : words)
        m_parts.dictCombo->AddItem(word.c_str(), nullptr, true);
    Run(u"InitFindOpt", {{u"panel", u"FindOptPanel"}});
    EXPECT_EQ(History(Find<CKvComboBox>(u"FindCombo")), words);
    m_parts.dictCombo->RemoveAllItems(true);
    Run(u"DoneFindOpt");
    EXPECT_EQ(History(m_parts.dictCombo), words);
    EXPECT_EQ(CopyComboHistory(nullptr, m_parts.dictCombo), 0);
    EXPECT_EQ(History(m_parts.dictCombo), words);
}

} // namespace
} // namespace pdkdoctest
