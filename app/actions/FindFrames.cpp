/*
 * Finds, shows and hides the two search frames, the plain one and the advanced one, and loads and
 * saves the search histories of the advanced one. The component pointers sit in one FindFrameParts
 * record, either the installed one or a local fallback. Showing or hiding a frame binds it first:
 * the frame is found or built, then its edits and combo boxes are looked up by name and kept, and
 * a bound flag stops later calls from repeating this. Histories are loaded during the advanced
 * binding, so saving them does nothing until that has succeeded.
 */
#include "app/actions/FindFrames.h"

#include "app/document/Histories.h"
#include "engine/doc/SettingsTable.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvBasicListDataModel.h"
#include "toolkit/windows/CKvFrame.h"

namespace pdkactions {
namespace {

using namespace kvactions;

FindFrameParts g_ownRecord;
FindFrameParts* g_record = nullptr;

// Gives nullptr when there is no application script, when the name is unknown, or when the
// component is of another class than T, so callers test a single result.
template <class T> T* ByName(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<T*>(script->FindComponent(name)) : nullptr;
}

// The frame of the name: the registered one, else built from the skin; nullptr (silently: a skin
// may offer no such frame) when neither.
CKvFrame* FrameOf(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    // A component registered under the name ends the search even if it is not a frame: the cast
    // then gives nullptr and the builder is not tried.
    if (CKvSkinClientI* client = script ? script->FindComponent(name) : nullptr)
        return dynamic_cast<CKvFrame*>(client);
    CKvSkinBuilder* builder = CKvSkinBuilder::Get();
    return builder ? builder->BuildFrame(name) : nullptr;
}

CKvBaseEdit* LimitedEdit(const WCHAR* name)
{
    auto* edit = ByName<CKvBaseEdit>(name);
    if (edit)
        edit->SetMaxLength(kFindEditMax);
    return edit;
}

// The combo box of the name with a list model of its own.
CKvComboBox* ComboWithModel(const WCHAR* name)
{
    auto* combo = ByName<CKvComboBox>(name);
    CKvListWnd* dropDown = combo ? combo->GetDropDown() : nullptr;
    // Each call hands the list a new model, which would replace filled rows; the bound flags keep
    // this to one call per binding, ahead of the history loading. A combo box without a drop-down
    // list is still returned, just without a model.
    if (CKvListExt* list = dropDown ? dropDown->GetList() : nullptr)
        list->SetModel(new CKvBasicListDataModel(CKvBasicListDataModel::kDefaultCapacity, CKvBasicListDataModel::kDefaultGrowthStep));
    return combo;
}

// The keyboard focus goes to the frame's edit, so the user types at once.
void FocusEdit(CKvBaseEdit* edit)
{
    if (edit && IsWindow(edit->GetSafeHwnd()))
        static_cast<CKvContainer*>(edit)->SetFocus();
}

void Show(CKvFrame* frame, bool show, CKvBaseEdit* edit)
{
    if (!frame || !IsWindow(frame->GetSafeHwnd()))
        return;
    if (!show) {
        frame->SetVisible(false, false, true);
        return;
    }
    // A frame already on screen is only brought forward and focused. It keeps its position, and
    // DoModal is not entered a second time.
    if (frame->IsVisible(false)) {
        SetForegroundWindow(frame->GetSafeHwnd());
        FocusEdit(edit);
        return;
    }
    frame->CenterWindow();
    frame->SetVisible(true, true, true);
    // Focus is set before DoModal, so it does not wait for the modal call to return.
    FocusEdit(edit);
    if (frame->IsDialog())
        frame->DoModal();
}

} // namespace

FindFrameParts& FindFrameComponents()
{
    return g_record ? *g_record : g_ownRecord;
}

void SetFindFrameRecord(FindFrameParts* record)
{
    g_record = record;
    // The fallback record is emptied on every switch, so a later return to it with nullptr starts
    // unbound instead of reusing old component pointers.
    g_ownRecord = FindFrameParts {};
}

bool BindFindFrame()
{
    FindFrameParts& parts = FindFrameComponents();
    if (parts.findBound)
        return true;
    parts.find = FrameOf(u"EntrFind");
    if (!parts.find)
        return false;
    // The flag depends on the frame alone. A missing edit or combo box stays nullptr and is not
    // looked up again until the record is reset, while a missing frame leaves the flag unset and
    // the next call retries.
    parts.findBound = true;
    parts.findEdit = LimitedEdit(u"FindEdit");
    parts.findCombo = ComboWithModel(u"FindCombo");
    return true;
}

bool BindAdvancedFindFrame()
{
    FindFrameParts& parts = FindFrameComponents();
    if (parts.advancedBound)
        return true;
    parts.advanced = FrameOf(u"EntrFindAdv");
    if (!parts.advanced)
        return false;
    parts.advancedBound = true;
    parts.ftxEdit = LimitedEdit(u"EFAFTXComboEdit");
    parts.wildEdit = LimitedEdit(u"EFAWildComboEdit");
    parts.anagEdit = LimitedEdit(u"EFAAnagComboEdit");
    parts.item1 = LimitedEdit(u"FoItm1");
    parts.item2 = LimitedEdit(u"FoItm2");
    parts.ftxCombo = ComboWithModel(u"EFAFTXCombo");
    parts.wildCombo = ComboWithModel(u"EFAWildCombo");
    parts.anagCombo = ComboWithModel(u"EFAAnagCombo");
    LoadHistoryCombo("HistXfull", 0, parts.ftxCombo);
    LoadHistoryCombo("HistXwild", 0, parts.wildCombo);
    LoadHistoryCombo("HistXanag", 0, parts.anagCombo);
    ++parts.historiesRead;
    parts.group = ByName<CKvCheckBoxGroup>(u"EFAGroup");
    // An existing selection is kept; only a group with none gets its first entry, index 0.
    if (parts.group && !parts.group->HasSelection())
        parts.group->SetSelectedIndex(0, true);
    return true;
}

void ShowFindFrame(bool show)
{
    // Hiding goes through the binding too, so a call with false may build the frame first.
    if (BindFindFrame())
        Show(FindFrameComponents().find, show, FindFrameComponents().findEdit);
}

void ShowAdvancedFindFrame(bool show)
{
    if (!BindAdvancedFindFrame())
        return;
    FindFrameParts& parts = FindFrameComponents();
    // The first search edit the frame has: full text, wildcard, anagram.
    CKvBaseEdit* first = parts.ftxEdit ? parts.ftxEdit : parts.wildEdit ? parts.wildEdit : parts.anagEdit;
    Show(parts.advanced, show, first);
    // The full-text edit's leaving runs as if it lost the focus ("focusLost" on it).
    if (!show && parts.ftxCombo && parts.ftxCombo->GetEdit())
        parts.ftxCombo->GetEdit()->OnFocusLost(nullptr);
}

WCHAR* ShowEntrFind(Params*, void*)
{
    ShowFindFrame(true);
    return nullptr;
}

WCHAR* ShowEntrFindAdv(Params*, void*)
{
    ShowAdvancedFindFrame(true);
    return nullptr;
}

void SaveFindHistories()
{
    FindFrameParts& parts = FindFrameComponents();
    // Returning here before the advanced frame is bound leaves the stored histories as they are,
    // since the combo boxes have not been loaded from them.
    if (!parts.advancedBound || !DocConfigExists())
        return;
    SaveHistoryCombo("HistXfull", parts.ftxCombo, 0);
    SaveHistoryCombo("HistXwild", parts.wildCombo, 0);
    SaveHistoryCombo("HistXanag", parts.anagCombo, 0);
}

// Drops the pointers and flags without closing or destroying the frames; the next show binds again
// and reloads the histories. Call SaveFindHistories first, because after the reset it finds
// nothing bound and returns.
void ResetFindFrames()
{
    FindFrameComponents() = FindFrameParts {};
}

} // namespace pdkactions
