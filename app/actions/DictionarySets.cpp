/*
 * Lets the user edit the dictionary sets on working copies and stores them only at the end.
 * InitDictSet loads the sets into the shared record and fills the list and the language boxes;
 * InitDictOrd shows one direction of the selected set in two trees, whose items the move handlers
 * rearrange. ApplyDictOrd writes the trees back into the working copy, and ApplyDictSet saves the
 * listed sets and reopens the document, so order changes must be applied in that sequence.
 * ApplyDictSet also empties the working copies, after which the list's rows lead to no set until
 * InitDictSet runs again.
 */
#include "app/actions/DictionarySets.h"

#include "app/actions/DictionaryList.h"
#include "app/actions/PanelSupport.h"
#include "app/actions/TeacherActions.h"
#include "app/document/PdkDoc.h"
#include "app/models/CPdkListDataModel.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/InstalledFiles.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "framework/graphics/LocalizedStrings.h"
#include "platform/base/Utf.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvListDataItem.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvTreeDataItem.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <utility>

namespace pdkactions {
namespace {

using namespace kvactions;
using pdkpanels::ByName;

// The language codes the installed dictionaries offer (bytes of the list).
constexpr std::size_t kLanguageListBytes = 1024;
// The longest language code shown in a combo box.
constexpr std::size_t kLanguageUnits = 255;
// The forms of a dictionary's name in the trees: the short one after its "|" (the trees are
// narrow), else the long one before it.
constexpr int kDictionaryShortName = 2;
constexpr int kDictionaryLongName = 1;

// Not owned; it must outlive its installation. Besides the working copies it caches the controls
// that Bind finds.
PdkDictionarySetsState* g_state = nullptr;

// A "DictList" item's set index.
class SetItem : public CKvListDataItem {
public:
    explicit SetItem(INT index)
        : setIndex(index)
    {
    }
    // An index into the record's sets, not a row number. It travels with the row when rows are
    // moved and stays valid when others are deleted, because the vector of sets is not closed up.
    INT setIndex;
};

// A tree item's dictionary name.
class DictionaryItem : public CKvTreeDataItem {
public:
    explicit DictionaryItem(std::string name)
        : name(std::move(name))
    {
    }
    // The entry as it stands in the set's list, with a leading "*" or "+" if it has one. The label
    // drops that sign, so writing back must use this name and not the item's text.
    std::string name;
};

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

void Tell(const std::u16string& text)
{
    if (!g_state)
        return;
    // Stored before the message box opens, because that call does not return until the user closes
    // the box.
    g_state->notice = text;
    MessageBoxW(nullptr, text.c_str(), u"Pandrik", MB_OK | MB_ICONINFORMATION);
}

// The selected set's record, or nullptr.
SetSpec* SelectedSet()
{
    if (!g_state || !g_state->list)
        return nullptr;
    const INT index = SetIndexOfItem(g_state->list, g_state->list->GetSelectedIndex());
    if (index < 0 || index >= INT(g_state->sets.size()))
        return nullptr;
    // May be nullptr even for a valid index: a slot stays empty when AddNewDictSet enlarges the
    // vector past it or ApplyDictSet has moved its set out.
    return g_state->sets[std::size_t(index)].get();
}

std::u16string Wide(const std::string& text)
{
    // Allows one unit per byte and a final zero. The buffer starts zeroed, and the result ends at
    // the first zero.
    std::vector<char16_t> wide(text.size() + 1, 0);
    TextToWide(text.c_str(), wide.data(), wide.data() + wide.size(), 0);
    return wide.data();
}

std::string ComboCode(CKvComboBox* combo)
{
    if (!combo)
        return {};
    std::array<WCHAR, 64> text {};
    // The text is read and not the selected item, so a code that no installed dictionary offers,
    // which the box shows as mere text, is picked up too.
    combo->GetText(text.data(), INT(text.size()));
    return EngineTextFromWide(std::u16string(text.data()), kLanguageCodeBytes);
}

// The set indexes the list's items use.
std::set<INT> UsedIndexes()
{
    // Collected from the rows and not from the record, since a deleted set stays in the record but
    // its index is free again.
    std::set<INT> used;
    if (!g_state || !g_state->list)
        return used;
    CKvListDataModel* model = g_state->list->GetModel();
    for (INT item = 0; model && item < model->GetCount(); ++item)
        used.insert(SetIndexOfItem(g_state->list, item));
    return used;
}

// Needs an installed record; InitDictSet checks that before calling. As long as the list has not
// been found, each call repeats all the lookups.
void Bind()
{
    // Looked up once found: a frame built later is looked up again.
    if (g_state->bound && g_state->list)
        return;
    g_state->bound = true;
    g_state->list = ByName<CKvListExt>(u"DictList");
    g_state->source = ByName<CKvComboBox>(u"SourceCombo");
    g_state->target = ByName<CKvComboBox>(u"TargetCombo");
    g_state->newButton = ByName<CKvContainer>(u"DictsNew");
    g_state->renameButton = ByName<CKvContainer>(u"DictsRename");
    g_state->deleteButton = ByName<CKvContainer>(u"DictsDelete");
    g_state->fromButton = ByName<CKvContainer>(u"FromDict");
    g_state->toButton = ByName<CKvContainer>(u"ToDict");
    g_state->inUse = ByName<CKvTree>(u"DictListSel");
    g_state->switchedOff = ByName<CKvTree>(u"DictListDis");
    if (g_state->list)
        g_state->list->SetModel(new CPdkListDataModel());
}

// Calls visit(item, name) for each of the tree's top-level items that carries a dictionary's
// name, in order.
template <class Visit> void ForEachDictionaryItem(CKvTree* tree, Visit&& visit)
{
    // Items without a DictionaryItem are passed over. The next sibling is taken from the item
    // after the visit, so a visitor must not remove the item it is given.
    if (!tree)
        return;
    for (KvTreeNode item = tree->GetFirstChild(kTreeNodeRoot); item;
         item = tree->GetNextSibling(item)) {
        if (auto* data = dynamic_cast<DictionaryItem*>(tree->GetItemData(item)))
            visit(item, data->name);
    }
}

// The names the tree's top-level items carry, in order.
std::vector<std::string> TreeNames(CKvTree* tree)
{
    std::vector<std::string> names;
    ForEachDictionaryItem(tree, [&](KvTreeNode, const std::string& name) { names.push_back(name); });
    return names;
}

// The tree filled with the names of a list that contain "-", labelled by the name.
// What a dictionary of a set's list is called in the interface language: the name its
// description's title gives it, else its file name (without the kind).
std::u16string DictionaryLabel(const std::string& name)
{
    // Reading the first character is possible because names from NamesOfList are not empty.
    // "*ab-cd" is looked up and labelled as "ab-cd".
    const std::string bare = name[0] == '*' || name[0] == '+' ? name.substr(1) : name;
    const DictDescription& description = DictEngineDescription();
    const DictTitle* title = DictSetBestGroup(description, bare);
    std::array<char16_t, kDictLanguageNameMax + 1> label {};
    // The description's default title is not taken for a name; the label then falls back to the
    // file name, which still tells one dictionary from another.
    if (title && title != &description.defaultTitle && !title->names.empty()) {
        for (const int form : {kDictionaryShortName, kDictionaryLongName}) {
            // The long form is asked for only if the short one left the label empty.
            if (!label[0])
                DictGetLanguageName(title->names, DictEngineConfig().uiLanguage, form,
                    label.data(), label.size());
        }
    }
    return label[0] ? std::u16string(label.data()) : Wide(bare);
}

void FillTree(CKvTree* tree, const char* list, std::size_t size)
{
    if (!tree)
        return;
    tree->RemoveAllItems(false);
    for (const std::string& name : NamesOfList(list, size)) {
        // Left out of the tree only. ListToWrite finds these names in the old list and appends
        // them, so the two tests for "-" must stay the same.
        if (name.find('-') == std::string::npos)
            continue;
        tree->InsertItem(kTreeNodeRoot, kTreeNodeLast, DictionaryLabel(name).c_str(),
            new DictionaryItem(name), CKvTreeDataModel::kLeafWhenChildless);
    }
    tree->InvalidateWindow(false);
}

// The names written for one list: the tree's, then the names without "-" of the old list,
// which the tree never showed.
std::vector<std::string> ListToWrite(CKvTree* tree, const char* old, std::size_t size)
{
    // With the old list "a-b", "x", "c-d" and the tree rearranged to "c-d", "a-b", the result is
    // "c-d", "a-b", "x". Without the second step, applying an order would delete "x" although the
    // user never saw it.
    std::vector<std::string> names = TreeNames(tree);
    for (const std::string& name : NamesOfList(old, size))
        if (name.find('-') == std::string::npos)
            names.push_back(name);
    return names;
}

// Copies the names into a list field through the engine's bounded copy; false when not all fit.
bool CopyNames(const std::vector<std::string>& names, char* field, std::size_t capacity,
    std::vector<std::string>& left)
{
    // Builds the list format that NamesOfList reads: each name ends with a zero and one more zero
    // ends the list. "a-b" and "c-d" take 4 + 4 + 1 = 9 bytes.
    std::vector<char> joined;
    for (const std::string& name : names) {
        joined.insert(joined.end(), name.begin(), name.end());
        joined.push_back(0);
    }
    joined.push_back(0);
    // The copy goes to a buffer of the field's size first, so the field keeps its old content if
    // not all names fit.
    std::vector<char> out(capacity, 0);
    const int copied = DictCopyNameList(out.data(), joined.data(), capacity);
    if (copied < INT(names.size())) {
        // Which did not fit: the names missing from the copy.
        const std::vector<std::string> kept = NamesOfList(out.data(), capacity);
        // A multiset, because a name may occur twice: if only one of two equal names was copied,
        // the first takes the entry away and the second is reported as left over.
        std::multiset<std::string> present(kept.begin(), kept.end());
        for (const std::string& name : names) {
            auto found = present.find(name);
            if (found != present.end())
                present.erase(found);
            else
                left.push_back(name);
        }
        return false;
    }
    // The full capacity is copied, not just the names, so that no rest of a longer old list
    // remains behind the new end.
    std::memcpy(field, out.data(), capacity);
    return true;
}

// Moves the selected item of one tree after the other's selected item (or to its end).
void MoveBetween(CKvTree* from, CKvTree* to)
{
    if (!from || !to)
        return;
    const KvTreeNode item = from->GetCurrentItem();
    if (!item)
        return;
    std::array<WCHAR, 256> text {};
    from->GetItemText(item, text.data(), INT(text.size()));
    CKvTreeDataItem* data = from->GetItemData(item);
    // The data is detached before the item is removed, so that it outlives the item and can be
    // handed to the new one. It carries the dictionary's name, without which the item would be
    // missing from the written list.
    from->DetachItemData(item);
    from->RemoveItem(item, false);
    const KvTreeNode after = to->GetCurrentItem() ? to->GetCurrentItem() : kTreeNodeLast;
    const KvTreeNode moved = to->InsertItem(
        kTreeNodeRoot, after, text.data(), data, CKvTreeDataModel::kLeafWhenChildless);
    // Selecting the moved item makes it the insertion point of the next move, so several items
    // moved one by one keep their order.
    if (moved)
        to->SelectItem(moved, false);
    from->InvalidateWindow(false);
    to->InvalidateWindow(false);
}

// Moves the list's selected item one place (-1 up, +1 down): texts and data swapped.
void MoveListItem(CKvListExt* list, INT step)
{
    CKvListDataModel* model = list ? list->GetModel() : nullptr;
    if (!model)
        return;
    const INT from = list->GetSelectedIndex();
    // Without a selection the start is -1 and the check below refuses the move. The ends are
    // refused as well: in a list of three, row 2 moved down would become 3.
    const INT to = from + step;
    if (from < 0 || to < 0 || to >= model->GetCount())
        return;
    std::array<WCHAR, 256> first {};
    std::array<WCHAR, 256> second {};
    model->GetItemText(from, first.data(), INT(first.size()));
    model->GetItemText(to, second.data(), INT(second.size()));
    CKvListDataItem* firstData = model->GetItemData(from);
    CKvListDataItem* secondData = model->GetItemData(to);
    model->SetItemText(from, second.data());
    model->SetItemText(to, first.data());
    // The data must be swapped along with the text: ApplyDictSet takes the name from the row's
    // text and the set from its data, and would otherwise save a set under its neighbour's name.
    model->SetItemData(from, secondData);
    model->SetItemData(to, firstData);
    list->SetSelectedIndex(to, false);
    // Scrolls up if the moved row would lie above the visible part: with top row 4 and target 3
    // the top becomes 3. A target below the top row leaves the scroll position alone.
    list->SetTopIndex(std::min(list->GetTopIndex(), to));
    list->InvalidateWindow(false);
}

// Moves the tree's selected item before its previous sibling (-1) or after its next (+1).
void MoveTreeItem(CKvTree* tree, INT step)
{
    if (!tree)
        return;
    const KvTreeNode item = tree->GetCurrentItem();
    if (!item)
        return;
    const KvTreeNode neighbour = step < 0 ? tree->GetPrevSibling(item) : tree->GetNextSibling(item);
    if (!neighbour)
        return;
    // Items can only be inserted after another one, so a move up goes after the neighbour's
    // previous sibling. In A, B, C moving C up inserts it after A and gives A, C, B; moving B up
    // finds nothing before A and inserts it as the first.
    KvTreeNode after = neighbour;
    if (step < 0) {
        const KvTreeNode before = tree->GetPrevSibling(neighbour);
        after = before ? before : kTreeNodeFirst;
    }
    std::array<WCHAR, 256> text {};
    tree->GetItemText(item, text.data(), INT(text.size()));
    CKvTreeDataItem* data = tree->GetItemData(item);
    // Parent, text and data are all fetched before the removal, since the item's handle no longer
    // stands for anything after it.
    const KvTreeNode parent = tree->GetParentItem(item);
    tree->DetachItemData(item);
    tree->RemoveItem(item, false);
    const KvTreeNode moved = tree->InsertItem(parent ? parent : kTreeNodeRoot, after, text.data(),
        data, CKvTreeDataModel::kLeafWhenChildless);
    if (moved) {
        tree->SelectItem(moved, false);
        tree->EnsureVisible(moved);
    }
    tree->InvalidateWindow(false);
}

// The two parameters are independent: a named list and a named tree are both moved in one call,
// and a missing name is skipped.
WCHAR* MoveItems(Params* params, void* context, INT step, std::u16string_view action)
{
    const std::u16string listName = Text(params, u"list", context);
    const std::u16string treeName = Text(params, u"tree", context);
    if (!listName.empty())
        MoveListItem(ByName<CKvListExt>(listName.c_str()), step);
    if (!treeName.empty())
        MoveTreeItem(ByName<CKvTree>(treeName.c_str()), step);
    (void)action;
    return nullptr;
}

} // namespace

void SetDictionarySetsRecord(PdkDictionarySetsState* state)
{
    g_state = state;
}

PdkDictionarySetsState* DictionarySetsRecord()
{
    return g_state;
}

// Gives -1 for a missing list or model, a row out of range, or data of another kind, so the result
// of GetSelectedIndex can be passed on without a check.
INT SetIndexOfItem(CKvListExt* list, INT item)
{
    CKvListDataModel* model = list ? list->GetModel() : nullptr;
    if (!model || item < 0 || item >= model->GetCount())
        return -1;
    auto* data = dynamic_cast<SetItem*>(model->GetItemData(item));
    return data ? data->setIndex : -1;
}

// Reads names that end with a zero until an empty name or the end of the field. "ab-cd" at 0 has
// the length 5, so the next name starts at 6. An empty name cannot stand in the middle: it ends
// the list.
std::vector<std::string> NamesOfList(const char* list, std::size_t size)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    while (list && at < size && list[at]) {
        // The bounded length keeps the read inside a field that is filled to its last byte without
        // a closing zero.
        const std::size_t length = strnlen(list + at, size - at);
        names.emplace_back(list + at, length);
        at += length + 1;
    }
    return names;
}

// Derives the state of the buttons and language boxes from the selected set. It does nothing
// without a selection, and it runs after each step that changes the selection or the set.
void UpdateDictSetButtons()
{
    if (!g_state || !g_state->list || g_state->list->GetSelectedIndex() < 0)
        return;
    CKvListDataModel* model = g_state->list->GetModel();
    // The same limit that AddNewDictSet checks, here counted in rows.
    pdkpanels::SetEnabled(g_state->newButton, model && model->GetCount() < kMaxDictionarySets);
    for (CKvContainer* component : {g_state->renameButton, g_state->deleteButton,
             static_cast<CKvContainer*>(g_state->source),
             static_cast<CKvContainer*>(g_state->target)})
        pdkpanels::SetEnabled(component, true);
    const SetSpec* set = SelectedSet();
    // The combo boxes select the selected set's languages (without their events); a code that no
    // installed dictionary offers has no item and is shown as the box's text.
    for (auto [combo, code] : {std::pair {g_state->source, set ? set->lang1 : nullptr},
             std::pair {g_state->target, set ? set->lang2 : nullptr}}) {
        if (!combo || !code)
            continue;
        // The code's length is bounded by its field, since a code may fill it without a zero.
        const std::string language(code, strnlen(code, kSetSpecLanguageSize));
        const auto at = std::find(g_state->languages.begin(), g_state->languages.end(), language);
        // The position among the languages is also the box's item number, because InitDictSet adds
        // the items in exactly that order. Sorting the box or the languages alone would break
        // this.
        const INT item = at == g_state->languages.end() ? -1 : INT(at - g_state->languages.begin());
        QuietScope quiet(combo, true);
        if (item >= 0 && item < combo->GetItemCount()) {
            if (combo->GetSelectedIndex() != item)
                combo->SelectItem(item);
            continue;
        }
        // The selection is cleared first and the text set second, so that the code is what remains
        // in the box. ComboCode reads it from there.
        combo->SelectItem(-1);
        combo->SetText(Wide(language).c_str(), false);
    }
    auto any = [&](int direction) {
        // A direction counts as present if at least one dictionary is listed for it, in use or
        // switched off. Without a set the answer is false.
        return set && (set->directions[direction].files[0] || set->directions[direction].extra[0]);
    };
    pdkpanels::SetEnabled(g_state->fromButton, any(0));
    // The second direction is a direction of its own when the two boxes choose different
    // languages; codes without an item are compared as they stand.
    const INT sourceItem = g_state->source ? g_state->source->GetSelectedIndex() : -1;
    const INT targetItem = g_state->target ? g_state->target->GetSelectedIndex() : -1;
    // With both boxes on item 2 the languages are the same and the second direction is not
    // offered. If either box has no item, both indexes say too little and the set's own codes are
    // compared.
    const bool differ = set
        && (sourceItem >= 0 && targetItem >= 0
                ? sourceItem != targetItem
                : std::strncmp(set->lang1, set->lang2, sizeof set->lang1) != 0);
    pdkpanels::SetEnabled(g_state->toButton, any(1) && differ);
}

// ---- Handlers ----

WCHAR* InitDictSet(Params*, void*)
{
    CPdkDoc* document = Doc();
    if (!g_state || !document)
        return nullptr;
    Bind();
    // Left from an earlier opening otherwise: ApplyDictSet writes the unreadable rows back and
    // must see only those of this load.
    g_state->unreadable.clear();
    g_state->notice.clear();
    g_state->sets = DictLoadSets(document->GetOptions().setCount, g_state->unreadable);
    g_state->sets.resize(std::min<std::size_t>(g_state->sets.size(), kMaxDictionarySets));
    g_state->languages.clear();
    std::vector<char> codes(kLanguageListBytes, 0);
    const EngineConfig& config = DictEngineConfig();
    DictListInstalledLanguages(config.dataFolders, config.userFolder, codes.data(), codes.size());
    g_state->languages = NamesOfList(codes.data(), codes.size());
    for (CKvComboBox* combo : {g_state->source, g_state->target}) {
        if (!combo)
            continue;
        // Filling the box is not a choice by the user, so its events stay off until the end of
        // this pass of the loop.
        QuietScope quiet(combo, true);
        combo->RemoveAllItems(true);
        for (const std::string& code : g_state->languages)
            combo->AddItem(Wide(code).substr(0, kLanguageUnits).c_str(), nullptr, false);
    }
    if (CKvListExt* list = g_state->list) {
        QuietScope quiet(list, true);
        list->RemoveAllItems();
        for (std::size_t index = 0; index < g_state->sets.size(); ++index)
            list->AddItem(std::u16string(DictSetDisplayName(g_state->sets[index]->name)).c_str(),
                new SetItem(INT(index)), true);
        // The document counts sets by rows, unreadable ones among them: find the row's set.
        const INT row = document->GetOptions().activeSet;
        // Each unreadable row before the active one shifts the sets up by one: active row 3 with
        // an unreadable row 1 is set 2. If the active row itself is unreadable, the next readable
        // set gets selected, or none if it was the last.
        INT selected = row;
        for (const DictUnreadableRow& bad : g_state->unreadable)
            if (bad.row < row)
                --selected;
        if (selected >= 0 && selected < INT(g_state->sets.size()))
            list->SetSelectedIndex(selected, false);
        static_cast<CKvContainer*>(list)->SetFocus();
    }
    if (!g_state->unreadable.empty()) {
        std::u16string text = u"The dictionary set of row ";
        // Rows count from 0, while the message counts from 1. Only the first unreadable row is
        // named.
        text += Wide(std::to_string(g_state->unreadable.front().row + 1));
        text += u" cannot be read; it is kept as it is.";
        Tell(text);
    }
    UpdateDictSetButtons();
    return nullptr;
}

// Creates a set from the languages now in the two boxes, lets the engine find its dictionaries,
// and opens the new row's name for editing. Like the other changes it reaches the settings only
// through ApplyDictSet.
WCHAR* AddNewDictSet(Params*, void*)
{
    if (!g_state || !g_state->list || !Doc())
        return nullptr;
    const std::set<INT> used = UsedIndexes();
    if (INT(used.size()) >= kMaxDictionarySets)
        return nullptr;
    INT index = 0;
    // Takes the lowest free index: with 0 and 2 in use it is 1. The slot of a deleted set is
    // reused this way, and its old record is replaced below.
    while (used.count(index))
        ++index;
    if (std::size_t(index) >= g_state->sets.size())
        g_state->sets.resize(std::size_t(index) + 1);
    auto set = std::make_unique<SetSpec>();
    // Zeroing gives empty dictionary lists and also the terminators: the language codes and the
    // name are copied below without one. This relies on SetSpec being a plain record.
    std::memset(set.get(), 0, sizeof(SetSpec));
    const std::string source = ComboCode(g_state->source);
    const std::string target = ComboCode(g_state->target);
    std::memcpy(set->lang1, source.data(), std::min(source.size(), kLanguageCodeBytes));
    std::memcpy(set->lang2, target.data(), std::min(target.size(), kLanguageCodeBytes));
    std::array<WCHAR, kSetSpecNameChars> label {};
    GetLanguageString(kNewSetString, GetCurrentLanguageTable(), label.data(), INT(label.size()));
    const std::u16string name = label[0] ? label.data() : u"New set";
    // One unit is held back, so the zero at the end of the name field survives a label that is too
    // long.
    std::copy_n(name.begin(), std::min(name.size(), kSetSpecNameChars - 1), set->name);
    // Comes after the language codes are filled in, because the search works from the set itself.
    // Both directions are searched.
    DictFindSetFiles(*set, DictEngineConfig().dataFolders, kFindReverseDirection | kFindThisDirection);
    // Stored before the row is added and selected, so that SelectedSet finds the record as soon as
    // the new row is current.
    g_state->sets[std::size_t(index)] = std::move(set);
    CKvListExt* list = g_state->list;
    const INT item = list->AddItem(name.c_str(), new SetItem(index), true);
    list->SetSelectedIndex(item, false);
    list->StartEditing(item);
    UpdateDictSetButtons();
    return nullptr;
}

// Removes the row only. The set stays in the record, which keeps the other rows' indexes right,
// and disappears when ApplyDictSet saves just the sets that still have a row.
WCHAR* DeleteDictSet(Params*, void*)
{
    if (!g_state || !g_state->list)
        return nullptr;
    CKvListExt* list = g_state->list;
    CKvListDataModel* model = list->GetModel();
    const INT selected = list->GetSelectedIndex();
    if (!model || selected < 0 || selected >= model->GetCount())
        return nullptr;
    list->RemoveItem(selected);
    const INT count = model->GetCount();
    // The row that moves up is selected, or the new last one: deleting row 1 of four selects 1
    // again, deleting row 3 selects 2.
    if (count > 0)
        list->SetSelectedIndex(std::min(selected, count - 1), false);
    static_cast<CKvContainer*>(list)->SetFocus();
    UpdateDictSetButtons();
    return nullptr;
}

void RelabelDictionarySetTrees()
{
    if (!g_state)
        return;
    // Relabelled in place: the order the user is arranging stays as it is.
    for (CKvTree* tree : {g_state->inUse, g_state->switchedOff}) {
        // The label is worked out again from the name kept in the item's data, so it follows the
        // engine's current interface language. The data is untouched, and so is what ApplyDictOrd
        // writes.
        ForEachDictionaryItem(tree, [tree](KvTreeNode item, const std::string& name) {
            tree->SetItemText(item, DictionaryLabel(name).c_str());
        });
        if (tree)
            tree->InvalidateWindow(false);
    }
}

WCHAR* InitDictOrd(Params* params, void* context)
{
    const INT way = Int(-1, params, u"way", context);
    if (!g_state)
        return nullptr;
    // Any value other than 0, a missing parameter included, means the second direction.
    // ApplyDictOrd writes to the direction remembered here, so this must agree with what the trees
    // show.
    g_state->way = way == 0 ? 0 : 1;
    // The direction's button is drawn pressed and the other's released, without their actions:
    // the trees show that direction however it was chosen (a click, the list, a script).
    for (auto [button, pressed] : {std::pair {g_state->fromButton, g_state->way == 0},
             std::pair {g_state->toButton, g_state->way == 1}}) {
        CKvSelectableModel* model = button ? button->AsSelectableModel() : nullptr;
        // Only a button whose state differs is touched; some buttons may have no selectable model
        // and are passed over.
        if (!model || model->IsSelected() == pressed)
            continue;
        QuietScope quiet(button, true);
        model->SetSelected(pressed, true);
    }
    const SetSpec* set = SelectedSet();
    if (!set)
        return nullptr;
    const SetSpecDirection& direction = set->directions[g_state->way];
    // Filled from the working copy, so moves made in the trees and not yet applied are lost when
    // the direction or the set changes.
    FillTree(g_state->inUse, direction.files, sizeof direction.files);
    FillTree(g_state->switchedOff, direction.extra, sizeof direction.extra);
    // The set chosen in the list: its languages and the buttons it allows.
    UpdateDictSetButtons();
    return nullptr;
}

WCHAR* ListItemUp(Params* params, void* context)
{
    return MoveItems(params, context, -1, u"ListItemUp");
}

WCHAR* ListItemDown(Params* params, void* context)
{
    return MoveItems(params, context, 1, u"ListItemDown");
}

// The left tree holds the dictionaries in use and the right one those switched off, so moving left
// switches a dictionary on.
WCHAR* ListItemLeft(Params*, void*)
{
    if (g_state)
        MoveBetween(g_state->switchedOff, g_state->inUse);
    return nullptr;
}

WCHAR* ListItemRight(Params*, void*)
{
    if (g_state)
        MoveBetween(g_state->inUse, g_state->switchedOff);
    return nullptr;
}

// Writes the trees' order into the selected set's working copy; the settings are not touched until
// ApplyDictSet. An entry moved from one tree to the other changes lists here, as both lists are
// rebuilt from the trees.
WCHAR* ApplyDictOrd(Params*, void*)
{
    SetSpec* set = SelectedSet();
    if (!set)
        return nullptr;
    SetSpecDirection& direction = set->directions[g_state->way];
    const std::vector<std::string> inUse
        = ListToWrite(g_state->inUse, direction.files, sizeof direction.files);
    const std::vector<std::string> off
        = ListToWrite(g_state->switchedOff, direction.extra, sizeof direction.extra);
    // Both lists or neither: a direction is never left half written.
    SetSpecDirection written = direction;
    std::vector<std::string> left;
    const bool filesFit = CopyNames(inUse, written.files, sizeof written.files, left);
    // Runs even if the first copy failed, so that the message can name the leftovers of both
    // lists.
    const bool extraFit = CopyNames(off, written.extra, sizeof written.extra, left);
    if (!filesFit || !extraFit) {
        std::u16string text = u"These dictionaries do not fit the list; nothing was changed:";
        for (const std::string& name : left)
            text += u" " + Wide(name);
        Tell(text);
        return nullptr;
    }
    direction = written;
    return nullptr;
}

// Saves the sets in the order of the rows, with the names shown there. A set without a row is
// dropped, which is how a deletion takes effect.
WCHAR* ApplyDictSet(Params*, void*)
{
    CPdkDoc* document = Doc();
    if (!g_state || !g_state->list || !document)
        return nullptr;
    CKvListDataModel* model = g_state->list->GetModel();
    std::vector<std::unique_ptr<SetSpec>> ordered;
    std::set<INT> written;
    for (INT item = 0; model && item < model->GetCount() && INT(ordered.size()) < kMaxDictionarySets;
         ++item) {
        const INT index = SetIndexOfItem(g_state->list, item);
        // The insertion into "written" comes last in the test, so only usable indexes are
        // recorded. It stops a second row with the same index, whose set has already been moved
        // out.
        if (index < 0 || index >= INT(g_state->sets.size()) || !g_state->sets[std::size_t(index)]
            || !written.insert(index).second)
            continue;
        // The name as the list shows it (it may have been renamed there).
        std::array<WCHAR, kSetSpecNameChars> name {};
        model->GetItemText(item, name.data(), INT(name.size()));
        SetSpec* set = g_state->sets[std::size_t(index)].get();
        std::copy(name.begin(), name.end(), set->name);
        // Makes sure the name ends within its field, whatever the row's text left in the last
        // unit.
        set->name[kSetSpecNameChars - 1] = 0;
        ordered.push_back(std::move(g_state->sets[std::size_t(index)]));
    }
    DictSaveSets(ordered);
    // The rows that could not be read follow the sets, unchanged.
    INT row = 0;
    // Looks for the first empty row after the save. If three sets fill rows 0 to 2, the first
    // unreadable row goes to row 3. When the rows run out, the remaining ones are not written.
    while (row < kConfigListRows) {
        const char* value = DocConfigGet("Dict", row);
        if (!value || !*value)
            break;
        ++row;
    }
    for (const DictUnreadableRow& bad : g_state->unreadable) {
        if (row >= kConfigListRows)
            break;
        DocConfigSet("Dict", row++, bad.text.c_str());
    }
    const INT count = INT(ordered.size());
    g_state->sets.clear();
    DocOptions& options = document->GetOptions();
    options.setCount = count;
    // The active set may have been deleted; the first set takes over before the document is opened
    // again.
    if (options.activeSet >= count)
        options.activeSet = 0;
    document->OpenDocument();
    // Read after the document is reopened, because the flags depend on the set that is now open.
    // The grammar buttons come up unselected.
    const bool grammar = (document->GetDisplayFlags() & kGrammarBit) != 0;
    UpdateGrammarButtons(grammar, false);
    UpdateExerciseButton();
    return nullptr;
}

} // namespace pdkactions
