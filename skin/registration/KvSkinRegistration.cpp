#include "skin/script/KvSkinRegistration.h"

#include "framework/base/CKvAppSI.h"
#include "skin/actions/KvAppActions.h"
#include "skin/actions/KvBarActions.h"
#include "skin/actions/KvDocActions.h"
#include "skin/actions/KvListActions.h"
#include "skin/actions/KvMathActions.h"
#include "skin/actions/KvStringActions.h"
#include "skin/actions/KvSystemActions.h"
#include "skin/actions/KvTreeActions.h"
#include "skin/actions/KvWndActions.h"
#include "skin/ops/KvCoreOperations.h"
#include "skin/script/KvScriptDiagnostics.h"

// The core operations and the library groups join here, each group's registrar called in its
// place: core operations, System, String, Math, App, "CloneContainer", Wnd/Frame/Comp, Split,
// Doc/Entry, EntryWnd, List, "ScrollBarShowInfo", SlideBar, Tree, ComboBox, "HelpStartCSH".
namespace {

// Starts context help: the next click over a component asks for its help.
WCHAR* HelpStartCSH(CKvMapStringToPtr*, void*)
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->StartHelpTracking();
    return nullptr;
}

} // namespace

void RegisterSkinActions(CKvAppSI& script)
{
    // Integer parameters that are no numbers are reported where every skin fault is.
    SetActionParamDiagnosticSink(
        [](const std::string& subject, const std::string& reason) { ReportScriptDiagnostic(subject, reason); });
    RegisterCoreOperations(script);
    RegisterSystemActions(script);
    RegisterStringActions(script);
    RegisterMathActions(script);
    RegisterAppActions(script);
    RegisterWndActions(script);
    RegisterSplitActions(script);
    RegisterDocEntryActions(script);
    RegisterEntryWndActions(script);
    RegisterListActions(script);
    RegisterScrollBarShowInfo(script);
    RegisterSlideBarActions(script);
    RegisterTreeActions(script);
    RegisterComboBoxActions(script);
    script.RegisterAction(u"HelpStartCSH", HelpStartCSH);
}
