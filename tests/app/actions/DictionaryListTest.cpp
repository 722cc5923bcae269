// The dictionary sets' pop-up list, the tool-bar layout and the split ratios, the grammar buttons
// and the set switch, on the sample skin and the sample sets.

#include "app/actions/PanelSupport.h"
#include "app/models/tree_data.h"
#include "engine/doc/SettingsTable.h"
#include "platform/base/Utf.h"
#include "platform/headless/Headless.h"
#include "platform/image/Image.h"
#include "platform/image/Picture.h"
#include "tests/app/actions/PanelsFixture.h"
#include "tests/support/TempDir.h"
#include "toolkit/layout/CKvSplitLayout.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/windows/CKvFrame.h"
#include "toolkit/models/CKvListDataModel.h"
#include "entryview/window/CKvBaseEntryWnd.h"

#include <cmath>
#include <functional>
#include <fstream>
#include <limits>

namespace pdkdoctest {
namespace {

using DictionaryList = PanelsTest;

std::vector<std::uint8_t> PngOfWidth(int width)
{
    DecodedImage image;
    image.width = width;
    image.height = 2;
    image.argb.assign(static_cast<std::size_t>(width) * 2, 0xFF3366CCu);
    auto encoded = EncodePng(image);
    return encoded ? std::move(*encoded) : std::vector<std::uint8_t> {};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The picture's width in pixels (HIMETRIC back at the screen's dots per inch is not needed: the
// decoded image keeps it).
int WidthOf(const IPicture* picture)
{
    return picture ? picture->Image().width : -1;
}

TEST(DictionaryListIcons, DamagedTruncatedAndOversizedFilesGetNoPosition)
{
    testsupport::TempDir folder;
    const auto valid = PngOfWidth(5);
    ASSERT_FALSE(valid.empty());
    WriteBytes(folder.File("list.icx"), PngOfWidth(2));
    WriteBytes(folder.File("book1.icx"), PngOfWidth(1));
    // Sorted among the others: the damaged and truncated ones come between the valid ones, so a
    // skipped file that took a position would shift "mid" and "zeta".
    WriteBytes(folder.File("aa_truncated.icx"), {valid.begin(), valid.begin() + valid.size() / 2});
    WriteBytes(folder.File("mid.icx"), PngOfWidth(3));
    WriteBytes(folder.File("mz_damaged.icx"), std::vector<std::uint8_t>(300, 0x5A));
    std::vector<std::uint8_t> oversized = PngOfWidth(6);
    oversized.resize(pdkactions::kIconFileLimit + 1, 0);
    WriteBytes(folder.File("n_oversized.icx"), oversized);
    WriteBytes(folder.File("zeta.icx"), PngOfWidth(4));
    WriteBytes(folder.File("notes.txt"), PngOfWidth(7));

    PdkDictionaryIcons icons;
    ASSERT_EQ(pdkactions::LoadDictionaryIcons(folder.WidePath(), icons), 4);
    EXPECT_EQ(icons.names, u"book1;list;mid;zeta;");
    struct Case {
        const char16_t* name;
        INT position;
        int width;
    };
    const Case cases[] = {
        {u"book1", 0, 1},
        {u"list", 1, 2},
        {u"mid", 2, 3},
        {u"zeta", 3, 4},
        {u"aa_truncated", -1, -1},
        {u"mz_damaged", -1, -1},
        {u"n_oversized", -1, -1},
        {u"dict0", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.name));
        EXPECT_EQ(pdkactions::DictionaryIconId(icons, c.name), c.position);
        if (c.position >= 0) {
            EXPECT_EQ(WidthOf(pdkactions::DictionaryIcon(icons, c.position)), c.width);
        }
    }
    EXPECT_EQ(pdkactions::DictionaryIcon(icons, 4), nullptr);
    EXPECT_EQ(pdkactions::DictionaryIcon(icons, -1), nullptr);

    // Loading again starts from an empty list.
    testsupport::TempDir empty;
    EXPECT_EQ(pdkactions::LoadDictionaryIcons(empty.WidePath(), icons), 0);
    EXPECT_TRUE(icons.names.empty());
    EXPECT_EQ(pdkactions::DictionaryIcon(icons, 0), nullptr);
}

TEST(DictionaryListIcons, TheProgramFoldersOwnIconsLoadFirstInTheirOrder)
{
    PdkDictionaryIcons icons;
    ASSERT_GE(pdkactions::LoadDictionaryIcons(Utf8ToWide(PDK_BUILD_ROOT "/skin"), icons), 4);
    EXPECT_EQ(icons.names.substr(0, 23), u"dict0;book1;book2;list;");
    for (INT position = 0; position < 4; ++position)
        EXPECT_EQ(WidthOf(pdkactions::DictionaryIcon(icons, position)), 16) << position;
}

TEST(DictionaryListIcons, TheNameListGrowsBeyondAnyFixedSize)
{
    PdkDictionaryIcons icons;
    const auto png = PngOfWidth(1);
    for (int i = 0; i < 300; ++i) {
        const std::u16string name = u"dictionary-with-a-long-icon-name-" + Utf8ToWide(std::to_string(i));
        ASSERT_TRUE(pdkactions::AddDictionaryIcon(icons, name, png));
    }
    EXPECT_EQ(pdkactions::DictionaryIconId(icons, u"dictionary-with-a-long-icon-name-299"), 299);
    EXPECT_GT(icons.names.size(), 10000u);
    // A name once loaded keeps its position; bytes that are not a picture add nothing.
    EXPECT_FALSE(pdkactions::AddDictionaryIcon(icons, u"dictionary-with-a-long-icon-name-0", png));
    const std::uint8_t header[] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(pdkactions::AddDictionaryIcon(icons, u"cut", header));
    EXPECT_EQ(icons.images.size(), 300u);
}

TEST(DictionaryListRows, TheFirstNineSetsCarryTheirAltDigitHint)
{
    // The short form of the pair after a "|" is the stored name's, not the row's.
    EXPECT_EQ(pdkactions::SetRowText(u"English - German|EN-DE", 0), u"English - German\tAlt+1 ");
    EXPECT_EQ(pdkactions::SetRowText(u"|EN-DE", 1), u"\tAlt+2 ");
    EXPECT_EQ(pdkactions::SetRowText(u"Nine", 8), u"Nine\tAlt+9 ");
    EXPECT_EQ(pdkactions::SetRowText(u"Ten", 9), u"Ten");
    EXPECT_EQ(pdkactions::SetRowText(u"", 70), u"");
}

TEST(DictionaryListRatios, NothingIsComputedWhileASplitHasNoExtent)
{
    struct Case {
        double ratio;
        INT extent;
        std::optional<INT> position;
    };
    const Case cases[] = {
        {50, 400, 200},
        {33.3, 300, 99},
        {150, 200, 200}, // a saved ratio is clamped to 100
        {-20, 200, 0},
        {50, 0, std::nullopt}, // a minimised window, the first layout
        {50, -7, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 300, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        SCOPED_TRACE(c.extent);
        EXPECT_EQ(pdkactions::PositionOfRatio(c.ratio, c.extent), c.position);
    }
    EXPECT_EQ(pdkactions::RatioOfPosition(100, 400), 25.0);
    EXPECT_EQ(pdkactions::RatioOfPosition(900, 400), 100.0);
    EXPECT_FALSE(pdkactions::RatioOfPosition(100, 0));
}

TEST_F(DictionaryList, TheSetsListDropsDownUnderItsButtonWithOneRowPerSet)
{
    ASSERT_GE(m_document->GetOptions().setCount, 2);
    Run(u"ShowDictList", {{u"show", u"true"}});
    ASSERT_TRUE(m_dictionaryList.setsFrame);
    ASSERT_TRUE(m_dictionaryList.setsList);
    EXPECT_TRUE(m_dictionaryList.setsFrame->IsVisible(false));
    ASSERT_EQ(m_dictionaryList.setRows.size(), std::size_t(m_document->GetOptions().setCount));
    // The names as the title shows them, and the list wide enough for the widest.
    EXPECT_EQ(m_dictionaryList.setRows[0], u"English - German\tAlt+1 ");
    EXPECT_EQ(m_dictionaryList.setRows[1], u"German - English\tAlt+2 ");
    RECT listClient {};
    GetClientRect(m_dictionaryList.setsList->GetSafeHwnd(), &listClient);
    EXPECT_GE(listClient.right - listClient.left, m_dictionaryList.setsList->ComputeMaxItemWidth());
    EXPECT_EQ(m_dictionaryList.setsList->GetSelectedIndex(), m_document->GetOptions().activeSet);
    // Its corner lies 3 pixels left of and above the anchor's bottom-left corner.
    RECT anchor {};
    RECT frame {};
    ASSERT_TRUE(pdkpanels::ScreenRect(pdkpanels::ByName<CKvContainer>(u"Dicts"), &anchor));
    ASSERT_TRUE(GetWindowRect(m_dictionaryList.setsFrame->GetSafeHwnd(), &frame));
    EXPECT_EQ(frame.left, anchor.left - 3);
    EXPECT_EQ(frame.top, anchor.bottom - 3);
    EXPECT_GT(frame.bottom - frame.top, 2 * m_dictionaryList.setsList->GetRowHeight());
    // Shown again it is refilled, not appended to.
    Run(u"ShowDictList", {{u"show", u"true"}});
    EXPECT_EQ(m_dictionaryList.setsList->GetModel()->GetCount(), m_document->GetOptions().setCount);
    Run(u"ShowDictList", {{u"show", u"false"}});
    EXPECT_FALSE(m_dictionaryList.setsFrame->IsVisible(false));
}

// The appendix list under "Appe": the grammar item while the set has a grammar; a click on it
// fills the results tree with the grammar's chapters and closes the list.
TEST_F(DictionaryList, TheAppendixListOffersTheGrammarUnderItsButton)
{
    ASSERT_TRUE(m_document->GetDisplayFlags() & pdkactions::kGrammarBit);
    auto* appe = pdkpanels::ByName<CKvToggleButton>(u"Appe");
    ASSERT_TRUE(appe);
    // As a click on the button does: it is selected and the list drops down.
    appe->SetSelected(true, true);
    auto* frame = pdkpanels::ByName<CKvFrame>(u"AppeListFrame");
    auto* gram = pdkpanels::ByName<CKvToggleButton>(u"Gram");
    ASSERT_TRUE(frame && gram);
    EXPECT_TRUE(frame->IsVisible(false));
    EXPECT_TRUE(gram->IsVisible(false));
    EXPECT_FALSE(gram->IsSelected());
    EXPECT_EQ(pdkactions::AppendixItems(), gram->GetParentComponent());
    RECT anchor {};
    RECT placed {};
    ASSERT_TRUE(pdkpanels::ScreenRect(appe, &anchor));
    ASSERT_TRUE(GetWindowRect(frame->GetSafeHwnd(), &placed));
    EXPECT_EQ(placed.left, anchor.left - 3);
    EXPECT_EQ(placed.top, anchor.bottom - 3);
    // One item: its height and 2, its width, and the border.
    const pdkpanels::Insets insets = pdkpanels::FrameInsets(frame);
    EXPECT_EQ(placed.bottom - placed.top, gram->GetPreferredHeight() + 2 + insets.top + insets.bottom);
    EXPECT_EQ(placed.right - placed.left, gram->GetPreferredWidth() + insets.left + insets.right);

    // The grammar item clicked: the chapters of the sample's grammar fill the results tree, in
    // their order, and the list closes with its button up.
    SendMessageW(gram->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(gram->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(m_document->IsGrammarMode());
    EXPECT_TRUE(gram->IsSelected());
    EXPECT_FALSE(frame->IsVisible(false));
    EXPECT_FALSE(appe->IsSelected());
    ASSERT_TRUE(m_parts.findTree && m_parts.gramTab);
    EXPECT_TRUE(m_parts.gramTab->IsSelected());
    std::vector<std::u16string> chapters;
    CKvTree* tree = m_parts.findTree;
    for (KvTreeNode node = tree->GetFirstChild(kTreeNodeRoot); node;
         node = tree->GetNextSibling(node))
    {
        WCHAR text[256] = {};
        tree->GetItemText(node, text, 255);
        chapters.emplace_back(text);
    }
    EXPECT_EQ(chapters, (std::vector<std::u16string> {u"Adjectives: comparison", u"Articles",
                            u"Nouns: the plural", u"Verbs: the past tense",
                            u"Verbs: the present tense"}));

    // A chapter chosen in the list shows its entry and the list stays as it is (the tree is not
    // emptied under the click that chose it).
    const KvTreeNode first = tree->GetFirstChild(kTreeNodeRoot);
    const auto* chapter = dynamic_cast<const tree_data*>(tree->GetItemData(first));
    ASSERT_TRUE(chapter);
    m_document->ShowEntry(chapter->GetId(), CPdkDoc::kShowFound, CPdkDoc::kShowIndex, nullptr);
    EXPECT_EQ(m_document->GetOptions().context.currentEntry, std::uint32_t(chapter->GetId()));
    EXPECT_EQ(tree->GetFirstChild(kTreeNodeRoot), first);
    EXPECT_TRUE(m_document->IsGrammarMode());

    // Opened again, the item shows the mode; a second click leaves the grammar.
    appe->SetSelected(true, true);
    EXPECT_TRUE(frame->IsVisible(false));
    EXPECT_TRUE(gram->IsSelected());
    SendMessageW(gram->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(gram->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_FALSE(m_document->IsGrammarMode());
    EXPECT_FALSE(frame->IsVisible(false));
    EXPECT_TRUE(m_parts.entries->IsSelected());

    // A set without a grammar has nothing to offer: no empty list drops down, the button comes
    // back up.
    DocConfigSet("Dict", 1, "German - English|DE-EN:de:en:*de-en-sample::*en-de-sample:");
    ASSERT_TRUE(m_document->SelectDictionarySet(1));
    ASSERT_FALSE(m_document->GetDisplayFlags() & pdkactions::kGrammarBit);
    appe->SetSelected(true, true);
    EXPECT_FALSE(frame->IsVisible(false));
    EXPECT_FALSE(gram->IsVisible(false));
    EXPECT_FALSE(appe->IsSelected());
    Run(u"ShowAppeList", {{u"show", u"false"}});
    EXPECT_FALSE(frame->IsVisible(false));
}

// The find panel's "Grammar" tab lists the set's grammar chapters in the results tree, its
// "Found" tab the search's results again; the appendix list's grammar item presses the tab that
// shows what the tree holds.
TEST_F(DictionaryList, TheGrammarTabListsTheChaptersAndTheFoundTabTheResults)
{
    ASSERT_TRUE(m_document->GetDisplayFlags() & pdkactions::kGrammarBit);
    ASSERT_TRUE(m_parts.findTree && m_parts.findTabbedPanel);
    auto* found = dynamic_cast<CKvToggleButton*>(m_parts.findTabBtn);
    auto* grammar = dynamic_cast<CKvToggleButton*>(m_parts.gramTabBtn);
    // The appendix list dropped down (as its button's click does), which makes its item.
    auto* appe = pdkpanels::ByName<CKvToggleButton>(u"Appe");
    ASSERT_TRUE(appe);
    appe->SetSelected(true, true);
    auto* item = pdkpanels::ByName<CKvToggleButton>(u"Gram");
    ASSERT_TRUE(found && grammar && item);
    CKvTree* tree = m_parts.findTree;
    const auto firstRow = [tree] {
        WCHAR text[256] = {};
        if (KvTreeNode node = tree->GetFirstChild(kTreeNodeRoot))
            tree->GetItemText(node, text, 255);
        return std::u16string(text);
    };
    m_document->FindWord(u"cat", 0, 0, 0);
    const std::u16string results = firstRow();
    ASSERT_FALSE(results.empty());
    struct Case {
        const char* name;
        CKvToggleButton* button; // selected as a click does
        bool grammarMode;
        CKvToggleButton* pressed;
        CKvToggleButton* released;
    };
    const Case cases[] = {
        {"grammar tab", grammar, true, grammar, found},
        {"found tab", found, false, found, grammar},
        {"appendix item", item, true, grammar, found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.button->SetSelected(true, true);
        EXPECT_EQ(m_document->IsGrammarMode(), c.grammarMode);
        EXPECT_EQ(m_parts.findTabbedPanel->GetSelectedIndex(), 0) << "the tree's page";
        EXPECT_EQ(firstRow(), c.grammarMode ? u"Adjectives: comparison" : results);
        EXPECT_TRUE(c.pressed->IsSelected());
        EXPECT_FALSE(c.released->IsSelected());
    }
    // The item's second click leaves the grammar: the found tab is pressed again.
    item->SetSelected(false, true);
    EXPECT_FALSE(m_document->IsGrammarMode());
    EXPECT_TRUE(found->IsSelected());
    EXPECT_FALSE(grammar->IsSelected());
    EXPECT_EQ(firstRow(), results);
}

// While the grammar mode is on, the results tree is the grammar's: a search of any kind shows its
// entry and leaves the chapters listed (it does not leave the tree empty); leaving the mode
// lists the last search's results.
TEST_F(DictionaryList, SearchesKeepTheGrammarListUntilTheModeEnds)
{
    ASSERT_TRUE(m_document->GetDisplayFlags() & pdkactions::kGrammarBit);
    ASSERT_TRUE(m_parts.findTree && m_parts.dictEntry);
    CKvTree* tree = m_parts.findTree;
    const auto rows = [tree] {
        std::vector<std::u16string> texts;
        for (KvTreeNode node = tree->GetFirstChild(kTreeNodeRoot); node;
             node = tree->GetNextSibling(node)) {
            WCHAR text[256] = {};
            tree->GetItemText(node, text, 255);
            texts.emplace_back(text);
        }
        return texts;
    };
    m_document->SetGrammarMode(true);
    const std::vector<std::u16string> chapters = rows();
    ASSERT_EQ(chapters.size(), 5u);
    struct Case {
        const char* name;
        std::function<void()> search;
    };
    const Case cases[] = {
        {"lookup", [&] { m_document->FindWord(u"cat", 0, 0, 0); }},
        {"full text", [&] { m_document->AdvancedSearch(u"house", 0, u"", u""); }},
        {"wildcard", [&] { m_document->AdvancedSearch(u"ca*", 1, nullptr, nullptr); }},
        {"anagram", [&] { m_document->AdvancedSearch(u"tac", 2, nullptr, nullptr); }},
        {"nothing found", [&] { m_document->FindWord(u"qqqzzz", 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.search();
        EXPECT_TRUE(m_document->IsGrammarMode());
        EXPECT_EQ(rows(), chapters);
    }
    m_document->FindWord(u"cat", 0, 0, 0);
    EXPECT_NE(m_parts.dictEntry->GetEntryIndex(), 0u);
    m_document->SetGrammarMode(false);
    const std::vector<std::u16string> results = rows();
    ASSERT_FALSE(results.empty());
    EXPECT_NE(results, chapters);
}

// A skin with none of the panels' components: every action runs as a no-op.
class DictionaryListWithoutPanels : public PanelsTest {
protected:
    void SetUp() override
    {
        pdkactions::ResetTranslateActions();
        InstallRecords(true);
        for (const PdkActionRow& row : PdkApplicationActions())
            m_script.RegisterAction(row.name, row.handler);
        StartPanels("<skin><frame name=\"Main\" type=\"main\" width=\"300\" height=\"200\">"
                    "<panel name=\"Nothing\"/></frame></skin>");
    }
};

TEST_F(DictionaryListWithoutPanels, EveryStepIsANoOp)
{
    for (const char16_t* action : {u"ShowDictList", u"ShowAppeList", u"HidePanel", u"ShowGram",
             u"ResetRatio", u"SelDef", u"MyChangeLang", u"Switch2Easy", u"ViewMini",
             u"InitDictSet", u"AddNewDictSet", u"DeleteDictSet", u"InitDictOrd", u"ListItemUp",
             u"ListItemLeft", u"ApplyDictOrd", u"ShowUsrDict", u"ShowUsrThm", u"NewUsrThm",
             u"DelUsrThm", u"DoneUsrThm", u"FillKeybs", u"SetActKeyb", u"ChangeLocalize"}) {
        SCOPED_TRACE(toolkittest::Narrow(action));
        Run(action, {{u"show", u"true"}, {u"pos", u"300"}, {u"id", u"0"}, {u"easy", u"true"},
                        {u"list", u"DictList"}, {u"tree", u"DictListSel"}, {u"combo", u"LangCombo"}});
    }
    EXPECT_FALSE(m_dictionaryList.setsFrame);
    EXPECT_FALSE(m_miniWindow.miniFrame);
    EXPECT_FALSE(m_miniWindow.mini); // no mini window: the main frame stays
    EXPECT_FALSE(m_userPanels.dictionary.frame);
    EXPECT_TRUE(m_document->IsOpen());
}

TEST_F(DictionaryList, HidePanelSwitchesTheToolBarAtItsThreshold)
{
    ASSERT_TRUE(m_parts.toolbar && m_parts.toolbar2 && m_parts.toolSplit);
    m_parts.mainFrame->SetVisible(true, false, false);
    m_parts.dictCombo->AddItem(u"house", nullptr, false);
    struct Case {
        const char* stored; // "WinSplit"
        std::u16string pos;
        bool compact;
        INT toolSplit; // -1: unchecked
    };
    const Case cases[] = {
        {"", u"100", true, 100},
        {"", u"135", false, 135},
        {"", u"136", false, 136},
        {"135", u"-1", false, 136}, // 135 is not above the threshold: the position stays
        {"150", u"-1", false, 150},
        {"12abc", u"-1", false, 150},
        {"999999", u"-1", false, -1}, // clamped to the split's extent
        {"", u"0", true, 2}, // half the divider stays inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + toolkittest::Narrow(c.pos));
        DocConfigSet("WinSplit", 0, c.stored);
        Run(u"HidePanel", {{u"pos", c.pos}});
        EXPECT_EQ(m_parts.toolbar2->IsVisible(false), c.compact);
        EXPECT_EQ(m_parts.toolbar->IsVisible(false), !c.compact);
        EXPECT_EQ(m_parts.secondLayout != 0, c.compact);
        if (c.toolSplit >= 0)
            EXPECT_EQ(m_parts.toolSplit->GetDividerLocation(), c.toolSplit);
        else
            EXPECT_LE(m_parts.toolSplit->GetDividerLocation(),
                pdkactions::SplitExtent(m_parts.toolSplit));
    }
    // The history went across to the compact tool bar's combo box when it switched.
    EXPECT_EQ(m_parts.dictCombo2->GetItemCount(), 1);
    // "pos" -2 stores the position and collapses.
    Run(u"HidePanel", {{u"pos", u"180"}});
    const std::string before = std::to_string(m_parts.toolSplit->GetDividerLocation());
    Run(u"HidePanel", {{u"pos", u"-2"}});
    EXPECT_EQ(DocConfigGet("WinSplit", 0), before);
    EXPECT_TRUE(m_parts.toolbar2->IsVisible(false));
}

// The compact tool bar, shown once the side panels are hidden, has a button of its own that
// brings them back (the full bar's toggle is hidden with that bar), and it holds the full bar's
// find, help, settings and close buttons on its one row at the main frame's usual width.
TEST_F(DictionaryList, TheCompactToolBarBringsTheSidePanelsBack)
{
    ASSERT_TRUE(m_parts.toolbar && m_parts.toolbar2 && m_parts.toolSplit);
    const HWND main = m_parts.mainFrame->GetSafeHwnd();
    SetWindowPos(main, nullptr, 0, 0, 960, 600, SWP_NOZORDER);
    m_parts.mainFrame->SetVisible(true, false, false);
    Run(u"HidePanel", {{u"pos", u"0"}});
    headless::RunUntilIdle();
    ASSERT_TRUE(m_parts.toolbar2->IsVisible(false));
    RECT bar {};
    GetWindowRect(m_parts.toolbar2->GetClientWindow(), &bar);
    for (const char16_t* name : {u"ShowSplit2", u"FindBtn2", u"OptBtn2", u"HelpBtn2", u"SettBtn2",
             u"AboutBtn2", u"CloseBtn2"}) {
        SCOPED_TRACE(toolkittest::Narrow(name));
        auto* button = pdkpanels::ByName<CKvContainer>(name);
        ASSERT_TRUE(button);
        RECT face {};
        GetWindowRect(button->GetClientWindow(), &face);
        EXPECT_EQ(face.top - bar.top, 4);
        EXPECT_LE(face.right, bar.right);
    }
    auto* show = pdkpanels::ByName<CKvContainer>(u"ShowSplit2");
    RECT face {};
    GetWindowRect(show->GetClientWindow(), &face);
    const POINT middle {(face.left + face.right) / 2, (face.top + face.bottom) / 2};
    headless::MoveMouse(middle);
    headless::Press(headless::Left, true, middle);
    headless::RunUntilIdle();
    headless::Press(headless::Left, false, middle);
    headless::RunUntilIdle();
    EXPECT_TRUE(m_parts.toolbar->IsVisible(false));
    EXPECT_FALSE(m_parts.toolbar2->IsVisible(false));
    EXPECT_EQ(m_parts.secondLayout, 0);
    EXPECT_GT(m_parts.toolSplit->GetDividerLocation(), 135);
}

TEST_F(DictionaryList, RatiosAreResetByTheirIdsOnlyAndKeptThroughASizeChange)
{
    m_dictionaryList.ratios[0] = 10;
    m_dictionaryList.ratios[1] = 20;
    m_dictionaryList.ratios[2] = 30;
    Run(u"ResetRatio", {{u"id", u"2103"}});
    EXPECT_EQ(m_dictionaryList.ratios[1], 20);
    Run(u"ResetRatio", {{u"id", u"2101"}});
    EXPECT_EQ(m_dictionaryList.ratios[1], 0);
    EXPECT_EQ(m_dictionaryList.ratios[2], 30);
    Run(u"ResetRatio", {{u"id", u"2102"}});
    EXPECT_EQ(m_dictionaryList.ratios[2], 0);
    Run(u"HidePanel", {{u"pos", u"200"}});
    EXPECT_EQ(m_dictionaryList.ratios[0], 0);

    // With "ResNavi" the full-text split keeps its ratio: 50 % of its extent.
    ASSERT_TRUE(m_parts.ftxSplit);
    m_document->SetViewOptions(m_document->GetViewOptions() | pdkactions::kViewResNavi);
    m_dictionaryList.ratios[2] = 50;
    const INT extent = pdkactions::SplitExtent(m_parts.ftxSplit);
    pdkactions::SplitResized(m_parts.ftxSplit);
    if (extent > 0) {
        EXPECT_NEAR(m_parts.ftxSplit->GetDividerLocation(), extent / 2, 3);
    }
    // A split that has no extent yet is left alone.
    m_dictionaryList.ratios[1] = 40;
    pdkactions::SplitResized(m_parts.relsSplit);
    EXPECT_EQ(m_dictionaryList.ratios[1], 40);
}

TEST_F(DictionaryList, SelDefSwitchesTheSetClosesTheListAndLooksTheWordUpAgain)
{
    Run(u"ShowDictList", {{u"show", u"true"}});
    m_parts.dictEdit->SetText(u"house", false);
    Run(u"SelDef", {{u"id", u"1"}});
    EXPECT_FALSE(m_dictionaryList.setsFrame->IsVisible(false));
    EXPECT_EQ(m_document->GetOptions().activeSet, 1);
    EXPECT_EQ(m_document->GetTitle().rfind(u"German - English", 0), 0u);
    EXPECT_NE(m_document->GetTitle().find(CPdkDoc::kTitleSuffix), std::u16string::npos);
    EXPECT_EQ(m_document->GetLastWord(), u"house");
    // A set that does not exist changes nothing.
    Run(u"SelDef", {{u"id", u"7"}});
    EXPECT_EQ(m_document->GetOptions().activeSet, 1);
    Run(u"SelDef", {{u"id", u"0"}});
    EXPECT_EQ(m_document->GetOptions().activeSet, 0);
}

TEST_F(DictionaryList, SelDefWithoutAWordShowsTheNewSetsWordListAndNoEntry)
{
    ASSERT_TRUE(m_parts.wordList && m_parts.wordList->GetModel() && m_parts.dictEntry);
    CKvListDataModel* model = m_parts.wordList->GetModel();
    // A row past the list's first ones, which may be marks rather than words.
    constexpr INT kRow = 20;
    const auto rowText = [&] {
        std::array<WCHAR, 256> text {};
        const WCHAR* row = model->GetItemText(kRow, text.data(), INT(text.size()));
        return std::u16string(row ? row : u"");
    };
    // A row of both sets' first directions, read straight after a switch to each.
    const std::u16string english = rowText();
    Run(u"SelDef", {{u"id", u"1"}});
    const std::u16string german = rowText();
    ASSERT_FALSE(english.empty());
    ASSERT_NE(english, german);
    Run(u"SelDef", {{u"id", u"0"}});
    ASSERT_EQ(rowText(), english);

    // A German word in the English-German set: the lists go to its second direction.
    m_parts.dictEdit->SetText(u"Haus", false);
    ASSERT_GT(m_document->FindWordIn(u"Haus", 0, nullptr), 0);
    ASSERT_EQ(rowText(), german);
    const EntryId haus = m_parts.dictEntry->GetEntryIndex();
    ASSERT_NE(haus, EntryId(0));
    // Switched with an empty search field, the German-English set lists its German words, from
    // the top, and no entry of the old set stays in view.
    m_parts.dictEdit->SetText(u"", false);
    Run(u"SelDef", {{u"id", u"1"}});
    EXPECT_EQ(rowText(), german);
    EXPECT_EQ(m_parts.wordList->GetSelectedIndex(), -1);
    EXPECT_NE(m_parts.dictEntry->GetEntryIndex(), haus);
    // And back: the English words again.
    Run(u"SelDef", {{u"id", u"0"}});
    EXPECT_EQ(rowText(), english);
    EXPECT_NE(m_parts.dictEntry->GetEntryIndex(), haus);
}

// Every click on the direction button turns the direction round, also while the word shown
// belongs to the other language, and the button comes back up each time.
TEST_F(DictionaryList, EveryClickOnTheDirectionButtonTurnsTheDirection)
{
    CKvToggleButton* button = m_parts.chngLng;
    ASSERT_TRUE(button);
    const DictContext& context = m_document->GetOptions().context;
    m_document->FindWord(u"Katze", 0, 0, 0);
    ASSERT_EQ(context.direction, 1);
    for (const int direction : {0, 1, 0}) {
        SCOPED_TRACE(direction);
        SendMessageW(button->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(button->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(context.direction, direction);
        EXPECT_FALSE(button->IsSelected());
    }
}

} // namespace
} // namespace pdkdoctest
