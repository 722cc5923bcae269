/*
 * Binds script operation names to the C++ functions that carry them out. The rows live in one
 * compile-time table, which is read in two ways: PdkApplicationActions lends it out for reading,
 * and RegisterApplicationActions walks it and hands each name and handler pair to the script
 * interface it is given. Both see the same rows in the same order, so a change to the table
 * reaches both. Registration also seeds the random generator, so it is more than a copy of the
 * table.
 */
#include "app/shell/ActionRegistry.h"

#include "app/actions/DictionaryList.h"
#include "app/actions/DictionarySets.h"
#include "app/actions/FindFrames.h"
#include "app/actions/HelpNavigation.h"
#include "app/actions/HelpWindow.h"
#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/MiniWindow.h"
#include "app/actions/MorphologyPanel.h"
#include "app/actions/SearchOptions.h"
#include "app/actions/SettingsFrames.h"
#include "app/actions/TeacherActions.h"
#include "app/actions/TranslateActions.h"
#include "app/actions/UserDictionaryPanels.h"
#include "app/actions/ViewOptions.h"

#include "platform/base/Clock.h"
#include "platform/base/Random.h"

#include <array>
#include <string>

namespace {

// The application's actions in registration order, each with its handler from app/actions.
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
    {u"ShowTip", &pdkactions::ShowTip},
    {u"ShowGram", &pdkactions::ShowGram},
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
    {u"InitFindAdvOpt", &pdkactions::InitFindAdvOpt},
    {u"ShowFtx", &pdkactions::ShowFtx},
    {u"ShowSystInfo", &pdkactions::ShowSystInfo},
    {u"ShowAbout", &pdkactions::ShowAbout},
    {u"CopySystInfo", &pdkactions::CopySystInfo},
    {u"GetVersion", &pdkactions::GetVersion},
    {u"ShowEntrFindAdv", &pdkactions::ShowEntrFindAdv},
    {u"ShowEntrFind", &pdkactions::ShowEntrFind},
}};

} // namespace

// Returns a view, not a copy: the span points straight at the constant table, which has static
// storage, so it stays valid for the whole run and callers neither free nor modify it. Index 0 is
// SelectTab and index 81 is ShowEntrFind.
std::span<const PdkActionRow> PdkApplicationActions()
{
    return kActions;
}

// Keeps no reference to the script interface after it returns; the caller still owns it. A second
// call would register the same pairs again and also restart the random sequence from the current
// time.
void RegisterApplicationActions(CKvAppSI& script)
{
    // The loop trusts the array's declared size. When a row is added or removed, the 82 must
    // change with it: a row too many does not compile, but a size left too large, say 82 with 81
    // rows written, compiles and leaves a last row with a null name and a null handler, which
    // would be registered here like the others.
    for (const PdkActionRow& row : kActions)
        script.RegisterAction(row.name, row.handler);
    // The cast keeps only the low bits of the time, which is enough for a seed. The clock counts
    // whole seconds, so two starts within the same second get the same seed.
    SeedRandom(static_cast<unsigned>(ClockUnixSeconds()));
}
