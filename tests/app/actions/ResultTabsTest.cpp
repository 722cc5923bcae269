// The sample skin's tabs clicked as a user clicks them: each tab runs its actions once, is drawn
// pressed while the others are released, and shows its page; code that switches what a page shows
// presses the tab of that page without running the tabs' actions.

#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"
#include "framework/base/TextMarkup.h"
#include "platform/headless/Headless.h"
#include "skin/actions/KvActionFrame.h"
#include "tests/app/actions/PanelsFixture.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvContainerListener.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/lists/CKvTreeView.h"
#include "toolkit/models/CKvTreeDataModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pdkdoctest {
namespace {

// How often each counted action ran since the last reset.
std::map<std::u16string, int>& Runs()
{
    static std::map<std::u16string, int> runs;
    return runs;
}

template <const char16_t* Name, KvActionHandler Handler> WCHAR* Counted(CKvMapStringToPtr* params, void* context)
{
    ++Runs()[Name];
    return Handler(params, context);
}

constexpr char16_t kSelectTab[] = u"SelectTab";
constexpr char16_t kInitDictOrd[] = u"InitDictOrd";
constexpr char16_t kApplyDictOrd[] = u"ApplyDictOrd";

class ResultTabs : public PanelsTest {
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        m_script.RegisterAction(kSelectTab, &Counted<kSelectTab, &pdkactions::SelectTab>);
        m_script.RegisterAction(kInitDictOrd, &Counted<kInitDictOrd, &pdkactions::InitDictOrd>);
        m_script.RegisterAction(kApplyDictOrd, &Counted<kApplyDictOrd, &pdkactions::ApplyDictOrd>);
        Runs().clear();
    }

    CKvToggleButton* Tab(const WCHAR* name)
    {
        return dynamic_cast<CKvToggleButton*>(m_builder->FindComponent(name));
    }
    // A press and a release inside the button, as the mouse gives them.
    static void Click(CKvToggleButton* tab)
    {
        ASSERT_TRUE(tab);
        SendMessageW(tab->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(tab->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    // The names of the pressed tabs among the given ones.
    std::vector<std::u16string> Pressed(std::initializer_list<const WCHAR*> names)
    {
        std::vector<std::u16string> pressed;
        for (const WCHAR* name : names)
            if (CKvToggleButton* tab = Tab(name); tab && tab->IsSelected())
                pressed.emplace_back(name);
        return pressed;
    }
    std::vector<std::u16string> PressedSideTabs()
    {
        return Pressed({u"Entries", u"FtxTab", u"DictsTab", u"MisType", u"MisIndex", u"GramTab"});
    }
    std::vector<std::u16string> PressedFindTabs()
    {
        return Pressed({u"FindTabBtn", u"RelsTabBtn", u"GramTabBtn"});
    }
    // The texts of a tree's top-level items.
    static std::vector<std::u16string> TopTexts(CKvTree* tree)
    {
        std::vector<std::u16string> texts;
        for (KvTreeNode item = tree ? tree->GetFirstChild(kTreeNodeRoot) : nullptr; item;
             item = tree->GetNextSibling(item)) {
            std::u16string text(256, u'\0');
            tree->GetItemText(item, text.data(), INT(text.size()));
            texts.push_back(text.c_str());
        }
        return texts;
    }
    static bool Holds(const std::vector<std::u16string>& texts, std::u16string_view part)
    {
        for (const std::u16string& text : texts)
            if (text.find(part) != std::u16string::npos)
                return true;
        return false;
    }
    static std::u16string ComboText(CKvComboBox* combo)
    {
        std::u16string text(64, u'\0');
        if (combo)
            combo->GetText(text.data(), INT(text.size()));
        return text.c_str();
    }
    INT FindPage()
    {
        auto* pages = dynamic_cast<CKvTabbedPanel*>(m_builder->FindComponent(u"FindTabbedPanel"));
        return pages ? pages->GetSelectedIndex() : -2;
    }
    // The index of the side page the named component stands on; -1 when it stands on none.
    INT SidePageOf(const WCHAR* name)
    {
        auto* pages = dynamic_cast<CKvTabbedPanel*>(m_builder->FindComponent(u"SidePages"));
        CKvContainer* child = dynamic_cast<CKvContainer*>(m_builder->FindComponent(name));
        while (pages && child && child->GetParentComponent() != pages)
            child = child->GetParentComponent();
        for (INT i = 0; pages && child && i < pages->GetLayout()->GetComponentCount(); ++i)
            if (pages->GetLayout()->GetComponent(i) == child)
                return i;
        return -1;
    }
};

// The side tabs: the results tree shows what the pressed tab names, whether the user or the
// program chose it; the program's choice runs no tab action.
TEST_F(ResultTabs, SideTabsShowTheirListInTheResultsTree)
{
    // At start the tree lists the set's dictionaries, under their tab.
    m_document->FillDictionaryTree();
    EXPECT_EQ(PressedSideTabs(), std::vector<std::u16string> {u"DictsTab"});
    EXPECT_TRUE(Holds(TopTexts(m_parts.findTree), u"Sample dictionary")) << "the dictionaries listed";
    // A lookup lists its results under the results' tab.
    m_document->FindWord(u"house", 0, 0, 0);
    EXPECT_EQ(PressedSideTabs(), std::vector<std::u16string> {u"Entries"});
    const std::vector<std::u16string> results = TopTexts(m_parts.findTree);
    ASSERT_FALSE(results.empty());
    EXPECT_FALSE(Holds(results, u"Sample dictionary"));
    EXPECT_EQ(Runs()[kSelectTab], 0) << "the program's choice runs no tab action";

    // The user's clicks: each runs its tab's action once and brings its list.
    struct Case {
        const WCHAR* tab;
        const char16_t* shown; // a text the tree then holds
        bool dictionaries;
    };
    const Case cases[] = {
        {u"DictsTab", u"Sample dictionary", true},
        {u"Entries", u"house", false},
        {u"DictsTab", u"Sample dictionary", true},
    };
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.tab));
        Click(Tab(c.tab));
        EXPECT_EQ(Runs()[kSelectTab], ++runs);
        EXPECT_EQ(PressedSideTabs(), std::vector<std::u16string> {c.tab});
        const std::vector<std::u16string> shown = TopTexts(m_parts.findTree);
        EXPECT_TRUE(Holds(shown, c.shown));
        EXPECT_EQ(Holds(shown, u"Sample dictionary"), c.dictionaries);
    }
    // A click on the pressed tab changes nothing and runs nothing.
    Click(Tab(u"DictsTab"));
    EXPECT_EQ(Runs()[kSelectTab], runs);
    EXPECT_EQ(PressedSideTabs(), std::vector<std::u16string> {u"DictsTab"});
    // The dictionaries' list left the search's results as they were.
    Click(Tab(u"Entries"));
    EXPECT_EQ(TopTexts(m_parts.findTree), results);
}

// The results tree draws its lines' mark-up; their tooltips show the lines as text, for the
// dictionaries' list as for a lookup's results.
TEST_F(ResultTabs, ResultLinesShowTheirPlainTextAsTooltip)
{
    struct Case {
        const char* what;
        std::function<void()> fill;
        const char16_t* holds; // a text one of the tooltips holds
    };
    const Case cases[] = {
        {"the dictionaries", [this] { m_document->FillDictionaryTree(); }, u"Sample dictionary"},
        {"a lookup", [this] { m_document->FindWord(u"house", 0, 0, 0); }, u"house"},
    };
    CKvTree* tree = m_parts.findTree;
    ASSERT_TRUE(tree && tree->GetTreeView());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        std::vector<std::u16string> tips;
        bool markedUp = false;
        for (KvTreeNode item = tree->GetFirstChild(kTreeNodeRoot); item; item = tree->GetNextSibling(item)) {
            const WCHAR* own = tree->GetModel()->GetItemText(item, nullptr, -1);
            markedUp = markedUp || (own && std::u16string_view(own).find(kMarkupCode) != std::u16string_view::npos);
            const std::u16string tip = tree->GetTreeView()->ToolTipTextOf(item);
            EXPECT_EQ(tip.find(kMarkupCode), std::u16string::npos) << toolkittest::Narrow(tip.c_str());
            EXPECT_FALSE(tip.empty());
            tips.push_back(tip);
        }
        EXPECT_TRUE(markedUp) << "the lines carry mark-up";
        EXPECT_TRUE(Holds(tips, c.holds));
    }
}

// The side tabs beyond the words: a typed word fills the full-text, similar-words and index lists,
// offers the tabs whose lists hold something, and a click turns the side pages to that tab's list
// and lists it in the results tree; a row chosen there shows its entry. The next word refills
// them, and a word with nothing for a list takes its tab away.
TEST_F(ResultTabs, SideTabsBeyondTheWordsShowTheTypedWordsLists)
{
    auto* pages = dynamic_cast<CKvTabbedPanel*>(m_builder->FindComponent(u"SidePages"));
    ASSERT_TRUE(pages);
    auto list = [&](const WCHAR* name) {
        return dynamic_cast<CKvListExt*>(m_builder->FindComponent(name));
    };
    auto rows = [&](const WCHAR* name) {
        std::vector<std::u16string> texts;
        CKvListExt* shown = list(name);
        CKvListDataModel* model = shown ? shown->GetModel() : nullptr;
        for (INT i = 0; model && i < model->GetCount(); ++i) {
            std::u16string text(256, u'\0');
            model->GetItemText(i, text.data(), INT(text.size()));
            texts.push_back(text.c_str());
        }
        return texts;
    };
    struct Case {
        const WCHAR* tab;
        INT position;
        const WCHAR* list;
        const char16_t* holds; // a row the list holds for "house"
    };
    const Case cases[] = {
        {u"FtxTab", 1, u"FtxList", u"home"}, // "home" links to "house" in its text
        {u"MisType", 3, u"MisTypeList", u"mouse"},
        {u"MisIndex", 4, u"MisIndexList", u"ho"},
    };
    m_document->FindWord(u"house", 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.tab));
        ASSERT_TRUE(list(c.list));
        ASSERT_GE(SidePageOf(c.list), 0);
        ASSERT_TRUE(Tab(c.tab)->IsVisible(false)) << "offered";
        // The full-text list is made when its tab is shown.
        Click(Tab(c.tab));
        const std::vector<std::u16string> texts = rows(c.list);
        EXPECT_TRUE(Holds(texts, c.holds));
        EXPECT_EQ(texts.size(), m_document->GetSidePageIds(c.position).size());
        EXPECT_EQ(PressedSideTabs(), std::vector<std::u16string> {c.tab});
        EXPECT_EQ(pages->GetSelectedIndex(), SidePageOf(c.list));
        EXPECT_TRUE(Holds(TopTexts(m_parts.findTree), c.holds));
        // A row chosen shows its entry.
        const INT row = INT(std::find_if(texts.begin(), texts.end(),
                                [&](const std::u16string& t) { return t.find(c.holds) != std::u16string::npos; })
            - texts.begin());
        ASSERT_LT(std::size_t(row), texts.size());
        list(c.list)->SetSelectedIndex(row, true);
        EXPECT_EQ(m_document->GetOptions().context.currentEntry,
            m_document->GetSidePageIds(c.position)[std::size_t(row)]);
    }
    // The results tab brings the word list back.
    Click(Tab(u"Entries"));
    EXPECT_EQ(pages->GetSelectedIndex(), SidePageOf(u"WordList"));
    // Another word refills the lists; the similar words never list the word's own entries.
    m_document->FindWord(u"bank", 0, 0, 0);
    EXPECT_FALSE(Holds(rows(u"MisIndexList"), u"hand"));
    EXPECT_TRUE(Holds(rows(u"MisIndexList"), u"bank"));
    for (const std::u16string& text : rows(u"MisTypeList"))
        EXPECT_NE(text, u"bank");
    // Nothing typed: no list, no tab beyond the words and the dictionaries.
    m_document->FindWord(u"", 0, 0, 0);
    for (const Case& c : cases) {
        EXPECT_TRUE(rows(c.list).empty());
        EXPECT_FALSE(Tab(c.tab)->IsVisible(false));
    }
}

// The side tabs' strip is as high as the rows the shown tabs fill: no empty band under two tabs,
// and a third tab wraps to a row that the strip grows to hold, above the side pages.
TEST_F(ResultTabs, TheSideTabsStripHoldsItsShownTabsAndNoMore)
{
    CKvContainer* strip = m_builder->FindComponent(u"SideTabs");
    CKvContainer* pages = m_builder->FindComponent(u"TreeTab");
    ASSERT_TRUE(strip && pages);
    const auto rectOf = [](CKvContainer* part) {
        RECT rect {};
        GetWindowRect(part->GetClientWindow(), &rect);
        return rect;
    };
    const auto check = [&](int shownTabs) {
        headless::RunUntilIdle();
        const RECT bar = rectOf(strip);
        LONG lowest = bar.top;
        int shown = 0;
        for (const WCHAR* name : {u"Entries", u"FtxTab", u"DictsTab", u"MisType", u"MisIndex", u"GramTab"}) {
            CKvToggleButton* tab = Tab(name);
            if (!tab || !tab->IsVisible(false))
                continue;
            ++shown;
            const RECT face = rectOf(tab);
            EXPECT_TRUE(face.top >= bar.top && face.bottom <= bar.bottom && face.left >= bar.left
                && face.right <= bar.right && face.right > face.left)
                << toolkittest::Narrow(name);
            lowest = std::max(lowest, face.bottom);
        }
        EXPECT_EQ(shown, shownTabs);
        const int rows = (shown + 1) / 2; // two tabs to a row
        EXPECT_EQ(bar.bottom, lowest) << "no empty band under the tabs";
        EXPECT_EQ(rectOf(pages).top, bar.bottom);
        const RECT first = rectOf(Tab(u"Entries"));
        EXPECT_EQ(bar.bottom - bar.top, rows * (first.bottom - first.top) + (rows - 1));
    };
    m_document->FillDictionaryTree();
    check(2); // the results' and the dictionaries' tabs: one row
    // A full-text search that found the word offers its tab and the typed words' tabs: three rows.
    m_document->FindWord(u"house", 0, 0, 0);
    ASSERT_TRUE(Tab(u"FtxTab")->IsVisible(false));
    check(5);
}

// A lookup that shows the side tabs it showed before lays out nothing above them: the panel that
// holds their strip (and the side pages under it) is laid out again only when the tabs fill
// another number of rows, and then the strip takes their height.
TEST_F(ResultTabs, TheSidePanelIsLaidOutOnlyWhenTheTabsTakeOtherRows)
{
    CKvContainer* strip = m_builder->FindComponent(u"SideTabs");
    ASSERT_TRUE(strip && strip->GetParentComponent());
    struct Layouts : CKvContainerListener {
        int count = 0;
        void Resized(CWnd*, INT, INT) override { ++count; }
    } layouts;
    strip->GetParentComponent()->AddContainerListener(&layouts);
    const auto stripHeight = [&] {
        headless::RunUntilIdle();
        RECT rect {};
        GetClientRect(strip->GetClientWindow(), &rect);
        return rect.bottom - rect.top;
    };
    constexpr LONG kRow = 22; // a tab's height; rows one pixel apart
    struct Step {
        const char16_t* word;
        bool laidOut;
        LONG height;
    };
    const Step steps[] = {
        {u"house", true, 3 * kRow + 2}, // the words', the full text's, the dictionaries' and two more
        {u"house", false, 3 * kRow + 2},
        {u"", true, kRow}, // the words' and the dictionaries' tabs
        {u"", false, kRow},
        {u"house", true, 3 * kRow + 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(toolkittest::Narrow(step.word));
        layouts.count = 0;
        m_document->FindWord(step.word, 0, 0, 0);
        EXPECT_EQ(layouts.count > 0, step.laidOut);
        EXPECT_EQ(stripHeight(), step.height);
    }
    strip->GetParentComponent()->RemoveContainerListener(&layouts);
}

// The side pages never keep one tab's list while another tab is pressed: the dictionaries' tab
// lists in the results tree and turns the side pages to its own list; after a new word a page on
// view stays with its tab pressed while the tab is offered, else the word list comes back under
// the results' tab, after a search of the advanced find as after a typed word.
TEST_F(ResultTabs, TheSidePagesFollowThePressedTab)
{
    auto* pages = dynamic_cast<CKvTabbedPanel*>(m_builder->FindComponent(u"SidePages"));
    ASSERT_TRUE(pages);
    ASSERT_GE(SidePageOf(u"WordList"), 0);
    struct Step {
        const char* what;
        std::function<void()> run;
        const WCHAR* pressed;
        const WCHAR* page; // a component of the page shown
    };
    const Step steps[] = {
        {"a word", [&] { m_document->FindWord(u"house", 0, 0, 0); }, u"Entries", u"WordList"},
        {"full text", [&] { Click(Tab(u"FtxTab")); }, u"FtxTab", u"FtxList"},
        {"the dictionaries", [&] { Click(Tab(u"DictsTab")); }, u"DictsTab", u"DictPageList"},
        {"full text again", [&] { Click(Tab(u"FtxTab")); }, u"FtxTab", u"FtxList"},
        {"the next word, with text holding it", [&] { m_document->FindWord(u"home", 0, 0, 0); },
            u"FtxTab", u"FtxList"},
        {"a word no text holds", [&] { m_document->FindWord(u"qqqzz", 0, 0, 0); }, u"Entries",
            u"WordList"},
        {"similar words", [&] { m_document->FindWord(u"house", 0, 0, 0); Click(Tab(u"MisType")); },
            u"MisType", u"MisTypeList"},
        {"the set's dictionaries listed", [&] { m_document->FillDictionaryTree(); }, u"DictsTab",
            u"DictPageList"},
        {"a word's full text", [&] { m_document->FindWord(u"house", 0, 0, 0); Click(Tab(u"FtxTab")); },
            u"FtxTab", u"FtxList"},
        {"a wildcard search of the advanced find",
            [&] { m_document->AdvancedSearch(u"hou*", 1, nullptr, nullptr); }, u"Entries",
            u"WordList"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(PressedSideTabs(), std::vector<std::u16string> {step.pressed});
        EXPECT_EQ(pages->GetSelectedIndex(), SidePageOf(step.page));
    }
}

// The "Related" page is offered only while it has something to show. The default relations
// options leave out the index relations, which are all the sample's words have: "house" then
// has no section and the page is not offered; a relations tree that lists something offers it,
// and a word whose page would be empty turns the find panel back to the found page.
TEST_F(ResultTabs, TheRelatedPageIsOfferedOnlyWithSomethingToShow)
{
    ASSERT_NE(m_document->GetOptions().relationsMask, 0u);
    m_document->FindWord(u"house", 0, 0, 0);
    EXPECT_TRUE(TopTexts(m_parts.relsTree).empty());
    EXPECT_FALSE(Tab(u"RelsTabBtn")->IsVisible(false)) << "an empty page is not offered";
    EXPECT_TRUE(Tab(u"FindTabBtn")->IsVisible(false));

    // Something listed: offered, and chosen.
    m_parts.relsTree->InsertItem(kTreeNodeRoot, kTreeNodeLast, u"related", nullptr, 0);
    m_document->OfferRelatedPage();
    ASSERT_TRUE(Tab(u"RelsTabBtn")->IsVisible(false));
    Click(Tab(u"RelsTabBtn"));
    EXPECT_EQ(FindPage(), 1);

    // The next word's page would be empty: the found page shows.
    m_document->FindWord(u"bank", 0, 0, 0);
    EXPECT_FALSE(Tab(u"RelsTabBtn")->IsVisible(false));
    EXPECT_EQ(FindPage(), 0);
    EXPECT_EQ(PressedFindTabs(), std::vector<std::u16string> {u"FindTabBtn"});
}

// The find panel's tabs share their ids with the side tabs: a click on either row reaches only
// its own tab's actions.
TEST_F(ResultTabs, FindTabsAndSideTabsWithTheSameIdsStayApart)
{
    for (const WCHAR* name : {u"Entries", u"FindTabBtn", u"FtxTab", u"RelsTabBtn", u"DictsTab", u"GramTabBtn"})
        ASSERT_TRUE(Tab(name)) << toolkittest::Narrow(name);
    ASSERT_EQ(Tab(u"Entries")->GetId(), Tab(u"FindTabBtn")->GetId());
    m_document->FindWord(u"house", 0, 0, 0);
    Tab(u"FindTabBtn")->SetSelected(true, true);
    Runs().clear();
    Click(Tab(u"RelsTabBtn"));
    EXPECT_EQ(FindPage(), 1);
    EXPECT_EQ(PressedFindTabs(), std::vector<std::u16string> {u"RelsTabBtn"});
    EXPECT_EQ(PressedSideTabs(), std::vector<std::u16string> {u"Entries"}) << "the side tabs untouched";
    EXPECT_EQ(Runs()[kSelectTab], 0);
    Click(Tab(u"DictsTab"));
    EXPECT_EQ(FindPage(), 1) << "the find panel's page untouched";
    EXPECT_EQ(PressedFindTabs(), std::vector<std::u16string> {u"RelsTabBtn"});
    EXPECT_EQ(Runs()[kSelectTab], 1);
}

// The section tabs above an entry. A pressed tab stands for the "Related" page showing its
// section: off that page the program presses none (a click on a pressed tab would do nothing),
// on it the first section's tab of a new entry, without its actions. A click shows the section in
// the relations tree and turns the find panel to the page; turning back to the found page
// releases the tabs again.
TEST_F(ResultTabs, SectionTabsShowTheirSectionOnTheRelatedPage)
{
    const std::initializer_list<const WCHAR*> sectionTabs {u"SenseTab", u"DerivTab", u"CompTab", u"IndexTab"};
    DocConfigSet("OptRels", 0, "STUMCON*");
    OptLoadSettings(m_document->GetOptions());
    Tab(u"FindTabBtn")->SetSelected(true, true);
    m_document->FindWord(u"house", 0, 0, 0);
    ASSERT_EQ(FindPage(), 0);
    EXPECT_TRUE(Pressed(sectionTabs).empty()) << "no tab pressed off the related page";
    EXPECT_EQ(Runs()[kSelectTab], 0);
    // The sample has no relations file: the index (the headwords around the word) is the section,
    // listed on the page all the same, which is therefore offered.
    CKvToggleButton* tab = Tab(u"IndexTab");
    ASSERT_TRUE(tab->IsVisible(false));
    const std::vector<std::u16string> section = TopTexts(m_parts.relsTree);
    ASSERT_FALSE(section.empty()) << "the section lists the entry's relations";
    EXPECT_TRUE(Tab(u"RelsTabBtn")->IsVisible(false));

    m_parts.relsTree->RemoveAllItems(true);
    Click(tab);
    EXPECT_EQ(Runs()[kSelectTab], 1);
    EXPECT_TRUE(tab->IsSelected());
    EXPECT_EQ(FindPage(), 1);
    EXPECT_EQ(PressedFindTabs(), std::vector<std::u16string> {u"RelsTabBtn"});
    EXPECT_EQ(TopTexts(m_parts.relsTree), section);
    // A click on the pressed tab runs nothing.
    Click(tab);
    EXPECT_EQ(Runs()[kSelectTab], 1);

    // On the related page a new entry's first section is pressed, without its actions.
    m_document->FindWord(u"house", 0, 0, 0);
    EXPECT_EQ(FindPage(), 1);
    EXPECT_EQ(Pressed(sectionTabs), std::vector<std::u16string> {u"IndexTab"});
    EXPECT_EQ(Runs()[kSelectTab], 1);

    // Back on the found page no tab stays pressed, and a click turns to the related page again.
    Click(Tab(u"FindTabBtn"));
    EXPECT_EQ(FindPage(), 0);
    EXPECT_TRUE(Pressed(sectionTabs).empty());
    Click(tab);
    EXPECT_EQ(FindPage(), 1);
    EXPECT_TRUE(tab->IsSelected());
}

// The size values of the section tabs belong to the bar that holds them: its width and a tab
// bar's height while it shows a tab, a folded strip without one. The find panel's "Related" tab
// keeps the size the skin gave it, whether the entry has sections or not.
TEST_F(ResultTabs, TheSectionTabsBarTakesTheirSizeAndTheRelatedTabKeepsItsOwn)
{
    CKvContainer* bar = m_builder->FindComponent(u"SectionTabs");
    CKvToggleButton* related = Tab(u"RelsTabBtn");
    ASSERT_TRUE(bar && related && Tab(u"IndexTab")->GetParentComponent() == bar);
    const auto sizeValues = [](CKvContainer* part) {
        SIZE size {};
        part->GetSizeB(&size);
        return std::pair {size.cx, size.cy};
    };
    const std::pair<LONG, LONG> skinRelated = sizeValues(related);
    struct Step {
        const char* what;
        const char* relations; // the relations options
        bool sections;
    };
    const Step steps[] = {
        {"the default options: no section", nullptr, false},
        {"every relation: the index section", "STUMCON*", true},
        {"back to no section", "", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.relations) {
            DocConfigSet("OptRels", 0, step.relations);
            OptLoadSettings(m_document->GetOptions());
        }
        m_document->FindWord(u"house", 0, 0, 0);
        headless::RunUntilIdle();
        EXPECT_EQ(Tab(u"IndexTab")->IsVisible(false), step.sections);
        EXPECT_EQ(bar->IsVisible(false), step.sections);
        EXPECT_EQ(sizeValues(bar),
            (std::pair<LONG, LONG> {CPdkDoc::kSectionBarWidth,
                step.sections ? CPdkDoc::kSectionBarHeight : CPdkDoc::kSectionBarFolded}));
        EXPECT_EQ(sizeValues(related), skinRelated);
        EXPECT_EQ(related->IsVisible(false), step.sections);
        RECT face {};
        GetClientRect(related->GetSafeHwnd(), &face);
        EXPECT_EQ(face.right - face.left, 90);
        EXPECT_EQ(face.bottom - face.top, 22);
    }
}

// The dictionary sets' direction buttons: the pressed one is the direction the trees show, after a
// click as after the program's own choice; the edited direction is kept before the other shows.
TEST_F(ResultTabs, DirectionButtonsOfTheSetsEditorFollowTheTrees)
{
    ASSERT_TRUE(m_builder->BuildFrame(u"DictSetFrm"));
    auto* frame = dynamic_cast<CKvFrame*>(m_builder->FindComponent(u"DictSetFrm"));
    ASSERT_TRUE(frame);
    SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, 600, 380, SWP_NOZORDER);
    ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    headless::RunUntilIdle();
    CKvToggleButton* from = Tab(u"FromDict");
    CKvToggleButton* to = Tab(u"ToDict");
    ASSERT_TRUE(from && to);
    Run(u"InitDictSet");
    Run(u"InitDictOrd", {{u"way", u"0"}});
    EXPECT_EQ(Pressed({u"FromDict", u"ToDict"}), std::vector<std::u16string> {u"FromDict"});
    EXPECT_EQ(Runs()[kApplyDictOrd], 0);
    // The sample's English-German direction: its dictionary, its grammar and the user's own.
    const std::vector<std::u16string> englishGerman {u"Sample EN-DE", u"Grammar EN", u"Mine EN-DE"};
    const std::vector<std::u16string> germanEnglish {u"Sample DE-EN", u"Mine DE-EN"};
    EXPECT_EQ(TopTexts(m_dictionarySets.inUse), englishGerman);

    // Enabled as the set allows: both directions list a dictionary and the languages differ.
    ASSERT_TRUE(IsWindowEnabled(to->GetSafeHwnd()));
    Click(to);
    EXPECT_EQ(Runs()[kApplyDictOrd], 1);
    EXPECT_EQ(Runs()[kInitDictOrd], 2);
    EXPECT_EQ(Pressed({u"FromDict", u"ToDict"}), std::vector<std::u16string> {u"ToDict"});
    EXPECT_EQ(m_dictionarySets.way, 1);
    EXPECT_EQ(TopTexts(m_dictionarySets.inUse), germanEnglish);

    // The first direction's dictionary switched off is kept when the user turns to it and back.
    Click(from);
    EXPECT_EQ(Pressed({u"FromDict", u"ToDict"}), std::vector<std::u16string> {u"FromDict"});
    m_dictionarySets.inUse->SelectItem(m_dictionarySets.inUse->GetFirstChild(kTreeNodeRoot), false);
    Run(u"ListItemRight");
    Click(to);
    Click(from);
    EXPECT_EQ(TopTexts(m_dictionarySets.inUse),
        std::vector<std::u16string>(englishGerman.begin() + 1, englishGerman.end()));
    EXPECT_EQ(TopTexts(m_dictionarySets.switchedOff), std::vector<std::u16string> {englishGerman[0]});
    // A click on the pressed one runs nothing.
    const int applied = Runs()[kApplyDictOrd];
    Click(from);
    EXPECT_EQ(Runs()[kApplyDictOrd], applied);

    // The language boxes show the chosen set's languages, the second set's after the list's choice
    // (the list runs the first direction's "InitDictOrd").
    EXPECT_EQ(ComboText(m_dictionarySets.source), u"en");
    EXPECT_EQ(ComboText(m_dictionarySets.target), u"de");
    Click(to);
    m_dictionarySets.list->SetSelectedIndex(1, false);
    Run(u"InitDictOrd", {{u"way", u"0"}});
    EXPECT_EQ(ComboText(m_dictionarySets.source), u"de");
    EXPECT_EQ(ComboText(m_dictionarySets.target), u"en");
    EXPECT_EQ(Pressed({u"FromDict", u"ToDict"}), std::vector<std::u16string> {u"FromDict"});
    EXPECT_EQ(TopTexts(m_dictionarySets.inUse), germanEnglish);
}

// The combo boxes of the sample skin show the button that drops their list down: it has room in
// the box, and a click on it opens the list.
TEST_F(ResultTabs, ComboBoxesShowTheirDropDownButton)
{
    ASSERT_TRUE(m_builder->BuildFrame(u"DictSetFrm"));
    for (const WCHAR* name : {u"DictCombo", u"LangCombo", u"SourceCombo", u"TargetCombo"}) {
        SCOPED_TRACE(toolkittest::Narrow(name));
        auto* combo = dynamic_cast<CKvComboBox*>(m_builder->FindComponent(name));
        ASSERT_TRUE(combo && combo->GetButton());
        CKvToggleButton* button = combo->GetButton();
        EXPECT_GE(button->GetPreferredWidth(), 12);
        Click(button);
        EXPECT_TRUE(combo->IsOpen());
        ASSERT_TRUE(combo->GetDropDown());
        EXPECT_TRUE(IsWindowVisible(combo->GetDropDown()->GetSafeHwnd()));
        combo->OpenDropDown(false);
    }
}

} // namespace
} // namespace pdkdoctest
