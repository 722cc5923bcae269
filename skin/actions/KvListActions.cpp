/*
 * Lets skin scripts select, read, change and search the rows of lists and combo boxes. Handlers
 * first read their parameters, then return early if the control is missing, so the parameters are
 * evaluated in either case. An index of -1 usually means that none was given; some actions then
 * use the selected row, others do nothing. Changes of selection can run inside a QuietScope, which
 * holds the control's events off until the handler leaves it. Combo handlers that need the rows
 * themselves go through the drop-down to its list and model.
 */
#include "skin/actions/KvListActions.h"

#include "framework/base/CKvTokenizer.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvNumListDataItem.h"

#include <algorithm>
#include <vector>

namespace {

using namespace kvactions;

constexpr std::size_t kComboWordUnits = 64;

CKvListExt* ListParam(Params* params, void* context, std::u16string_view action)
{
    return Component<CKvListExt>(params, u"list", context, action);
}

// Follows the same rule as the function of this name among the document actions; a change to the
// accepted spellings belongs in both.
CKvComboBox* ComboParam(Params* params, void* context, std::u16string_view action)
{
    return Component<CKvComboBox>(
        params, Has(params, u"combobox") ? u"combobox" : u"comboBox", context, action);
}

// The item's text; empty for a bad index.
std::u16string ItemText(CKvListExt& list, INT index)
{
    CKvListDataModel* model = list.GetModel();
    // A missing model is treated like a bad index. That keeps -1 apart from 0, the length of an
    // item with no text.
    const INT length = model ? model->GetItemTextLength(index) : -1;
    if (length < 0)
        return std::u16string();
    // One unit more than the text for the closing zero: a length of 5 needs a buffer of 6.
    std::vector<WCHAR> buffer(std::size_t(length) + 1, 0);
    list.GetItemText(index, buffer.data(), INT(buffer.size()));
    return std::u16string(buffer.data());
}

INT ItemCount(CKvListExt& list)
{
    CKvListDataModel* model = list.GetModel();
    return model ? model->GetCount() : 0;
}

WCHAR* ListSelectString(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListSelectString");
    const std::u16string text = Text(params, u"text", context);
    const INT startAfter = Int(-1, params, u"startAfter", context);
    const bool center = Bool(false, params, u"center", context);
    const bool top = Bool(false, params, u"top", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    // Has to come before the scope below, which takes the list, and after the reads above, which
    // should happen in any case.
    if (!list)
        return nullptr;
    // Lives to the end of the function, so both the selection and the scrolling after it are
    // quiet.
    QuietScope silence(list, quiet);
    const INT found = list->SelectString(startAfter, text.c_str(), center);
    // Without a match the list keeps its scroll position.
    if (top && found >= 0)
        list->SetTopIndex(found);
    return nullptr;
}

WCHAR* ListSelectItem(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListSelectItem");
    const INT item = Int(-1, params, u"item", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    const bool next = Bool(false, params, u"next", context);
    const bool random = Bool(false, params, u"random", context);
    // This value and the next have no effect on the selection. They are still evaluated, and a
    // startAfter that is no number is still reported.
    Int(-1, params, u"startAfter", context);
    Bool(false, params, u"center", context);
    if (!list)
        return nullptr;
    QuietScope silence(list, quiet);
    // With next set, item is ignored; random matters only in this case.
    if (next)
        list->SelectNext(random);
    else
        list->SetSelectedIndex(item, true);
    return nullptr;
}

WCHAR* ListSetTopIndex(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListSetTopIndex");
    const INT index = Int(-1, params, u"index", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    // -1 can't be told from an absent index, so both leave the list as it is.
    if (!list || index == -1)
        return nullptr;
    QuietScope silence(list, quiet);
    list->SetTopIndex(index);
    return nullptr;
}

// Only -1 stands for the selection. Other negative numbers pass through unchanged, and so does the
// list's own answer when nothing is selected, so callers must test the result.
INT IndexOrSelected(CKvListExt& list, INT index)
{
    return index == -1 ? list.GetSelectedIndex() : index;
}

WCHAR* ListGetText(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListGetText");
    const INT index = Int(-1, params, u"index", context);
    if (!list)
        return nullptr;
    const INT item = IndexOrSelected(*list, index);
    // ItemText gives empty text for a bad index as well, so the range is tested here: a bad index
    // returns nullptr, an item without text returns an empty string.
    if (item < 0 || item >= ItemCount(*list))
        return nullptr;
    return NewText(ItemText(*list, item));
}

WCHAR* ListSetText(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListSetText");
    const INT index = Int(-1, params, u"index", context);
    const std::u16string text = Text(params, u"text", context);
    if (!list)
        return nullptr;
    const INT item = IndexOrSelected(*list, index);
    // A negative item means that no index was given and nothing is selected.
    if (item >= 0)
        list->SetItemText(item, text.c_str());
    return nullptr;
}

WCHAR* ListGetCount(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListGetCount");
    const bool selected = Bool(false, params, u"selected", context);
    if (!list)
        return nullptr;
    // For a multi-selection list of 10 rows with 3 chosen the action gives 10, or 3 with selected
    // set; a single-selection list answers 1 or 0 without a walk over the rows.
    const INT count = ItemCount(*list);
    if (!selected)
        return NewNumber(count);
    if (!list->IsMultiSelection())
        return NewNumber(list->HasSelection() ? 1 : 0);
    INT chosen = 0;
    // The list is asked row by row, so the cost grows with the number of rows and not with the
    // size of the selection.
    for (INT i = 0; i < count; ++i)
        chosen += list->IsSelected(i) ? 1 : 0;
    return NewNumber(chosen);
}

WCHAR* ListEditItem(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListEditItem");
    const INT index = Int(-1, params, u"index", context);
    if (!list)
        return nullptr;
    const INT item = IndexOrSelected(*list, index);
    // Editing starts only on an existing row; an empty list or one without a selection is left
    // alone.
    if (item >= 0 && item < ItemCount(*list))
        list->StartEditing(item);
    return nullptr;
}

WCHAR* ListDeleteItem(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListDeleteItem");
    const bool all = Bool(false, params, u"all", context);
    if (!list)
        return nullptr;
    // Takes precedence over the selection, which then plays no part.
    if (all) {
        list->RemoveAllItems();
        return nullptr;
    }
    // Removes just the one row that GetSelectedIndex names, even in a list that allows several.
    const INT selected = list->GetSelectedIndex();
    if (selected >= 0)
        list->RemoveItem(selected);
    return nullptr;
}

WCHAR* ListAddItem(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListAddItem");
    const std::u16string item = Text(params, u"item", context);
    if (list)
        list->AddItem(item.c_str(), nullptr, true);
    return nullptr;
}

WCHAR* ListIsSelected(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListIsSelected");
    const INT index = Int(-1, params, u"index", context);
    if (!list)
        return nullptr;
    // Here -1 doesn't stand for the selected row: a negative index gives "0". Only a missing list
    // gives nullptr.
    return NewBool(index >= 0 && list->IsSelected(index));
}

WCHAR* ListFindString(Params* params, void* context)
{
    CKvListExt* list = ListParam(params, context, u"ListFindString");
    const std::u16string text = Text(params, u"string", context);
    if (!list)
        return nullptr;
    CKvListDataModel* model = list->GetModel();
    // An empty list answers -1 without a search, while a missing list gives nullptr.
    if (!model || model->GetCount() == 0)
        return NewNumber(-1);
    // FindItem wants a place for a count; the action returns only the index.
    INT count = 0;
    return NewNumber(model->FindItem(0, text.c_str(), false, &count));
}

// ---- Combo boxes ----------------------------------------------------------------------------

// The drop-down shows min(rows, the configured row count) rows, as wide as its widest row.
void FitDropDown(CKvComboBox& combo)
{
    // Must run after the rows have changed, since both the row count and the width are taken from
    // the current rows.
    combo.SetVisibleItemCount(std::min(combo.GetItemCount(), combo.GetVisibleCount()));
    if (CKvListWnd* dropDown = combo.GetDropDown())
        if (CKvListExt* list = dropDown->GetList())
            list->ComputeMaxItemWidth();
}

WCHAR* ComboBoxSelectString(Params* params, void* context)
{
    CKvComboBox* combo = ComboParam(params, context, u"ComboBoxSelectString");
    const std::u16string text = Text(params, u"text", context);
    const INT startAfter = Int(-1, params, u"startAfter", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    CKvListWnd* dropDown = combo ? combo->GetDropDown() : nullptr;
    CKvListExt* list = dropDown ? dropDown->GetList() : nullptr;
    CKvListDataModel* model = list ? list->GetModel() : nullptr;
    // A model can only have come from a combo with a drop-down and a list, so this one test covers
    // the whole chain, and combo can be used below.
    if (!model)
        return nullptr;
    INT count = 0;
    // The search starts one row past startAfter: an absent value, -1, starts at row 0, and 4
    // starts at row 5.
    const INT found = model->FindItem(startAfter + 1, text.c_str(), false, &count);
    if (found < 0)
        return nullptr;
    // Opened only once there is a row to select, so an unsuccessful search never touches the event
    // switch.
    QuietScope silence(combo, quiet);
    combo->SelectItem(found);
    return nullptr;
}

WCHAR* ComboBoxSelectIndex(Params* params, void* context)
{
    CKvComboBox* combo = ComboParam(params, context, u"ComboBoxSelectIndex");
    const INT index = Int(-1, params, u"index", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    if (!combo || index == -1)
        return nullptr;
    QuietScope silence(combo, quiet);
    combo->SelectItem(index);
    return nullptr;
}

WCHAR* ComboBoxSelectItemData(Params* params, void* context)
{
    CKvComboBox* combo = ComboParam(params, context, u"ComboBoxSelectItemData");
    const std::u16string data = Text(params, u"data", context);
    const bool quiet = Bool(false, params, u"quiet", context);
    if (!combo)
        return nullptr;
    const INT count = combo->GetItemCount();
    for (INT i = 0; i < count; ++i) {
        CKvListDataItem* item = combo->GetItemData(i);
        // Rows without data are passed over, and the first match ends the search.
        if (item && item->Matches(data.c_str())) {
            // The scope closes when the break leaves this block, so events are back on before the
            // function returns.
            QuietScope silence(combo, quiet);
            combo->SelectItem(i);
            break;
        }
    }
    return nullptr;
}

// Adds one word, or several when delim splits them, and can hold the combo to maxCount rows by
// dropping old ones. An index of -1 appends; another index inserts there. Since each word goes to
// the same index, "a,b" split at the comma and inserted at 0 ends up as b, a.
WCHAR* ComboBoxAddString(Params* params, void* context)
{
    CKvComboBox* combo = ComboParam(params, context, u"ComboBoxAddString");
    std::u16string word = Text(params, u"word", context);
    const INT index = Int(-1, params, u"index", context);
    const bool unique = Bool(false, params, u"unique", context);
    const std::u16string delim = Text(params, u"delim", context);
    const INT maxCount = Int(-1, params, u"maxCount", context);
    CKvListWnd* dropDown = combo ? combo->GetDropDown() : nullptr;
    CKvListExt* list = dropDown ? dropDown->GetList() : nullptr;
    // The rows are changed through the list, so a combo without one can't be filled; a non-null
    // list also proves that combo is set.
    if (!list)
        return nullptr;
    std::vector<std::u16string> words;
    if (delim.empty()) {
        // The cut applies only to an undivided word; words split by delim keep their length.
        if (word.size() > kComboWordUnits)
            word.resize(kComboWordUnits);
        // An absent or empty word is added as an empty row in this case.
        words.push_back(word);
    } else {
        CKvTokenizer tokens;
        tokens.Init(word.c_str(), delim.c_str());
        while (const WCHAR* token = tokens.NextTokenWide(nullptr, nullptr))
            words.emplace_back(token);
    }
    for (const std::u16string& one : words) {
        // Counted again for each word, because the words before it may have added or removed rows.
        const INT rows = combo->GetItemCount();
        // A maxCount of -1 means no limit.
        if (maxCount == -1 || rows < maxCount) {
            // A word already in the combo ends the whole run, not just its own turn: of a, b and c
            // with b present, only a is added.
            if (unique && combo->FindString(one.c_str()) >= 0)
                break;
        } else {
            // Full: room is made only for a word that has a place below maxCount, and only
            // when there is a row to remove.
            if (!(index == -1 || index < maxCount) || rows == 0)
                continue;
            // Appending drops the first row, inserting drops the last. With a maxCount of 3 and
            // rows A, B, C, adding D gives B, C, D when appended, and D, A, B when inserted at 0.
            list->RemoveItem(index == -1 ? 0 : rows - 1);
        }
        if (index == -1)
            list->AddItem(one.c_str(), nullptr, true);
        else
            list->InsertItem(one.c_str(), nullptr, std::min(index, combo->GetItemCount()));
    }
    // Placed after the loop so that the drop-down is measured once and not for each word. An early
    // end of the loop still comes through here.
    FitDropDown(*combo);
    return nullptr;
}

WCHAR* ComboBoxDelString(Params* params, void* context)
{
    CKvComboBox* combo = ComboParam(params, context, u"ComboBoxDelString");
    const std::u16string word = Text(params, u"word", context);
    if (!combo)
        return nullptr;
    // Only the row FindString returns is removed; a further row with the same word stays.
    const INT row = combo->FindString(word.c_str());
    if (row >= 0)
        combo->RemoveItem(row);
    // Runs even when nothing was removed, which only sets the size again.
    FitDropDown(*combo);
    return nullptr;
}

WCHAR* ComboBoxGetSelIndexData(Params* params, void* context)
{
    CKvComboBox* combo = ComboParam(params, context, u"ComboBoxGetSelIndexData");
    const bool asText = Bool(false, params, u"string", context);
    if (!combo || combo->GetSelectedIndex() < 0)
        return nullptr;
    // A row may carry no data, as those from ComboBoxAddString do, or data of another class. The
    // cast gives nullptr for both and the action returns nothing.
    auto* data = dynamic_cast<CKvNumListDataItem*>(combo->GetSelectedItemData());
    if (!data)
        return nullptr;
    if (!asText)
        return NewNumber(data->GetNumber());
    // With string set, the item's second text is returned instead of its number, and nullptr if
    // that text is empty.
    return NewTextOrNone(data->SecondBlock().Text());
}

WCHAR* ComboBoxShowList(Params* params, void* context)
{
    CKvComboBox* combo = ComboParam(params, context, u"ComboBoxShowList");
    const bool show = Bool(false, params, u"show", context);
    const bool hide = Bool(false, params, u"hide", context);
    if (!combo)
        return nullptr;
    // If both are set, show wins. With neither, the drop-down is toggled.
    if (show)
        combo->OpenDropDown(true);
    else if (hide)
        combo->OpenDropDown(false);
    else
        combo->OpenDropDown(!combo->IsOpen());
    return nullptr;
}

// ListEditItem stands under two names. The startAfter and center of ListSelectItem are listed
// although they don't affect the selection, because the handler reads them and the check would
// otherwise refuse them.
constexpr ActionRow kListRows[] = {
    {u"ListSelectString", ListSelectString, u"list text startAfter center top quiet"},
    {u"ListSelectItem", ListSelectItem, u"list item quiet next random startAfter center"},
    {u"ListSetTopIndex", ListSetTopIndex, u"list index quiet"},
    {u"ListGetText", ListGetText, u"list index"},
    {u"ListSetText", ListSetText, u"list index text"},
    {u"ListGetCount", ListGetCount, u"list selected"},
    {u"ListEditItem", ListEditItem, u"list index"},
    {u"ListStartEditing", ListEditItem, u"list index"},
    {u"ListDeleteItem", ListDeleteItem, u"list all"},
    {u"ListAddItem", ListAddItem, u"list item"},
    {u"ListIsSelected", ListIsSelected, u"list index"},
    {u"ListFindString", ListFindString, u"list string"},
};

// Each row lists both spellings that ComboParam accepts. Three names lead to
// ComboBoxGetSelIndexData, so a change to it shows in all of them.
constexpr ActionRow kComboRows[] = {
    {u"ComboBoxSelectString", ComboBoxSelectString, u"combobox comboBox text startAfter quiet"},
    {u"ComboBoxSelectIndex", ComboBoxSelectIndex, u"combobox comboBox index quiet"},
    {u"ComboBoxSelectItemData", ComboBoxSelectItemData, u"combobox comboBox data quiet"},
    {u"ComboBoxAddString", ComboBoxAddString, u"combobox comboBox word index unique delim maxCount"},
    {u"ComboBoxDelString", ComboBoxDelString, u"combobox comboBox word"},
    {u"ComboBoxGetSelIndexData", ComboBoxGetSelIndexData, u"combobox comboBox string"},
    {u"GetSelIndexData", ComboBoxGetSelIndexData, u"combobox comboBox string"},
    {u"ComboBoxGetData", ComboBoxGetSelIndexData, u"combobox comboBox string"},
    {u"ComboBoxShowList", ComboBoxShowList, u"combobox comboBox show hide"},
};

} // namespace

void RegisterListActions(CKvAppSI& script)
{
    RegisterRows(script, kListRows);
}

void RegisterComboBoxActions(CKvAppSI& script)
{
    RegisterRows(script, kComboRows);
}
