/*
 * Tests the tree model behind a file chooser, whose top level holds network resources and drives
 * and whose folders are read only on demand. The fixture maps drive letters to temporary folders,
 * so the real disk access can be checked against known contents. Walking the children of a node is
 * itself a demand: the helpers Labels and Child cause a folder to be read. Tests that count nodes
 * or readings therefore depend on the order of their calls. ListingModel records which nodes are
 * read, and OpenedTree puts a tree view's item logic on top of it.
 */
#include "toolkit/models/CKvFileChooserTreeDataModel.h"

#include "framework/base/CKvActionClutch.h"
#include "framework/base/KvAlloc.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Network.h"
#include "tests/support/TempDir.h"
#include "toolkit/lists/CKvTreeItems.h"
#include "toolkit/models/CKvFileChooserTreeDataItem.h"
#include "toolkit/models/CKvTreeDataModelClient.h"
#include "toolkit/models/KvDataModelFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

std::u16string Wide(const WCHAR* text)
{
    return text ? std::u16string(text) : u"(null)";
}

// Asking for the first child makes the model read a folder it has not read yet, so this call can
// change the node count.
std::vector<std::u16string> Labels(CKvTreeDataModel& model, KvTreeNode parent)
{
    std::vector<std::u16string> labels;
    for (KvTreeNode child = model.GetFirstChild(parent); child; child = model.GetNextSibling(child))
        labels.push_back(Wide(model.GetItemText(child, nullptr, 0)));
    return labels;
}

// Orders by code unit, capitals before small letters. Checks that use it do not depend on where
// the model puts "docs" in relation to "Docs".
std::vector<std::u16string> Sorted(std::vector<std::u16string> labels)
{
    std::sort(labels.begin(), labels.end());
    return labels;
}

// Reads the parent's children if that has not happened yet. A missing label only records a failure
// and returns null, so the test goes on; assert on the result where null would do harm.
KvTreeNode Child(CKvTreeDataModel& model, KvTreeNode parent, std::u16string_view label)
{
    for (KvTreeNode child = model.GetFirstChild(parent); child;
         child = model.GetNextSibling(child)) {
        if (Wide(model.GetItemText(child, nullptr, 0)) == label)
            return child;
    }
    ADD_FAILURE() << "no child " << std::string(label.begin(), label.end());
    return nullptr;
}

// The null buffer makes the model allocate the path, and KvWideText frees it. A null separator
// stands for the default, a backslash.
std::u16string PathOf(CKvTreeDataModel& model, KvTreeNode node, const WCHAR* separator = nullptr)
{
    const KvWideText path(model.GetItemPath(node, nullptr, 0, separator));
    return Wide(path.get());
}

// Stands in for a tree view: holds a row handle and must hear of its removal while the node can
// still be read.
class RowHolder : public CKvTreeDataModelClient {
public:
    // Only the top of a removed subtree is announced, so the held row is followed up through its
    // parents to see whether it lies inside. For a row "Sub" and a removed "Docs" the second step
    // finds the match. This needs the parent links intact, so the notice has to come before the
    // removal.
    void NodeRemoving(CKvTreeDataModel* model, KvTreeNode node) override
    {
        removed.push_back(Wide(model->GetItemText(node, nullptr, 0)));
        for (KvTreeNode at = row; at; at = model->GetParent(at)) {
            if (at == node) {
                row = nullptr;
                break;
            }
        }
    }
    void ModelEmptying(CKvTreeDataModel*) override { row = nullptr; }

    KvTreeNode row = nullptr;
    std::vector<std::u16string> removed;
};

// Writes down the label of every node whose children it goes to read from the disk or network.
class ListingModel : public CKvFileChooserTreeDataModel {
public:
    // The check comes before the base call, because that call reads the children and the node
    // would then count as loaded. Expanding a loaded node again adds no entry.
    void SetExpanded(KvTreeNode node, bool expanded) override
    {
        if (!AreChildrenLoaded(node))
            listed.push_back(Wide(GetItemText(node, nullptr, 0)));
        CKvFileChooserTreeDataModel::SetExpanded(node, expanded);
    }

    std::vector<std::u16string> listed;
};

// The destructor counts in a variable of the test, which must outlive the object. That makes it
// visible when the model deletes the data.
class CountedItem : public CKvTreeDataItem {
public:
    explicit CountedItem(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CountedItem() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

class FileChooserModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "Docs" and "docs" are meant to be two folders, so the temporary folder must lie on a
        // file system that tells case apart.
        for (const char* folder : {"Docs/Sub", "docs", "Empty", "NoDot/Inner", "Locked"})
            fs::create_directories(m_c.File(folder));
        std::ofstream(m_c.File("file.txt")) << "text";
        std::ofstream(m_c.File("Docs/notes.txt")) << "text";
        ASSERT_TRUE(DriveTableSet({
            {u'C', m_c.Path(), DriveKind::Fixed, u"", u""},
            {u'D', m_d.Path(), DriveKind::Fixed, u"Data", u""},
            {u'E', m_d.File("no-medium"), DriveKind::Removable, u"", u""},
            {u'N', m_share.Path(), DriveKind::Remote, u"", u"\\\\srv\\share"},
        }));
    }

    TempDir m_c;
    TempDir m_d;
    TempDir m_share;
};

// A label is the drive's name, a space and the letter in brackets; the space stays when no name
// comes before it. The remote drive shows its share path with each backslash doubled, so the two
// leading ones appear as four.
const std::vector<std::u16string> kDriveLabels
    = {u" (C:)", u"Data (D:)", u" (E:)", u"\\\\\\\\srv\\\\share (N:)"};

TEST_F(FileChooserModelTest, TopLevelHoldsTheNetworkAndTheDrivesAndNothingBelow)
{
    NetworkResource share {RESOURCETYPE_DISK, RESOURCEDISPLAYTYPE_SHARE, RESOURCEUSAGE_CONNECTABLE,
        u"", u"\\\\lan\\docs", u"", u"", {}};
    struct Case {
        const char* what;
        bool network;
        std::vector<NetworkResource> resources;
        std::vector<std::u16string> labels;
    };
    // Network containers come before the drives.
    std::vector<std::u16string> withContainer {u"\\\\lan"};
    withContainer.insert(withContainer.end(), kDriveLabels.begin(), kDriveLabels.end());
    const Case cases[] = {
        {"no network", false, {}, kDriveLabels},
        {"a network without resources", true, {}, kDriveLabels},
        {"one container", true,
            {{RESOURCETYPE_ANY, RESOURCEDISPLAYTYPE_SERVER, RESOURCEUSAGE_CONTAINER, u"",
                u"\\\\lan", u"", u"", {share}}},
            withContainer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before has set, so that the first row really runs without a network.
        NetworkReset();
        if (c.network)
            NetworkSet(c.resources);
        CKvFileChooserTreeDataModel model;
        fs::create_directories(m_c.File("Docs/Late")); // made after the model: read only on demand
        EXPECT_EQ(Labels(model, model.GetRoot()), c.labels);
        // Labels has walked the top level only. An equal count shows that this read no drive.
        EXPECT_EQ(model.GetCount(), INT(c.labels.size())) << "nothing below the top level";
        for (KvTreeNode top = model.GetFirstChild(model.GetRoot()); top;
             top = model.GetNextSibling(top)) {
            EXPECT_TRUE(model.HasChildren(top));
            EXPECT_FALSE(model.IsLeaf(top));
        }
        // Asking each top node whether it has children or is a leaf has added no node either.
        EXPECT_EQ(model.GetCount(), INT(c.labels.size())) << "drives are folders unread";
        // Opening "Docs" now finds "Late", which was created after the model. If the model had
        // read ahead in its constructor, the folder would be missing.
        const KvTreeNode docs = Child(model, Child(model, model.GetRoot(), u" (C:)"), u"Docs");
        EXPECT_EQ(Labels(model, docs), (std::vector<std::u16string> {u"Late", u"Sub"}));
        // Removed so that the next row creates it anew, again after its model.
        fs::remove(m_c.File("Docs/Late"));
    }
}

TEST_F(FileChooserModelTest, FoldersListOnceLazilyWithPathsBuiltFromNames)
{
    CKvFileChooserTreeDataModel model;
    const KvTreeNode c = Child(model, model.GetRoot(), u" (C:)");
    // The path uses the drive's name "C:" and not its label " (C:)".
    EXPECT_EQ(PathOf(model, c), u"C:");
    model.SetExpanded(c, true);
    const std::vector<std::u16string> folders {u"Docs", u"Empty", u"Locked", u"NoDot", u"docs"};
    EXPECT_EQ(Sorted(Labels(model, c)), folders) << "folders only; names differing in case are two";
    model.SetExpanded(c, true);
    model.SetExpanded(c, false);
    EXPECT_EQ(Sorted(Labels(model, c)), folders) << "expanded again: listed once";

    struct Case {
        const char16_t* folder;
        bool hasChildren;
        std::vector<std::u16string> children;
        const char16_t* path;
    };
    // Names must not decide what is a folder: "NoDot" has no extension. "Docs" also holds a file,
    // but a model of folders only lists "Sub".
    const Case cases[] = {
        {u"Docs", true, {u"Sub"}, u"C:\\Docs"},
        {u"Empty", false, {}, u"C:\\Empty"},
        {u"NoDot", true, {u"Inner"}, u"C:\\NoDot"},
        {u"docs", false, {}, u"C:\\docs"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(
            std::string(k.folder, k.folder + std::char_traits<char16_t>::length(k.folder)));
        const KvTreeNode folder = Child(model, c, k.folder);
        // Asked before the children are listed, so the model has to look into the folder to
        // answer. For "Empty" and "docs" the answer is no, and they become leaves at once.
        EXPECT_EQ(model.HasChildren(folder), k.hasChildren);
        EXPECT_EQ(model.IsLeaf(folder), !k.hasChildren) << "no expander for an empty folder";
        EXPECT_EQ(Labels(model, folder), k.children);
        EXPECT_EQ(PathOf(model, folder), k.path);
    }
    const KvTreeNode sub = Child(model, Child(model, c, u"Docs"), u"Sub");
    EXPECT_EQ(PathOf(model, sub), u"C:\\Docs\\Sub");
    EXPECT_EQ(PathOf(model, sub, u"/"), u"C:/Docs/Sub");
    // The names take 2 + 4 + 3 = 9 units and three separators bring that to 12. The real path
    // C:\Docs\Sub has 11, as no separator follows the last name.
    EXPECT_EQ(model.GetItemPathLength(sub, nullptr), 12) << "an upper bound: a separator per name";
    // C:\Docs has 7 units and needs an eighth for the terminator. The separator is left out
    // together with the name that does not fit, so the path ends as "C:". The caller's buffer is
    // returned here, so nothing is to be freed.
    WCHAR bounded[7];
    EXPECT_EQ(Wide(model.GetItemPath(sub, bounded, 7, nullptr)), u"C:")
        << "stops at a part that does not fit";
    EXPECT_EQ(Wide(model.GetDisplayText(sub, nullptr, 0)), u"Sub");

    const KvTreeNode e = Child(model, model.GetRoot(), u" (E:)");
    // A drive claims to have children without being looked at. The attempt to list it then yields
    // none and must not fail.
    EXPECT_TRUE(model.HasChildren(e));
    EXPECT_EQ(model.GetFirstChild(e), nullptr) << "a drive without medium lists nothing, silently";
}

TEST_F(FileChooserModelTest, AnUnreadableFolderHasNoChildren)
{
    CKvFileChooserTreeDataModel model;
    // Rights are taken away before C: is listed, so the model meets the locked folder on its first
    // look.
    fs::permissions(m_c.File("Locked"), fs::perms::none);
    std::error_code readable;
    // Permission bits do not stop root, so a trial read finds out whether the lock works at all.
    // The error_code overload reports a refusal without throwing.
    fs::directory_iterator probe(m_c.File("Locked"), readable);
    if (!readable) {
        fs::permissions(m_c.File("Locked"), fs::perms::owner_all);
        GTEST_SKIP() << "running as root: every folder is readable";
    }
    const KvTreeNode locked = Child(model, Child(model, model.GetRoot(), u" (C:)"), u"Locked");
    EXPECT_FALSE(model.HasChildren(locked));
    EXPECT_EQ(model.GetFirstChild(locked), nullptr);
    // Rights are given back here as well as before the skip, since the folder could otherwise not
    // be read again.
    fs::permissions(m_c.File("Locked"), fs::perms::owner_all);
}

TEST_F(FileChooserModelTest, FilesAreListedWhenNotFoldersOnlyAndHaveNoChildren)
{
    // False turns off the limit to folders.
    CKvFileChooserTreeDataModel model(false);
    const KvTreeNode c = Child(model, model.GetRoot(), u" (C:)");
    EXPECT_EQ(Sorted(Labels(model, c)),
        (std::vector<std::u16string> {
            u"Docs", u"Empty", u"Locked", u"NoDot", u"docs", u"file.txt"}));
    const KvTreeNode file = Child(model, c, u"file.txt");
    EXPECT_FALSE(model.HasChildren(file));
    EXPECT_TRUE(model.IsLeaf(file));
    EXPECT_EQ(model.GetFirstChild(file), nullptr);
    // Compared without Sorted: files and folders share one order, with "notes.txt" ahead of "Sub"
    // although a capital S has the lower code unit.
    EXPECT_EQ(Labels(model, Child(model, c, u"Docs")),
        (std::vector<std::u16string> {u"notes.txt", u"Sub"}));
}

TEST_F(FileChooserModelTest, RefreshListsAfreshAndTellsTheViewFirst)
{
    CKvFileChooserTreeDataModel model;
    RowHolder view;
    model.AddClient(&view);
    const KvTreeNode c = Child(model, model.GetRoot(), u" (C:)");
    const KvTreeNode docs = Child(model, c, u"Docs");
    // The view holds a row inside the folder that is refreshed later, so its handle is about to
    // become invalid.
    view.row = Child(model, docs, u"Sub");
    const KvTreeNode empty = Child(model, c, u"Empty");
    // This question also makes the model remember the answer, which the check after the new folder
    // is created relies on.
    EXPECT_FALSE(model.HasChildren(empty));
    const INT before = model.GetCount();

    fs::create_directories(m_c.File("Docs/New"));
    fs::create_directories(m_c.File("Empty/Now"));
    EXPECT_FALSE(model.HasChildren(empty)) << "remembered until refreshed";
    // The refresh drops the nodes below "Docs" and reads the folder again, while "Docs" itself
    // keeps its handle. The old "Sub" is replaced by a new node, so handles into the folder must
    // not be used afterwards.
    RefreshTreeNode(&model, docs);
    EXPECT_EQ(view.row, nullptr) << "the view dropped its row inside the refreshed folder";
    EXPECT_EQ(view.removed, (std::vector<std::u16string> {u"Sub"}));
    EXPECT_EQ(Labels(model, docs), (std::vector<std::u16string> {u"New", u"Sub"}));
    EXPECT_TRUE(model.IsExpanded(docs));

    RefreshTreeNode(&model, empty);
    EXPECT_TRUE(model.HasChildren(empty));
    EXPECT_EQ(Labels(model, empty), (std::vector<std::u16string> {u"Now"}));
    // "New" and "Now" are the two additions; the replaced "Sub" leaves the count as it was.
    EXPECT_EQ(model.GetCount(), before + 2);
    // The view is declared after the model and so is destroyed first. It has to be taken off
    // before the model is left with a dangling client.
    model.RemoveClient(&view);
}

TEST_F(FileChooserModelTest, ChildrenCountAsLoadedOnceLookedForUntilRefreshed)
{
    CKvFileChooserTreeDataModel model;
    // The top level is there from the start, so the root counts as loaded under its handle and its
    // marker alike.
    EXPECT_TRUE(model.AreChildrenLoaded(model.GetRoot()));
    EXPECT_TRUE(model.AreChildrenLoaded(kTreeNodeRoot));
    const KvTreeNode c = Child(model, model.GetRoot(), u" (C:)");
    const KvTreeNode d = Child(model, model.GetRoot(), u"Data (D:)");
    EXPECT_FALSE(model.AreChildrenLoaded(c));
    EXPECT_TRUE(model.HasChildren(c));
    EXPECT_FALSE(model.AreChildrenLoaded(c)) << "asking whether there are children lists none";
    model.SetExpanded(c, true);
    EXPECT_TRUE(model.AreChildrenLoaded(c));
    model.GetFirstChild(d);
    EXPECT_TRUE(model.AreChildrenLoaded(d)) << "asked for, though the drive holds nothing";
    const KvTreeNode empty = Child(model, c, u"Empty");
    EXPECT_FALSE(model.AreChildrenLoaded(empty));
    // The nodes below C: are replaced here, so "empty" is stale from now on and "Docs" is looked
    // up again. The new nodes start out unread.
    RefreshTreeNode(&model, c);
    EXPECT_TRUE(model.AreChildrenLoaded(c)) << "a refresh lists afresh at once";
    EXPECT_FALSE(model.AreChildrenLoaded(Child(model, c, u"Docs")));

    CKvBasicTreeDataModel basic;
    const KvTreeNode node
        = basic.InsertItem(nullptr, nullptr, u"x", nullptr, CKvTreeDataModel::kNeverLeaf);
    // The node has no children and is never a leaf, but there is nothing further to fetch, so it
    // still counts as loaded.
    EXPECT_TRUE(basic.AreChildrenLoaded(node)) << "an ordinary model holds all it has";
}

// A tree over the model with drive C: opened: nothing below C: was read yet.
struct OpenedTree {
    // Expanding C: is the single reading done here, so the later lookups below it read nothing
    // more. "Deep" is not made by the fixture: a test must create that folder first, or the lookup
    // fails and leaves a null handle. Both folders stay selected for the walk over selected
    // leaves.
    OpenedTree()
    {
        tree.SetModel(model);
        tree.SetMultiExpansion(true);
        tree.SetMultiSelection(true);
        for (KvTreeNode top = tree.GetTopItem(); top; top = tree.GetNextSibling(top)) {
            if (Wide(tree.GetItemText(top, nullptr, -1)) == u" (C:)")
                c = top;
        }
        tree.ExpandItem(c);
        docs = Child(*model, c, u"Docs");
        deep = Child(*model, c, u"Deep");
        tree.AddSelectedItem(docs, false);
        tree.AddSelectedItem(deep, false);
    }

    // Declared before the tree, which is constructed with it and must be destroyed first.
    CKvActionClutch events;
    CKvTreeItems tree {events};
    ListingModel* model = new ListingModel(); // the tree's
    KvTreeNode c = nullptr;
    KvTreeNode docs = nullptr;
    KvTreeNode deep = nullptr;
};

// Searches, walks and counts cover what was opened and never make the model read a folder
// nobody opened.
TEST_F(FileChooserModelTest, TreeWalksReadNoFolderThatWasNeverOpened)
{
    // Has to exist before an OpenedTree is built, which looks up "Deep" in its constructor.
    fs::create_directories(m_c.File("Deep/Mid/Needle"));
    {
        CKvActionClutch events;
        CKvTreeItems tree(events);
        auto* model = new ListingModel();
        tree.SetModel(model);
        EXPECT_EQ(tree.FindItemByText(u"Docs", nullptr), nullptr) << "C: was never opened";
        EXPECT_TRUE(model->listed.empty()) << "the drives come unread";
    }
    // What the log holds once OpenedTree is built. A walk that ends with this same list has read
    // nothing.
    const std::vector<std::u16string> onlyC {u" (C:)"};
    struct Walk {
        const char* what;
        std::function<void(OpenedTree&)> walk;
        std::vector<std::u16string> listed;
    };
    const Walk walks[] = {
        {"search for a name deep in an unopened folder",
            [](OpenedTree& t) { EXPECT_EQ(t.tree.FindItemByText(u"Needle", nullptr), nullptr); },
            onlyC},
        {"search below an unopened folder",
            [](OpenedTree& t) { EXPECT_EQ(t.tree.FindItemByText(u"Mid", t.deep), nullptr); },
            onlyC},
        {"next items",
            [](OpenedTree& t) {
                t.tree.SelectItem(t.c, false);
                // Twenty steps are more than the six folders below C:, so the walk goes on past
                // them and would open one if it ever did.
                for (int step = 0; step < 20; ++step)
                    t.tree.SelectNextItem(false);
            },
            onlyC},
        {"next leaves",
            [](OpenedTree& t) {
                t.tree.SelectItem(t.c, false);
                for (int step = 0; step < 20; ++step)
                    t.tree.SelectNextItem(true);
            },
            onlyC},
        {"previous items and leaves",
            [](OpenedTree& t) {
                // Starts from the last top node and moves back, asking in turn for a leaf on even
                // steps and for an item of either kind on odd ones.
                t.tree.SelectItem(t.tree.GetLastChild(t.model->GetRoot()), false);
                for (int step = 0; step < 20; ++step)
                    t.tree.SelectPrevItem(step % 2 == 0);
            },
            onlyC},
        {"counting",
            [](OpenedTree& t) {
                // The six are the five folders of the fixture and "Deep". The first flag takes in
                // deeper levels, so the count from the root equals the model's own. With both
                // flags set it stays at six, as an unopened folder counts as an end point.
                EXPECT_EQ(t.tree.CountChildren(t.c, false, false), 6);
                EXPECT_EQ(
                    t.tree.CountChildren(t.model->GetRoot(), true, false), t.model->GetCount());
                EXPECT_EQ(t.tree.CountChildren(t.c, true, true), 6) << "unopened: no children";
            },
            onlyC},
        {"first leaf", [](OpenedTree& t) { EXPECT_EQ(t.tree.SelectFirstLeaf(t.deep), nullptr); },
            onlyC},
        {"selected leaves",
            [](OpenedTree& t) {
                std::vector<KvTreeNode> leaves;
                // Each leaf found is passed back in to get the next, until null ends the loop. The
                // two selected folders, "Docs" and "Deep", count as leaves as long as they are
                // unopened.
                for (KvTreeNode leaf = t.tree.GetNextSelectedLeaf(nullptr); leaf;
                     leaf = t.tree.GetNextSelectedLeaf(leaf))
                    leaves.push_back(leaf);
                EXPECT_EQ(leaves.size(), 2u);
            },
            onlyC},
        {"collapsing everything", [](OpenedTree& t) { t.tree.CollapseItem(nullptr, true); }, onlyC},
        {"removing an unopened folder", [](OpenedTree& t) { t.tree.RemoveItem(t.deep, false); },
            onlyC},
        {"refreshing the opened drive", [](OpenedTree& t) { RefreshTreeNode(t.model, t.c); },
            {u" (C:)", u" (C:)"}},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.what);
        // A fresh tree for each row, since the walks move the selection, collapse nodes or remove
        // them. The log is checked before the walk, so a difference afterwards comes from the walk
        // itself.
        OpenedTree opened;
        ASSERT_NE(opened.deep, nullptr);
        ASSERT_EQ(opened.model->listed, onlyC);
        w.walk(opened);
        EXPECT_EQ(opened.model->listed, w.listed);
    }

    // Opened folders are searched: the name is found once the folders above it are opened.
    OpenedTree opened;
    // One level at a time: "Mid" can be found only after "Deep" is open, and "Needle" only after
    // "Mid" is. The log then lists these two behind C:, but not "Needle" itself, which was found
    // and not opened.
    opened.tree.ExpandItem(opened.deep);
    opened.tree.ExpandItem(opened.tree.FindItemByText(u"Mid", opened.deep));
    const KvTreeNode needle = opened.tree.FindItemByText(u"Needle", nullptr);
    ASSERT_NE(needle, nullptr);
    EXPECT_EQ(PathOf(*opened.model, needle), u"C:\\Deep\\Mid\\Needle");
    EXPECT_EQ(opened.model->listed, (std::vector<std::u16string> {u" (C:)", u"Deep", u"Mid"}));
}

TEST_F(FileChooserModelTest, NetworkNodesCarryTheirDescriptionAndListTheirResources)
{
    NetworkResource share {RESOURCETYPE_DISK, RESOURCEDISPLAYTYPE_SHARE, RESOURCEUSAGE_CONNECTABLE,
        u"", u"\\\\lan\\docs", u"shared", u"", {}};
    NetworkSet({{RESOURCETYPE_ANY, RESOURCEDISPLAYTYPE_SERVER, RESOURCEUSAGE_CONTAINER, u"",
        u"\\\\lan", u"", u"", {share}}});
    CKvFileChooserTreeDataModel model;
    const KvTreeNode lan = Child(model, model.GetRoot(), u"\\\\lan");
    EXPECT_EQ(PathOf(model, lan), u"") << "network nodes have no name";
    EXPECT_EQ(Labels(model, lan), (std::vector<std::u16string> {u"\\\\lan\\docs"}));
    const KvTreeNode docs = Child(model, lan, u"\\\\lan\\docs");
    // The model returns the base type; the cast also checks that a network node carries the
    // chooser's own kind of data object.
    const auto* item = dynamic_cast<CKvFileChooserTreeDataItem*>(model.GetItemData(docs));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Wide(item->Resource().lpComment), u"shared");
    EXPECT_EQ(item->Resource().lpLocalName, nullptr);
    // The share claims children as long as nobody has looked. It is connectable but no container,
    // so listing it gives none.
    EXPECT_TRUE(model.HasChildren(docs));
    EXPECT_EQ(model.GetFirstChild(docs), nullptr) << "a share is no container";
}

TEST_F(FileChooserModelTest, ForeignDataObjectsAreDeletedNotKept)
{
    CKvFileChooserTreeDataModel model;
    int destroyed = 0;
    // The model keeps only its own kind of data object. A foreign one is deleted during the call
    // and the node is left without data, so a caller must not use the pointer after handing it
    // over.
    const KvTreeNode node
        = model.InsertItem(model.GetRoot(), kTreeNodeLast, u"x", new CountedItem(destroyed), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(model.GetItemData(node), nullptr);
    model.SetItemData(node, new CountedItem(destroyed));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(model.GetItemData(node), nullptr);
    model.SetItemText(node, u"changed");
    EXPECT_EQ(Wide(model.GetItemText(node, nullptr, 0)), u"x") << "labels are the model's";
}

TEST_F(FileChooserModelTest, TheFactoryMakesItByName)
{
    const KvDataModel made = CreateDataModel(u"FileChooserTreeDataModel", nullptr);
    ASSERT_NE(made.tree, nullptr);
    // The caller owns the model and deletes it through the base class.
    std::unique_ptr<CKvTreeDataModel> tree(made.tree);
    EXPECT_EQ(Labels(*tree, tree->GetRoot()), kDriveLabels);
    tree->RemoveAll();
    EXPECT_EQ(tree->GetCount(), 0);
    // Asking the emptied root for children must not bring the drives back: the top level is not
    // read on demand like a folder.
    EXPECT_EQ(tree->GetFirstChild(tree->GetRoot()), nullptr);
}

} // namespace
