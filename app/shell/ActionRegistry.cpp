#include "app/shell/ActionRegistry.h"

#include "app/actions/HelpNavigation.h"
#include "app/actions/HelpWindow.h"
#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/SettingsFrames.h"
#include "app/actions/TeacherActions.h"
#include "app/actions/TranslateActions.h"
#include "app/actions/UserDictionaryPanels.h"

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
    {u"MorfDone", &NotAvailableYet<u"MorfDone">},
    {u"MTCombo", &NotAvailableYet<u"MTCombo">},
    {u"MTTab", &NotAvailableYet<u"MTTab">},
    {u"MakeFtxSamp", &pdkactions::MakeFtxSamp}, // translate and view
    {u"MyChangeLang", &NotAvailableYet<u"MyChangeLang">}, // translate and view
    {u"ShowDictList", &NotAvailableYet<u"ShowDictList">},
    {u"ShowAppeList", &NotAvailableYet<u"ShowAppeList">},
    {u"SelDef", &NotAvailableYet<u"SelDef">}, // translate and view
    {u"HidePanel", &NotAvailableYet<u"HidePanel">},
    {u"AdvanceSearch", &NotAvailableYet<u"AdvanceSearch">},
    {u"OnMorfShow", &NotAvailableYet<u"OnMorfShow">},
    {u"ChangeLocalize", &pdkactions::ChangeLocalize},
    {u"Switch2Easy", &NotAvailableYet<u"Switch2Easy">},
    {u"InitRelsOpt", &NotAvailableYet<u"InitRelsOpt">},
    {u"InitFtxiOpt", &NotAvailableYet<u"InitFtxiOpt">},
    {u"HistoryAdd", &pdkactions::HistoryAdd}, // translate and view
    {u"ApplyFindOpt", &NotAvailableYet<u"ApplyFindOpt">},
    {u"InitDictSet", &NotAvailableYet<u"InitDictSet">},
    {u"InitDictOrd", &NotAvailableYet<u"InitDictOrd">},
    {u"ListItemUp", &NotAvailableYet<u"ListItemUp">},
    {u"ListItemDown", &NotAvailableYet<u"ListItemDown">},
    {u"ApplyDictOrd", &NotAvailableYet<u"ApplyDictOrd">},
    {u"ListItemLeft", &NotAvailableYet<u"ListItemLeft">},
    {u"ListItemRight", &NotAvailableYet<u"ListItemRight">},
    {u"ApplyDictSet", &NotAvailableYet<u"ApplyDictSet">},
    {u"SetOptView", &NotAvailableYet<u"SetOptView">},
    {u"GetOptView", &NotAvailableYet<u"GetOptView">},
    {u"SetOptAuto", &NotAvailableYet<u"SetOptAuto">},
    {u"GetOptAuto", &NotAvailableYet<u"GetOptAuto">},
    {u"ShowEntryMenu", &pdkactions::ShowEntryMenu}, // translate and view
    {u"GetSelWord", &pdkactions::GetSelWord}, // translate and view
    {u"ViewMini", &NotAvailableYet<u"ViewMini">},
    {u"ApplyRelsOpt", &NotAvailableYet<u"ApplyRelsOpt">},
    {u"ApplyFtxiOpt", &NotAvailableYet<u"ApplyFtxiOpt">},
    {u"MyPaste", &pdkactions::MyPaste}, // translate and view
    {u"AddNewDictSet", &NotAvailableYet<u"AddNewDictSet">},
    {u"DeleteDictSet", &NotAvailableYet<u"DeleteDictSet">},
    {u"FillKeybs", &pdkactions::FillKeybs},
    {u"SetActKeyb", &pdkactions::SetActKeyb},
    {u"InitFindOpt", &NotAvailableYet<u"InitFindOpt">},
    {u"DoneFindOpt", &NotAvailableYet<u"DoneFindOpt">},
    {u"ResetRatio", &NotAvailableYet<u"ResetRatio">},
    {u"ShowTip", &pdkactions::ShowTip},
    {u"ShowGram", &NotAvailableYet<u"ShowGram">},
    {u"ShowUsrThm", &pdkactions::ShowUsrThm},
    {u"ShowUsrDict", &pdkactions::ShowUsrDict},
    {u"AddUsrThm", &pdkactions::AddUsrThm},
    {u"DoneUsrThm", &pdkactions::DoneUsrThm},
    {u"DelUsrThm", &pdkactions::DelUsrThm},
    {u"MyDrawEntry", &pdkactions::MyDrawEntry}, // translate and view
    {u"ShowItem", &pdkactions::ShowItem}, // translate and view
    {u"NewUsrThm", &pdkactions::NewUsrThm},
    {u"SetHelpMode", &pdkactions::SetHelpMode},
    {u"MyShowHelp", &pdkactions::MyShowHelp},
    {u"ShowNextTip", &pdkactions::ShowNextTip},
    {u"ShowTeach", &pdkactions::ShowTeach},
    {u"StartTeach", &pdkactions::StartTeach},
    {u"TeachNext", &pdkactions::TeachNext},
    {u"TeachPlay", &pdkactions::TeachPlay},
    {u"TeachPause", &pdkactions::TeachPause},
    {u"TeachStop", &pdkactions::TeachStop},
    {u"TeachEject", &pdkactions::TeachEject},
    {u"InitTeacOpt", &pdkactions::InitTeacOpt},
    {u"ExamYes", &pdkactions::ExamYes},
    {u"ExamNo", &pdkactions::ExamNo},
    {u"ExamShow", &pdkactions::ExamShow},
    {u"ExamTest", &pdkactions::ExamTest},
    {u"HideHelpTree", &pdkactions::HideHelpTree},
    {u"StepTree", &pdkactions::StepTree},
    {u"HelpHistory", &pdkactions::HelpHistory},
    {u"ShowSettings", &pdkactions::ShowSettings},
    {u"InitFindAdvOpt", &NotAvailableYet<u"InitFindAdvOpt">},
    {u"ShowFtx", &pdkactions::ShowFtx},
    {u"ShowSystInfo", &pdkactions::ShowSystInfo},
    {u"ShowAbout", &pdkactions::ShowAbout},
    {u"CopySystInfo", &pdkactions::CopySystInfo},
    {u"GetVersion", &pdkactions::GetVersion},
    {u"ShowEntrFindAdv", &NotAvailableYet<u"ShowEntrFindAdv">},
    {u"ShowEntrFind", &NotAvailableYet<u"ShowEntrFind">},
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
