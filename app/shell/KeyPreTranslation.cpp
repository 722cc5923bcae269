#include "app/shell/KeyPreTranslation.h"

#include "app/shell/AppListeners.h"
#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/TranslateActions.h"
#include "app/actions/UserDictionaryPanels.h"
#include "app/document/KelvorDocument.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/shell/MainFrameBinding.h"
#include "app/shell/PdkApp.h"
#include "engine/doc/UserGroups.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/win/WinUser.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvFileChooserTreeDataModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// The command the frame's menu sends to end the program, and the close with the program's own
// mark.
constexpr WPARAM kAppExitCommand = 57665;
constexpr WPARAM kOwnCloseMark = 666;
// The Alt bit of a key message's data.
constexpr LPARAM kAltBit = LPARAM(1) << 29;

bool Down(int key)
{
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

bool CtrlOnly()
{
    return Down(VK_CONTROL) && !Down(VK_MENU);
}

CKvContainer* FocusedComponent()
{
    return CKvContainer::FromWindow(GetFocus());
}

bool FocusInEdit()
{
    const auto* focused = dynamic_cast<CKvWndSimple*>(FocusedComponent());
    if (!focused)
        return false;
    const std::u16string_view type = focused->GetTypeName();
    return type == u"KvEditClass" || type == u"KvMultiEditClass";
}

bool FocusInTextEdit()
{
    return dynamic_cast<CKvBaseEdit*>(FocusedComponent()) != nullptr;
}

// The entry window the focus is in (its views are children of it); none elsewhere.
CKvBaseEntryWnd* FocusedEntryWindow()
{
    for (HWND window = GetFocus(); window; window = GetParent(window)) {
        if (auto* entry = dynamic_cast<CKvBaseEntryWnd*>(CKvContainer::FromWindow(window)))
            return entry;
    }
    return nullptr;
}

// Runs an application action by its registered name, without parameters.
void RunNamed(CPdkApp& app, const char16_t* name)
{
    CKvAction action(nullptr, name, nullptr, nullptr);
    BYTE context[8] = {};
    KvFree(app.RunAction(&action, context));
}

// Runs an application action by its registered name with one parameter.
void RunNamed(CPdkApp& app, const char16_t* name, const char16_t* param, const char16_t* value)
{
    CKvAction action(nullptr, name, nullptr, nullptr);
    action.SetParam(param, new CKvActionParam(value));
    BYTE context[8] = {};
    KvFree(app.RunAction(&action, context));
}

// Runs an application action by its registered name with two parameters.
void RunNamed(CPdkApp& app, const char16_t* name, const char16_t* param, const char16_t* value,
    const char16_t* secondParam, const char16_t* secondValue)
{
    CKvAction action(nullptr, name, nullptr, nullptr);
    action.SetParam(param, new CKvActionParam(value));
    action.SetParam(secondParam, new CKvActionParam(secondValue));
    BYTE context[8] = {};
    KvFree(app.RunAction(&action, context));
}

bool Visible(CKvBaseEntryWnd* window)
{
    return window && IsWindowVisible(window->GetSafeHwnd());
}

// Function keys not every header names.
constexpr WPARAM kKeyF5 = 0x74;
constexpr WPARAM kKeyF6 = 0x75;
constexpr WPARAM kKeyF7 = 0x76;
constexpr WPARAM kKeyF8 = 0x77;
constexpr WPARAM kKeyF9 = 0x78;
// The scan code in a key message's data.
constexpr int kScanCodeShift = 16;
constexpr LPARAM kScanCodeMask = 0xFF;

// The on-screen keyboard while it follows the physical keys: its frame shown and a layout of the
// dictionaries loaded into its panel (without one it has nothing to map); nullptr otherwise.
CKvKeybPanel* FollowingKeyboard()
{
    const PdkKeyboardState* state = pdkactions::KeyboardRecord();
    if (!state || !state->frame || !state->panel)
        return nullptr;
    if (!IsWindowVisible(state->frame->GetSafeHwnd()) || state->panel->GetLayoutCount() < 1)
        return nullptr;
    return state->panel;
}

// The section tab next to the one shown (step -1 or +1) that shows something, selected in the
// section tab group; nothing when there is none.
void StepSectionTab(CPdkApp& app, CPdkDoc& document, int step)
{
    const auto& kinds = document.GetSectionKinds();
    std::size_t current = kinds.size();
    for (std::size_t i = 0; i < kinds.size() && kinds[i]; ++i) {
        if ((kinds[i] & 15) == document.GetLastSectionKind()) {
            current = i;
            break;
        }
    }
    if (current == kinds.size())
        return;
    const std::ptrdiff_t next = std::ptrdiff_t(current) + step;
    if (next < 0 || std::size_t(next) >= kinds.size() || !kinds[std::size_t(next)])
        return;
    if (document.SectionTabItemCount(std::size_t(next)) < 1)
        return;
    const INT position = CPdkDoc::SectionTabPosition(kinds[std::size_t(next)]);
    if (position < 0)
        return;
    // Pressed as a click presses it: the tab's own actions select it and turn the panel to the
    // page that shows its list.
    CKvToggleButton* button = document.ResultTab(1, position);
    if (button && button->IsVisible(false) && !button->IsSelected()) {
        button->SetSelected(true, true);
        return;
    }
    const std::u16string tab = std::u16string(1, char16_t(u'0' + position));
    RunNamed(app, u"SelectTab", u"tab", tab.c_str(), u"tabPanel", u"1");
}

// The results tree's selection one visible item up or down (the first visible item when none is
// selected); the tree's listeners are told and the item scrolled into view.
void StepResultsTree(CKvTree* tree, bool down)
{
    if (!tree)
        return;
    const KvTreeNode current = tree->GetCurrentItem();
    const KvTreeNode next = !current ? tree->GetFirstVisibleItem()
        : down                       ? tree->GetNextVisibleItem(current)
                                     : tree->GetPrevVisibleItem(current);
    if (!next || next == kTreeNodeRoot)
        return;
    tree->SelectItem(next, false);
    tree->EnsureVisible(next);
    tree->InvalidateWindow(false);
}

} // namespace

// The selected item's branch read again: a tree whose model lists children on demand (the folder
// trees) lists its parent's children afresh; then the item of the same text under that parent
// is selected again (its listeners told) and scrolled into view. Trees the application fills
// keep their items. False without a selected item.
bool ReloadTreeBranch(CKvTree* tree)
{
    if (!tree)
        return false;
    const KvTreeNode item = tree->GetCurrentItem();
    if (!item || item == kTreeNodeRoot)
        return false;
    KvTreeNode parent = tree->GetParentItem(item);
    if (!parent)
        parent = kTreeNodeRoot;
    const INT length = tree->GetItemTextLength(item);
    std::u16string text(std::size_t(std::max(length, 0)) + 1, u'\0');
    tree->GetItemText(item, text.data(), INT(text.size()));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    if (auto* folders = dynamic_cast<CKvFileChooserTreeDataModel*>(tree->GetModel()))
        RefreshTreeNode(folders, parent == kTreeNodeRoot ? folders->GetRoot() : parent);
    KvTreeNode again = nullptr;
    for (KvTreeNode child = tree->GetFirstChild(parent); child && !again;
         child = tree->GetNextSibling(child)) {
        const INT childLength = tree->GetItemTextLength(child);
        if (childLength != INT(text.size()))
            continue;
        std::u16string childText(std::size_t(childLength) + 1, u'\0');
        tree->GetItemText(child, childText.data(), INT(childText.size()));
        childText.resize(std::size_t(childLength));
        if (childText == text)
            again = child;
    }
    if (!again)
        return false;
    tree->SelectItem(again, false);
    tree->EnsureVisible(again);
    tree->InvalidateWindow(false);
    return true;
}

namespace {

// A view of the entry window, when its dictionary offers it (mask bits 1, 2 and 6).
void SetEntryView(CKvBaseEntryWnd* window, INT view)
{
    if (!window)
        return;
    window->SetCurrentView(view);
    window->Repaint(CKvBaseEntryWnd::kBothParts, true);
}

} // namespace

BOOL CKvPdkApp::PreTranslateMessage(MSG* message)
{
    CKvKelvorDocument* document = CKvKelvorDocument::GetCurrentKelvorDocument();
    if (message && message->message == WM_KEYDOWN && document && CtrlOnly() && !FocusInEdit()) {
        switch (message->wParam) {
        case 'C':
            document->Copy(FocusedEntryWindow());
            return TRUE;
        case 'V':
            document->Paste();
            return TRUE;
        default:
            break;
        }
    }
    return CWinApp::PreTranslateMessage(message);
}

BOOL CPdkApp::PreTranslateMessage(MSG* message)
{
    if (!message)
        return FALSE;
    if (!message->hwnd && OnMessageHook(message))
        return TRUE;
    if (PreTranslateKey(*message))
        return TRUE;
    return CKvPdkApp::PreTranslateMessage(message);
}

bool CPdkApp::PreTranslateKey(MSG& message)
{
    CKvKelvorDocument* document = CKvKelvorDocument::GetCurrentKelvorDocument();
    PdkMainParts& parts = PdkBoundParts();
    CKvContainer* active = GetActiveComponent();
    const bool inMain = active && active == m_mainFrame;
    switch (message.message) {
    case WM_KEYUP:
        // The on-screen keyboard shows the physical Shift and Caps Lock.
        if (CKvKeybPanel* keyboard = FollowingKeyboard()) {
            BYTE bits = keyboard->GetModifierState();
            if (message.wParam == VK_SHIFT)
                bits = BYTE(bits & ~CKvKeybPanel::kShiftBit);
            else if (message.wParam == VK_CAPITAL)
                bits = BYTE(bits ^ CKvKeybPanel::kCapsLockBit);
            if (bits != keyboard->GetModifierState())
                keyboard->SetModifierState(bits);
        }
        return false;
    case WM_KEYDOWN: {
        if (!document)
            return false;
        const bool ctrl = CtrlOnly();
        const bool shift = Down(VK_SHIFT);
        if (CKvKeybPanel* keyboard = FollowingKeyboard()) {
            if (shift && !(keyboard->GetModifierState() & CKvKeybPanel::kShiftBit))
                keyboard->SetModifierState(
                    BYTE(keyboard->GetModifierState() | CKvKeybPanel::kShiftBit));
            if (message.lParam != 0 && !Down(VK_CONTROL)) {
                const INT scanCode = INT((message.lParam >> kScanCodeShift) & kScanCodeMask);
                const INT character = keyboard->MapKeyForChar(scanCode);
                if (character >= 32) {
                    message.message = WM_CHAR;
                    message.wParam = WPARAM(character);
                    message.lParam = 0;
                    // Not taken from the top: the loop dispatches the rewritten message to the
                    // focused window.
                    return PreTranslateKey(message);
                }
                if (character == -1)
                    return true;
            }
        }
        CKvBaseEntryWnd* entry = pdkactions::ActiveEntryWindow();
        auto* pdk = dynamic_cast<CPdkDoc*>(document);
        switch (message.wParam) {
        case VK_LEFT:
        case VK_RIGHT:
            if (inMain && ctrl) {
                if (message.wParam == VK_LEFT)
                    document->AlphaPrev(entry);
                else
                    document->AlphaNext(entry);
                return true;
            }
            if (inMain && shift && !Down(VK_CONTROL) && !Down(VK_MENU) && !FocusInTextEdit()) {
                if (pdk)
                    StepSectionTab(*this, *pdk, message.wParam == VK_LEFT ? -1 : 1);
                return true;
            }
            return false;
        case 'A':
            if (inMain && ctrl && !FocusInTextEdit()) {
                if (pdk && pdk->IsOpen())
                    UsrAddWord(kDefaultGroup, pdk->GetOptions().context, kModeContextDirection, u"");
                return true;
            }
            return false;
        case 'K':
            if (inMain && ctrl && PdkOnScreenKeyboardAvailable()) {
                const PdkKeyboardState* state = pdkactions::KeyboardRecord();
                const bool shown = state && state->frame && state->frame->IsVisible(false);
                pdkactions::ShowKeyboard(!shown);
                return true;
            }
            return false;
        case '1':
        case '2':
        case '3':
            if (inMain && ctrl && Visible(entry)) {
                const INT views[] = {1, 2, 6};
                SetEntryView(entry, views[message.wParam - '1']);
                return true;
            }
            return false;
        case 'F':
            if (inMain && ctrl) {
                RunNamed(*this, u"ShowEntrFind");
                return true;
            }
            return false;
        case 'G':
            if (inMain && ctrl) {
                RunNamed(*this, u"ShowEntrFindAdv");
                return true;
            }
            return false;
        case 'L':
            if (inMain && ctrl) {
                RunNamed(*this, u"ShowFtx");
                return true;
            }
            return false;
        case 'M':
            if (inMain && ctrl) {
                RunNamed(*this, u"ShowTeach");
                return true;
            }
            return false;
        case 'T':
            if (inMain && ctrl) {
                RunNamed(*this, u"ShowUsrThm");
                return true;
            }
            return false;
        case 'U':
            if (inMain && ctrl) {
                RunNamed(*this, u"ShowUsrDict");
                return true;
            }
            return false;
        case VK_F1:
            if (ctrl) {
                StartHelpTracking();
                return true;
            }
            if (active && active == m_miniFrame)
                RunNamed(*this, u"MyShowHelp");
            return false;
        case VK_INSERT:
        case VK_DELETE: {
            // In a shown user dictionary or user theme frame: a new item or the selected one
            // deleted; the key goes on to the focused component.
            const PdkUserPanelsState* panels = pdkactions::UserPanelsRecord();
            const auto shown = [](const PdkUserPanel& panel) {
                return panel.frame && IsWindowVisible(panel.frame->GetSafeHwnd());
            };
            const char16_t* kind = !panels  ? nullptr
                : shown(panels->dictionary) ? u"43"
                : shown(panels->themes)     ? u"35"
                                            : nullptr;
            if (kind)
                RunNamed(
                    *this, message.wParam == VK_INSERT ? u"NewUsrThm" : u"DelUsrThm", u"typ", kind);
            return false;
        }
        case kKeyF5:
            // In a tree the selected item's branch is read again; elsewhere it switches to the
            // mini window.
            if (auto* tree = dynamic_cast<CKvTree*>(FocusedComponent()))
                ReloadTreeBranch(tree);
            else
                RunNamed(*this, u"Switch2Easy", u"easy", u"true");
            return false;
        case kKeyF6:
            if (inMain && Visible(entry)) {
                const INT view = entry->GetCurrentView();
                SetEntryView(entry, view == 1 ? 2 : view == 2 ? 6 : 1);
            }
            return false;
        case kKeyF7:
            if (inMain && !Down(VK_CONTROL)) {
                RunNamed(*this, u"OnMorfShow");
                return true;
            }
            return false;
        case kKeyF8:
            document->PlayEntrySound(entry, -1, 0);
            return false;
        case kKeyF9:
            // With the grammar option of the behaviour word: the grammar list switched on when it
            // is off (the teacher and the full-text panel leave), else off (the full-text panel
            // as the view option says); the grammar buttons' selected state is the grammar flag.
            if (inMain && pdk && (pdk->GetAutoOptions() & kOptionGrammar)) {
                auto* gram = dynamic_cast<CKvToggleButton*>(FindComponent(u"Gram"));
                const bool on = gram && gram->IsSelected();
                RunNamed(*this, u"ShowGram", u"show", on ? u"false" : u"true");
            }
            return false;
        default:
            return false;
        }
    }
    case WM_SYSKEYDOWN: {
        if (!document || !(message.lParam & kAltBit))
            return false;
        // Alt+digit: the dictionary set of that number, while there is one.
        auto* pdk = dynamic_cast<CPdkDoc*>(document);
        const WPARAM key = message.wParam;
        if (pdk && key >= '1' && key <= '9' && INT(key - '0') <= pdk->GetOptions().setCount) {
            pdk->SelectDictionarySet(INT(key - '1'));
            return true;
        }
        switch (key) {
        case VK_UP:
        case VK_DOWN:
            if (inMain) {
                StepResultsTree(parts.findTree, key == VK_DOWN);
                return true;
            }
            return false;
        case '1':
        case '2':
            // Alt+1 the first direction, Alt+2 the second: a switch only when it is the other.
            if (pdk && pdk->GetDirection() == (key == '1' ? 1 : 0))
                RunNamed(*this, u"MyChangeLang");
            return true;
        case VK_LEFT:
            if (inMain) {
                document->HistoryPrev(parts.dictEntry);
                return true;
            }
            return false;
        case VK_RIGHT:
            if (inMain) {
                document->HistoryNext(parts.dictEntry);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    case WM_CLOSE:
    case WM_COMMAND:
        if ((message.message == WM_CLOSE && message.wParam == kOwnCloseMark)
            || (message.message == WM_COMMAND && message.wParam == kAppExitCommand)) {
            if (m_mainFrame && IsWindow(m_mainFrame->GetSafeHwnd()))
                PostMessageW(m_mainFrame->GetSafeHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return false;
    case WM_CHAR: {
        if (!document)
            return false;
        const WPARAM character = message.wParam;
        if (character == VK_ESCAPE) {
            bool done = false;
            auto* pdk = dynamic_cast<CPdkDoc*>(document);
            if (pdk && pdk->Teacher().state != 0) {
                RunNamed(*this, u"TeachEject");
                done = true;
            }
            auto* frame = dynamic_cast<CKvFrame*>(active);
            if (frame && frame->IsDialog() && frame != GetMainWindow()) {
                frame->SetVisible(false, false, false);
                done = true;
            }
            return done;
        }
        if (character < 32)
            return false;
        // Typing anywhere outside a text field goes to the search field.
        CKvBaseEdit* field = pdkactions::ActiveSearchEdit();
        if (!field || FocusInTextEdit() || static_cast<CKvContainer*>(field)->HasFocus())
            return false;
        if (HWND focus = GetFocus())
            InvalidateRect(focus, nullptr, TRUE);
        if (CKvUIManager* manager = GetUIManager())
            manager->GetDefaults()->Put(u"ui.focus.draw", KvUIValue::Number(0));
        const char16_t text[2] = {char16_t(character), 0};
        field->SetText(text, true);
        field->SetSelection(1, 1);
        static_cast<CKvContainer*>(field)->SetFocus();
        KeyTyped(field->GetId(), UINT(character), 1, 0);
        return message.lParam == 0;
    }
    default:
        return false;
    }
}
