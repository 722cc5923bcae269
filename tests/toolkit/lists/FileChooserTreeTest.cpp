/*
 * Checks that a tree over the file-chooser model survives the relisting of an open folder. The
 * fixture builds a real directory tree on disk, maps it to drive C: in the drive table, and puts a
 * tree component with its model, icons, renderer and font into a frame. The test then puts the
 * first shown row, the current item and part of the selection inside one folder, refreshes that
 * folder through the model and looks at what the tree still refers to. Nodes fetched before a
 * refresh must not be used after it, so each pass fetches them again.
 */
#include "toolkit/lists/CKvTree.h"

#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Network.h"
#include "tests/support/TempDir.h"
#include "tests/toolkit/ControlsFixture.h"
#include "tests/toolkit/TreeIconsFixture.h"
#include "toolkit/lists/CKvBasicTreeCellRenderer.h"
#include "toolkit/lists/CKvTreeView.h"
#include "toolkit/models/CKvFileChooserTreeDataModel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace toolkittest {
namespace {

namespace fs = std::filesystem;

constexpr int kSubfolderCount = 8;

// A tree component over the file-chooser model, drive C: a temporary folder holding Base, and
// Base eight subfolders with one folder each. Rows are 20 pixels, five in the view.
class FileChooserTree : public ToolkitTest {
protected:
    FileChooserTree()
    {
        // One call makes the whole chain, so index 0 creates Base, Base/Sub0 and Base/Sub0/Inner.
        for (int index = 0; index < kSubfolderCount; ++index)
            fs::create_directories(m_c.File("Base/Sub" + std::to_string(index) + "/Inner"));
        // The drive table is filled before the model is made. The label and the letter given here
        // come back as the text of the top item, "System (C:)".
        NetworkReset();
        EXPECT_TRUE(DriveTableSet({{u'C', m_c.Path(), DriveKind::Fixed, u"System", u""}}));
        CKvGUIUtils::Get();
        CreateUIManager();
        PutTreeIcons(pictures, icons);
        // The test looks this variable up in a recorded call with at(), which throws for a name
        // that is not there.
        m_recorder.watched = {u"bNoSelection"};
        frame = MakeFrame(u"frame", 300, 200);
        tree = new CKvTree(11, 3, 0);
        tree->SetName(KvDuplicateWide(u"tree"));
        model = new CKvFileChooserTreeDataModel();
        tree->SetModel(model);
        EXPECT_TRUE(tree->Create(RECT {0, 0, 200, 100}, frame));
        tree->SetRenderer(new CKvBasicTreeCellRenderer(), true);
        tree->SetColor(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
        tree->SetFont(
            GetFontCache()->GetFont(u"DejaVu Sans", 15, 0, 0, FW_NORMAL, 0, 0, 0, -1), false, 0);
        tree->AddAction(MakeAction(u"itemSelChanged", u"Record", u"itemSelChanged"));
        headless::RunUntilIdle();
    }
    // The window goes while the drive table still stands. The members follow after this body in
    // reverse order, so the temporary folder is the last of them to go.
    ~FileChooserTree() override
    {
        if (IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        DriveTableReset();
    }

    // A null node or a null text gives "-", because a string must not be built from a null pointer
    // and a failed comparison should still print something.
    std::u16string Name(KvTreeNode node)
    {
        const WCHAR* text = node ? model->GetItemText(node, nullptr, -1) : nullptr;
        return text ? text : u"-";
    }
    // Walks the model's siblings, not the tree's visible rows. The result holds plain node
    // handles, which go stale once the parent is listed afresh.
    std::vector<KvTreeNode> Children(KvTreeNode parent)
    {
        std::vector<KvTreeNode> children;
        for (KvTreeNode child = model->GetFirstChild(parent); child;
             child = model->GetNextSibling(child))
            children.push_back(child);
        return children;
    }
    // Counts the steps from the top item along the visible rows, so the top item is row 0. An item
    // that is not visible gives the number of visible rows, not an error.
    INT RowOf(KvTreeNode item)
    {
        INT row = 0;
        for (KvTreeNode at = tree->GetTopItem(); at && at != item;
             at = tree->GetNextVisibleItem(at))
            ++row;
        return row;
    }
    // UpdateWindow sends the paint message at once, so the painting is finished on return without
    // running the message loop.
    void Paint()
    {
        tree->GetTreeView()->InvalidateWindow(true);
        UpdateWindow(tree->GetTreeView()->GetSafeHwnd());
    }
    // Sent straight to the tree's window, so it needs no focus and is handled before the call
    // returns.
    void Key(UINT key) { SendMessageW(tree->GetSafeHwnd(), WM_KEYDOWN, key, 1); }

    testsupport::TempDir m_c;
    std::vector<std::unique_ptr<CKvBufferedImage>> pictures;
    std::vector<std::unique_ptr<CKvImageIcon>> icons;
    TestFrame* frame = nullptr;
    CKvTree* tree = nullptr;
    CKvFileChooserTreeDataModel* model = nullptr; // the tree's
};

// The folder the user looks into is listed afresh while the first shown row, the current item
// and part of the selection lie inside it: every one of them goes before its node does, and the
// paint and keys that follow reach living nodes only (the sanitizer watches).
TEST_F(FileChooserTree, RefreshingAnOpenFolderLeavesTheTreeOnLivingRows)
{
    const KvTreeNode c = tree->GetTopItem();
    ASSERT_EQ(Name(c), u"System (C:)");
    tree->SetMultiSelection(true);
    tree->SetMultiExpansion(true);
    tree->ExpandItem(c);
    const KvTreeNode base = tree->FindItemByText(u"Base", nullptr);
    ASSERT_NE(base, nullptr);
    // The ninth folder in Base, which is why the count after the refresh is 8 + 1.
    fs::create_directories(m_c.File("Base/Added"));

    struct Case {
        const char* what;
        bool firstShownIsInner; // else the first subfolder is the first shown row
        bool currentIsInner; // else the sixth subfolder is the current item
        bool paintsBeforeTheKey;
    };
    const Case cases[] = {
        {"first shown: a subfolder; current: a folder two levels down; painted", false, true, true},
        {"first shown: a folder two levels down; current: a subfolder; a key at once", true, false,
            false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        tree->ExpandItem(base);
        const std::vector<KvTreeNode> subfolders = Children(base);
        // Indices 0, 2 and 5 are used below, so at least six nodes are needed.
        ASSERT_GE(subfolders.size(), 6u);
        tree->ExpandItem(subfolders[2]); // lists its Inner
        const KvTreeNode inner = model->GetFirstChild(subfolders[2]);
        ASSERT_EQ(Name(inner), u"Inner");
        // Starts from nothing selected. Then c is selected outside Base and a second item inside
        // it, which leaves the inside one as the current item.
        tree->SelectItem(nullptr, false);
        tree->ClearSelection();
        tree->SelectItem(c, false);
        tree->SelectItem(k.currentIsInner ? inner : subfolders[5], true);
        const KvTreeNode firstShown = k.firstShownIsInner ? inner : subfolders[0];
        // The position is a row number: C: is row 0, Base row 1 and its first subfolder row 2.
        // With the third subfolder (row 4) open, its Inner is row 5.
        tree->SetScrollPosition(0, RowOf(firstShown), false);
        ASSERT_EQ(tree->GetFirstVisibleItem(), firstShown);
        Paint(); // the renderer's check boxes now stand for rows inside Base
        // The selecting above is recorded too. Clearing here makes calls[0] the first event of the
        // refresh itself.
        m_recorder.calls.clear();

        // From here on subfolders, inner and firstShown are stale; of the nodes fetched earlier
        // only c and base are used again.
        RefreshTreeNode(model, base);

        EXPECT_EQ(tree->GetCurrentItem(), nullptr) << "the current item went with its folder";
        ASSERT_FALSE(m_recorder.calls.empty());
        EXPECT_EQ(m_recorder.calls[0].variables.at(u"bNoSelection"), u"1");
        EXPECT_EQ(tree->GetSelection(), std::vector<KvTreeNode> {c}) << "what lay outside stays";
        EXPECT_EQ(tree->GetFirstVisibleItem(), base) << "the nearest shown row before the removal";
        EXPECT_TRUE(tree->IsExpanded(base));
        EXPECT_EQ(Children(base).size(), size_t(kSubfolderCount + 1)) << "listed afresh";

        if (k.paintsBeforeTheKey) {
            Paint();
            EXPECT_EQ(tree->GetFirstVisibleItem(), base);
            EXPECT_EQ(tree->GetScrollPosition(CKvTree::kVerticalBar), RowOf(base))
                << "the bar follows the first shown row";
        }
        Key(VK_DOWN); // no current item: the top item
        EXPECT_EQ(tree->GetCurrentItem(), c);
        EXPECT_EQ(tree->GetFirstVisibleItem(), c);
        EXPECT_EQ(tree->GetScrollPosition(CKvTree::kVerticalBar), 0);
        // From C: in row 0 the first key goes to Base and the second to Base's first child, which
        // is one of the newly listed nodes.
        Key(VK_DOWN);
        Key(VK_DOWN);
        EXPECT_EQ(model->GetParent(tree->GetCurrentItem()), base) << "into the new rows";
        Paint();
    }
}

} // namespace
} // namespace toolkittest
