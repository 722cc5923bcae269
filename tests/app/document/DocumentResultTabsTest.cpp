// The result tabs of the document: the section tabs of an entry (senses, derived words, contents,
// compounds, the index) filled from the engine's relation tree of the entry, on a copy of the
// sample set whose dictionary has a relations file with every kind of relation, and on the plain
// sample (no relations file: the index alone, or no tab at all); and the side tabs' lists in the
// results tree, the extra list (the entries of the set's flagged dictionary) among them, and the
// full-text page worked out when it is shown.

#include "app/document/PdkDoc.h"
#include "app/models/PlainText.h"
#include "app/models/tree_data.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/EntryList.h"
#include "engine/doc/ResultTabs.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/SettingsTable.h"
#include "engine/doc/OptionLetters.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"
#include "tests/app/document/DocumentFixture.h"
#include "tests/app/document/PdkDocFixture.h"
#include "tools/relwriter/RelationWriter.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/lists/CKvTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pdkdoctest {
namespace {

// The relation kinds of the engine's pattern that give every tab: senses (s, a), derived words
// (f), compounds (c), the index (n) and the contents (z), each a level deeper.
constexpr const char* kEveryKindPattern = "s+a-|f+|c+|n+|z+";

class DocumentResultTabs : public PdkDocTest {
protected:
    void SetUp() override { StartSample(); }

    // The first result's id of a word on the open set.
    std::uint32_t IdOf(const char16_t* word)
    {
        m_document->FindWord(word, 0, 0, 0);
        const std::vector<std::uint32_t>& results = m_document->GetOptions().context.results;
        return results.empty() ? 0 : results.front();
    }

    // Reopens the document on a program folder of its own: the sample data with a relations file
    // for the English-German dictionary in which "house" has senses ("home", "bank"), derived
    // words ("home", "bank") and a compound ("bank"), and the contents list "house" with "home"
    // under it.
    void OpenWithRelations()
    {
        const std::uint32_t house = EntryIdDecode(IdOf(u"house")).number;
        const std::uint32_t home = EntryIdDecode(IdOf(u"home")).number;
        const std::uint32_t bank = EntryIdDecode(IdOf(u"bank")).number;
        ASSERT_TRUE(house && home && bank);
        std::vector<RelationSourceItem> items(std::max({house, home, bank}) + 1);
        items[0].lists[0] = std::vector<std::uint32_t> {house}; // the contents' root
        items[house].lists[0] = std::vector<std::uint32_t> {home}; // "s", and its contents
        items[house].lists[1] = std::vector<std::uint32_t> {bank}; // "a"
        items[house].lists[2] = std::vector<std::uint32_t> {home, bank}; // "f"
        items[house].lists[3] = std::vector<std::uint32_t> {bank}; // "c"
        std::vector<std::vector<std::uint8_t>> bytes;
        for (const RelationSourceItem& item : items)
            bytes.push_back(*WriteRelationItem(item));
        auto container = BuildRelationContainer(bytes, LdBuildOptions {});
        ASSERT_TRUE(container.has_value());

        m_document.reset();
        DocConfigFree();
        namespace fs = std::filesystem;
        const fs::path program(m_program.Path());
        fs::copy(fs::path(ProgramFolder()) / "data", program / "data", fs::copy_options::recursive);
        fs::copy(fs::path(ProgramFolder()) / "lang", program / "lang", fs::copy_options::recursive);
        std::ofstream out(program / "data" / "en-de-sample.rel", std::ios::binary);
        out.write(reinterpret_cast<const char*>(container->data()), std::streamsize(container->size()));
        out.close();
        ASSERT_TRUE(out.good());
        OpenDocument(program.string());
        ASSERT_TRUE(m_document->IsOpen());
    }

    // The tree in pre-order as "depth:headword", "depth:#" for a group title without an entry.
    std::vector<std::string> Shape(CKvTree* tree)
    {
        std::vector<std::string> shape;
        for (KvTreeNode item = tree->GetNextItemInOrder(kTreeNodeRoot); item;
             item = tree->GetNextItemInOrder(item)) {
            auto* data = dynamic_cast<tree_data*>(tree->GetItemData(item));
            const std::uint32_t id = data ? data->GetId() : 0;
            const std::u16string text = id ? Headword(id) : u"#";
            shape.push_back(std::to_string(tree->GetItemLevel(item)) + ":" + toolkittest::Narrow(text.c_str()));
        }
        return shape;
    }

    // The entry ids of the tree's items in pre-order.
    static std::vector<std::uint32_t> Ids(CKvTree* tree)
    {
        std::vector<std::uint32_t> ids;
        for (KvTreeNode item = tree->GetNextItemInOrder(kTreeNodeRoot); item;
             item = tree->GetNextItemInOrder(item))
            if (auto* data = dynamic_cast<tree_data*>(tree->GetItemData(item)); data && data->GetId())
                ids.push_back(data->GetId());
        return ids;
    }

    std::vector<std::u16string> VisibleSectionTabs()
    {
        std::vector<std::u16string> shown;
        for (const auto& [name, tab] : {std::pair {u"SenseTab", m_parts.senseTab},
                 {u"DerivTab", m_parts.derivTab}, {u"CompTab", m_parts.compTab},
                 {u"IndexTab", m_parts.indexTab}})
            if (tab && tab->IsVisible(false))
                shown.emplace_back(name);
        return shown;
    }

    // A user folder of the test's own, and the sets opened from now on with the user's own
    // dictionary and relations (made when missing), until it goes.
    struct UserFolder {
        UserFolder()
        {
            doctest::SetRegistryText(
                HKEY_CURRENT_USER, doctest::kDefaultKey, u"DirUsr", Wide(folder.Path() + "/"));
            DictEngineConfig().flags
                = kConfigAddUserSlot | kConfigAddUserRelations | kConfigCreateUserFiles;
        }
        ~UserFolder() { DictEngineConfig().flags = 0; }
        UserFolder(const UserFolder&) = delete;
        UserFolder& operator=(const UserFolder&) = delete;
        testsupport::TempDir folder;
    };

    testsupport::TempDir m_program;
};

// Every kind of relation: each section tab lists its own groups, and the tabs that list only the
// deeper levels (contents, compounds, the index) list theirs although the entry's relation tree
// starts them higher.
TEST_F(DocumentResultTabs, EachSectionTabListsItsOwnRelations)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithRelations());
    ASSERT_TRUE(m_parts.relsTree);
    DocOptions& options = m_document->GetOptions();
    options.relationPattern = kEveryKindPattern;
    // The related page on view: a section tab is pressed only there.
    ASSERT_TRUE(m_parts.findTabbedPanel);
    m_parts.findTabbedPanel->SetSelectedIndex(1, false);
    m_document->FindWord(u"house", 0, 0, 0);
    ASSERT_EQ(Headword(options.context.currentEntry), u"house");
    EXPECT_EQ(options.tabLetters, u"safcnz");
    EXPECT_EQ(VisibleSectionTabs(),
        (std::vector<std::u16string> {u"SenseTab", u"DerivTab", u"CompTab", u"IndexTab"}));
    EXPECT_TRUE(m_parts.senseTab->IsSelected()) << "the first section's tab pressed";

    struct Case {
        INT position; // 0 senses, 1 derived words, 2 contents (no tab), 3 compounds, 4 the index
        std::vector<std::string> shape; // the index: its group title
    };
    const Case cases[] = {
        {0, {"0:#", "1:home", "0:#", "1:bank"}},
        {1, {"0:#", "1:home", "1:bank"}},
        {2, {"0:house", "1:home"}},
        {3, {"0:#", "1:bank"}},
        {4, {"0:#"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        m_document->ShowTabResults(1, c.position);
        std::vector<std::string> shape = Shape(m_parts.relsTree);
        if (c.position == 4) {
            // The entries around "house" in the index, "house" among them.
            EXPECT_NE(std::find(shape.begin(), shape.end(), "1:house"), shape.end());
            EXPECT_EQ(std::count_if(shape.begin(), shape.end(),
                          [](const std::string& line) { return line.starts_with("0:"); }),
                1);
            shape.resize(std::min(shape.size(), c.shape.size()));
        }
        EXPECT_EQ(shape, c.shape);
    }
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_GT(m_document->SectionTabItemCount(i), 0) << i;
}

// No relation of the entry: no section tab, and no position fills the relations tree.
TEST_F(DocumentResultTabs, AnEntryWithoutRelationsHasNoSectionTab)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithRelations());
    DocOptions& options = m_document->GetOptions();
    // The contents ("z") are the dictionary's, shown with every entry: left out here.
    options.relationPattern = "s+a-|f+|c+";
    m_document->FindWord(u"home", 0, 0, 0);
    ASSERT_EQ(Headword(options.context.currentEntry), u"home");
    EXPECT_TRUE(options.tabLetters.empty());
    EXPECT_TRUE(VisibleSectionTabs().empty());
    for (INT position = -1; position <= 5; ++position) {
        m_document->ShowTabResults(1, position);
        EXPECT_TRUE(Shape(m_parts.relsTree).empty()) << position;
    }
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m_document->SectionTabItemCount(i), 0) << i;
}

// The plain sample has no relations file: with the index relations on, the index is the entry's
// only section, and its tab lists the headwords around the word.
TEST_F(DocumentResultTabs, TheIndexAloneFillsItsTab)
{
    DocConfigSet("OptRels", 0, "STUMCON*");
    OptLoadSettings(m_document->GetOptions());
    m_document->FindWord(u"house", 0, 0, 0);
    EXPECT_EQ(VisibleSectionTabs(), std::vector<std::u16string> {u"IndexTab"});
    m_document->ShowTabResults(1, CPdkDoc::SectionTabPosition(kTabIndex));
    const std::vector<std::string> shape = Shape(m_parts.relsTree);
    ASSERT_GE(shape.size(), 3u);
    EXPECT_EQ(shape.front(), "0:#");
    EXPECT_NE(std::find(shape.begin(), shape.end(), "1:house"), shape.end());
    EXPECT_GT(m_document->SectionTabItemCount(0), 0);
}

// The side tabs: each position shows its own list in the results tree; the extra list is the
// entries of the set's flagged dictionary (the sample's grammar).
TEST_F(DocumentResultTabs, EachSideTabShowsItsListAndTheExtraListTheFlaggedDictionary)
{
    ASSERT_TRUE(m_parts.findTree);
    DictContext& context = m_document->GetOptions().context;
    ASSERT_TRUE(m_document->HasExtraList()) << "the sample set has a flagged dictionary";
    m_document->FindWord(u"house", 0, 0, 0);
    const std::vector<std::uint32_t> results = context.results;
    std::vector<std::uint32_t> dictionaries;
    DictListSlotIds(context, dictionaries);
    ResultList extra;
    ResultList ended;
    DocFillEntryList(context, true, extra);
    DocFillEntryList(context, false, ended);
    ASSERT_FALSE(extra.ids.empty());
    struct Case {
        INT position;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {
        {0, results},
        {1, m_document->GetSidePageIds(1)},
        {2, dictionaries},
        {3, m_document->GetSidePageIds(3)},
        {4, m_document->GetSidePageIds(4)},
        {5, extra.ids},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_FALSE(c.ids.empty());
        m_document->ShowTabResults(0, c.position);
        EXPECT_EQ(Ids(m_parts.findTree), c.ids);
    }
    // A word without results: no full-text or similar words, and their positions show nothing;
    // the index still lists the headwords around it.
    m_document->FindWord(u"qqqq", 0, 0, 0);
    for (const INT position : {1, 3}) {
        m_document->ShowTabResults(0, position);
        EXPECT_TRUE(Ids(m_parts.findTree).empty()) << position;
    }
    m_document->ShowTabResults(0, 4);
    EXPECT_EQ(Ids(m_parts.findTree), m_document->GetSidePageIds(4));
    // Another group or a position out of range changes nothing.
    m_document->ShowTabResults(0, 2);
    const std::vector<std::uint32_t> before = Ids(m_parts.findTree);
    for (const auto& [group, position] : {std::pair {0, 7}, {0, -1}, {2, 0}})
        m_document->ShowTabResults(group, position);
    EXPECT_EQ(Ids(m_parts.findTree), before);
}

// The full-text side page: a lookup finds out only whether the word has full-text hits (its tab
// offered or hidden); the list is worked out when the tab or its page is shown, and holds what a
// full-text search of the word made at once gives.
TEST_F(DocumentResultTabs, TheFullTextPageIsWorkedOutWhenShown)
{
    ASSERT_TRUE(m_parts.ftxTab);
    auto* list = dynamic_cast<CKvListExt*>(m_builder->FindComponent(u"FtxList"));
    ASSERT_TRUE(list);
    const auto rows = [&] { return list->GetModel() ? list->GetModel()->GetCount() : 0; };
    DictContext& context = m_document->GetOptions().context;
    for (const char16_t* word : {u"house", u"home", u"bank", u"qqqq", u"Haus"}) {
        SCOPED_TRACE(toolkittest::Narrow(word));
        m_document->FindWord(word, 0, 0, 0);
        const EntryId shown = m_parts.dictEntry->GetEntryIndex();
        const std::vector<std::uint32_t> results = context.results;
        const bool offered = m_parts.ftxTab->IsVisible(false);
        EXPECT_EQ(offered, m_document->IsFullTextPagePending());
        EXPECT_EQ(rows(), 0) << "nothing listed before the page is shown";
        m_document->ShowTabResults(0, CPdkDoc::kFullTextSideTab);
        const std::vector<std::uint32_t> ids = m_document->GetSidePageIds(CPdkDoc::kFullTextSideTab);
        EXPECT_FALSE(m_document->IsFullTextPagePending());
        EXPECT_EQ(rows(), INT(ids.size()));
        EXPECT_EQ(Ids(m_parts.findTree), ids);
        EXPECT_EQ(offered, !ids.empty()) << "offered exactly when the list holds entries";
        // The lookup's own state is untouched: its results, its entry, its direction.
        EXPECT_EQ(context.results, results);
        EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), shown);
        // What the search of the word made at once gives (on a context of its own).
        DictContext eager;
        eager.setIndex = context.setIndex;
        eager.direction = context.direction;
        eager.searchFlags = context.searchFlags;
        std::vector<std::uint32_t> expected;
        if (FtxSearch(eager, OptGetFlags("OptFXfull", kAlphabetFind), word, {}, {}) > 0)
            for (const FtxHit* hit = eager.hits; hit && hit->entry; ++hit)
                if (expected.empty() || expected.back() != hit->entry)
                    expected.push_back(hit->entry);
        EXPECT_EQ(ids, expected);
    }
    // While the page is on view, a new word's list is made at once.
    m_document->FindWord(u"house", 0, 0, 0);
    m_document->ShowSidePage(CPdkDoc::kFullTextSideTab);
    m_document->FindWord(u"home", 0, 0, 0);
    EXPECT_FALSE(m_document->IsFullTextPagePending());
    EXPECT_GT(rows(), 0);
}

// The view option for full-text results beside the entry: off, a lookup looks for none and the
// full-text tab is not offered; on again, the next lookup offers it.
TEST_F(DocumentResultTabs, TheFullTextResultsFollowTheirViewOption)
{
    ASSERT_TRUE(m_parts.ftxTab);
    const std::uint32_t options = m_document->GetViewOptions();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        m_document->SetViewOptions(on ? options | CPdkDoc::kViewFullTextResults
                                      : options & ~CPdkDoc::kViewFullTextResults);
        m_document->FindWord(u"house", 0, 0, 0);
        EXPECT_EQ(m_document->IsFullTextPagePending(), on);
        EXPECT_EQ(m_parts.ftxTab->IsVisible(false), on);
    }
}

// Every section tab shown lists something of the entry shown, whichever entry came before: a
// word of the user's own dictionary (no relations of its own) after a dictionary entry with every
// kind of section leaves no tab behind, and the tabs come back with the dictionary entry.
TEST_F(DocumentResultTabs, TheSectionTabsFollowTheEntryShown)
{
    const UserFolder user;
    ASSERT_NO_FATAL_FAILURE(OpenWithRelations());
    DocOptions& options = m_document->GetOptions();
    options.relationPattern = kEveryKindPattern;
    options.context.direction = 0;
    const EntryId own = m_document->AddUserItem();
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(m_document->StoreUserItem(own, u"zebrine", "T", std::u16string(u"Zebra\0", 6), u""));

    const auto everyShownTabLists = [&] {
        for (INT position = 0; position < CPdkDoc::kSectionTabs; ++position) {
            CKvToggleButton* tab = m_document->ResultTab(1, position);
            if (!tab || !tab->IsVisible(false))
                continue;
            m_document->ShowTabResults(1, position);
            EXPECT_FALSE(Shape(m_parts.relsTree).empty()) << "an empty tab at " << position;
        }
    };
    m_document->FindWord(u"house", 0, 0, 0);
    ASSERT_EQ(Headword(options.context.currentEntry), u"house");
    EXPECT_EQ(VisibleSectionTabs(),
        (std::vector<std::u16string> {u"SenseTab", u"DerivTab", u"CompTab", u"IndexTab"}));
    everyShownTabLists();

    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "stepped to");
        m_document->FindWord(u"house", 0, 0, 0);
        if (typed)
            m_document->FindWord(u"zebrine", 0, 0, 0);
        else
            m_document->ShowEntry(own, 8, 30, nullptr);
        ASSERT_EQ(Headword(options.context.currentEntry), u"zebrine");
        everyShownTabLists();
    }
    m_document->FindWord(u"house", 0, 0, 0);
    EXPECT_EQ(VisibleSectionTabs(),
        (std::vector<std::u16string> {u"SenseTab", u"DerivTab", u"CompTab", u"IndexTab"}));
    m_document->CloseDocument();
}

// A group of the related page always has a label: where the dictionary gives its groups no names
// (the user's own dictionary, the sample without a relations file), a group is named after the
// dictionary it lists.
TEST_F(DocumentResultTabs, EveryRelatedGroupIsLabelled)
{
    const UserFolder user;
    m_document.reset();
    DocConfigFree();
    OpenDocument(ProgramFolder());
    ASSERT_TRUE(m_document->IsOpen());
    DocConfigSet("OptRels", 0, "STUMCON*");
    OptLoadSettings(m_document->GetOptions());
    DictContext& context = m_document->GetOptions().context;
    context.direction = 0;
    const EntryId own = m_document->AddUserItem();
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(
        m_document->StoreUserItem(own, u"housing", "T", std::u16string(u"Wohnung\0", 8), u""));

    struct Case {
        const char16_t* word;
        int kind; // the tab shown
        const char16_t* dictionary; // the start of the group's label
    };
    const Case cases[] = {
        {u"housing", kTabDerived, u"My dictionary English-German"},
        {u"house", kTabIndex, u"Sample dictionary English-German"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.word));
        m_document->FindWord(c.word, 0, 0, 0);
        ASSERT_EQ(Headword(context.currentEntry), c.word);
        m_document->ShowTabResults(1, CPdkDoc::SectionTabPosition(c.kind));
        std::vector<std::u16string> groups;
        for (KvTreeNode item = m_parts.relsTree->GetNextItemInOrder(kTreeNodeRoot); item;
             item = m_parts.relsTree->GetNextItemInOrder(item)) {
            if (m_parts.relsTree->IsLeaf(item))
                continue;
            std::u16string text(256, u'\0');
            m_parts.relsTree->GetItemText(item, text.data(), INT(text.size()));
            groups.push_back(text.c_str());
        }
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_TRUE(groups.front().starts_with(c.dictionary))
            << toolkittest::Narrow(groups.front().c_str());
    }
    m_document->CloseDocument();
}

// The dictionaries' side page lists the active set's dictionaries (by their own entries' names)
// when it is shown; a chosen row shows that dictionary's entry, and a lookup turns the side pages
// back to the word list.
TEST_F(DocumentResultTabs, TheDictionaryPageListsTheSetsDictionaries)
{
    auto* list = dynamic_cast<CKvListExt*>(m_builder->FindComponent(u"DictPageList"));
    auto* pages = dynamic_cast<CKvTabbedPanel*>(m_builder->FindComponent(u"SidePages"));
    ASSERT_TRUE(list && pages);
    ASSERT_EQ(list->GetId(), 1071);
    DictContext& context = m_document->GetOptions().context;
    std::vector<std::uint32_t> dictionaries;
    DictListSlotIds(context, dictionaries);
    ASSERT_FALSE(dictionaries.empty());
    m_document->FindWord(u"house", 0, 0, 0);
    const INT wordPage = pages->GetSelectedIndex();

    m_document->ShowSidePage(CPdkDoc::kDictionariesSideTab); // as the tab's "SelectTab" does
    EXPECT_NE(pages->GetSelectedIndex(), wordPage) << "the page of the dictionaries on view";
    ASSERT_EQ(list->GetModel()->GetCount(), INT(dictionaries.size()));
    for (std::size_t row = 0; row < dictionaries.size(); ++row) {
        WCHAR text[256] = {};
        list->GetItemText(INT(row), text, 256);
        std::array<char16_t, 256> title {};
        EntrFormatListItem(context, dictionaries[row], title.data(), title.size());
        EXPECT_NE(title[0], u'\0') << row;
        EXPECT_EQ(std::u16string(text), PlainMarkupLine(title.data())) << row;
        EXPECT_EQ(std::u16string(text).find(u'\x7f'), std::u16string::npos) << "no mark-up";
    }
    list->SetSelectedIndex(INT(dictionaries.size()) - 1, true);
    ASSERT_TRUE(m_parts.dictEntry);
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), dictionaries.back());

    m_document->FindWord(u"home", 0, 0, 0);
    EXPECT_EQ(pages->GetSelectedIndex(), wordPage) << "a lookup shows the word list again";
    EXPECT_TRUE(m_parts.entries->IsSelected());
}

// The dictionaries' own entries, listed by the dictionaries' tab and chosen on its page: such an
// entry has no related entries (the results then hold the dictionaries, the user dictionary's
// own entry among them, which is no entry a user wrote), so the related list and the section
// tabs stay empty; and the dictionaries' tab stays the pressed one while its list is on view.
TEST_F(DocumentResultTabs, ADictionarysOwnEntryHasNoRelatedEntries)
{
    auto* list = dynamic_cast<CKvListExt*>(m_builder->FindComponent(u"DictPageList"));
    ASSERT_TRUE(list && m_parts.relsTree && m_parts.dictsTab && m_parts.entries);
    DictContext& context = m_document->GetOptions().context;
    std::vector<std::uint32_t> dictionaries;
    DictListSlotIds(context, dictionaries);
    const bool userDictionary = std::any_of(dictionaries.begin(), dictionaries.end(),
        [&](std::uint32_t id) { return EntryIdSlot(DictGetSet(context.setIndex), id)->kind == kSlotUser; });
    ASSERT_TRUE(userDictionary) << "the sample set holds a user dictionary";
    ASSERT_NE(m_document->GetOptions().relationsMask & 0x20, 0u) << "user entries are related";

    m_document->FindWord(u"house", 0, 0, 0);
    m_document->FillDictionaryTree(); // as the dictionaries' tab does
    for (std::size_t row = 0; row < dictionaries.size(); ++row) {
        SCOPED_TRACE(row);
        list->SetSelectedIndex(INT(row), true); // a click on the row
        ASSERT_EQ(m_parts.dictEntry->GetEntryIndex(), dictionaries[row]);
        EXPECT_TRUE(m_document->GetOptions().related.ids.empty());
        EXPECT_EQ(m_parts.relsTree->GetFirstChild(kTreeNodeRoot), nullptr);
        EXPECT_FALSE(m_parts.derivTab && m_parts.derivTab->IsVisible(false));
        EXPECT_TRUE(m_parts.dictsTab->IsSelected());
        EXPECT_FALSE(m_parts.entries->IsSelected());
    }
}

} // namespace
} // namespace pdkdoctest
