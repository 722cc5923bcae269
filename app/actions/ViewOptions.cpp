/*
 * Sets and reads two option words that the document holds, one for the view and one for automatic
 * lookups, from the named parameters of an action. Two tables pair each parameter name with its
 * bit, and both the setters and the getters walk them. Options with an effect outside the document
 * also act on it: window order, the keyboard frame, the clipboard watch and the mouse hook. The
 * last two go through a host table of callbacks, which has to be installed first, or turning those
 * options on fails and leaves them off.
 */
#include "app/actions/ViewOptions.h"

#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/MiniWindow.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "platform/shell/Clipboard.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/windows/CKvFrame.h"

#include <array>
#include <utility>

namespace pdkactions {
namespace {

using namespace kvactions;

PdkViewOptionsState* g_state = nullptr;
// Held as a bare pointer, so the table must outlive its use here or be replaced with nullptr
// first. Both the table and the single callback are tested before a call.
const PdkPanelHost* g_host = nullptr;

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

// The main object's frame, else the bound main frame.
CKvFrame* MainFrame()
{
    CKvAppSI* script = CKvAppSI::Get();
    if (auto* main = script ? dynamic_cast<CKvFrame*>(script->GetMainObject()) : nullptr)
        return main;
    PdkMainParts* parts = PdkMainPartsBlock();
    return parts ? parts->mainFrame : nullptr;
}

// The view options' parameters in the order the last given one is answered.
static_assert(kViewFullTextResults == CPdkDoc::kViewFullTextResults);
constexpr std::array<std::pair<const char16_t*, std::uint32_t>, 7> kViewParams {{
    {u"OnTop", kViewOnTop},
    {u"HelpList", kViewHelpList},
    {u"Keyboard", kViewKeyboardFrame},
    {u"ResNavi", kViewResNavi},
    {u"ResMini", kViewResMini},
    {u"TipDay", kViewTipDay},
    {u"FullText", kViewFullTextResults},
}};
constexpr std::array<std::pair<const char16_t*, std::uint32_t>, 3> kAutoParams {{
    {u"AutoPlay", kAutoPlay},
    {u"AutoGet", kAutoGet},
    {u"EasyGet", kAutoEasyGet},
}};

// "0" or "1" for the bit of the last parameter given; empty when none is.
template <std::size_t N>
WCHAR* LastBit(Params* params, void* context,
    const std::array<std::pair<const char16_t*, std::uint32_t>, N>& table, std::uint32_t word)
{
    // The loop does not stop at a match, so a later table entry overrides an earlier one: with
    // OnTop and FullText both given, the answer is FullText's bit. A parameter given as -1 counts
    // as absent.
    const char16_t* answer = u"";
    for (const auto& [name, bit] : table) {
        if (Int(-1, params, name, context) != -1)
            answer = (word & bit) ? u"1" : u"0";
    }
    return NewText(answer);
}

} // namespace

void SetViewOptionsRecord(PdkViewOptionsState* state)
{
    g_state = state;
}

PdkViewOptionsState* ViewOptionsRecord()
{
    return g_state;
}

void SetPanelHost(const PdkPanelHost* host)
{
    g_host = host;
}

const PdkPanelHost* PanelHost()
{
    return g_host;
}

// Returns whether the hook is installed after an install request. A removal returns false in every
// case, so that result says nothing about success.
bool SwitchMouseHook(bool install, bool tellFailure)
{
    const bool installed = g_host && g_host->isMouseHookInstalled && g_host->isMouseHookInstalled();
    if (!install) {
        if (installed && g_host->switchMouseHook)
            g_host->switchMouseHook(false);
        return false;
    }
    if (installed)
        return true;
    // The application installs it with the main object's window, never with none.
    const bool done = g_host && g_host->switchMouseHook && g_host->switchMouseHook(true);
    // The flag limits the message to one per record. Without a record there is no message, even
    // when the caller asks for it.
    if (!done && tellFailure && g_state && !g_state->hookFailureTold) {
        g_state->hookFailureTold = true;
        MessageBoxW(nullptr, u"The word under the mouse pointer cannot be captured now.",
            u"Pandrik", MB_OK | MB_ICONINFORMATION);
    }
    return done;
}

void ApplyTopMost()
{
    CPdkDoc* document = Doc();
    // With no document the frames are taken out of the topmost state.
    const bool onTop = document && (document->GetViewOptions() & kViewOnTop);
    if (CKvFrame* main = MainFrame())
        main->SetOnTop(onTop);
    if (PdkMiniWindowState* mini = MiniWindowRecord(); mini && mini->miniFrame)
        mini->miniFrame->SetOnTop(onTop);
}

WCHAR* SetOptView(Params* params, void* context)
{
    CPdkDoc* document = Doc();
    if (!document)
        return nullptr;
    for (const auto& [name, bit] : kViewParams) {
        const INT value = Int(-1, params, name, context);
        if (value == -1)
            continue;
        if (bit == kViewKeyboardFrame) {
            // Shown whatever the value while the frame has not been built yet.
            PdkKeyboardState* keyboard = KeyboardRecord();
            // This option goes to the keyboard code, and the bit is not written here. Value 0
            // hides the frame only if it is already built or there is no keyboard record.
            ShowKeyboard(value != 0 || (keyboard && !keyboard->frame));
            continue;
        }
        // Read afresh for each parameter, so bits changed earlier in the same call are kept.
        const std::uint32_t word = document->GetViewOptions();
        document->SetViewOptions(value ? word | bit : word & ~bit);
        if (bit == kViewOnTop)
            ApplyTopMost();
    }
    return nullptr;
}

WCHAR* GetOptView(Params* params, void* context)
{
    CPdkDoc* document = Doc();
    return LastBit(params, context, kViewParams, document ? document->GetViewOptions() : 0);
}

WCHAR* SetOptAuto(Params* params, void* context)
{
    CPdkDoc* document = Doc();
    if (!document)
        return nullptr;
    for (const auto& [name, bit] : kAutoParams) {
        const INT value = Int(-1, params, name, context);
        if (value == -1)
            continue;
        const bool on = value != 0;
        if (bit == kAutoGet && on != ((document->GetAutoOptions() & kAutoGet) != 0)) {
            // Joined once when turned on, left once when turned off.
            const bool done = g_host && g_host->watchClipboard && g_host->watchClipboard(on);
            // A failed start leaves the stored bit as it was, while a failed stop still goes on to
            // clear it.
            if (on && !done)
                continue;
        }
        if (bit == kAutoEasyGet && on && !SwitchMouseHook(true, true)) {
            // A hook that did not install leaves the option off.
            document->SetAutoOptions(document->GetAutoOptions() & ~bit);
            continue;
        }
        if (bit == kAutoEasyGet && !on)
            SwitchMouseHook(false);
        // Read only after the host calls above, so the word written back starts from the
        // document's current value.
        const std::uint32_t word = document->GetAutoOptions();
        document->SetAutoOptions(on ? word | bit : word & ~bit);
    }
    return nullptr;
}

WCHAR* GetOptAuto(Params* params, void* context)
{
    CPdkDoc* document = Doc();
    return LastBit(params, context, kAutoParams, document ? document->GetAutoOptions() : 0);
}

} // namespace pdkactions
