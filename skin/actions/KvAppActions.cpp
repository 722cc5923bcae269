/*
 * Implements the script actions for the interface language, the program and working folders and
 * the splash screen. Each handler reads its parameters, asks for the application script object and
 * does nothing further when there is none. Getters return a new text, the other handlers nullptr.
 * RegisterAppActions hands the table at the end to RegisterRows, which makes the handlers
 * reachable by name.
 */
#include "skin/actions/KvAppActions.h"

#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "framework/graphics/CKvUILocalization.h"
#include "skin/actions/KvActionFrame.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvNumListDataItem.h"

#include <algorithm>
#include <vector>

namespace {

using namespace kvactions;

constexpr INT kLanguageRows = 5;
constexpr std::size_t kLanguageListUnits = 8192;

WCHAR* AppChangeLocalization(Params* params, void* context)
{
    // Presence is asked apart from the text, because Text gives an empty string both for an absent
    // parameter and for an empty one. An empty name that is present still reaches SetLocalization.
    const bool named = Has(params, u"localization");
    const std::u16string name = Text(params, u"localization", context);
    const INT index = Int(-1, params, u"localizationIndex", context);
    CKvSkinAppSI* script = CKvSkinAppSI::Get();
    if (!script)
        return nullptr;
    if (named)
        script->SetLocalization(name.c_str());
    // The index is applied after the name, so it has the last word when both are given; -1 stands
    // for no index.
    if (index != -1)
        script->SetLocalizationByIndex(index);
    return nullptr;
}

WCHAR* AppGetApplicationFolder(Params*, void*)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? NewTextOrNone(script->GetProgramFolder()) : nullptr;
}

WCHAR* AppGetWorkingFolder(Params*, void*)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? NewTextOrNone(script->m_workingFolder) : nullptr;
}

WCHAR* AppSetWorkingFolder(Params* params, void* context)
{
    // An absent folder arrives as empty text and is still passed on.
    const std::u16string folder = Text(params, u"folder", context);
    const bool inSystem = Bool(false, params, u"setInSystem", context);
    if (CKvAppSI* script = CKvAppSI::Get())
        script->SetWorkingFolder(folder.c_str(), inSystem);
    return nullptr;
}

WCHAR* AppGetCurrentLang(Params*, void*)
{
    const char* code = DocConfigGet("ActLang", 0);
    std::u16string text;
    // A null setting skips the loop and gives an empty text. The decoder has to move forward on
    // each round; a null or unmoved pointer ends the loop, which would otherwise never finish on
    // bad input.
    for (const char* at = code; at && *at;) {
        char16_t ch = 0;
        const char* next = TextDecodeChar(at, ch);
        if (!next || next == at)
            break;
        text += ch;
        at = next;
    }
    return NewText(text);
}

WCHAR* AppFillAvailableLangs(Params* params, void* context)
{
    CKvComboBox* combo = Component<CKvComboBox>(params, u"combo", context, u"AppFillAvailableLangs");
    // Read before the combo is tested, so the parameter is evaluated even when the combo isn't
    // found.
    const bool select = Has(params, u"selectLang");
    const std::u16string language = Text(params, u"selectLang", context);
    if (!combo)
        return nullptr;
    std::vector<char16_t> names(kLanguageListUnits, 0);
    DocListLanguages(DocCurrentLanguage(), names);
    names.back() = 0;
    INT index = 0;
    // The names lie one after another, each closed by a zero, and an empty name ends the walk:
    // "en", zero, "de", zero, zero gives two rows with the numbers 0 and 1.
    for (const char16_t* name = names.data(); *name; name += std::u16string_view(name).size() + 1, ++index)
        combo->AddItem(name, new CKvNumListDataItem(index), true);
    // Three languages show three rows, twelve show five and leave the rest to scrolling.
    combo->SetVisibleItemCount(std::min(combo->GetItemCount(), kLanguageRows));
    // Measured after the rows are in, since the width depends on their texts.
    if (CKvListWnd* dropDown = combo->GetDropDown())
        if (CKvListExt* list = dropDown->GetList())
            list->ComputeMaxItemWidth();
    CKvSkinAppSI* script = CKvSkinAppSI::Get();
    CKvUILocalization* localization = script ? script->GetLocalization() : nullptr;
    if (select && localization) {
        // The index found is used as a row number, so the localization's languages must stand in
        // the same order as the rows. The range test drops a language that has no row.
        const INT found = localization->FindLanguage(language.c_str());
        if (found >= 0 && found < combo->GetItemCount())
            combo->SelectItem(found);
    }
    return nullptr;
}

WCHAR* AppShowSplashScreen(Params* params, void* context)
{
    // An absent timeOut goes to ShowSplash as -1.
    const INT timeOut = Int(-1, params, u"timeOut", context);
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        script->ShowSplash(timeOut);
    return nullptr;
}

WCHAR* AppHideSplashScreen(Params*, void*)
{
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        script->HideSplash();
    return nullptr;
}

// The third column must name each parameter its handler reads, since the parameter check answers
// from it; an empty string means the action takes none. The table needs static storage because
// RegisterRows keeps pointers into it.
constexpr ActionRow kAppRows[] = {
    {u"AppChangeLocalization", AppChangeLocalization, u"localization localizationIndex"},
    {u"AppGetApplicationFolder", AppGetApplicationFolder, u""},
    {u"AppGetWorkingFolder", AppGetWorkingFolder, u""},
    {u"AppSetWorkingFolder", AppSetWorkingFolder, u"folder setInSystem"},
    {u"AppGetCurrentLang", AppGetCurrentLang, u""},
    {u"AppFillAvailableLangs", AppFillAvailableLangs, u"combo selectLang"},
    {u"AppShowSplashScreen", AppShowSplashScreen, u"timeOut"},
    {u"AppHideSplashScreen", AppHideSplashScreen, u""},
};

} // namespace

void RegisterAppActions(CKvAppSI& script)
{
    RegisterRows(script, kAppRows);
}
