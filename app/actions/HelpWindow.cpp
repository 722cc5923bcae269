/*
 * Opens help pages and tips in their frames, building and binding the help frame on first use.
 * Page requests from the actions and from the contents tree's listener meet in OpenHelpPage, which
 * fills the contents, settles the item number, sets the contents pane, shows the text and then
 * updates the buttons. The page now shown is not stored separately: it is the entry index of the
 * help window, which paging and the listener read back. Bound pointers stay in the HelpState
 * record until ResetHelpWindow clears them.
 */
#include "app/actions/HelpWindow.h"

#include "app/actions/HelpNavigation.h"
#include "app/actions/ViewOptions.h"
#include "app/document/PdkDoc.h"
#include "app/models/tree_data.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "platform/base/Random.h"
#include "platform/base/Utf.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/lists/CKvTreeListener.h"
#include "toolkit/windows/CKvFrame.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pdkactions {
namespace {

using namespace kvactions;

// The view option that shows the tip of the day at start ("A" of "OptView").
constexpr std::uint32_t kViewTipOfDay = 0x800;

HelpState g_ownState;
// The application's record, borrowed and not copied; it must stay alive while set. With nullptr,
// Help() falls back to g_ownState.
HelpState* g_state = nullptr;

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

template <class T> T* ByName(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<T*>(script->FindComponent(name)) : nullptr;
}

// A selection in the contents tree opens its topic.
class HelpTreeFollower : public CKvTreeListener {
public:
    void TreeSelectionChanged(CKvTree* tree, KvTreeNode, KvTreeNode item) override
    {
        if (!tree || !item || !Doc())
            return;
        const auto* data = dynamic_cast<tree_data*>(tree->GetItemData(item));
        // The page already shown is not opened a second time, which would add it to the history
        // again. Items without a help id only refresh the buttons.
        if (data && data->GetId() && data->GetId() != CurrentHelpPage())
            OpenHelpPage(data->GetId(), 0);
        else
            UpdateHelpButtons();
    }
};

HelpTreeFollower g_follower;

// The help frame and its parts, built and bound on first use.
bool BindHelpFrame()
{
    HelpState& state = Help();
    // The parts are looked up only after the frame is built, and only once, so the listener is
    // added a single time. A missing entry window or tree stays nullptr and does not make the
    // binding fail.
    if (!state.frame) {
        state.frame = FrameNamed(u"HelpFrame", u"MyShowHelp");
        if (!state.frame)
            return false;
        state.entry = ByName<CKvBaseEntryWnd>(u"HelpEntry");
        if (state.entry)
            state.entry->SetTextCapacity(kHelpTextCapacity);
        state.tree = ByName<CKvTree>(u"HelpTree");
        if (state.tree) {
            state.tree->AddTreeListener(&g_follower);
        }
    }
    return true;
}

// Text lines as the entry window shows them.
std::u16string PlainMarkup(const std::u16string& text)
{
    // Leaves room for the added markup: a text of 50 units gets a buffer of 456.
    std::vector<char16_t> buffer(text.size() * 4 + 256);
    const std::size_t length = EntrFormatTextLines("lic", text, buffer);
    return std::u16string(buffer.data(), length);
}

// The id becomes what CurrentHelpPage returns when this is the help window; 0 marks text that is
// no help item.
void ShowInWindow(CKvBaseEntryWnd* window, const std::u16string& markup, std::uint32_t id)
{
    window->SetEntryIndex(id);
    window->SetText(markup.c_str(), true);
    window->ShowText();
}

void ShowFrame(CKvFrame* frame)
{
    if (!frame)
        return;
    if (!frame->IsVisible(false)) {
        frame->CenterWindow();
        const PdkPanelHost* host = PanelHost();
        // In mini mode the frame joins the topmost windows, without being moved, resized or
        // activated by this call.
        if (host && host->isMiniMode && host->isMiniMode())
            SetWindowPos(frame->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        frame->SetVisible(true, true, true);
    }
    SetForegroundWindow(frame->GetSafeHwnd());
}

std::u16string HelpFileName()
{
    char path[kLanguageFileNameSize] = {};
    // A null or empty interface language counts as "en".
    const char* code = DocInterfaceLanguage();
    DocLangFilePath(path, code && *code ? code : "en", "lang", "pdk-??", ".hlp");
    return Utf8ToWide(path);
}

} // namespace

void SetHelpState(HelpState* state)
{
    g_state = state;
}

HelpState& Help()
{
    return g_state ? *g_state : g_ownState;
}

bool HelpAvailable()
{
    const LanguagePack* pack = DocLanguagePack(DocCurrentLanguage());
    return pack && pack->help.errorCode == 0 && LdItemCount(pack->help) > 0;
}

std::u16string HelpUnavailableText()
{
    return u"Help is not available for this language: " + HelpFileName();
}

std::uint32_t FirstHelpItem()
{
    // Items count from 1, which leaves 0 free to mean "none".
    return HelpAvailable() ? 1 : 0;
}

std::uint32_t LastHelpItem()
{
    const LanguagePack* pack = DocLanguagePack(DocCurrentLanguage());
    // HelpAvailable() is false without a pack, so the pointer is not used when it is null.
    return HelpAvailable() ? LdItemCount(pack->help) : 0;
}

std::uint32_t CurrentHelpPage()
{
    const HelpState& state = Help();
    return state.entry ? state.entry->GetEntryIndex() : 0;
}

bool OpenHelpPage(std::uint32_t entry, int topic, bool addToHistory)
{
    CPdkDoc* document = Doc();
    if (!document || !BindHelpFrame())
        return false;
    HelpState& state = Help();
    // 1. The contents, once per frame (the help pack's).
    if (state.tree && state.tree->CountChildren(kTreeNodeRoot, false, false) == 0)
        document->FillHelpContents(state.tree);
    if (!HelpAvailable()) {
        // The message goes to stderr once per run, however often help is asked for.
        static bool reported = false;
        if (!reported) {
            std::fprintf(stderr, "help: %s cannot be read\n",
                WideToUtf8(HelpFileName()).c_str());
            reported = true;
        }
        if (state.entry)
            ShowInWindow(state.entry, PlainMarkup(HelpUnavailableText()), 0);
        UpdateHelpButtons();
        ShowFrame(state.frame);
        // This still counts as success, because the frame is shown, with the explanation in place
        // of a page.
        return true;
    }
    // 2.
    if (entry == 0)
        entry = DocFindHelpTopic(topic);
    // 3. The contents page opens the contents pane with its items collapsed.
    const bool contents = entry != 0 && entry == DocFindHelpTopic(kContentsTopic);
    // Opening any page other than the contents page hides the pane, also when the page was chosen
    // in the tree.
    ShowHelpContents(contents);
    if (contents && state.tree)
        state.tree->CollapseItem(kTreeNodeRoot, true);
    // 4. The page, added to the help history.
    if (state.entry && entry) {
        std::vector<char16_t> page(kHelpItemMax);
        const std::size_t length = DocShowHelpEntry(entry, addToHistory ? kHelpAddToHistory : 0, page);
        ShowInWindow(state.entry, std::u16string(page.data(), length), entry);
        state.entry->ScrollToLine(-1);
    }
    // Has to follow the page change, since the buttons depend on both the shown item and the
    // history.
    UpdateHelpButtons();
    // 5.
    ShowFrame(state.frame);
    return true;
}

WCHAR* MyShowHelp(CKvMapStringToPtr* params, void* context)
{
    if (!Doc())
        return nullptr;
    const bool prev = Bool(false, params, u"prev", context);
    const bool next = Bool(false, params, u"next", context);
    const INT index = Int(-1, params, u"index", context);
    const std::u16string tab = Text(params, u"tab", context);
    // Paging stays within the pack's items.
    const auto clamped = [](long long item) {
        // Signed 64-bit values keep 0 - 1 at -1 instead of wrapping round. With 12 items, 13
        // becomes 12 and 0 becomes 1; without help both bounds are 0 and so is the result.
        const long long first = FirstHelpItem();
        const long long last = LastHelpItem();
        return std::uint32_t(item < first ? first : item > last ? last : item);
    };
    // The four parameters are tested independently, so a call that sets several opens several
    // pages in this order and the last one remains.
    if (next)
        OpenHelpPage(clamped(CurrentHelpPage() + 1LL), 0);
    if (prev)
        OpenHelpPage(clamped(CurrentHelpPage() - 1LL), 0);
    // The index is a topic number, not an item number, so it goes in as the second argument.
    if (index >= 0)
        OpenHelpPage(0, index);
    if (!tab.empty()) {
        auto* tabs = ByName<CKvTabbedPanel>(tab.c_str());
        CKvContainer* page = tabs ? tabs->GetSelectedPage() : nullptr;
        if (page && page->GetName()) {
            const std::string name = WideToUtf8(page->GetName());
            char* end = nullptr;
            // The selected page's name carries the topic number: "7" opens topic 7, and "7b" does
            // too, as parsing stops at the first non-digit. A name without a leading number opens
            // nothing.
            const long number = std::strtol(name.c_str(), &end, 10);
            if (end != name.c_str() && number >= 0)
                OpenHelpPage(0, int(number));
        }
    }
    return nullptr;
}

WCHAR* SetHelpMode(CKvMapStringToPtr*, void*)
{
    CKvAppSI* script = CKvAppSI::Get();
    if (Doc() && script)
        script->StartHelpTracking();
    return nullptr;
}

WCHAR* ShowTip(CKvMapStringToPtr* params, void* context)
{
    CPdkDoc* document = Doc();
    const std::u16string name = Text(params, u"frame", context);
    // Only this action respects the view option; ShowNextTip shows a tip whether or not it is set.
    if (!document || name.empty() || !(document->GetViewOptions() & kViewTipOfDay))
        return nullptr;
    if (CKvFrame* frame = FrameNamed(name, u"ShowTip"))
        ShowFrame(frame);
    return nullptr;
}

WCHAR* ShowNextTip(CKvMapStringToPtr*, void*)
{
    CPdkDoc* document = Doc();
    if (!document)
        return nullptr;
    CKvFrame* frame = FrameNamed(u"TipOfDay", u"ShowNextTip");
    auto* entry = ByName<CKvBaseEntryWnd>(u"TipEntry");
    if (!frame || !entry)
        return nullptr;
    entry->SetTextCapacity(kHelpTextCapacity);
    std::vector<char16_t> tip(kHelpItemMax);
    // An open document supplies its options' context for the tip; otherwise the form without one
    // is used. The random number goes to the formatter in both cases.
    const std::size_t length = document->IsOpen()
        ? EntrFormatTip(document->GetOptions().context, tip, NextRandom())
        : EntrFormatTip(tip, NextRandom());
    ShowInWindow(entry, std::u16string(tip.data(), length), 0);
    entry->ScrollToLine(-1);
    // A frame already visible just gets the new text and keeps its position.
    if (!frame->IsVisible(false)) {
        frame->CenterWindow();
        frame->SetVisible(true, true, true);
    }
    return nullptr;
}

void ResetHelpWindow()
{
    HelpState& state = Help();
    // The listener must come off before the record is emptied, because the tree pointer is lost
    // with it. The remembered pane width goes too, and the next OpenHelpPage binds everything
    // anew.
    if (state.tree)
        state.tree->RemoveTreeListener(&g_follower);
    state = HelpState {};
}

} // namespace pdkactions
