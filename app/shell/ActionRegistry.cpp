#include "app/shell/ActionRegistry.h"

#include "app/actions/DictionaryList.h"
#include "app/actions/DictionarySets.h"
#include "app/actions/FindFrames.h"
#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/MiniWindow.h"
#include "app/actions/MorphologyPanel.h"
#include "app/actions/SearchOptions.h"
#include "app/actions/TranslateActions.h"
#include "app/actions/UserDictionaryPanels.h"
#include "app/actions/ViewOptions.h"

#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// An action name as a template argument, so each not-yet-available row has a handler that knows
// its own name.
template <std::size_t N> struct ActionName {
    constexpr ActionName(const char16_t (&text)[N]) { std::copy_n(text, N, units); }
    char16_t units[N] {};
};

template <ActionName Name> WCHAR* NotAvailableYet(CKvMapStringToPtr*, void*)
{
    ReportActionNotAvailable(Name.units);
    return nullptr;
}

// The application's actions in registration order. The translate and view rows get their
// handlers from app/actions; the rows of the panels, the teacher, help, settings and the find
// frames follow with theirs.
constexpr std::array<PdkActionRow, 82> kActions {{
    {u"SelectTab", &pdkactions::SelectTab}, // translate and view
    {u"MyTranslate", &pdkactions::MyTranslate}, // translate and view
    {u"MySetView", &pdkactions::MySetView}, // translate and view
    {u"MorfDone", &pdkactions::MorfDone},
    {u"MTCombo", &pdkactions::MTCombo},
    {u"MTTab", &pdkactions::MTTab},
    {u"MakeFtxSamp", &pdkactions::MakeFtxSamp}, // translate and view
    {u"MyChangeLang", &pdkactions::MyChangeLang}, // translate and view
    {u"ShowDictList", &pdkactions::ShowDictList},
    {u"ShowAppeList", &pdkactions::ShowAppeList},
    {u"SelDef", &pdkactions::SelDef}, // translate and view
    {u"HidePanel", &pdkactions::HidePanel},
    {u"AdvanceSearch", &pdkactions::AdvanceSearch},
    {u"OnMorfShow", &pdkactions::OnMorfShow},
    {u"ChangeLocalize", &pdkactions::ChangeLocalize},
    {u"Switch2Easy", &pdkactions::Switch2Easy},
    {u"InitRelsOpt", &pdkactions::InitRelsOpt},
    {u"InitFtxiOpt", &pdkactions::InitFtxiOpt},
    {u"HistoryAdd", &pdkactions::HistoryAdd}, // translate and view
    {u"ApplyFindOpt", &pdkactions::ApplyFindOpt},
    {u"InitDictSet", &pdkactions::InitDictSet},
    {u"InitDictOrd", &pdkactions::InitDictOrd},
    {u"ListItemUp", &pdkactions::ListItemUp},
    {u"ListItemDown", &pdkactions::ListItemDown},
    {u"ApplyDictOrd", &pdkactions::ApplyDictOrd},
    {u"ListItemLeft", &pdkactions::ListItemLeft},
    {u"ListItemRight", &pdkactions::ListItemRight},
    {u"ApplyDictSet", &pdkactions::ApplyDictSet},
    {u"SetOptView", &pdkactions::SetOptView},
    {u"GetOptView", &pdkactions::GetOptView},
    {u"SetOptAuto", &pdkactions::SetOptAuto},
    {u"GetOptAuto", &pdkactions::GetOptAuto},
    {u"ShowEntryMenu", &pdkactions::ShowEntryMenu}, // translate and view
    {u"GetSelWord", &pdkactions::GetSelWord}, // translate and view
    {u"ViewMini", &pdkactions::ViewMini},
    {u"ApplyRelsOpt", &pdkactions::ApplyRelsOpt},
    {u"ApplyFtxiOpt", &pdkactions::ApplyFtxiOpt},
    {u"MyPaste", &pdkactions::MyPaste}, // translate and view
    {u"AddNewDictSet", &pdkactions::AddNewDictSet},
    {u"DeleteDictSet", &pdkactions::DeleteDictSet},
    {u"FillKeybs", &pdkactions::FillKeybs},
    {u"SetActKeyb", &pdkactions::SetActKeyb},
    {u"InitFindOpt", &pdkactions::InitFindOpt},
    {u"DoneFindOpt", &pdkactions::DoneFindOpt},
    {u"ResetRatio", &pdkactions::ResetRatio},
    {u"ShowTip", &NotAvailableYet<u"ShowTip">},
    {u"ShowGram", &pdkactions::ShowGram},
    {u"ShowUsrThm", &pdkactions::ShowUsrThm},
    {u"ShowUsrDict", &pdkactions::ShowUsrDict},
    {u"AddUsrThm", &pdkactions::AddUsrThm},
    {u"DoneUsrThm", &pdkactions::DoneUsrThm},
    {u"DelUsrThm", &pdkactions::DelUsrThm},
    {u"MyDrawEntry", &pdkactions::MyDrawEntry}, // translate and view
    {u"ShowItem", &pdkactions::ShowItem}, // translate and view
    {u"NewUsrThm", &pdkactions::NewUsrThm},
    {u"SetHelpMode", &NotAvailableYet<u"SetHelpMode">},
    {u"MyShowHelp", &NotAvailableYet<u"MyShowHelp">},
    {u"ShowNextTip", &NotAvailableYet<u"ShowNextTip">},
    {u"ShowTeach", &NotAvailableYet<u"ShowTeach">},
    {u"StartTeach", &NotAvailableYet<u"StartTeach">},
    {u"TeachNext", &NotAvailableYet<u"TeachNext">},
    {u"TeachPlay", &NotAvailableYet<u"TeachPlay">},
    {u"TeachPause", &NotAvailableYet<u"TeachPause">},
    {u"TeachStop", &NotAvailableYet<u"TeachStop">},
    {u"TeachEject", &NotAvailableYet<u"TeachEject">},
    {u"InitTeacOpt", &NotAvailableYet<u"InitTeacOpt">},
    {u"ExamYes", &NotAvailableYet<u"ExamYes">},
    {u"ExamNo", &NotAvailableYet<u"ExamNo">},
    {u"ExamShow", &NotAvailableYet<u"ExamShow">},
    {u"ExamTest", &NotAvailableYet<u"ExamTest">},
    {u"HideHelpTree", &NotAvailableYet<u"HideHelpTree">},
    {u"StepTree", &NotAvailableYet<u"StepTree">},
    {u"HelpHistory", &NotAvailableYet<u"HelpHistory">},
    {u"ShowSettings", &NotAvailableYet<u"ShowSettings">},
    {u"InitFindAdvOpt", &pdkactions::InitFindAdvOpt},
    {u"ShowFtx", &NotAvailableYet<u"ShowFtx">},
    {u"ShowSystInfo", &NotAvailableYet<u"ShowSystInfo">},
    {u"ShowAbout", &NotAvailableYet<u"ShowAbout">},
    {u"CopySystInfo", &NotAvailableYet<u"CopySystInfo">},
    {u"GetVersion", &NotAvailableYet<u"GetVersion">},
    {u"ShowEntrFindAdv", &pdkactions::ShowEntrFindAdv},
    {u"ShowEntrFind", &pdkactions::ShowEntrFind},
}};

} // namespace

std::span<const PdkActionRow> PdkApplicationActions()
{
    return kActions;
}

void RegisterApplicationActions(CKvAppSI& script)
{
    for (const PdkActionRow& row : kActions)
        script.RegisterAction(row.name, row.handler);
    SeedRandom(static_cast<unsigned>(ClockUnixSeconds()));
}

void ReportActionNotAvailable(const WCHAR* name)
{
    std::fprintf(stderr, "action %s is not available yet\n",
        WideToUtf8(name ? std::u16string_view(name) : std::u16string_view()).c_str());
}
