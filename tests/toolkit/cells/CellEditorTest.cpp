/*
 * Drives the list and tree cell editors with simulated keys and direct calls, and compares what
 * they tell their listener with expected sequences. The fixture builds one frame with a view and a
 * cancel button, and both models hold "alpha" then "beta". A test makes an editor by name, passes
 * it to Start, which opens and focuses the edit, then ends the editing and lets the message queue
 * run dry before checking.
 */
#include "platform/headless/Headless.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/cells/CKvCellEditorListener.h"
#include "toolkit/cells/CKvListCellEditor.h"
#include "toolkit/cells/CKvTreeCellEditor.h"
#include "toolkit/cells/KvCellEditorFactory.h"
#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/models/CKvBasicListDataModel.h"
#include "toolkit/models/CKvBasicTreeDataModel.h"

#include <cstring>
#include <functional>
#include <memory>

namespace toolkittest {
namespace {

// Keeps the notifications in order as text, so one comparison catches a missing, repeated or
// misordered one.
class OutcomeLog : public CKvCellEditorListener {
public:
    void EditingCommitted(const WCHAR* text) override
    {
        // A null text is logged as "commit -", which keeps it apart from an empty one.
        outcomes.push_back(u"commit " + Text(text));
    }
    void EditingCanceled() override { outcomes.push_back(u"cancel"); }
    std::vector<std::u16string> outcomes;
};

// Shows whether a key meant for the edit also pressed the dialog's cancel button.
class ClickLog : public CKvButtonListener {
public:
    void ButtonPressed(INT) override { ++presses; }
    int presses = 0;
};

// A frame that closes on Escape, with a cancel button, and a view component the editors put
// their edit in.
class CellEditor : public ToolkitTest {
protected:
    void SetUp() override
    {
        PutInputDefaults();
        frame = MakeRecordingFrame(u"dialog");
        ASSERT_NE(frame, nullptr);
        // With this and the cancel button below, an Escape that leaks out of the edit has a
        // visible effect on the dialog.
        frame->SetCloseOnEsc(true);
        view = MakeRecordingChild(frame, u"view", RECT {0, 0, 200, 100});
        ASSERT_NE(view, nullptr);
        cancelButton = new CKvPushButton(2, u"Cancel");
        cancelButton->SetCancelButton(true);
        ASSERT_TRUE(cancelButton->Create(RECT {210, 10, 280, 40}, frame, WS_CHILD | WS_VISIBLE));
        cancelButton->AddButtonListener(&clicks);
        list.AddItem(u"alpha", nullptr, -1);
        list.AddItem(u"beta", nullptr, -1);
        alphaNode = tree.InsertItem(nullptr, nullptr, u"alpha", nullptr, 0);
        betaNode = tree.InsertItem(nullptr, nullptr, u"beta", nullptr, 0);
    }

    // Starts editing the first item with the editor of the kind and focuses the edit.
    CKvEdit* Start(CKvCellEditor& editor, bool second = false)
    {
        // The two kinds share no call for starting: a list cell is named by its row index, a tree
        // cell by its node. An editor of neither kind leaves this null, and so Start returns null.
        CKvContainer* edit = nullptr;
        if (auto* forList = dynamic_cast<CKvListCellEditor*>(&editor))
            edit = forList->StartEditing(view, view, &list, second ? 1 : 0);
        else if (auto* forTree = dynamic_cast<CKvTreeCellEditor*>(&editor))
            edit = forTree->StartEditing(view, view, &tree, second ? betaNode : alphaNode);
        if (!edit)
            return nullptr;
        edit->SetVisible(true, false, false);
        ::SetFocus(edit->GetWnd()->GetSafeHwnd());
        return dynamic_cast<CKvEdit*>(edit);
    }

    static std::u16string EditText(CKvEdit* edit)
    {
        const KvWideText text(edit->GetTextCopy());
        return Text(text.get());
    }

    RecordingWnd* frame = nullptr;
    RecordingWnd* view = nullptr;
    CKvPushButton* cancelButton = nullptr;
    ClickLog clicks;
    CKvBasicListDataModel list {10, 10};
    CKvBasicTreeDataModel tree;
    KvTreeNode alphaNode = nullptr;
    KvTreeNode betaNode = nullptr;
};

TEST_F(CellEditor, EnterCommitsEscapeCancelsAndNeitherReachesTheDialog)
{
    struct Case {
        const char* what;
        const char* editor;
        std::function<void(CKvCellEditor&, CKvEdit*)> finish;
        std::vector<std::u16string> outcomes;
    };
    const auto enter = [](CKvCellEditor&, CKvEdit*) { headless::Tap(VK_RETURN); };
    const auto escape = [](CKvCellEditor&, CKvEdit*) { headless::Tap(VK_ESCAPE); };
    // Ends the editing by calls instead of keys, with the edit already hidden. The list editor
    // still reports both calls, the tree editor neither.
    const auto hiddenCommit = [](CKvCellEditor& editor, CKvEdit* edit) {
        edit->SetVisible(false, false, false);
        editor.Commit();
        editor.Cancel();
    };
    const Case cases[] = {
        {"list, Enter", "KvListCellEditor", enter, {u"commit gamma"}},
        {"list, Escape", "KvListCellEditor", escape, {u"cancel"}},
        {"list, commit while hidden", "KvListCellEditor", hiddenCommit,
            {u"commit gamma", u"cancel"}},
        {"tree, Enter", "KvTreeCellEditor", enter, {u"commit gamma"}},
        {"tree, Escape", "KvTreeCellEditor", escape, {u"cancel"}},
        {"tree, commit while hidden", "KvTreeCellEditor", hiddenCommit, {}},
    };
    // All cases share one frame and one pair of models, so each must leave the dialog open and
    // "alpha" unchanged for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Widens the name character by character, which is right for plain ASCII only.
        const std::u16string name(c.editor, c.editor + std::strlen(c.editor));
        std::unique_ptr<CKvCellEditor> editor(CreateCellEditor(name.c_str()));
        ASSERT_NE(editor, nullptr);
        OutcomeLog log;
        editor->AddEditorListener(&log);
        // The second add of the same listener must have no effect: Enter is expected to log one
        // "commit gamma", not two.
        editor->AddEditorListener(&log);
        CKvEdit* edit = Start(*editor);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(EditText(edit), u"alpha");
        headless::Type(u"gamma"); // replaces the selected text
        headless::RunUntilIdle();
        c.finish(*editor, edit);
        headless::RunUntilIdle();
        EXPECT_EQ(log.outcomes, c.outcomes);
        EXPECT_FALSE(edit->IsVisible());
        // The dialog neither cancelled nor closed.
        EXPECT_EQ(clicks.presses, 0);
        // Also false for a destroyed window, so this catches closing as well as hiding.
        EXPECT_TRUE(IsWindowVisible(frame->GetSafeHwnd()));
        // The models keep their texts: writing back is the list's and the tree's work.
        EXPECT_EQ(Text(list.GetItemText(0, nullptr, 0)), u"alpha");
    }
}

TEST_F(CellEditor, ASecondEditingReusesTheEdit)
{
    for (const WCHAR* name : {u"KvListCellEditor", u"KvTreeCellEditor"}) {
        SCOPED_TRACE(Narrow(name));
        std::unique_ptr<CKvCellEditor> editor(CreateCellEditor(name));
        ASSERT_NE(editor, nullptr);
        CKvEdit* first = Start(*editor);
        ASSERT_NE(first, nullptr);
        headless::Tap(VK_ESCAPE);
        headless::RunUntilIdle();
        CKvEdit* second = Start(*editor, true);
        EXPECT_EQ(second, first);
        EXPECT_EQ(EditText(second), u"beta");
        // Starting at -1 makes the checks fail if GetSelection leaves the values untouched.
        INT anchor = -1;
        INT end = -1;
        second->GetSelection(&anchor, &end);
        EXPECT_EQ(anchor, 0);
        // "beta" has four characters, so 0 to 4 selects the whole text and typing would replace
        // it.
        EXPECT_EQ(end, 4);
        EXPECT_EQ(second->GetId(), 99);
    }

    // An editor outliving its view's window touches no freed edit.
    std::unique_ptr<CKvCellEditor> editor(CreateCellEditor(u"KvListCellEditor"));
    ASSERT_NE(Start(*editor), nullptr);
    // Destroying a window destroys its children, so the edit inside the view goes too. The editor
    // must then report no edit, and Commit must cope with that.
    DestroyWindow(view->GetSafeHwnd());
    EXPECT_EQ(editor->GetEdit(), nullptr);
    editor->Commit();
}

TEST_F(CellEditor, EditorsByName)
{
    std::unique_ptr<CKvCellEditor> tree(CreateCellEditor(u"KvTreeCellEditor"));
    EXPECT_NE(dynamic_cast<CKvTreeCellEditor*>(tree.get()), nullptr);
    // The lower-case name shows that the lookup is case-sensitive.
    for (const WCHAR* name : {u"Unknown", u"kvtreecelleditor", u""})
        EXPECT_EQ(CreateCellEditor(name), nullptr);
    EXPECT_EQ(CreateCellEditor(nullptr), nullptr);
    // The maker returns an editor only for argument 0, so a non-null result below also proves that
    // CreateCellEditor passes 0 when given just a name.
    CellEditorRegistry().Register(u"Custom", [](const WCHAR*, INT_PTR argument) -> CKvCellEditor* {
        return argument == 0 ? new CKvListCellEditor() : nullptr;
    });
    std::unique_ptr<CKvCellEditor> custom(CreateCellEditor(u"Custom"));
    EXPECT_NE(custom, nullptr);
}

} // namespace
} // namespace toolkittest
