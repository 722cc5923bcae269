#include "app/actions/KeyboardAndLanguage.h"

#include "app/actions/DictionarySets.h"
#include "app/actions/PanelSupport.h"
#include "app/actions/TeacherActions.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "engine/files/Keyboard.h"
#include "engine/text/EngineText.h"
#include "framework/graphics/CKvUILocalization.h"
#include "framework/system/Messages.h"
#include "platform/base/Utf.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvTreeDataModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pdkactions {
namespace {

using namespace kvactions;
using pdkpanels::ByName;

// The view option bit of the keyboard frame.
constexpr std::uint32_t kViewKeyboard = 0x400;
// The gap between the entry window and the keyboard frame placed beside it.
constexpr INT kKeyboardGap = 4;

PdkKeyboardState* g_state = nullptr;

// The skin name of the interface language's combo box. The main frame and the settings frame
// each have one under that name, so it is looked up inside a frame, never in the registry alone
// (which keeps the frame built last).
constexpr WCHAR kLanguageComboName[] = u"LangCombo";

// The component of that name and class among a frame's descendants, in window order.
template <class T> T* NamedIn(CKvContainer* frame, std::u16string_view name)
{
    if (!frame || name.empty())
        return nullptr;
    for (CKvContainer* child = frame->GetFirstChild(); child; child = child->GetNextSibling(true)) {
        const WCHAR* childName = child->GetName();
        if (childName && name == childName)
            if (T* typed = dynamic_cast<T*>(child))
                return typed;
    }
    return nullptr;
}

CKvContainer* MainFrameOfParts()
{
    PdkMainParts* parts = PdkMainPartsBlock();
    return parts ? parts->mainFrame : nullptr;
}

// Every interface language combo box: the main frame's and, once built, the settings frame's.
std::vector<CKvComboBox*> LanguageCombos()
{
    std::vector<CKvComboBox*> combos;
    for (CKvContainer* frame : {MainFrameOfParts(), ByName<CKvContainer>(u"SettingsDlg")})
        if (CKvComboBox* combo = NamedIn<CKvComboBox>(frame, kLanguageComboName);
            combo && std::find(combos.begin(), combos.end(), combo) == combos.end())
            combos.push_back(combo);
    if (combos.empty())
        if (auto* combo = ByName<CKvComboBox>(kLanguageComboName))
            combos.push_back(combo);
    return combos;
}

// The combo box an action names: the one of that name in the frame of the component that fired
// the action ("this_frame"), else the registered one.
CKvComboBox* ActionCombo(Params* params, void* context, std::u16string_view action)
{
    const std::u16string name = Text(params, u"combo", context);
    CKvAppSI* script = CKvAppSI::Get();
    const WCHAR* frameName = script && !name.empty() ? script->GetVariable(u"this_frame") : nullptr;
    if (frameName && *frameName)
        if (CKvComboBox* combo = NamedIn<CKvComboBox>(ByName<CKvContainer>(frameName), name))
            return combo;
    return Component<CKvComboBox>(params, u"combo", context, action);
}

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

// The zero-separated names of a list ended by an empty name, in order.
std::vector<std::u16string> SplitNames(const char16_t* list, std::size_t units)
{
    std::vector<std::u16string> names;
    std::size_t at = 0;
    while (at < units && list[at]) {
        std::u16string name;
        while (at < units && list[at])
            name += list[at++];
        names.push_back(std::move(name));
        ++at;
    }
    return names;
}

// The frame moved so its top-left corner lies beside the entry window's bottom-right (inside the
// work area of the entry window's monitor), size unchanged.
void PlaceBesideEntryWindow(CKvFrame* frame)
{
    PdkMainParts* parts = PdkMainPartsBlock();
    CKvContainer* anchor = nullptr;
    if (parts)
        anchor = parts->ftxEntryWnd && parts->ftxEntryWnd->IsVisible(true)
            ? static_cast<CKvContainer*>(parts->ftxEntryWnd)
            : static_cast<CKvContainer*>(parts->dictEntry);
    HWND window = frame->GetSafeHwnd();
    RECT anchorRect {};
    RECT frameRect {};
    if (!window || !pdkpanels::ScreenRect(anchor, &anchorRect) || !GetWindowRect(window, &frameRect))
        return;
    const INT width = frameRect.right - frameRect.left;
    const INT height = frameRect.bottom - frameRect.top;
    INT x = anchorRect.right - width - kKeyboardGap;
    INT y = anchorRect.bottom - height - kKeyboardGap;
    MONITORINFO info {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&anchorRect, MONITOR_DEFAULTTONEAREST), &info)) {
        x = std::clamp<INT>(x, info.rcWork.left, std::max<INT>(info.rcWork.left, info.rcWork.right - width));
        y = std::clamp<INT>(y, info.rcWork.top, std::max<INT>(info.rcWork.top, info.rcWork.bottom - height));
    }
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void SetKeyboardRecord(PdkKeyboardState* state)
{
    g_state = state;
}

PdkKeyboardState* KeyboardRecord()
{
    return g_state;
}

CKvKeybPanel* KeyboardPanel()
{
    if (!g_state)
        return nullptr;
    const auto bindPanel = [] {
        if (g_state->panel)
            return;
        g_state->panel = ByName<CKvKeybPanel>(u"KeybPanel");
        if (g_state->panel) {
            // Its keys type through the application's key listener (the search field).
            if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
                g_state->panel->AddKeyListener(script);
            g_state->panel->InitKeyboard();
        }
    };
    if (!g_state->prepared) {
        g_state->prepared = true;
        g_state->frame = pdkpanels::FrameOf(u"KeybFrm");
        if (g_state->frame) {
            if (HWND window = g_state->frame->GetSafeHwnd())
                SetWindowLongW(
                    window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
        }
        bindPanel();
    } else if (!g_state->frame) {
        // Asked again while the frame is being built (its "onFrameCreated" actions fill the
        // layouts' combo box): its panel exists by then, and the combo box needs its layouts.
        bindPanel();
    }
    return g_state->panel;
}

void ShowKeyboard(bool show)
{
    if (!g_state)
        return;
    KeyboardPanel();
    CPdkDoc* document = Doc();
    if (document) {
        const std::uint32_t options = document->GetViewOptions();
        document->SetViewOptions(show ? options | kViewKeyboard : options & ~kViewKeyboard);
    }
    CKvFrame* frame = g_state->frame;
    if (frame && show && !frame->IsVisible(false)) {
        // Our own key state only: a Ctrl held for a shortcut must not turn clicks into shortcuts.
        keybd_event(VK_CONTROL, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
        std::array<BYTE, 256> keys {};
        if (GetKeyboardState(keys.data())) {
            keys[VK_CONTROL] = 0;
            SetKeyboardState(keys.data());
        }
        if (CKvKeybPanel* panel = g_state->panel) {
            const BYTE bits = panel->GetModifierState();
            const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
            panel->SetModifierState(caps ? BYTE(bits | CKvKeybPanel::kCapsLockBit)
                                         : BYTE(bits & ~CKvKeybPanel::kCapsLockBit));
        }
        PumpWaitingMessages();
        if (!g_state->placed) {
            g_state->placed = true;
            PlaceBesideEntryWindow(frame);
        }
        ++g_state->shows;
    }
    if (PdkMainParts* parts = PdkMainPartsBlock()) {
        pdkpanels::SetSelectedQuietly(parts->keybView, show);
        pdkpanels::SetSelectedQuietly(parts->keybView2, show);
    }
    if (frame && frame->IsVisible(false) != show)
        frame->SetVisible(show, false, true);
}

INT FillLanguageCombo(CKvContainer* frame)
{
    auto* combo = frame ? NamedIn<CKvComboBox>(frame, kLanguageComboName) : nullptr;
    if (!frame) {
        combo = NamedIn<CKvComboBox>(MainFrameOfParts(), kLanguageComboName);
        if (!combo)
            combo = ByName<CKvComboBox>(kLanguageComboName);
    }
    auto* script = dynamic_cast<CKvSkinAppSI*>(CKvAppSI::Get());
    CKvUILocalization* localization = script ? script->GetLocalization() : nullptr;
    if (!combo || !localization)
        return 0;
    std::vector<char16_t> list(4096, 0);
    DocListLanguages(DocCurrentLanguage(), list);
    const std::vector<std::u16string> names = SplitNames(list.data(), list.size());
    {
        QuietScope quiet(combo, true);
        combo->RemoveAllItems(true);
        for (const std::u16string& name : names)
            combo->AddItem(name.c_str(), nullptr, false);
        combo->SetVisibleItemCount(std::min<INT>(INT(names.size()), kLanguageRowsMax));
    }
    // An empty "ActLang" means the engine's default language.
    const char* stored = DocConfigGet("ActLang", 0);
    const std::string code = stored && *stored ? std::string(stored) : std::string("en");
    const INT index = DocFindLanguageCode(code.c_str());
    if (index >= 0 && index < INT(names.size())) {
        QuietScope quiet(combo, true);
        combo->SelectItem(index);
        if (index != DocListLanguages(DocCurrentLanguage(), list))
            script->SetLocalizationByIndex(index);
    }
    return INT(names.size());
}

CKvComboBox* LanguageComboIn(CKvContainer* frame)
{
    return NamedIn<CKvComboBox>(frame, kLanguageComboName);
}

// ---- Handlers ----

WCHAR* FillKeybs(Params* params, void* context)
{
    auto* combo = Component<CKvComboBox>(params, u"combo", context, u"FillKeybs");
    if (!combo)
        return nullptr;
    QuietScope quiet(combo, true);
    combo->RemoveAllItems(true);
    CKvKeybPanel* panel = KeyboardPanel();
    if (!panel)
        return nullptr;
    std::array<char16_t, kLayoutNamesUnits> names {};
    TextKbdGetLayoutNames(panel->GetKeyboardSet(), names);
    for (const std::u16string& name : SplitNames(names.data(), names.size()))
        combo->AddItem(name.c_str(), nullptr, false);
    if (panel->GetActiveLayout() < combo->GetItemCount())
        combo->SelectItem(panel->GetActiveLayout());
    return nullptr;
}

WCHAR* SetActKeyb(Params* params, void* context)
{
    auto* combo = Component<CKvComboBox>(params, u"combo", context, u"SetActKeyb");
    CKvKeybPanel* panel = KeyboardPanel();
    if (!combo || !panel)
        return nullptr;
    const INT index = combo->GetSelectedIndex();
    // The panel keeps the layout as one byte: an index that names no loaded layout is refused.
    if (!panel->SetActiveLayout(index))
        return nullptr;
    DocConfigSet("ActKeyb", 0, std::to_string(index).c_str());
    if (panel->GetSafeHwnd())
        panel->Repaint(false, true);
    return nullptr;
}

WCHAR* ChangeLocalize(Params* params, void* context)
{
    CKvComboBox* combo = ActionCombo(params, context, u"ChangeLocalize");
    auto* script = dynamic_cast<CKvSkinAppSI*>(CKvAppSI::Get());
    if (!combo || !script || !script->GetLocalization())
        return nullptr;
    const INT index = combo->GetSelectedIndex();
    if (index < 0)
        return nullptr;
    // The other language combo boxes show the language chosen here.
    for (CKvComboBox* other : LanguageCombos())
        if (other != combo && other->GetSelectedIndex() != index && index < other->GetItemCount()) {
            QuietScope quiet(other, true);
            other->SelectItem(index);
        }
    CPdkDoc* document = Doc();
    PdkMainParts* parts = PdkMainPartsBlock();
    CKvTree* tree = parts ? parts->findTree : nullptr;
    // In the grammar mode the chosen chapter is found again by its text afterwards.
    const bool grammar = document && document->IsGrammarMode();
    std::u16string remembered;
    if (grammar && tree && tree->GetCurrentItem() && tree->GetModel()) {
        const WCHAR* text = tree->GetModel()->GetItemText(tree->GetCurrentItem(), nullptr, -1);
        remembered = std::u16string(text ? text : u"").substr(0, kRememberedItemUnits);
    }
    script->SetLocalizationByIndex(index);
    RelabelDictionarySetTrees();
    if (!document)
        return nullptr;
    UpdateExerciseButton();
    document->SaveOptions();
    if (!document->IsOpen())
        return nullptr;
    if (grammar) {
        document->RefreshGrammarList();
        if (SelectTreeItemByText(tree, remembered))
            static_cast<CKvContainer*>(tree)->SetFocus();
    } else if (parts && parts->dictsTab && parts->dictsTab->IsSelected()) {
        // The dictionaries' list is what the tree shows.
        document->FillDictionaryTree();
    } else {
        document->FillResultLists();
    }
    // The word lists' first rows name their dictionaries: drawn again, they name them in the
    // new language.
    document->RepaintLists();
    return nullptr;
}

bool SelectTreeItemByText(CKvTree* tree, const std::u16string& text)
{
    CKvTreeDataModel* model = tree ? tree->GetModel() : nullptr;
    if (!model || text.empty())
        return false;
    for (KvTreeNode node = model->GetFirstChild(model->GetRoot()); node;
         node = tree->GetNextItemInOrder(node)) {
        const WCHAR* itemText = model->GetItemText(node, nullptr, -1);
        if (!itemText || std::u16string_view(itemText).substr(0, kRememberedItemUnits) != text)
            continue;
        tree->ExpandParents(node);
        tree->SelectItem(node, false);
        tree->EnsureVisible(node);
        return true;
    }
    return false;
}

} // namespace pdkactions
