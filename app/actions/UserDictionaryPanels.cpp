#include "app/actions/UserDictionaryPanels.h"

#include "app/actions/PanelSupport.h"
#include "app/actions/TranslateActions.h"
#include "app/document/PdkDoc.h"
#include "app/models/CPdkListDataModel.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/UserGroups.h"
#include "engine/text/EngineText.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/cells/CKvListCellEditor.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvNumListDataItem.h"
#include "toolkit/windows/CKvFrame.h"

#include <array>
#include <string>

namespace pdkactions {
namespace {

using namespace kvactions;
using pdkpanels::ByName;

PdkUserPanelsState* g_state = nullptr;

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

char KindLetter(INT kind)
{
    return kind == kUserThemeKind ? '#' : '+';
}

void EmptyEdit(CKvBaseEdit* edit, bool notify)
{
    if (edit)
        edit->SetText(u"", notify);
}

std::u16string TextOf(CKvTextDataModel* model, INT limit)
{
    if (!model)
        return {};
    std::u16string text(std::size_t(limit) + 1, u'\0');
    model->GetText(text.data(), INT(text.size()));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// Opens the panel of a kind: found and prepared once, emptied, filled, shown.
void OpenPanel(INT kind)
{
    PdkUserPanel* panel = UserPanelOf(kind);
    if (!panel)
        return;
    const bool dictionary = kind == kUserDictionaryKind;
    if (!panel->frame)
        panel->frame = pdkpanels::FrameOf(dictionary ? u"UsrDict" : u"UsrThm");
    if (!panel->frame)
        return;
    if (!panel->prepared) {
        panel->prepared = true;
        panel->list = ByName<CKvListExt>(dictionary ? u"UDList" : u"ThmList");
        panel->edit = ByName<CKvBaseEdit>(dictionary ? u"UDEdit" : u"ThmEdit");
        if (panel->edit)
            panel->edit->SetMaxLength(kUserMainEditLimit);
        if (panel->list)
            panel->list->SetModel(new CPdkListDataModel());
        if (dictionary) {
            for (std::size_t i = 0; i < g_state->fields.size(); ++i) {
                g_state->fields[i] = ByName<CKvBaseEdit>(kUserFieldEdits[i]);
                if (g_state->fields[i])
                    g_state->fields[i]->SetMaxLength(kUserFieldEditLimit);
            }
            g_state->advancedHide = ByName<CKvCheckBox>(u"UsrAdvHide");
            if (g_state->advancedHide)
                g_state->advancedHide->SetSelected(true, true);
        }
    }
    if (dictionary)
        for (CKvBaseEdit* field : g_state->fields)
            EmptyEdit(field, false);
    EmptyEdit(panel->edit, true);
    if (CPdkDoc* document = Doc(); document && panel->list) {
        if (document->FillUserList(panel->list, KindLetter(kind)) > 0)
            panel->list->SetSelectedIndex(0, false);
    }
    panel->frame->SetVisible(true, true, true);
    if (panel->list)
        static_cast<CKvContainer*>(panel->list)->SetFocus();
    if (panel->frame->IsDialog())
        panel->frame->DoModal();
}

// The id of the list's selected row; 0 without one.
EntryId SelectedItem(CKvListExt* list)
{
    CKvListDataModel* model = list ? list->GetModel() : nullptr;
    const INT row = list ? list->GetSelectedIndex() : -1;
    if (!model || row < 0 || row >= model->GetCount())
        return 0;
    auto* item = dynamic_cast<CKvNumListDataItem*>(model->GetItemData(row));
    return item ? EntryId(item->GetNumber()) : 0;
}

} // namespace

void SetUserPanelsRecord(PdkUserPanelsState* state)
{
    g_state = state;
}

PdkUserPanelsState* UserPanelsRecord()
{
    return g_state;
}

PdkUserPanel* UserPanelOf(INT kind)
{
    if (!g_state)
        return nullptr;
    if (kind == kUserDictionaryKind)
        return &g_state->dictionary;
    if (kind == kUserThemeKind)
        return &g_state->themes;
    return nullptr;
}

WCHAR* ShowUsrDict(Params*, void*)
{
    OpenPanel(kUserDictionaryKind);
    return nullptr;
}

WCHAR* ShowUsrThm(Params*, void*)
{
    OpenPanel(kUserThemeKind);
    return nullptr;
}

WCHAR* NewUsrThm(Params* params, void* context)
{
    const INT kind = Int(kUserDictionaryKind, params, u"typ", context);
    PdkUserPanel* panel = UserPanelOf(kind);
    CPdkDoc* document = Doc();
    if (!panel || !document)
        return nullptr;
    if (panel->list) {
        if (document->AddUserListItem(panel->list, KindLetter(kind), u"")) {
            const INT row = panel->list->GetSelectedIndex();
            if (row >= 0 && panel->list->GetEditor())
                panel->list->StartEditing(row);
        }
    }
    EmptyEdit(panel->edit, true);
    return nullptr;
}

WCHAR* DoneUsrThm(Params* params, void* context)
{
    const INT kind = Int(kUserDictionaryKind, params, u"typ", context);
    Int(2, params, u"cod", context);
    PdkUserPanel* panel = UserPanelOf(kind);
    CPdkDoc* document = Doc();
    if (!panel || !document || !panel->list || !panel->edit)
        return nullptr;
    // The cell being edited is ended as by Enter.
    if (CKvListCellEditor* editor = panel->list->GetEditor())
        editor->Commit();
    const EntryId id = SelectedItem(panel->list);
    const std::u16string text = TextOf(panel->edit, kUserMainEditLimit);
    if (id) {
        std::array<WCHAR, 256> headword {};
        panel->list->GetItemText(panel->list->GetSelectedIndex(), headword.data(), INT(headword.size()));
        // An item with neither headword nor text would be deleted by the engine; one that has
        // either is stored.
        if (headword[0] || !text.empty())
            document->SetUserItemText(id, headword.data(), "", u"", text);
    }
    if (!document->SaveUserTheme(KindLetter(kind)))
        MessageBoxW(panel->frame ? panel->frame->GetSafeHwnd() : nullptr,
            u"The user data could not be saved; the items stay in the list.", u"Pandrik",
            MB_OK | MB_ICONWARNING);
    if (kind == kUserThemeKind)
        if (auto* exercises = ByName<CKvContainer>(u"Exer"))
            pdkpanels::SetEnabled(exercises,
                document->IsOpen() && DocPosInfo(document->GetOptions().context, 51, 0) != 0);
    return nullptr;
}

WCHAR* DelUsrThm(Params* params, void* context)
{
    const INT kind = Int(kUserDictionaryKind, params, u"typ", context);
    PdkUserPanel* panel = UserPanelOf(kind);
    CPdkDoc* document = Doc();
    if (!panel || !document || !panel->list || !panel->list->GetModel())
        return nullptr;
    const INT row = panel->list->GetSelectedIndex();
    if (row < 0 || !document->DeleteUserListItem(panel->list, row))
        return nullptr;
    const INT count = panel->list->GetModel()->GetCount();
    if (row > 0)
        panel->list->SetSelectedIndex(row - 1, true);
    else if (count > 0)
        panel->list->SetSelectedIndex(0, true);
    else
        EmptyEdit(panel->edit, true);
    return nullptr;
}

WCHAR* AddUsrThm(Params* params, void* context)
{
    const std::u16string windowName = Text(params, u"entryWnd", context);
    const INT dictInfo = Int(0, params, u"dictInfo", context);
    CPdkDoc* document = Doc();
    if (!document || !document->IsOpen() || !g_state || !g_state->themes.list)
        return nullptr;
    // The theme the word goes to: the selected row of the themes' list.
    CKvListExt* themes = g_state->themes.list;
    std::array<WCHAR, 256> theme {};
    if (themes->GetSelectedIndex() < 0
        || themes->GetItemText(themes->GetSelectedIndex(), theme.data(), INT(theme.size())) <= 0)
        return nullptr;
    // The selected word of the main entry window; none: the current entry's headword.
    std::u16string word;
    if (!windowName.empty()) {
        CKvBaseEntryWnd* window = document->GetDefaultEntryWindow();
        CKvEntryView* body = window ? window->GetBodyView() : nullptr;
        if (const WCHAR* selection = body ? body->GetSelectionText() : nullptr)
            word = selection;
    }
    const std::string group = EngineTextFromWide(std::u16string(theme.data()), 255);
    UsrAddWord(group.c_str(), document->GetOptions().context, kModeContextDirection, word,
        dictInfo != 0);
    return nullptr;
}

} // namespace pdkactions
