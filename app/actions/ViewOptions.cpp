#include "app/actions/ViewOptions.h"

#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/MiniWindow.h"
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
PdkMouseHookSwitch g_hookSwitch = nullptr;

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

CKvFrame* MainFrame()
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<CKvFrame*>(script->GetMainObject()) : nullptr;
}

// The view options' parameters in the order the last given one is answered.
constexpr std::array<std::pair<const char16_t*, std::uint32_t>, 6> kViewParams {{
    {u"OnTop", kViewOnTop},
    {u"HelpList", kViewHelpList},
    {u"Keyboard", kViewKeyboardFrame},
    {u"ResNavi", kViewResNavi},
    {u"ResMini", kViewResMini},
    {u"TipDay", kViewTipDay},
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
    const char16_t* answer = u"";
    for (const auto& [name, bit] : table) {
        if (Int(-1, params, name, context) != -1)
            answer = (word & bit) ? u"1" : u"0";
    }
    return NewText(answer);
}

void JoinClipboardChain(bool join)
{
    CKvFrame* main = MainFrame();
    HWND window = main ? main->GetSafeHwnd() : nullptr;
    if (!g_state || !window)
        return;
    if (join && !g_state->clipboardJoined) {
        g_state->nextClipboardViewer = SetClipboardViewer(window);
        g_state->clipboardJoined = true;
    } else if (!join && g_state->clipboardJoined) {
        ChangeClipboardChain(window, g_state->nextClipboardViewer);
        g_state->nextClipboardViewer = nullptr;
        g_state->clipboardJoined = false;
    }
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

void SetMouseHookSwitch(PdkMouseHookSwitch hookSwitch)
{
    g_hookSwitch = hookSwitch;
}

bool SwitchMouseHook(bool install)
{
    if (!g_state)
        return false;
    if (!install) {
        if (g_state->hookInstalled && g_hookSwitch)
            g_hookSwitch(nullptr);
        g_state->hookInstalled = false;
        return true;
    }
    if (g_state->hookInstalled)
        return true;
    // Always the main object's window: words captured under the pointer reach the program there.
    CKvFrame* main = MainFrame();
    HWND window = main ? main->GetSafeHwnd() : nullptr;
    g_state->hookInstalled = window && g_hookSwitch && g_hookSwitch(window);
    if (!g_state->hookInstalled && !g_state->hookFailureTold) {
        g_state->hookFailureTold = true;
        MessageBoxW(window, u"The word under the mouse pointer cannot be captured now.", u"Pandrik",
            MB_OK | MB_ICONINFORMATION);
    }
    return g_state->hookInstalled;
}

void ApplyTopMost()
{
    CPdkDoc* document = Doc();
    const bool onTop = document && (document->GetViewOptions() & kViewOnTop);
    if (CKvFrame* main = MainFrame())
        main->SetOnTop(onTop);
    if (PdkMiniWindowState* mini = MiniWindowRecord(); mini && mini->miniFrame)
        mini->miniFrame->SetOnTop(onTop);
}

void LeaveClipboardChain()
{
    JoinClipboardChain(false);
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
            ShowKeyboard(value != 0 || (keyboard && !keyboard->frame));
            continue;
        }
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
        if (bit == kAutoGet)
            JoinClipboardChain(on);
        if (bit == kAutoEasyGet && on && !SwitchMouseHook(true)) {
            // A hook that did not install leaves the option off.
            document->SetAutoOptions(document->GetAutoOptions() & ~bit);
            continue;
        }
        if (bit == kAutoEasyGet && !on)
            SwitchMouseHook(false);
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
