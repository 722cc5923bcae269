#include "app/actions/UserDictionaryPanels.h"

#include "app/actions/PanelSupport.h"
#include "app/actions/TeacherActions.h"
#include "app/actions/TranslateActions.h"
#include "app/document/Histories.h"
#include "app/document/PdkDoc.h"
#include "app/models/CPdkListDataModel.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/UserGroups.h"
#include "engine/doc/UserItems.h"
#include "engine/files/UserDictFormat.h"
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

#include <algorithm>
#include <array>
#include <cstring>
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

// The user dictionary's six field edits emptied, without notification.
void EmptyFields()
{
    for (CKvBaseEdit* field : g_state->fields)
        EmptyEdit(field, false);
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

// The user dictionary list's row that shows item `id`; -1 when none does.
INT RowOfItem(CKvListExt* list, EntryId id)
{
    CKvListDataModel* model = list ? list->GetModel() : nullptr;
    for (INT row = 0; model && id && row < model->GetCount(); ++row) {
        auto* item = dynamic_cast<CKvNumListDataItem*>(model->GetItemData(row));
        if (item && EntryId(item->GetNumber()) == id)
            return row;
    }
    return -1;
}

// The edits' texts now: the six fields (a field the skin has no edit for keeps its shown text),
// then the main edit.
std::array<std::u16string, 7> EditTexts()
{
    std::array<std::u16string, 7> texts;
    for (std::size_t i = 0; i < g_state->fields.size(); ++i)
        texts[i] = TextOf(g_state->fields[i], kUserFieldEditLimit);
    texts[6] = TextOf(g_state->dictionary.edit, kUserMainEditLimit);
    return texts;
}

// The skin's buttons that add, delete and save the items of a kind.
constexpr const char16_t* kDictionaryButtons[] = {u"UDNew", u"UDDelete", u"UDSave"};
constexpr const char16_t* kThemeButtons[] = {u"ThmNew", u"ThmDelete", u"ThmSave"};

// Locks a panel whose user file is read-only (its edits take no typing, its buttons are off), or
// unlocks it.
void LockPanel(INT kind, PdkUserPanel& panel, bool locked)
{
    const bool dictionary = kind == kUserDictionaryKind;
    if (panel.edit)
        panel.edit->SetEditable(!locked);
    if (dictionary) {
        for (CKvBaseEdit* field : g_state->fields)
            if (field)
                field->SetEditable(!locked);
    }
    for (const char16_t* name : dictionary ? kDictionaryButtons : kThemeButtons)
        pdkpanels::SetEnabled(ByName<CKvContainer>(name), !locked);
}

// Finds out whether a user file of the kind is damaged (kept read-only by the engine), locks the
// panel accordingly and names each damaged file to the user once in a run.
void CheckReadOnly(INT kind, PdkUserPanel& panel)
{
    CPdkDoc* document = Doc();
    std::vector<std::string> damaged;
    if (document && document->IsOpen())
        damaged = UsrReadOnlyFiles(document->GetOptions().context, KindLetter(kind));
    panel.readOnly = !damaged.empty();
    LockPanel(kind, panel, panel.readOnly);
    for (const std::string& name : damaged) {
        std::vector<std::string>& told = g_state->toldReadOnly;
        if (std::find(told.begin(), told.end(), name) != told.end())
            continue;
        told.push_back(name);
        std::u16string wide(name.size() + 1, u'\0');
        TextToWide(name.c_str(), wide.data(), wide.data() + wide.size(), 0);
        wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
        const std::u16string text = kUserReadOnlyText + wide + kUserReadOnlyTextEnd;
        MessageBoxW(panel.frame ? panel.frame->GetSafeHwnd() : nullptr, text.c_str(), u"Pandrik",
            MB_OK | MB_ICONWARNING);
    }
}

// Tells the user that the edited item was not stored.
void TellNotStored(PdkUserPanel& panel)
{
    MessageBoxW(panel.frame ? panel.frame->GetSafeHwnd() : nullptr, kUserItemNotStoredText,
        u"Pandrik", MB_OK | MB_ICONWARNING);
}

// The id of the item of list row `row`; 0 without one.
EntryId ItemOfRow(CKvListExt* list, INT row)
{
    CKvListDataModel* model = list ? list->GetModel() : nullptr;
    if (!model || row < 0 || row >= model->GetCount())
        return 0;
    auto* item = dynamic_cast<CKvNumListDataItem*>(model->GetItemData(row));
    return item ? EntryId(item->GetNumber()) : 0;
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
        if (panel->list)
            panel->list->AddListListener(&g_state->itemListener);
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
    if (dictionary) {
        // What the edits showed of an item is kept before the list is filled again.
        if (!StoreUserItem(false))
            TellNotStored(*panel);
        g_state->shownItem = 0;
        EmptyFields();
    }
    EmptyEdit(panel->edit, true);
    if (CPdkDoc* document = Doc(); document && panel->list) {
        if (document->FillUserList(panel->list, KindLetter(kind)) > 0)
            panel->list->SetSelectedIndex(0, false);
        if (dictionary)
            ShowUserItem(panel->list->GetSelectedIndex());
        else
            ShowThemeItem(panel->list->GetSelectedIndex());
    }
    panel->frame->SetVisible(true, true, true);
    CheckReadOnly(kind, *panel);
    if (panel->list)
        static_cast<CKvContainer*>(panel->list)->SetFocus();
    if (panel->frame->IsDialog())
        panel->frame->DoModal();
}

// The name the row's item is stored under: the row's text, or the reserved group's own name
// where the row shows the user's name for it.
std::u16string StoredRowName(CPdkDoc* document, CKvListExt* list, INT row)
{
    std::array<WCHAR, 256> shown {};
    if (!list || row < 0 || list->GetItemText(row, shown.data(), INT(shown.size())) <= 0)
        return {};
    if (const EntryId id = ItemOfRow(list, row); document && id) {
        const std::u16string stored = document->GetUserItemFields(id);
        if (stored != shown.data() && ShownGroupName(stored) == shown.data())
            return stored;
    }
    return shown.data();
}

// The id of the list's selected row; 0 without one.
EntryId SelectedItem(CKvListExt* list)
{
    return ItemOfRow(list, list ? list->GetSelectedIndex() : -1);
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

PdkUserItemTexts MergeUserFields(
    const PdkUserItemTexts& shown, const std::array<std::u16string, 6>& edits)
{
    // The shown fields by letter.
    std::array<std::u16string, kUserFieldCount> byField;
    std::size_t start = 0;
    for (const char letter : shown.letters) {
        const std::size_t end = std::min(shown.fields.find(u'\0', start), shown.fields.size());
        if (const char* at = std::strchr(kUserFieldLetters, letter); at && letter)
            byField[std::size_t(at - kUserFieldLetters)] = shown.fields.substr(start, end - start);
        start = std::min(end + 1, shown.fields.size());
    }
    for (std::size_t i = 0; i < edits.size(); ++i)
        byField[std::size_t(std::strchr(kUserFieldLetters, kUserFieldEditLetters[i])
            - kUserFieldLetters)]
            = edits[i];
    PdkUserItemTexts merged;
    merged.lines = shown.lines;
    for (std::size_t field = 0; field < byField.size(); ++field) {
        if (byField[field].empty())
            continue;
        merged.letters += kUserFieldLetters[field];
        merged.fields += byField[field];
        merged.fields += u'\0';
    }
    return merged;
}

void ShowUserItem(INT row)
{
    if (!g_state)
        return;
    CPdkDoc* document = Doc();
    g_state->shownItem = 0;
    g_state->shownTexts = PdkUserItemTexts {};
    const EntryId id = ItemOfRow(g_state->dictionary.list, row);
    PdkUserItemTexts texts;
    if (id && document
        && document->GetUserItemTexts(id, &texts.letters, &texts.fields, &texts.lines)) {
        g_state->shownItem = std::uint32_t(id);
        g_state->shownTexts = texts;
    }
    // Each field edit shows its field's text.
    std::array<std::u16string, 6> fields;
    std::size_t start = 0;
    for (const char letter : texts.letters) {
        const std::size_t end = std::min(texts.fields.find(u'\0', start), texts.fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (kUserFieldEditLetters[i] == letter)
                fields[i] = texts.fields.substr(start, end - start);
        start = std::min(end + 1, texts.fields.size());
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (CKvBaseEdit* edit = g_state->fields[i])
            edit->SetText(fields[i].c_str(), false);
    if (CKvBaseEdit* edit = g_state->dictionary.edit)
        edit->SetText(texts.lines.c_str(), false);
    g_state->shownEdits = EditTexts();
}

void ShowThemeItem(INT row)
{
    if (!g_state)
        return;
    CPdkDoc* document = Doc();
    g_state->shownTheme = 0;
    const EntryId id = ItemOfRow(g_state->themes.list, row);
    std::string letters;
    std::u16string fields;
    std::u16string lines;
    if (id && document && document->GetUserItemTexts(id, &letters, &fields, &lines))
        g_state->shownTheme = std::uint32_t(id);
    if (CKvBaseEdit* edit = g_state->themes.edit)
        edit->SetText(lines.c_str(), false);
}

bool StoreUserItem(bool force)
{
    CPdkDoc* document = Doc();
    // A read-only dictionary takes nothing; the user was told when the panel opened.
    if (!g_state || !g_state->shownItem || !document || g_state->dictionary.readOnly)
        return true;
    const std::array<std::u16string, 7> now = EditTexts();
    if (!force && now == g_state->shownEdits)
        return true;
    std::array<std::u16string, 6> edits;
    std::size_t start = 0;
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i] = g_state->fields[i] ? now[i] : std::u16string();
    // A field the skin has no edit for keeps what the item holds.
    PdkUserItemTexts kept = g_state->shownTexts;
    for (const char letter : g_state->shownTexts.letters) {
        const std::size_t end = std::min(kept.fields.find(u'\0', start), kept.fields.size());
        for (std::size_t i = 0; i < edits.size(); ++i)
            if (!g_state->fields[i] && kUserFieldEditLetters[i] == letter)
                edits[i] = kept.fields.substr(start, end - start);
        start = std::min(end + 1, kept.fields.size());
    }
    PdkUserItemTexts edited = MergeUserFields(g_state->shownTexts, edits);
    if (g_state->dictionary.edit)
        edited.lines = now[6];
    CKvListExt* list = g_state->dictionary.list;
    std::array<WCHAR, 256> headword {};
    if (const INT row = RowOfItem(list, g_state->shownItem); row >= 0)
        list->GetItemText(row, headword.data(), INT(headword.size()));
    // An item left with neither fields nor texts would be deleted by the engine: a headword alone
    // is kept as it is.
    if (edited.letters.empty() && edited.lines.empty())
        return true;
    const bool stored = document->SetUserItemText(
        g_state->shownItem, headword.data(), edited.letters.c_str(), edited.fields, edited.lines);
    if (stored) {
        g_state->shownTexts = edited;
        g_state->shownEdits = now;
    }
    return stored;
}

void TellItemNotStored()
{
    if (g_state)
        TellNotStored(g_state->dictionary);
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
    if (!panel || !document || panel->readOnly)
        return nullptr;
    if (panel->list) {
        if (kind == kUserDictionaryKind && !StoreUserItem(false))
            TellNotStored(*panel);
        if (const EntryId added = document->AddUserListItem(panel->list, KindLetter(kind), u"")) {
            const INT row = panel->list->GetSelectedIndex();
            if (kind == kUserDictionaryKind)
                ShowUserItem(row);
            else
                g_state->shownTheme = std::uint32_t(added); // the emptied edit is its text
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
    if (!panel || !document || !panel->list || !panel->edit || panel->readOnly)
        return nullptr;
    // The cell being edited is ended as by Enter.
    if (CKvListCellEditor* editor = panel->list->GetEditor())
        editor->Commit();
    const EntryId id = SelectedItem(panel->list);
    const std::u16string text = TextOf(panel->edit, kUserMainEditLimit);
    bool stored = true;
    if (kind == kUserDictionaryKind && id && id == g_state->shownItem) {
        // The user dictionary's item with its fields.
        stored = StoreUserItem(true);
    } else if (id && (kind == kUserDictionaryKind || id == g_state->shownTheme)) {
        // A theme is written only from an edit that shows its own lines.
        const std::u16string headword
            = StoredRowName(document, panel->list, panel->list->GetSelectedIndex());
        // An item with neither headword nor text would be deleted by the engine; one that has
        // either is stored.
        if (!headword.empty() || !text.empty())
            stored = document->SetUserItemText(id, headword.c_str(), "", u"", text);
    }
    if (!stored)
        TellNotStored(*panel);
    if (!document->SaveUserTheme(KindLetter(kind)))
        MessageBoxW(panel->frame ? panel->frame->GetSafeHwnd() : nullptr, kUserSaveFailedText,
            u"Pandrik", MB_OK | MB_ICONWARNING);
    if (kind == kUserThemeKind)
        UpdateExerciseButton();
    return nullptr;
}

WCHAR* DelUsrThm(Params* params, void* context)
{
    const INT kind = Int(kUserDictionaryKind, params, u"typ", context);
    PdkUserPanel* panel = UserPanelOf(kind);
    CPdkDoc* document = Doc();
    if (!panel || !document || !panel->list || !panel->list->GetModel() || panel->readOnly)
        return nullptr;
    const INT row = panel->list->GetSelectedIndex();
    if (row < 0 || !document->DeleteUserListItem(panel->list, row))
        return nullptr;
    // The deleted item is not written back when the selection moves on.
    if (kind == kUserDictionaryKind)
        g_state->shownItem = 0;
    else
        g_state->shownTheme = 0;
    const INT count = panel->list->GetModel()->GetCount();
    if (row > 0)
        panel->list->SetSelectedIndex(row - 1, true);
    else if (count > 0)
        panel->list->SetSelectedIndex(0, true);
    else {
        // Nothing left to show: the deleted item's fields go with its text.
        if (kind == kUserDictionaryKind)
            EmptyFields();
        EmptyEdit(panel->edit, true);
    }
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
    const std::u16string theme = StoredRowName(document, themes, themes->GetSelectedIndex());
    if (theme.empty())
        return nullptr;
    // The selected word of the main entry window; none: the current entry's headword.
    std::u16string word;
    if (!windowName.empty()) {
        CKvBaseEntryWnd* window = document->GetDefaultEntryWindow();
        CKvEntryView* body = window ? window->GetBodyView() : nullptr;
        if (const WCHAR* selection = body ? body->GetSelectionText() : nullptr)
            word = selection;
    }
    const std::string group = EngineTextFromWide(theme, 255);
    UsrAddWord(group.c_str(), document->GetOptions().context, kModeContextDirection, word,
        dictInfo != 0);
    return nullptr;
}

} // namespace pdkactions

void PdkUserItemListener::ListSelectionChanged(CKvListExt* list, INT index, INT)
{
    PdkUserPanelsState* state = pdkactions::UserPanelsRecord();
    if (state && list == state->themes.list && list) {
        pdkactions::ShowThemeItem(index);
        return;
    }
    if (!state || list != state->dictionary.list)
        return;
    if (!pdkactions::StoreUserItem(false))
        pdkactions::TellItemNotStored();
    pdkactions::ShowUserItem(index);
}
