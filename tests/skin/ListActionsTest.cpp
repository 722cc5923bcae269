// The list and combo box actions over a list of five items and combos built from a small skin:
// selection quiet or not, counts, texts, finding, editing, and filling a combo within its
// maximum.

#include "tests/skin/ActionLibraryFixture.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvNumListDataItem.h"

#include <gtest/gtest.h>

namespace {

using actiontest::Narrow;

// Runs list and combo actions by name and checks their results against the state of the controls
// themselves. SetUp builds the skin anew for each test and fills "L" with five words, so indexes 0
// to 4 are known. The case tables work on the same control from row to row, so a row starts from
// the selection that the one before it left, and reordering them changes what is expected. The
// recorded "itemSelected" actions tell a loud selection from a quiet one.
class ListActions : public actiontest::ActionTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests use both pointers
    // without checking them.
    void SetUp() override
    {
        ASSERT_NE(BuildF("<skin><components><frame name=\"F\">"
                         "<listExt name=\"L\"><action trigger=\"itemSelected\" action=\"Record\"/></listExt>"
                         "<listExt name=\"Empty\"/>"
                         "<comboBox name=\"C\"><action trigger=\"itemSelected\" action=\"Record\"/></comboBox>"
                         "</frame></components></skin>"),
            nullptr);
        m_list = dynamic_cast<CKvListExt*>(Find(u"L"));
        m_combo = dynamic_cast<CKvComboBox*>(Find(u"C"));
        ASSERT_NE(m_list, nullptr);
        ASSERT_NE(m_combo, nullptr);
        for (const WCHAR* word : {u"apple", u"banana", u"cherry", u"date", u"elder"})
            Run(u"ListAddItem", {{u"list", u"L"}, {u"item", word}});
    }

    // Reads the rows from the drop-down's list instead of selecting them one by one, so the
    // selection stays put and no event is fired.
    std::vector<std::string> ComboRows()
    {
        std::vector<std::string> rows;
        CKvListExt* list = m_combo->GetDropDown()->GetList();
        for (INT i = 0; i < m_combo->GetItemCount(); ++i) {
            WCHAR text[128] = {};
            list->GetItemText(i, text, 128);
            rows.push_back(Narrow(text));
        }
        return rows;
    }

    CKvListExt* m_list = nullptr;
    CKvComboBox* m_combo = nullptr;
};

TEST_F(ListActions, ListsSelectCountAndRead)
{
    struct Case {
        const WCHAR* action;
        actiontest::Params params;
        const char* result;
        // Compared after each row, also those that only read, because counting, finding and
        // reading must not move the selection.
        INT selected; // after the action
    };
    // ListGetText and ListSetText without an index mean the selected row, but ListIsSelected
    // without one answers 0 even while row 3 is selected. "next" goes from 3 to 4 and then, with
    // five items, round to 0.
    const std::vector<Case> cases {
        {u"ListGetCount", {{u"list", u"L"}}, "5", -1},
        {u"ListGetCount", {{u"list", u"Empty"}}, "0", -1},
        {u"ListFindString", {{u"list", u"Empty"}, {u"string", u"apple"}}, "-1", -1},
        {u"ListFindString", {{u"list", u"L"}, {u"string", u"cherry"}}, "2", -1},
        {u"ListGetCount", {{u"list", u"L"}, {u"selected", u"yes"}}, "0", -1},
        {u"ListGetText", {{u"list", u"L"}}, "<null>", -1}, // nothing selected
        {u"ListSelectItem", {{u"list", u"L"}, {u"item", u"3"}}, "<null>", 3},
        {u"ListGetText", {{u"list", u"L"}}, "date", 3},
        {u"ListGetText", {{u"list", u"L"}, {u"index", u"1"}}, "banana", 3},
        {u"ListGetText", {{u"list", u"L"}, {u"index", u"9"}}, "<null>", 3},
        {u"ListGetCount", {{u"list", u"L"}, {u"selected", u"1"}}, "1", 3},
        {u"ListIsSelected", {{u"list", u"L"}, {u"index", u"3"}}, "1", 3},
        {u"ListIsSelected", {{u"list", u"L"}, {u"index", u"2"}}, "0", 3},
        {u"ListIsSelected", {{u"list", u"L"}}, "0", 3},
        {u"ListSelectItem", {{u"list", u"L"}, {u"next", u"true"}}, "<null>", 4},
        {u"ListSelectItem", {{u"list", u"L"}, {u"next", u"true"}}, "<null>", 0}, // wraps
        {u"ListSelectString", {{u"list", u"L"}, {u"text", u"cherry"}}, "<null>", 2},
        {u"ListSetText", {{u"list", u"L"}, {u"text", u"citron"}}, "<null>", 2},
        {u"ListGetText", {{u"list", u"L"}, {u"index", u"2"}}, "citron", 2},
        {u"ListSelectItem", {{u"list", u"Nowhere"}, {u"item", u"1"}}, "<null>", 2},
        {u"ListGetCount", {{u"list", u"C"}}, "<null>", 2}, // a combo is no list
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.action, c.params), c.result) << Narrow(c.action);
        EXPECT_EQ(m_list->GetSelectedIndex(), c.selected) << Narrow(c.action);
    }
    Run(u"ListSelectItem", {{u"list", u"L"}, {u"next", u"1"}, {u"random", u"1"}});
    // The selection was 2 before, and the random choice leaves out the current item, so this holds
    // whatever number is drawn.
    EXPECT_NE(m_list->GetSelectedIndex(), 2); // a random other item
    // Longer than the 64 characters at which a combo word is cut; a list item must come back
    // whole.
    const std::string seventy(70, 'w');
    Run(u"ListAddItem", {{u"list", u"L"}, {u"item", std::u16string(seventy.begin(), seventy.end())}});
    EXPECT_EQ(Run(u"ListGetText", {{u"list", u"L"}, {u"index", u"5"}}), seventy);
    Run(u"ListSelectItem", {{u"list", u"L"}, {u"item", u"5"}});
    // Without an index the selected row goes: six items become five. The deletion also clears the
    // selection, so the same action run again removes nothing.
    Run(u"ListDeleteItem", {{u"list", u"L"}});
    EXPECT_EQ(Run(u"ListGetCount", {{u"list", u"L"}}), "5");
    Run(u"ListDeleteItem", {{u"list", u"L"}}); // nothing selected any more
    EXPECT_EQ(Run(u"ListGetCount", {{u"list", u"L"}}), "5");
    Run(u"ListDeleteItem", {{u"list", u"L"}, {u"all", u"ok"}});
    EXPECT_EQ(Run(u"ListGetCount", {{u"list", u"L"}}), "0");
}

TEST_F(ListActions, QuietSelectionFiresNothingAndRestoresTheSwitch)
{
    // Dropped so that the count below belongs to the one loud selection.
    m_recorder.calls.clear();
    Run(u"ListSelectItem", {{u"list", u"L"}, {u"item", u"1"}});
    EXPECT_EQ(m_recorder.calls.size(), 1u);
    // These spellings count as yes, whereas "on" and "2" below do not and leave the selection
    // loud.
    for (const WCHAR* quiet : {u"Yes", u"OK", u"1"}) {
        m_recorder.calls.clear();
        // Two different rows are chosen, ending on 1 again, so each call is a real change in each
        // round and silence cannot come from reselecting the same row.
        Run(u"ListSelectItem", {{u"list", u"L"}, {u"item", u"2"}, {u"quiet", quiet}});
        Run(u"ListSelectItem", {{u"list", u"L"}, {u"item", u"1"}, {u"quiet", quiet}});
        EXPECT_TRUE(m_recorder.calls.empty()) << Narrow(quiet);
        EXPECT_FALSE(m_list->IsQuiet());
    }
    for (const WCHAR* loud : {u"on", u"2"}) {
        m_recorder.calls.clear();
        Run(u"ListSelectItem", {{u"list", u"L"}, {u"item", u"3"}, {u"quiet", loud}});
        Run(u"ListSelectItem", {{u"list", u"L"}, {u"item", u"0"}, {u"quiet", loud}});
        // Rows 3 and 0 are both changes, so a loud pair fires twice.
        EXPECT_EQ(m_recorder.calls.size(), 2u) << Narrow(loud);
    }
    // A quiet change on a component already quiet leaves it quiet.
    m_combo->SetQuiet(true);
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", u"one"}});
    Run(u"ComboBoxSelectIndex", {{u"comboBox", u"C"}, {u"index", u"0"}, {u"quiet", u"true"}});
    // The action puts back the state it found. Simply switching quiet off afterwards would end a
    // silence that someone else had started.
    EXPECT_TRUE(m_combo->IsQuiet());
    m_combo->SetQuiet(false);
    m_recorder.calls.clear();
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", u"two"}});
    // The parameter name is also accepted in lower case; the index checked below proves that the
    // combo was found.
    Run(u"ComboBoxSelectIndex", {{u"combobox", u"C"}, {u"index", u"1"}, {u"quiet", u"true"}});
    EXPECT_TRUE(m_recorder.calls.empty());
    // Shows that the silence above comes from the quiet switch and not from a selection that
    // failed.
    EXPECT_EQ(m_combo->GetSelectedIndex(), 1);
    EXPECT_FALSE(m_combo->IsQuiet());
}

TEST_F(ListActions, ComboBoxAddStringKeepsItsBounds)
{
    const std::string seventy(70, 'x');
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", std::u16string(seventy.begin(), seventy.end())}});
    ASSERT_EQ(ComboRows().size(), 1u);
    // A word is cut to 64 characters as it is added, so deleting it takes the cut text and not the
    // 70 characters given.
    EXPECT_EQ(ComboRows()[0], std::string(64, 'x'));
    Run(u"ComboBoxDelString", {{u"comboBox", u"C"}, {u"word", std::u16string(64, u'x')}});
    EXPECT_TRUE(ComboRows().empty());

    // maxCount 0 on an empty combo removes nothing and adds nothing.
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", u"w"}, {u"maxCount", u"0"}});
    EXPECT_TRUE(ComboRows().empty());

    // Delimited words; "unique" stops at the first word present, the rest included.
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", u"a;b,c"}, {u"delim", u";,"}});
    EXPECT_EQ(ComboRows(), (std::vector<std::string> {"a", "b", "c"}));
    Run(u"ComboBoxAddString",
        {{u"comboBox", u"C"}, {u"word", u"d;b;e"}, {u"delim", u";"}, {u"unique", u"y"}});
    // "d" is new and goes in, "b" is present and ends the run, so "e" is not tried although the
    // combo lacks it.
    EXPECT_EQ(ComboRows(), (std::vector<std::string> {"a", "b", "c", "d"}));

    // Full at 10: index 0 removes the oldest row and inserts at the top; index 12 adds nothing.
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", u"e f g h i j"}, {u"delim", u" "}});
    // Four rows plus six make exactly the 10 that the maxCount rows below depend on.
    ASSERT_EQ(ComboRows().size(), 10u);
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", u"new"}, {u"index", u"0"}, {u"maxCount", u"10"}});
    // With insertion at the top the oldest row is the bottom one, so "j" is what makes room for
    // "new".
    const std::vector<std::string> expected {"new", "a", "b", "c", "d", "e", "f", "g", "h", "i"};
    EXPECT_EQ(ComboRows(), expected);
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", u"late"}, {u"index", u"12"}, {u"maxCount", u"10"}});
    // An index beyond the rows is refused before room is made; otherwise a row would be missing
    // here.
    EXPECT_EQ(ComboRows(), expected);
    Run(u"ComboBoxAddString", {{u"comboBox", u"C"}, {u"word", u"tail"}, {u"maxCount", u"10"}});
    // Without an index the word goes to the end, and a row is removed first to stay within 10.
    EXPECT_EQ(ComboRows().size(), 10u);
    EXPECT_EQ(ComboRows().back(), "tail");
}

TEST_F(ListActions, ComboBoxSelectsByTextIndexAndData)
{
    // The rows are added to the list directly so that each carries a known number for the actions
    // to find.
    CKvListExt* list = m_combo->GetDropDown()->GetList();
    list->AddItem(u"one", new CKvNumListDataItem(11), true);
    auto* second = new CKvNumListDataItem(22);
    const std::u16string label = u"second";
    // The size is in bytes and includes the terminator: (6 + 1) * 2 = 14 for "second".
    second->SecondBlock().Set(label.c_str(), (label.size() + 1) * sizeof(char16_t));
    list->AddItem(u"two", second, true);
    list->AddItem(u"three", new CKvNumListDataItem(33), true);
    struct Case {
        const WCHAR* action;
        actiontest::Params params;
        const char* result;
        INT selected;
    };
    // A failed choice keeps the old selection: data 99 matches no row, and indexes -1 and 7 lie
    // outside the three rows. Asking for the string data of "three" gives no result, because only
    // the second item was given any.
    const std::vector<Case> cases {
        {u"ComboBoxGetSelIndexData", {{u"comboBox", u"C"}}, "<null>", -1},
        {u"ComboBoxSelectItemData", {{u"comboBox", u"C"}, {u"data", u"22"}}, "<null>", 1},
        {u"GetSelIndexData", {{u"comboBox", u"C"}}, "22", 1},
        {u"ComboBoxGetData", {{u"comboBox", u"C"}, {u"string", u"true"}}, "second", 1},
        {u"ComboBoxSelectItemData", {{u"comboBox", u"C"}, {u"data", u"99"}}, "<null>", 1},
        {u"ComboBoxSelectString", {{u"comboBox", u"C"}, {u"text", u"three"}}, "<null>", 2},
        {u"ComboBoxGetData", {{u"comboBox", u"C"}, {u"string", u"true"}}, "<null>", 2},
        {u"ComboBoxSelectIndex", {{u"comboBox", u"C"}, {u"index", u"-1"}}, "<null>", 2},
        {u"ComboBoxSelectIndex", {{u"comboBox", u"C"}, {u"index", u"0"}}, "<null>", 0},
        {u"ComboBoxSelectIndex", {{u"comboBox", u"C"}, {u"index", u"7"}}, "<null>", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.action, c.params), c.result) << Narrow(c.action);
        EXPECT_EQ(m_combo->GetSelectedIndex(), c.selected) << Narrow(c.action);
    }
    Run(u"ComboBoxShowList", {{u"comboBox", u"C"}, {u"show", u"1"}});
    EXPECT_TRUE(m_combo->IsOpen());
    // With neither "show" nor "hide" the action closes the list.
    Run(u"ComboBoxShowList", {{u"comboBox", u"C"}});
    EXPECT_FALSE(m_combo->IsOpen());
    // The list is already closed here, so this checks that hiding it again does not open it.
    Run(u"ComboBoxShowList", {{u"comboBox", u"C"}, {u"hide", u"1"}});
    EXPECT_FALSE(m_combo->IsOpen());
}

} // namespace
