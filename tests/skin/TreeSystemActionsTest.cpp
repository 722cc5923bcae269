// The tree actions over a tree of two roots, three levels and five leaves (script numbers, paths,
// global first and last, a deleted item's number doing nothing), and the system actions in a
// temporary program folder with the file-backed registry in it.

#include "platform/base/Utf.h"
#include "platform/kbd/KeyboardLayout.h"
#include "platform/proc/ProcessTable.h"
#include "platform/reg/Registry.h"
#include "tests/skin/ActionLibraryFixture.h"
#include "tests/support/ScopedVariable.h"
#include "toolkit/lists/CKvTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using actiontest::Narrow;

// Drives script actions by name through the fixture's Run and compares the returned text and the
// state left behind in the tree, the registry, the files or the keyboard layout. "<null>" in an
// expectation is kept apart from an empty result, so the tests tell "no answer" from "an empty
// answer". Each test gets a new fixture object and its SetUp, but within a test the steps build on
// one another, so their order matters. The two tests on parameter diagnostics use the tree fixture
// as well, because tree actions supply part of their cases.
class TreeActions : public actiontest::ActionTest {
protected:
    // The skin comes first because the tree is one of its components. A failed ASSERT here keeps
    // the test body from running, so the tests may use m_tree without checking it.
    void SetUp() override
    {
        // The recorded "itemSelChanged" trigger is what the quiet-selection test listens to. Panel
        // P is there as a component that exists but is no tree.
        ASSERT_NE(BuildF("<skin><components><frame name=\"F\">"
                         "<tree name=\"T\"><action trigger=\"itemSelChanged\" action=\"Record\"/></tree>"
                         "<panel name=\"P\"/>"
                         "</frame></components></skin>"),
            nullptr);
        // The cast gives null for a missing component as well as for one of another type, so the
        // check below covers both.
        m_tree = dynamic_cast<CKvTree*>(Find(u"T"));
        ASSERT_NE(m_tree, nullptr);
        // R1 (A (a1 a2) b) R2 (C (c1) d)
        r1 = m_tree->InsertItem(nullptr, nullptr, u"R1", nullptr, 0);
        // The tests count on a child landing behind its earlier siblings: R1 has to be row 0, a1
        // the first leaf and d the last.
        a = m_tree->InsertItem(r1, nullptr, u"A", nullptr, 0);
        a1 = m_tree->InsertItem(a, nullptr, u"a1", nullptr, 0);
        a2 = m_tree->InsertItem(a, nullptr, u"a2", nullptr, 0);
        b = m_tree->InsertItem(r1, nullptr, u"b", nullptr, 0);
        r2 = m_tree->InsertItem(nullptr, nullptr, u"R2", nullptr, 0);
        c = m_tree->InsertItem(r2, nullptr, u"C", nullptr, 0);
        c1 = m_tree->InsertItem(c, nullptr, u"c1", nullptr, 0);
        d = m_tree->InsertItem(r2, nullptr, u"d", nullptr, 0);
    }

    // Gives the number a script would pass as "hItem". Decimal digits are plain ASCII, so widening
    // them one character at a time is enough.
    std::u16string Id(KvTreeNode item)
    {
        const std::string digits = std::to_string(m_tree->IdOfItem(item));
        return std::u16string(digits.begin(), digits.end());
    }
    // Reads the selection straight from the tree and not through an action, so a wrong action
    // cannot hide its own mistake. "-" stands for no selection and matches no item's text.
    std::string Current()
    {
        const KvTreeNode item = m_tree->GetCurrentItem();
        if (!item)
            return "-";
        // The buffer is zero-filled and one longer than the limit passed on, so the text stays
        // terminated even at 15 characters.
        WCHAR text[16] = {};
        m_tree->GetItemText(item, text, 15);
        return Narrow(text);
    }

    CKvTree* m_tree = nullptr;
    // Node handles for the tests to address items by. A handle is of no use once its item is
    // deleted, as c1 is in the path test.
    KvTreeNode r1 {}, a {}, a1 {}, a2 {}, b {}, r2 {}, c {}, c1 {}, d {};
};

// The table is one continuous walk: a row starts from the selection the row before it left, so
// adding or moving a row changes what the later ones see.
TEST_F(TreeActions, SelectReadAndWalkByScriptNumbers)
{
    struct Case {
        const WCHAR* action;
        actiontest::Params params;
        std::string result;
        std::string current; // after the action
    };
    // With a1 selected, "global" widens the question from the siblings to the whole tree: a1 is
    // first both ways, and a2 behind it makes it last in neither. From C the next leaf is c1, the
    // next item after that is d, and the previous leaf leads back to c1. There are two roots, so
    // row 3 has no text and selecting row 2 leaves c1 selected.
    const std::vector<Case> cases {
        {u"TreeGetSelectedItem", {{u"tree", u"T"}}, "0", "-"},
        {u"TreeGetText", {{u"tree", u"T"}, {u"hItem", u"0"}}, "<null>", "-"},
        {u"TreeIsLeaf", {{u"tree", u"T"}}, "0", "-"},
        {u"TreeGetChildrenCount", {{u"tree", u"T"}}, "0", "-"},
        {u"TreeSelectFirstLeaf", {{u"tree", u"T"}}, "<null>", "a1"},
        {u"TreeGetSelectedItem", {{u"tree", u"T"}}, Narrow(Id(a1)), "a1"},
        {u"TreeGetText", {{u"tree", u"T"}}, "a1", "a1"},
        {u"TreeGetText", {{u"tree", u"T"}, {u"path", u"1"}, {u"delim", u"/"}}, "R1/A/a1", "a1"},
        {u"TreeGetText", {{u"tree", u"T"}, {u"parent", u"1"}}, "A", "a1"},
        {u"TreeGetText", {{u"tree", u"T"}, {u"row", u"0"}}, "R1", "a1"},
        {u"TreeGetText", {{u"tree", u"T"}, {u"row", u"3"}}, "<null>", "a1"},
        {u"TreeGetText", {{u"tree", u"T"}, {u"hItem", Id(c1)}, {u"path", u"1"}, {u"delim", u"\\"}},
            "R2\\C\\c1", "a1"},
        {u"TreeIsLeaf", {{u"tree", u"T"}}, "1", "a1"},
        {u"TreeIsFirstChild", {{u"tree", u"T"}}, "1", "a1"},
        {u"TreeIsFirstChild", {{u"tree", u"T"}, {u"global", u"1"}}, "1", "a1"},
        {u"TreeIsLastChild", {{u"tree", u"T"}}, "0", "a1"},
        {u"TreeIsLastChild", {{u"tree", u"T"}, {u"global", u"1"}}, "0", "a1"},
        {u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", Id(c)}}, "<null>", "C"},
        {u"TreeIsFirstChild", {{u"tree", u"T"}}, "1", "C"},
        {u"TreeIsFirstChild", {{u"tree", u"T"}, {u"global", u"yes"}}, "0", "C"}, // leaves of R1 before
        {u"TreeGetChildrenCount", {{u"tree", u"T"}}, "1", "C"},
        {u"TreeSelectItem", {{u"tree", u"T"}, {u"next", u"1"}, {u"onlyLeaves", u"1"}}, "<null>", "c1"},
        {u"TreeSelectItem", {{u"tree", u"T"}, {u"next", u"1"}}, "<null>", "d"},
        {u"TreeIsLastChild", {{u"tree", u"T"}, {u"global", u"1"}}, "1", "d"},
        {u"TreeIsFirstChild", {{u"tree", u"T"}}, "0", "d"},
        {u"TreeSelectItem", {{u"tree", u"T"}, {u"prev", u"1"}, {u"onlyLeaves", u"1"}}, "<null>", "c1"},
        {u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", u"999999"}}, "<null>", "c1"}, // unknown
        {u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", u"-1"}}, "<null>", "c1"},
        {u"TreeSelectItem", {{u"tree", u"T"}, {u"row", u"2"}}, "<null>", "c1"}, // keeps
        {u"TreeSelectItem", {{u"tree", u"T"}, {u"row", u"0"}, {u"expand", u"1"}}, "<null>", "R1"},
        {u"TreeSelectItem", {{u"tree", u"P"}, {u"row", u"0"}}, "<null>", "R1"}, // not a tree
        {u"TreeGetSelectedItem", {{u"tree", u"Nowhere"}}, "0", "R1"},
    };
    for (const Case& test : cases) {
        // The rows share one pair of checks, so the trace tells which action failed.
        SCOPED_TRACE(Narrow(test.action) + " -> " + test.result);
        EXPECT_EQ(Run(test.action, test.params), test.result);
        EXPECT_EQ(Current(), test.current);
    }
    // The row with "expand" selected R1, and the two rows behind it address no tree, so R1 has to
    // be open still.
    EXPECT_TRUE(m_tree->IsExpanded(r1));
}

TEST_F(TreeActions, PathsAddDeleteCountAndTopItem)
{
    // Doubled backslashes become one; the result is the path's first part.
    EXPECT_EQ(Run(u"TreeSelectPathPrefix", {{u"tree", u"T"}, {u"path", u"R2\\\\C\\\\c1"}, {u"delimiter", u"\\"}}), "R2");
    // The whole path was found, so its last part is selected although the action returned only the
    // first.
    EXPECT_EQ(Current(), "c1");
    // There is no "x" below A: the selection stops at the deepest part that was found, and the
    // result is still the first part.
    EXPECT_EQ(Run(u"TreeSelectPathPrefix", {{u"tree", u"T"}, {u"path", u"R1/A/x"}, {u"delimiter", u"/"}}), "R1");
    EXPECT_EQ(Current(), "A");
    // Leading delimiters do not make empty parts; they stay attached to the first one.
    EXPECT_EQ(Run(u"TreeSelectPathPrefix", {{u"tree", u"T"}, {u"path", u"//R1/A"}, {u"delimiter", u"/"}}), "//R1");
    EXPECT_EQ(Run(u"TreeSelectPathPrefix", {{u"tree", u"T"}, {u"delimiter", u"/"}}), "<null>");

    // A deleted item's number does nothing afterwards.
    Run(u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", Id(c1)}});
    // The number is taken while c1 still exists, since IdOfItem needs a live node.
    const std::u16string deleted = Id(c1);
    // No "hItem" is given, so the current item is deleted, which the line before the number was
    // taken made c1.
    EXPECT_EQ(Run(u"TreeDeleteItem", {{u"tree", u"T"}}), "<null>");
    EXPECT_EQ(Run(u"TreeGetText", {{u"tree", u"T"}, {u"hItem", deleted}}), "<null>");
    // An "hItem" of 0 counts as not given, so "row" decides and R1 is selected. That gives the
    // next step a known selection to leave alone.
    Run(u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", u"0"}, {u"row", u"0"}});
    Run(u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", deleted}});
    EXPECT_EQ(Current(), "R1");
    EXPECT_EQ(Run(u"TreeSetTopItem", {{u"tree", u"T"}, {u"hItem", deleted}}), "<null>");

    // Added under the current item, or its parent when it is a leaf, or at the root.
    Run(u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", Id(d)}});
    // The current item d is a leaf, so the new item becomes its sibling under R2.
    Run(u"TreeAddItem", {{u"tree", u"T"}, {u"value", u"e"}, {u"parent", u"1"}});
    // C lost its only child above, so the three are C, d and the new e.
    EXPECT_EQ(m_tree->CountChildren(r2, false, false), 3);
    EXPECT_TRUE(m_tree->IsExpanded(r2));
    // Without "parent" the current item plays no part and R3 becomes a third root.
    Run(u"TreeAddItem", {{u"tree", u"T"}, {u"value", u"R3"}});
    WCHAR text[8] = {};
    m_tree->GetItemText(m_tree->GetLastChild(kTreeNodeRoot), text, 7);
    EXPECT_EQ(Narrow(text), "R3");

    // Counts: only the rows the tree can show, and "0" for the other combinations.
    Run(u"TreeShowLeaves", {{u"tree", u"T"}, {u"show", u"1"}, {u"collapseRoots", u"1"}});
    // With the roots collapsed only R1, R2 and R3 are left as rows, which is the count of 3
    // expected next.
    EXPECT_FALSE(m_tree->IsExpanded(r2));
    EXPECT_EQ(Run(u"TreeGetCount", {{u"tree", u"T"}, {u"onlyActive", u"1"}}), "3");
    EXPECT_EQ(Run(u"TreeGetCount", {{u"tree", u"T"}}), "0");
    EXPECT_EQ(Run(u"TreeGetCount", {{u"tree", u"T"}, {u"onlyActive", u"1"}, {u"onlyVisible", u"1"}}), "0");
    // Leaving out "show" switches the leaves off; it does not keep the earlier setting.
    Run(u"TreeShowLeaves", {{u"tree", u"T"}});
    EXPECT_FALSE(m_tree->IsShowLeaves());

    // The top item: by number, by row 0, and nothing without either.
    m_tree->ExpandItem(r1);
    m_tree->ExpandItem(a);
    Run(u"TreeSetTopItem", {{u"tree", u"T"}, {u"hItem", Id(a2)}});
    // The top row is noted as it comes out, not compared with a2. What matters is that the next
    // call, with neither number nor row, leaves it where it is.
    const KvTreeNode afterNumber = m_tree->GetFirstVisibleItem();
    Run(u"TreeSetTopItem", {{u"tree", u"T"}});
    EXPECT_EQ(m_tree->GetFirstVisibleItem(), afterNumber);
    Run(u"TreeSetTopItem", {{u"tree", u"T"}, {u"row", u"0"}});
    EXPECT_EQ(m_tree->GetFirstVisibleItem(), r1);
    EXPECT_EQ(Run(u"TreeSelectString", {{u"tree", u"T"}, {u"text", u"b"}, {u"quiet", u"1"}}), "<null>");
}

// The temporary folder is both the program folder and the working folder, so "./x" in a script and
// m_temp.File("x") in a check name the same file.
class SystemActions : public actiontest::ActionTest {
protected:
    void SetUp() override
    {
        // The registry gets a folder of its own below the temporary one, so keys written here stay
        // out of the data files the tests list and measure.
        mkdir(m_temp.File("reg").c_str(), 0755);
        RegistrySetFolder(m_temp.File("reg"));
        // "./" in script paths: the working folder, the program's folder at start.
        m_script.SetProgramFolder(m_temp.WidePath().c_str());
        m_script.SetWorkingFolder(m_temp.WidePath().c_str());
    }

    // Reads in binary so that line ends and single bytes compare exactly. A file that cannot be
    // opened gives an empty text, the same as an empty file.
    std::string Read(const std::string& name)
    {
        std::ifstream in(m_temp.File(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Makes or replaces a file of exactly the given size. The folder has to exist already, because
    // an ofstream creates none.
    void Write(const std::string& name, std::size_t bytes)
    {
        std::ofstream out(m_temp.File(name), std::ios::binary);
        out << std::string(bytes, 'x');
    }
};

TEST_F(SystemActions, RegistryRoundTripsWithAndWithoutRoomAndAdminNeedsAWritableRoot)
{
    const actiontest::Params where {{u"key", u"CURRENT_USER"}, {u"where", u"Software\\Test"}, {u"name", u"v"}};
    // Works on a copy, so "where" stays the bare address of the value and can be used again on its
    // own.
    auto with = [&](actiontest::Params extra) {
        actiontest::Params all = where;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // A value that does not exist reads as an empty text, while a call without "name" further down
    // gives no result at all.
    EXPECT_EQ(Run(u"SystemRegistryRead", where), "");
    EXPECT_EQ(Run(u"SystemRegistryWrite", with({{u"value", u"hello"}})), "<null>");
    EXPECT_EQ(Run(u"SystemRegistryRead", where), "hello");
    // "length" counts the terminator too: five letters and the end make 6, the smallest length
    // that still returns "hello".
    EXPECT_EQ(Run(u"SystemRegistryRead", with({{u"length", u"6"}})), "hello");
    EXPECT_EQ(Run(u"SystemRegistryRead", with({{u"length", u"5"}})), "") << "no room for the end";
    EXPECT_EQ(Run(u"SystemRegistryRead", with({{u"length", u"0"}})), "hello") << "the default";
    // A negative length is treated like 0 and falls back to the default.
    EXPECT_EQ(Run(u"SystemRegistryRead", with({{u"length", u"-7"}})), "hello");
    // The largest 32-bit number has to work as well; one more added to it in 32 bits would
    // overflow.
    EXPECT_EQ(Run(u"SystemRegistryRead", with({{u"length", u"2147483647"}})), "hello");
    EXPECT_EQ(Run(u"SystemRegistryRead", {{u"key", u"CURRENT_USER"}, {u"where", u"Software\\Test"}}), "<null>");
    // A shorter value written over a longer one keeps no trace of it.
    Run(u"SystemRegistryWrite", with({{u"value", u"hi"}}));
    EXPECT_EQ(Run(u"SystemRegistryRead", where), "hi");

    EXPECT_EQ(Run(u"SystemIsAdmin", {{u"key", u"LOCAL_MACHINE"}, {u"where", u"Software"}}), "0") << "no such key yet";
    // Writing a value creates the key, so the next question finds something to open.
    Run(u"SystemRegistryWrite", {{u"key", u"LOCAL_MACHINE"}, {u"where", u"Software\\P"}, {u"name", u"x"}, {u"value", u"1"}});
    EXPECT_EQ(Run(u"SystemIsAdmin", {{u"key", u"LOCAL_MACHINE"}, {u"where", u"Software\\P"}}), "1");
    // The key stays and only writing is denied, so the changed answer shows that the action tests
    // write access and not mere existence.
    RegistrySetReadOnly(HKEY_LOCAL_MACHINE, true);
    EXPECT_EQ(Run(u"SystemIsAdmin", {{u"key", u"LOCAL_MACHINE"}, {u"where", u"Software\\P"}}), "0");
    EXPECT_EQ(Run(u"SystemIsAdmin", {{u"key", u"LOCAL_MACHINE"}}), "<null>");
    // The switch is set through a free function and not on the fixture, so it is put back by hand
    // before the test ends.
    RegistrySetReadOnly(HKEY_LOCAL_MACHINE, false);
}

TEST_F(SystemActions, FilesSizesMasksAndMonitorFiles)
{
    mkdir(m_temp.File("data").c_str(), 0755);
    // 1572864 bytes are 1.5 times 1048576, so one file is 1.5 MB and the two together are exactly
    // 3.
    Write("data/one.dat", 1572864);
    Write("data/two.dat", 1572864);
    // Lies outside the "*.dat" mask, so it must not count in the sizes or turn up in the list of
    // paths.
    Write("data/note.txt", 10);
    const std::u16string data = m_temp.WideFile("data");
    struct Case {
        const WCHAR* action;
        actiontest::Params params;
        std::string result;
    };
    // Sizes reach the format in megabytes. With one.dat alone the first "%d" cuts 1.5 to 1, the
    // second has no value left and prints 0, "%s" prints nothing, and "%n" and "%p" come through
    // as plain text. An alias that is not known makes a file not exist but stays unchanged in an
    // expanded string.
    const std::vector<Case> cases {
        {u"SystemGetFilesSize", {{u"filesList", u"*.dat"}, {u"rootDir", data}, {u"format", u"%.1f MB"}}, "3.0 MB"},
        {u"SystemGetFilesSize", {{u"filesList", u"one.dat,two.dat"}, {u"rootDir", data}, {u"format", u"%d"}}, "3"},
        {u"SystemGetFilesSize", {{u"filesList", u"one.dat"}, {u"rootDir", data}, {u"format", u"%d %d|%s%n%p"}}, "1 0|%n%p"},
        {u"SystemGetFilesSize", {{u"filesList", u"none.dat"}, {u"rootDir", data}, {u"format", u"%g"}}, "0"},
        {u"SystemGetDriveFreeSpace", {{u"drive", u""}, {u"format", u"%d"}}, "<null>"},
        {u"SystemFileExist", {{u"fileName", u"./data/*.dat"}}, "1"},
        {u"SystemFileExist", {{u"fileName", u"./data/*.none"}}, "0"},
        {u"SystemFileExist", {{u"fileName", u"./data/note.txt"}}, "1"},
        {u"SystemFileExist", {{u"fileName", u"./data/gone.txt"}}, "0"},
        {u"SystemFileExist", {{u"fileName", u"#NoSuchAlias;/x"}}, "0"},
        {u"SystemExpandString", {{u"string", u"a\\\\b #NoSuchAlias;"}}, "a\\b #NoSuchAlias;"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.action));
        if (!test.result.empty()) {
            EXPECT_EQ(Run(test.action, test.params), test.result);
        }
    }
    EXPECT_EQ(Run(u"SystemGetPathForAlias", {{u"shortcutFile", u"NoSuchAlias"}}), "");
    // The free space differs from machine to machine, so only its form is checked: with "%.0f" it
    // has to be digits alone.
    const std::string free = Run(u"SystemGetDriveFreeSpace", {{u"drive", data}, {u"format", u"%.0f"}});
    // Needed beside the digit check, which an empty text would pass too.
    EXPECT_FALSE(free.empty());
    EXPECT_EQ(free.find_first_not_of("0123456789"), std::string::npos) << free;

    // The list: whole paths, each ended by a NUL, the list by an empty text.
    CKvAction action(nullptr, u"SystemGetPathFromMask", nullptr, nullptr);
    // The result holds several texts divided by NULs, so the action is built by hand and the raw
    // pointer is walked here in place of using Run.
    action.SetParam(u"path", new CKvActionParam(u"./data/*.dat"));
    BYTE context[8] = {};
    WCHAR* list = m_script.RunAction(&action, context);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> paths;
    // Steps over a text and its NUL; for "one", NUL, "two", NUL, NUL the third step lands on the
    // empty text and the loop ends.
    for (const WCHAR* at = list; *at; at += std::char_traits<char16_t>::length(at) + 1)
        paths.push_back(Narrow(at));
    // The list belongs to the caller. It is freed only after the paths have been copied out of it.
    KvFree(list);
    // A folder is listed in no fixed order, so the paths are sorted before they are compared by
    // index.
    std::sort(paths.begin(), paths.end());
    // Has to be an ASSERT, since the lines below index both entries.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NE(paths[0].find("one.dat"), std::string::npos);
    EXPECT_NE(paths[1].find("two.dat"), std::string::npos);

    // Run twice: the first monitor configuration stays; the data files are made empty.
    const std::u16string dest = m_temp.WideFile("mon");
    Run(u"WriteMonitorFile", {{u"dest", dest}});
    const std::string first = Read("mon/syst/monitor.cfg");
    EXPECT_NE(first.find("*win: "), std::string::npos);
    EXPECT_NE(first.find("syst\\usr-all.dat\n!win: "), std::string::npos);
    EXPECT_NE(first.find("syst\\usr-con.dat\n*unx: \n!unx: \n"), std::string::npos);
    {
        // Gives the data file some content between the two runs, to show whether the second run
        // touches it.
        std::ofstream append(m_temp.File("mon/syst/usr-all.dat"));
        append << "kept";
    }
    // The same action under its longer name, with a backslash behind the folder: it has to reach
    // the same files as the first run.
    Run(u"SystemWriteMonitorFile", {{u"dest", dest + u"\\"}});
    EXPECT_EQ(Read("mon/syst/monitor.cfg"), first);
    // A data file that is already there keeps its content through the second run.
    EXPECT_EQ(Read("mon/syst/usr-all.dat"), "kept");
    EXPECT_EQ(Read("mon/syst/usr-con.dat"), "");

    // Write and copy.
    Run(u"SystemWriteFile", {{u"fileName", u"./out/w.txt"}, {u"content", u"line\n"}});
    EXPECT_EQ(Read("out/w.txt"), "line\n") << "the folders are made";
    Run(u"SystemWriteFile", {{u"fileName", u"./data/w.txt"}, {u"content", u"caf\u00e9"}});
    // The text is written in a single-byte encoding: U+00E9 becomes the one byte E9, where UTF-8
    // would give C3 A9.
    EXPECT_EQ(Read("data/w.txt"), "caf\xe9");
    Run(u"SystemCopyFile", {{u"from", u"./data/w.txt"}, {u"to", u"./copy/deep/w.txt"}});
    EXPECT_EQ(Read("copy/deep/w.txt"), "caf\xe9");
    // The source is changed first, so an overwritten copy would read "new" and the refused copy
    // can be told from a repeated one.
    Run(u"SystemWriteFile", {{u"fileName", u"./data/w.txt"}, {u"content", u"new"}});
    Run(u"SystemCopyFile", {{u"from", u"./data/w.txt"}, {u"to", u"./copy/deep/w.txt"}, {u"failIfExists", u"1"}});
    EXPECT_EQ(Read("copy/deep/w.txt"), "caf\xe9");
}

TEST_F(SystemActions, ProcessesByPrefixAndCommandsWithTheirArguments)
{
    // A fixed table of two processes makes the answers independent of what is running on the
    // machine.
    ProcessTableSetForTests({{40, 1, u"/opt/Viewer.EXE", {}}, {41, 1, u"/usr/bin/pandrik", {}}});
    // The given text is matched without regard to case against the start of the file name, so
    // "viewer" finds Viewer.EXE, while "viewer.exe2" is longer than the name and does not.
    EXPECT_EQ(Run(u"SystemProcessRunning", {{u"process", u"viewer"}}), "1");
    EXPECT_EQ(Run(u"SystemProcessRunning", {{u"process", u"PANDRIK"}}), "1");
    EXPECT_EQ(Run(u"SystemProcessRunning", {{u"process", u"viewer.exe2"}}), "0");
    EXPECT_EQ(Run(u"SystemProcessRunning", {{u"process", u"opt"}}), "0") << "names, not paths";
    EXPECT_EQ(Run(u"SystemProcessRunning", {}), "<null>");

    const std::string script = m_temp.File("rec.sh");
    {
        // The block closes the stream before the script is run; Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream out(script);
        // Puts each argument on a line of its own in brackets, so blanks and empty arguments show,
        // and adds the working folder at the end.
        out << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" << m_temp.File("args.txt")
            << "\"\npwd >> \"" << m_temp.File("args.txt") << "\"\n";
    }
    chmod(script.c_str(), 0755);
    mkdir(m_temp.File("work").c_str(), 0755);
    // Arguments are taken from "arg0" upwards until a number is missing: the empty "arg3" is
    // passed on as "[]", but without "arg4" the "arg5" is never reached. "wait" is needed because
    // args.txt is read directly afterwards. The script lies in the program folder and not in
    // ./work, so the executable is found independently of "workingDir".
    EXPECT_EQ(Run(u"SystemRunCommand",
                  {{u"executable", u"./rec.sh"}, {u"workingDir", u"./work"}, {u"wait", u"1"},
                      {u"arg0", u"plain"}, {u"arg1", u"with blanks"}, {u"arg2", u"say \"hi\" \\"},
                      {u"arg3", u""}, {u"arg5", u"after a gap"}}),
        "1");
    EXPECT_EQ(Read("args.txt"),
        "[plain]\n[with blanks]\n[say \"hi\" \\]\n[]\n" + m_temp.File("work") + "\n");
    EXPECT_EQ(Run(u"SystemRunCommand", {{u"executable", u"./missing.sh"}, {u"wait", u"1"}}), "0");
    EXPECT_EQ(Run(u"SystemRunCommand", {{u"arg0", u"x"}}), "0");
}

TEST_F(SystemActions, KeyboardLayoutsAndVersions)
{
    // A language number holds the primary language in its low ten bits and the sublanguage above
    // them: 2 * 1024 + 7 is hexadecimal 807.
    ASSERT_NE(LoadKeyboardLayoutW(u"00000807", 0), nullptr); // Swiss German: sublanguage 2
    Run(u"SystemSetKeyboardLayout", {{u"lang", u"7"}});
    WCHAR name[KL_NAMELENGTH] = {};
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(Narrow(name), "00000807") << "the sublanguage of the loaded German layout";
    // Sublanguage 1 gives 1 * 1024 + 5, hexadecimal 405.
    Run(u"SystemSetKeyboardLayout", {{u"lang", u"5"}});
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(Narrow(name), "00000405") << "sublanguage 1 without a loaded Czech layout";
    // A given "subLang" wins over the loaded Swiss layout: 1 * 1024 + 7 is hexadecimal 407.
    Run(u"SystemSetKeyboardLayout", {{u"lang", u"7"}, {u"subLang", u"1"}});
    GetKeyboardLayoutNameW(name);
    EXPECT_EQ(Narrow(name), "00000407");
    // The answers depend on the platform, so only their form is checked.
    for (const WCHAR* action : {u"SystemIsWindowsNT", u"SystemIsWindowsXP", u"SystemIsQuicklaunch"}) {
        const std::string answer = Run(action, {});
        EXPECT_TRUE(answer == "0" || answer == "1") << Narrow(action);
    }
}

// A parameter an action does not take is reported once, naming the action and the parameter; the
// action still runs. Variadic prefixes, operations without a row and names the application
// registered over a row are never reported.
TEST_F(TreeActions, ParametersAnActionDoesNotTakeAreReportedOnce)
{
    // "hitem" differs from the real "hItem" in one letter's case, which is enough to make it
    // unknown. The action ignores it and answers 0, as nothing is selected.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Run(u"TreeGetSelectedItem", {{u"tree", u"T"}, {u"hitem", u"1"}}), "0");
    EXPECT_EQ(CountDiagnostics("action \"TreeGetSelectedItem\" parameter \"hitem\": not taken"), 1u);
    EXPECT_EQ(Run(u"MathPlus", {{u"oper1", u"2"}, {u"oper2", u"3"}}), "5");
    // "arg17" is accepted by its prefix. Without "executable" no command is started.
    Run(u"SystemRunCommand", {{u"arg0", u"x"}, {u"arg17", u"y"}});
    Run(u"SetVariable", {{u"name", u"v"}, {u"value", u"1"}, {u"whatever", u"1"}}); // no row
    Run(u"SystemIsWindowsNT", {{u"quiet", u"1"}});
    EXPECT_EQ(CountDiagnostics("parameter \"quiet\": not taken"), 1u);
    // From here on the script's own handler answers for TreeIsLeaf, so the built-in parameter
    // names no longer apply and "own" must pass unreported.
    m_script.RegisterAction(u"TreeIsLeaf", [](CKvMapStringToPtr*, void*) -> WCHAR* { return nullptr; });
    Run(u"TreeIsLeaf", {{u"own", u"1"}});
    // Counts across all diagnostics, which also catches a report under an unexpected action; the
    // two are "hitem" and "quiet".
    std::size_t notTaken = 0;
    for (const std::string& line : skintest::Diagnostics())
        notTaken += line.find("not taken") != std::string::npos ? 1 : 0;
    EXPECT_EQ(notTaken, 2u) << "only the two above";
}

// An integer parameter with no number in it, or beyond 32 bits, is reported once; a number with
// letters behind it and an empty text are not.
TEST_F(TreeActions, IntegerParametersThatAreNoNumbersAreReportedOnce)
{
    // Far beyond 32 bits. It is clamped to 2147483647, and adding 0 keeps the sum from leaving the
    // range in turn.
    const std::u16string forty(40, u'9');
    for (int i = 0; i < 3; ++i) {
        // A text without a number counts as 0, so the sum is 1. Both bad values belong to "oper1"
        // and are still reported separately, once each over the three rounds.
        EXPECT_EQ(Run(u"MathPlus", {{u"oper1", u"abc"}, {u"oper2", u"1"}}), "1");
        EXPECT_EQ(Run(u"MathPlus", {{u"oper1", forty}, {u"oper2", u"0"}}), "2147483647");
    }
    // The leading digits are used and the empty text counts as 0: 12 + 0.
    EXPECT_EQ(Run(u"MathPlus", {{u"oper1", u"12abc"}, {u"oper2", u""}}), "12");
    EXPECT_EQ(CountDiagnostics("parameter \"oper1\" value \"abc\": not a number"), 1u);
    EXPECT_EQ(CountDiagnostics("parameter \"oper1\" value \"" + std::string(40, '9') + "\": beyond the 32-bit range"), 1u);
    EXPECT_EQ(CountDiagnostics("12abc"), 0u);
    EXPECT_EQ(CountDiagnostics("oper2"), 0u);
}

TEST_F(TreeActions, QuietSelectionFiresNothingAndRestoresTheSwitch)
{
    m_recorder.calls.clear();
    // An ordinary selection first, to prove that the recorder hears the tree; otherwise the
    // silence checked below would mean nothing.
    Run(u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", Id(b)}});
    EXPECT_FALSE(m_recorder.calls.empty());
    m_recorder.calls.clear();
    Run(u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", Id(d)}, {u"quiet", u"Yes"}});
    Run(u"TreeSelectItem", {{u"tree", u"T"}, {u"prev", u"1"}, {u"quiet", u"OK"}});
    EXPECT_TRUE(m_recorder.calls.empty());
    EXPECT_EQ(Current(), "c1"); // the previous in pre-order
    // Quiet lasts for one action only; left on, it would silence later selections by the user or
    // by other scripts.
    EXPECT_FALSE(m_tree->IsQuiet());
    // "on" is not among the words taken as yes, unlike "Yes" and "OK", so this selection fires.
    Run(u"TreeSelectItem", {{u"tree", u"T"}, {u"hItem", Id(a1)}, {u"quiet", u"on"}});
    EXPECT_FALSE(m_recorder.calls.empty());
}

// The folder chooser answers the chosen folder; a cancel keeps "folder"; without "parent" nothing.
TEST_F(SystemActions, FoldersAreChosenOverAParentComponent)
{
    ASSERT_NE(BuildF("<skin><components><frame name=\"F\"><panel name=\"P\"/></frame></components></skin>"),
        nullptr);
    // A small script plays the folder dialog: it prints a folder, or fails like a cancelled dialog
    // once the file "cancel" exists.
    const std::string chooser = m_temp.File("chooser.sh");
    {
        std::ofstream out(chooser);
        out << "#!/bin/sh\nif [ -e \"" << m_temp.File("cancel") << "\" ]; then exit 1; fi\necho /chosen/folder\n";
    }
    chmod(chooser.c_str(), 0755);
    // The variable needs a name: an unnamed object would be destroyed at the end of the statement,
    // before the action runs.
    const testsupport::ScopedVariable chooserVariable("PDK_FOLDER_CHOOSER", chooser);
    const actiontest::Params params {{u"parent", u"P"}, {u"title", u"Pick"}, {u"folder", u"/start/here"}};
    EXPECT_EQ(Run(u"SystemSelectFolder", params), "/chosen/folder");
    // The temporary stream closes at the end of this statement, so the marker is there for the
    // next call.
    std::ofstream(m_temp.File("cancel")) << "";
    EXPECT_EQ(Run(u"SystemSelectFolder", params), "/start/here");
    EXPECT_EQ(Run(u"SystemSelectFolder", {{u"folder", u"/start/here"}}), "<null>");
}

TEST_F(SystemActions, LinksPointAtTheirTargets)
{
    Run(u"SystemCreateLink", {{u"shortcutFile", u"./Pandrik.lnk"}, {u"link", u"./pandrik"},
                                 {u"workingDir", u"./"}, {u"description", u"Dictionary"},
                                 {u"arguments", u"-x"}});
    // The shortcut is asked for as .lnk but written as a .desktop entry under the same base name.
    const std::string entry = Read("Pandrik.desktop");
    // "./pandrik" has to be stored as a full path. No such file is ever made, so the target need
    // not exist.
    EXPECT_NE(entry.find(m_temp.File("pandrik")), std::string::npos) << entry;
    EXPECT_NE(entry.find("Dictionary"), std::string::npos) << entry;
    EXPECT_EQ(Run(u"SystemCreateLink", {{u"link", u"./pandrik"}}), "<null>"); // no shortcut: nothing
}

} // namespace
