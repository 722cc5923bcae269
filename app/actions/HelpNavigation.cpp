/*
 * Moves the user through the help by the contents tree, by the history ring of the current
 * language pack, and by showing or hiding the contents pane. The actions at the end read their
 * parameters and hand over to ShowHelpContents, StepTreeLeaf or, for a history step, OpenHelpPage.
 * Frame, tree, buttons and pane width live in the record that Help() returns, so ShowHelpContents
 * does nothing until a frame is bound there. UpdateHelpButtons works out the buttons afresh from
 * the tree and the ring, so it has to run after either has changed.
 */
#include "app/actions/HelpNavigation.h"

#include "app/actions/HelpWindow.h"
#include "app/document/PdkDoc.h"
#include "app/models/tree_data.h"
#include "engine/dict/HistoryRing.h"
#include "engine/doc/LanguagePacks.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/layout/CKvSplitLayout.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>

namespace pdkactions {
namespace {

using namespace kvactions;

// Indexes into HelpState::buttons; their order must match the list of names in UpdateHelpButtons.
enum Button { AlphaPrev, AlphaNext, HistPrev, HistNext };

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

// The result is nullptr alike without a script interface, without such a component, or when it is
// of another class, so callers need one check.
template <class T> T* ByName(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<T*>(script->FindComponent(name)) : nullptr;
}

// IsDisabled() == enabled holds just when the state differs from the one wanted, so a button
// already right is left alone.
void SetEnabledState(CKvContainer* component, bool enabled)
{
    if (component && component->IsDisabled() == enabled)
        component->SetEnabled(enabled);
}

void SetUnselected(CKvToggleButton* button)
{
    if (!button || !button->IsSelected())
        return;
    QuietScope quiet(button, true);
    button->SetSelected(false, true);
}

// The help history of the current language (nullptr without a pack).
HistoryRing* HelpHistoryRing()
{
    LanguagePack* pack = DocLanguagePack(DocCurrentLanguage());
    return pack ? &pack->helpHistory : nullptr;
}

// Redraw of the split suppressed for a change.
class NoRedraw {
public:
    explicit NoRedraw(CKvContainer* component)
        : m_window(component && component->GetWnd() ? component->GetWnd()->GetSafeHwnd() : nullptr)
    {
        if (m_window)
            SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
    }
    ~NoRedraw()
    {
        if (m_window) {
            // Switching redraw on again does not paint what changed meanwhile, hence the
            // invalidation of the whole window.
            SendMessageW(m_window, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(m_window, nullptr, TRUE);
        }
    }
    // A copy would switch redrawing back on as soon as the first of the two was destroyed.
    NoRedraw(const NoRedraw&) = delete;
    NoRedraw& operator=(const NoRedraw&) = delete;

private:
    HWND m_window;
};

} // namespace

void ShowHelpContents(bool show)
{
    HelpState& state = Help();
    auto* split = ByName<CKvSplitPanel>(u"HelpSplit");
    if (!state.frame || !split)
        return;
    // The contents pane by its place in the split: the split's first child is its divider.
    CKvLayoutManager* layout = split->GetLayout();
    CKvContainer* pane = layout ? layout->GetComponent(CKvSplitLayout::kFirstPane) : nullptr;
    if (!pane)
        return;
    RECT rect {};
    GetWindowRect(state.frame->GetSafeHwnd(), &rect);
    const bool visible = pane->IsVisible(false);
    auto* hideButton = ByName<CKvToggleButton>(u"HelpHideTree");
    // Hiding moves the frame's left edge right by the pane's width and keeps the right edge. With
    // the frame from 100 to 900 and the divider at 200, it then spans 300 to 900; showing takes
    // the 200 off again and returns to 100.
    if (!show && visible) {
        NoRedraw quiet(split);
        state.contentsWidth = split->GetDividerLocation();
        state.hiddenOffset = state.contentsWidth;
        // The left edge stops one pixel short of the right one, so a pane wider than the frame
        // cannot turn the width negative.
        const INT left = std::min<INT>(rect.left + state.hiddenOffset, rect.right - 1);
        SetWindowPos(state.frame->GetSafeHwnd(), nullptr, left, rect.top,
            std::max<INT>(rect.right - left, 1), std::max<INT>(rect.bottom - rect.top, 1),
            SWP_NOZORDER | SWP_NOACTIVATE);
        pane->SetVisible(false, false, false);
        if (CKvContainer* divider = split->GetDivider())
            divider->SetVisible(false, false, false);
        RECT client {};
        split->GetClientRect(&client);
        // The frame was resized while the pane still counted as visible, so the split is laid out
        // again, now without pane and divider.
        split->OnSize(0, client.right - client.left, client.bottom - client.top, true);
        if (hideButton && !hideButton->IsDisabled())
            SetUnselected(hideButton);
    } else if (show && !visible) {
        NoRedraw quiet(split);
        // The weight is 0 while the frame widens and is set to its normal value only after the
        // divider has been placed.
        split->SetResizeWeight(0);
        const INT left = rect.left - state.contentsWidth;
        const INT width = std::max<INT>(rect.right - left, 1);
        SetWindowPos(state.frame->GetSafeHwnd(), nullptr, left, rect.top, width,
            std::max<INT>(rect.bottom - rect.top, 1), SWP_NOZORDER | SWP_NOACTIVATE);
        // Before the first hiding no width is known: the frame then keeps its size and a quarter
        // of it goes to the pane, 200 of 800 for example.
        const INT contents = state.contentsWidth > 0 ? state.contentsWidth : width / 4;
        pane->SetVisible(true, false, false);
        if (CKvContainer* divider = split->GetDivider())
            divider->SetVisible(true, false, false);
        split->SetDividerLocation(contents);
        split->SetResizeWeight(kContentsResizeWeight);
        state.hiddenOffset = 0;
        if (hideButton && hideButton->IsDisabled())
            SetUnselected(hideButton);
    }
}

namespace {

// Where the user is in the contents tree: its current item, else the item of the page shown
// (the contents page opens with no item chosen), else none.
KvTreeNode HelpTreePlace(CKvTree* tree)
{
    if (KvTreeNode current = tree->GetCurrentItem())
        return current;
    const std::uint32_t page = CurrentHelpPage();
    // A page of 0 means that none is shown, so the tree is not searched at all.
    for (KvTreeNode item = tree->GetNextItemInOrder(kTreeNodeRoot); page && item;
         item = tree->GetNextItemInOrder(item)) {
        const auto* data = dynamic_cast<tree_data*>(tree->GetItemData(item));
        if (data && data->GetId() == page)
            return item;
    }
    return nullptr;
}

} // namespace

// Selects an item but opens no page itself; that is left to the tree's listener in HelpWindow.cpp.
// The buttons are updated even when there was nowhere to go.
void StepTreeLeaf(CKvTree* tree, bool next)
{
    if (!tree)
        return;
    // With no item of the tree chosen nor shown, "next" starts before the first item (the first
    // topic) and "prev" has nowhere to go.
    const KvTreeNode current = HelpTreePlace(tree);
    if (!current && !next)
        return;
    KvTreeNode found = nullptr;
    if (!next) {
        // Going back takes the deepest last descendant of the previous sibling, else the parent.
        // With A holding a1 and a2, and B holding b1, the steps from b1 are B, a2, a1, A: a parent
        // is a stop here, while going forward passes over it.
        if (KvTreeNode sibling = tree->GetPrevSibling(current)) {
            found = sibling;
            while (KvTreeNode last = tree->GetLastChild(found))
                found = last;
        } else {
            const KvTreeNode parent = tree->GetParentItem(current);
            const KvTreeNode root = tree->GetRootItem(false);
            if (parent && parent != root && parent != kTreeNodeRoot)
                found = parent;
        }
    } else {
        // Walks on in tree order to the first item without children: from a2 in the example above,
        // B is skipped and b1 is chosen.
        for (KvTreeNode item = tree->GetNextItemInOrder(current ? current : kTreeNodeRoot); item;
             item = tree->GetNextItemInOrder(item)) {
            if (!tree->GetFirstChild(item)) {
                found = item;
                break;
            }
        }
    }
    if (found) {
        tree->ExpandParents(found);
        tree->SelectItem(found, false);
        tree->Repaint(false, false);
        tree->EnsureVisible(found);
    }
    UpdateHelpButtons();
}

void UpdateHelpButtons()
{
    HelpState& state = Help();
    if (!state.buttonsBound) {
        state.buttons = {ByName<CKvContainer>(u"HelpAlphaPrev"),
            ByName<CKvContainer>(u"HelpAlphaNext"), ByName<CKvContainer>(u"HelpHistPrev"),
            ByName<CKvContainer>(u"HelpHistNext")};
        // One button found is enough to end the lookup; with none found it is tried again at the
        // next call. Buttons still null are ignored by SetEnabledState.
        state.buttonsBound = std::any_of(
            state.buttons.begin(), state.buttons.end(), [](auto* button) { return button; });
    }
    CKvTree* tree = state.tree;
    const KvTreeNode current = tree && HelpAvailable() ? HelpTreePlace(tree) : nullptr;
    bool alphaNext = false;
    bool alphaPrev = false;
    if (tree && current) {
        const KvTreeNode parent = tree->GetParentItem(current);
        const bool topLevel = !parent || parent == kTreeNodeRoot || parent == tree->GetRootItem(false);
        alphaNext = tree->GetNextSibling(current) || tree->GetFirstChild(current)
            || (!topLevel && tree->GetNextSibling(parent));
        // These are the two cases in which StepTreeLeaf can go back: a previous sibling, or a
        // parent that is a real item.
        alphaPrev = tree->GetPrevSibling(current) || !topLevel;
    } else if (tree && HelpAvailable()) {
        // Without a place in the tree, "next" begins at the first item, so it needs only a tree
        // that is not empty.
        alphaNext = tree->GetFirstChild(kTreeNodeRoot) != nullptr;
    }
    HistoryRing* ring = HelpAvailable() ? HelpHistoryRing() : nullptr;
    const bool back = ring && HistCommand(0, kHistCanGoBack, *ring) != 0;
    const bool forward = ring && HistCommand(0, kHistCanGoForward, *ring) != 0;
    SetEnabledState(state.buttons[AlphaPrev], alphaPrev);
    SetEnabledState(state.buttons[AlphaNext], alphaNext);
    SetEnabledState(state.buttons[HistPrev], back);
    SetEnabledState(state.buttons[HistNext], forward);
}

WCHAR* HideHelpTree(CKvMapStringToPtr* params, void* context)
{
    ShowHelpContents(Bool(false, params, u"show", context));
    return nullptr;
}

WCHAR* StepTree(CKvMapStringToPtr* params, void* context)
{
    const bool next = Bool(false, params, u"next", context);
    const bool prev = Bool(false, params, u"prev", context);
    auto* tree = Component<CKvTree>(params, u"tree", context, u"StepTree");
    if (!tree || (!next && !prev))
        return nullptr;
    // With both parameters set, "prev" wins here, whereas "next" wins in HelpHistory.
    StepTreeLeaf(tree, !prev);
    return nullptr;
}

WCHAR* HelpHistory(CKvMapStringToPtr* params, void* context)
{
    const bool next = Bool(false, params, u"next", context);
    const bool prev = Bool(false, params, u"prev", context);
    HistoryRing* ring = HelpHistoryRing();
    if (!Doc() || !ring || (!next && !prev))
        return nullptr;
    const std::int32_t entry = HistCommand(0, next ? kHistGoForward : kHistGoBack, *ring);
    // The page is opened without being added to the history, since a step within the ring is not a
    // new visit. An entry of 0 or less opens nothing and only the buttons are refreshed.
    if (entry > 0)
        OpenHelpPage(std::uint32_t(entry), 0, false);
    else
        UpdateHelpButtons();
    return nullptr;
}

} // namespace pdkactions
