// The document's outlines: records of a flat list inserted into a tree by kind and level, records
// that jump levels, the limit of items expanded, the marked part of a line, and the help contents.

#include "app/document/PdkDoc.h"
#include "app/models/tree_data.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/ResultTree.h"
#include "tests/app/document/PdkDocFixture.h"
#include "app/document/Histories.h"
#include "engine/doc/SettingsRegistry.h"
#include "platform/base/WinError.h"
#include "engine/doc/SettingsTable.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvListDataModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pdkdoctest {
namespace {

struct Record {
    std::u16string text;
    int kind;
    int level;
    bool expand = false;
};

ResultList ListOf(const std::vector<Record>& records)
{
    ResultList list;
    std::uint32_t id = 100;
    for (const Record& r : records) {
        list.ids.push_back(id++);
        list.flags.push_back(std::uint16_t((r.kind & 0xFF) | ((r.level & 15) << kListLevelShift)
            | (r.expand ? CPdkDoc::kOutlineExpand : 0)));
        list.texts.push_back(r.text);
    }
    return list;
}

// The tree in pre-order as "depth:text" (depth 0 for top-level items).
std::vector<std::string> Shape(CKvTree& tree)
{
    std::vector<std::string> shape;
    for (KvTreeNode item = tree.GetNextItemInOrder(kTreeNodeRoot); item;
         item = tree.GetNextItemInOrder(item)) {
        WCHAR text[128] {};
        tree.GetItemText(item, text, 127);
        std::string line = std::to_string(tree.GetItemLevel(item)) + ":";
        for (const WCHAR* p = text; *p; ++p)
            line += char(*p);
        shape.push_back(line);
    }
    return shape;
}

class DocumentOutline : public PdkDocTest {
protected:
    void SetUp() override { StartSample(); }
};

TEST_F(DocumentOutline, FlagsChooseTheKindsAndLevelsTaken)
{
    const ResultList list = ListOf({
        {u"a", 3, 0},
        {u"b", 3, 1},
        {u"c", 3, 2},
        {u"d", 4, 2},
        {u"e", 3, 3},
        {u"f", 4, 3},
    });
    struct Case {
        INT flags;
        std::vector<std::string> shape;
    };
    const Case cases[] = {
        // Only kind 3 at levels 2 and deeper.
        {0, {"0:c", "1:e"}},
        // Every kind, levels 2 and deeper: "f" goes under "d", the last item above it.
        {CPdkDoc::kOutlineEveryKind, {"0:c", "0:d", "1:e", "1:f"}},
        // Kind 3 at every level.
        {CPdkDoc::kOutlineEveryLevel, {"0:a", "1:b", "2:c", "3:e"}},
        {CPdkDoc::kOutlineEveryKind | CPdkDoc::kOutlineEveryLevel,
            {"0:a", "1:b", "2:c", "2:d", "3:e", "3:f"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CKvTree tree(1, 0, 0);
        EXPECT_EQ(m_document->InsertOutlineItems(&tree, list, c.flags, 3), INT(c.shape.size()));
        EXPECT_EQ(Shape(tree), c.shape);
    }
    // Without a tree the records are counted and nothing else happens.
    EXPECT_EQ(m_document->InsertOutlineItems(nullptr, list, CPdkDoc::kOutlineEveryKind, 3), 4);
}

TEST_F(DocumentOutline, RecordsThatJumpLevelsLandUnderTheNearestShallowerItem)
{
    const ResultList list = ListOf({
        {u"top", 0, 0},
        {u"three", 0, 3}, // 0 -> 3: under "top"
        {u"two", 0, 2}, // under "top"; "three" no longer takes children
        {u"seven", 0, 7}, // 2 -> 7: under "two"
        {u"nine", 0, 9}, // deeper than 7: a sibling of "seven"
        {u"four", 0, 4}, // under "two": "seven" and "nine" lie deeper
        {u"one", 0, 1}, // under "top"
        {u"five", 0, 5}, // under "one", not under the stale "four"
    });
    CKvTree tree(1, 0, 0);
    EXPECT_EQ(m_document->InsertOutlineItems(
                  &tree, list, CPdkDoc::kOutlineEveryKind | CPdkDoc::kOutlineEveryLevel, 0),
        8);
    const std::vector<std::string> expected {"0:top", "1:three", "1:two", "2:seven", "2:nine",
        "2:four", "1:one", "2:five"};
    EXPECT_EQ(Shape(tree), expected);
    // The records' ids ride along, with no icon.
    auto* data = dynamic_cast<tree_data*>(tree.GetItemData(tree.GetFirstChild(kTreeNodeRoot)));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetId(), 100u);
    EXPECT_EQ(data->GetValue(), -1);
    // A list starting deep with no shallower item goes under the root.
    CKvTree deep(1, 0, 0);
    m_document->InsertOutlineItems(&deep, ListOf({{u"x", 0, 6}, {u"y", 0, 3}}), 0x30, 0);
    EXPECT_EQ(Shape(deep), (std::vector<std::string> {"0:x", "0:y"}));
}

TEST_F(DocumentOutline, AtMost32ItemsAreExpandedWithTheirAncestors)
{
    ASSERT_TRUE(m_parts.findTree && m_parts.findTree->GetClientWindow());
    CKvTree& tree = *m_parts.findTree;
    // A tree of single expansion closes the siblings of an item it opens: every group stays
    // open only in a tree that allows several.
    tree.SetMultiExpansion(true);
    std::vector<Record> records {{u"root", 0, 2, true}};
    for (int i = 0; i < 40; ++i) {
        records.push_back({u"group" + std::u16string(1, char16_t(u'A' + i % 26)), 0, 3});
        records.push_back({u"leaf", 0, 4, true});
        records.push_back({u"inner", 0, 5});
    }
    EXPECT_EQ(m_document->InsertOutlineItems(&tree, ListOf(records), 0, 0), INT(records.size()));
    // "root" and the first 31 leaves asked first: their ancestors open too.
    const KvTreeNode root = tree.GetFirstChild(kTreeNodeRoot);
    EXPECT_TRUE(tree.IsExpanded(root));
    int expandedGroups = 0;
    int expandedLeaves = 0;
    for (KvTreeNode group = tree.GetFirstChild(root); group; group = tree.GetNextSibling(group)) {
        expandedGroups += tree.IsExpanded(group);
        expandedLeaves += tree.IsExpanded(tree.GetFirstChild(group));
    }
    EXPECT_EQ(expandedLeaves, 31);
    EXPECT_EQ(expandedGroups, 31);
    // Nothing is selected; a second fill empties the tree first.
    EXPECT_TRUE(tree.GetSelection().empty());
    m_document->InsertOutlineItems(&tree, ListOf({{u"only", 0, 2}}), 0, 0);
    EXPECT_EQ(Shape(tree), (std::vector<std::string> {"0:only"}));
}

TEST_F(DocumentOutline, ACaretMarksTheRestOfTheLine)
{
    const std::u16string start {0x7F, u'b', u'+'};
    const std::u16string end {0x7F, u'b', u'.'};
    struct Case {
        std::u16string text;
        std::u16string line;
    };
    const Case cases[] = {
        {u"plain", u"plain"},
        {u"house ^home", u"house " + start + u"home" + end},
        {u"a\\^b", u"a^b"},
        {u"a\\^b^c^d", u"a^b" + start + u"c^d" + end},
        {u"^", start + end},
        {u"end\\", u"end\\"},
        // A mark character of the data never starts a code of its own.
        {std::u16string {u'x', 0x7F, u'b', u'+'}, u"xb+"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPdkDoc::OutlineLine(c.text), c.line);
}

TEST_F(DocumentOutline, TheHelpContentsFillTheTreeFlat)
{
    ResultList contents;
    const int lines = DocFillHelpContents(contents);
    CKvTree tree(1, 0, 0);
    EXPECT_EQ(m_document->FillHelpContents(&tree), lines);
    EXPECT_EQ(tree.CountChildren(kTreeNodeRoot, false, false), lines);
    EXPECT_EQ(tree.CountChildren(kTreeNodeRoot, true, false), lines);
    EXPECT_EQ(m_document->FillHelpContents(nullptr), lines);
}

} // namespace
} // namespace pdkdoctest

namespace pdkdoctest {
namespace {

// ---- The advanced searches ----

class DocumentAdvancedSearch : public PdkDocTest {
protected:
    void SetUp() override { StartSample(); }
};

// Full text, wildcard and anagram, each with and without the part and style filters (which only
// the full-text search reads): the results are the search's, the first is shown, and the find
// mask's bit for the hit fields is what it was before, whatever the search cleared meanwhile.
TEST_F(DocumentAdvancedSearch, EachModeWithAndWithoutFiltersKeepsTheFindMask)
{
    DocOptions& options = m_document->GetOptions();
    const std::vector<std::uint32_t>& results = options.context.results;
    struct Case {
        INT mode;
        const char16_t* word;
        const char16_t* part;
        const char16_t* style;
        const char16_t* holds; // a headword among the results (none: whatever is found)
    };
    const Case cases[] = {
        // The entries whose text holds the word: "home" links to "house".
        {0, u"house", u"", u"", u"home"},
        {0, u"house", u"noun", u"", nullptr},
        {0, u"house", nullptr, u"theatre", nullptr},
        {1, u"h*", u"", u"", u"house"},
        {1, u"h*", u"noun", u"theatre", u"house"},
        {2, u"esuoh", u"", u"", u"house"},
        {2, u"esuoh", u"noun", u"theatre", u"house"},
    };
    for (const bool bit : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.mode) + (c.part && *c.part ? " part" : "")
                + (c.style && *c.style ? " style" : "") + (bit ? " bit" : ""));
            const std::uint32_t mask = bit ? options.findMask | 0x1000 : options.findMask & ~0x1000u;
            OptSetFindMasks(options, mask, options.fullMask);
            const INT found = m_document->AdvancedSearch(c.word, c.mode, c.part, c.style);
            EXPECT_EQ(options.findMask, mask);
            EXPECT_EQ(found, INT(results.size()));
            std::vector<std::u16string> headwords;
            for (const std::uint32_t id : results)
                headwords.push_back(Headword(id));
            if (c.mode == 1) {
                for (const std::u16string& headword : headwords)
                    EXPECT_EQ(headword.substr(0, 1), u"h") << toolkittest::Narrow(headword.c_str());
            }
            if (!c.holds)
                continue;
            EXPECT_NE(std::find(headwords.begin(), headwords.end(), c.holds), headwords.end());
            ASSERT_FALSE(results.empty());
            EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), results.front());
        }
    }
    // The same pattern with and without filters finds the same entries outside full text.
    m_document->AdvancedSearch(u"h*", 1, u"", u"");
    const std::vector<std::uint32_t> plain = results;
    m_document->AdvancedSearch(u"h*", 1, u"noun", u"theatre");
    EXPECT_EQ(results, plain);
}

// A full-text search lists every entry that holds a hit, whichever field the hit lies in: a
// phrase of an example, a headword, a translation, a link. Each entry once, and none without a
// hit.
TEST_F(DocumentAdvancedSearch, FullTextListsEveryEntryWithAHitInAnyField)
{
    DocOptions& options = m_document->GetOptions();
    const std::vector<std::uint32_t>& results = options.context.results;
    struct Case {
        const char16_t* query;
        std::vector<std::u16string> holds;
    };
    const Case cases[] = {
        // Only in the examples of both directions' entries.
        {u"big house", {u"house", u"Haus"}},
        {u"a house of cards", {u"house"}},
        // The headword's own entry beside the entries that translate or link to it.
        {u"house", {u"house", u"home", u"Haus"}},
        // The second text of an example pair.
        {u"Kartenhaus", {u"house"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.query));
        const INT found = m_document->AdvancedSearch(c.query, 0, u"", u"");
        EXPECT_EQ(found, INT(results.size()));
        std::vector<std::u16string> headwords;
        for (const std::uint32_t id : results)
            headwords.push_back(Headword(id));
        for (const std::u16string& headword : c.holds)
            EXPECT_NE(std::find(headwords.begin(), headwords.end(), headword), headwords.end())
                << toolkittest::Narrow(headword.c_str());
        std::vector<std::uint32_t> sorted = results;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each once";
        std::vector<std::uint32_t> withHits;
        for (const FtxHit* hit = options.context.hits; hit && hit->entry; ++hit)
            withHits.push_back(hit->entry);
        for (const std::uint32_t id : results)
            EXPECT_NE(std::find(withHits.begin(), withHits.end(), id), withHits.end());
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), results.front());
    }
}

// ---- The index panel, the sets' histories, the user lists ----

class DocumentIndexPanel : public PdkDocTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LoadSkin("<skin><components><frame name=\"F\" prefSize=\"300,300\">"
                           "<panel name=\"IndexList\"><flowLayout/>"
                           "<checkBox name=\"IndexItem\" id=\"700\" text=\"row\" visible=\"false\" group=\"IndexItems\"/>"
                           "</panel></frame></components></skin>"),
            0);
        ASSERT_TRUE(m_builder->BuildFrame(u"F"));
        OpenDocument();
        ASSERT_TRUE(m_document->IsOpen());
        m_panel = dynamic_cast<CKvContainer*>(m_builder->FindComponent(u"IndexList"));
        ASSERT_TRUE(m_panel);
    }

    // The rows in id order.
    std::vector<CKvCheckBox*> Boxes()
    {
        std::vector<CKvCheckBox*> boxes;
        for (CKvContainer* row = m_panel->GetFirstChild(); row; row = row->GetNextSibling(false))
            if (auto* box = dynamic_cast<CKvCheckBox*>(row); box && box->GetId() != 700)
                boxes.push_back(box);
        std::sort(boxes.begin(), boxes.end(),
            [](CKvCheckBox* a, CKvCheckBox* b) { return a->GetId() < b->GetId(); });
        return boxes;
    }

    // The rows as "1" (checked) or "0", "-" for a hidden row.
    std::string Rows()
    {
        std::string rows;
        for (CKvCheckBox* box : Boxes())
            rows += !box->IsVisible(false) ? '-' : box->IsSelected() ? '1' : '0';
        return rows;
    }

    std::vector<std::uint32_t> Ids(std::size_t count)
    {
        m_document->FindWord(u"b", 0, 0, 0);
        std::vector<std::uint32_t> ids = m_document->GetOptions().context.results;
        ids.resize(count, ids.empty() ? 0 : ids.front());
        return ids;
    }

    CKvContainer* m_panel = nullptr;
};

TEST_F(DocumentIndexPanel, RowsAreMadeOnceAndAShorterListHidesTheRest)
{
    const std::vector<std::uint32_t> five = Ids(5);
    ASSERT_NE(five.front(), 0u);
    EXPECT_EQ(m_document->FillIndexList(five, m_panel), 1);
    EXPECT_EQ(Rows(), "10000");
    std::vector<std::uint32_t> three(five.begin(), five.begin() + 3);
    three.push_back(0);
    three.push_back(five[4]); // after the first 0 nothing counts
    EXPECT_EQ(m_document->FillIndexList(three, m_panel), 1);
    EXPECT_EQ(Rows(), "100--") << "no new row, the old ones hidden";
    EXPECT_EQ(m_document->GetIndexEntries().size(), 3u);
    // Each made row has an id of its own after the template's: the template's plus its number.
    INT expected = 701;
    for (CKvCheckBox* box : Boxes())
        EXPECT_EQ(box->GetId(), expected++);
}

TEST_F(DocumentIndexPanel, AFullGroupLeavesLaterRowsOutAndNoTemplateChangesNothing)
{
    const std::vector<std::uint32_t> many = Ids(25);
    EXPECT_EQ(m_document->FillIndexList(many, m_panel), 1);
    EXPECT_EQ(Rows().size(), 25u);
    auto* group = dynamic_cast<CKvCheckBoxGroup*>(m_builder->FindComponent(u"IndexItems"));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->GetCheckBox(CKvCheckBoxGroup::kCapacity - 1));
    EXPECT_EQ(group->GetSelectedIndex(), 1) << "the first row, after the template";
    // Without the template (another skin) nothing changes and 0 comes back.
    ASSERT_EQ(LoadSkin("<skin><components><frame name=\"G\"/></components></skin>"), 0);
    const std::string before = Rows();
    EXPECT_EQ(m_document->FillIndexList(many, nullptr), 0);
    EXPECT_EQ(Rows(), before);
}

class DocumentSets : public PdkDocTest {
protected:
    void SetUp() override { StartSample(); }

    std::vector<std::u16string> History(CKvComboBox* combo)
    {
        std::vector<std::u16string> items;
        CollectComboItems(items, combo);
        return items;
    }
};

TEST_F(DocumentSets, EachSetKeepsItsOwnHistoryRow)
{
    DocOptions& options = m_document->GetOptions();
    // A second set: the same specification in the next row.
    DocConfigSet("Dict", 1, DocConfigGet("Dict", 0));
    options.setCount = 2;
    DocConfigSet("Hist", 1, "tree;stone");
    ASSERT_TRUE(m_parts.dictCombo);
    m_parts.dictCombo->RemoveAllItems(true);
    AddToHistoryCombo(u"house", m_parts.dictCombo);
    AddToHistoryCombo(u"apple", m_parts.dictCombo);
    EXPECT_TRUE(m_document->SelectDictionarySet(1));
    EXPECT_EQ(options.activeSet, 1);
    EXPECT_STREQ(DocConfigGet("Hist", 0), "apple;house");
    EXPECT_EQ(History(m_parts.dictCombo), (std::vector<std::u16string> {u"tree", u"stone"}));
    EXPECT_TRUE(m_document->SelectDictionarySet(0));
    EXPECT_STREQ(DocConfigGet("Hist", 1), "tree;stone");
    EXPECT_EQ(History(m_parts.dictCombo), (std::vector<std::u16string> {u"apple", u"house"}));
    EXPECT_TRUE(m_document->IsOpen());
    // Saved, each set's history is its own registry value: "Hist1" for set 0, "Hist2" for set 1;
    // loaded again they come back unchanged.
    m_document->SaveOptions();
    const auto stored = [&](const char16_t* name) {
        HKEY key = nullptr;
        std::u16string value(512, u'\0');
        DWORD size = DWORD(value.size() * sizeof(char16_t));
        const std::u16string path = m_document->GetRegistryKey();
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::u16string(u"<none>");
        const bool read = RegQueryValueExW(key, name, nullptr, nullptr,
                              reinterpret_cast<BYTE*>(value.data()), &size)
            == ERROR_SUCCESS;
        RegCloseKey(key);
        return read ? std::u16string(value.c_str()) : std::u16string(u"<none>");
    };
    EXPECT_EQ(stored(u"Hist1"), u"apple;house");
    EXPECT_EQ(stored(u"Hist2"), u"tree;stone");
    DocConfigSet("Hist", 0, "");
    DocConfigSet("Hist", 1, "");
    DocConfigLoadRegistry(HKEY_CURRENT_USER, m_document->GetRegistryKey().c_str(), true);
    EXPECT_STREQ(DocConfigGet("Hist", 0), "apple;house");
    EXPECT_STREQ(DocConfigGet("Hist", 1), "tree;stone");
    // A set that does not exist changes nothing.
    for (const INT bad : {-1, 2, 64})
        EXPECT_FALSE(m_document->SelectDictionarySet(bad)) << bad;
    EXPECT_EQ(options.activeSet, 0);
}

TEST_F(DocumentSets, UserListsWithoutAUserDictionaryStayAsTheyAre)
{
    // A set without a user dictionary: nothing can be added, nothing deleted.
    DocConfigSet("Dict", 1, "English - German|EN-DE:en:de:*en-de-sample::*de-en-sample:");
    ASSERT_GE(m_document->GetOptions().setCount, 2);
    ASSERT_TRUE(m_document->SelectDictionarySet(1));
    auto* owned = new CKvListExt(1, 0, 0); // its window owns it
    ASSERT_TRUE(owned->Create(RECT {0, 0, 100, 100}, m_parts.mainFrame, WS_CHILD));
    EXPECT_EQ(m_document->FillUserList(owned, '+'), 0);
    EXPECT_EQ(m_document->AddUserListItem(owned, '+', u"alpha"), 0u);
    EXPECT_EQ(owned->GetModel() ? owned->GetModel()->GetCount() : 0, 0);
    EXPECT_FALSE(m_document->DeleteUserListItem(owned, 0));
    EXPECT_FALSE(m_document->DeleteUserListItem(nullptr, 0));
    EXPECT_EQ(m_document->GetUserItemFields(12345), u"");
    owned->DestroyWindow();
}

} // namespace
} // namespace pdkdoctest
