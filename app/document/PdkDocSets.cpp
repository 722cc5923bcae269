// The document's dictionary sets (switching the current one with its word history) and the
// lists of the user's own dictionary and themes.

#include "app/document/Histories.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"

#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/SettingsTable.h"
#include "engine/doc/UserItems.h"
#include "platform/fs/FileApi.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvNumListDataItem.h"

#include <array>
#include <string>

namespace {

// DocPosInfo: the display byte of the current entry's slot (read, set).
constexpr int kPosDisplayByte = 36;
constexpr int kPosSetDisplayByte = 37;
constexpr std::size_t kUserHeadwordMax = 128;

} // namespace

bool CPdkDoc::SelectDictionarySet(INT set)
{
    DocOptions& options = GetOptions();
    if (set < 0 || set >= options.setCount)
        return false;
    // The history of the set left goes to its own row: the row it was loaded from.
    if (m_parts && m_parts->dictCombo)
        SaveHistoryCombo("Hist", m_parts->dictCombo, options.activeSet);
    DictContext& context = options.context;
    if (IsOpen()) {
        const EntryId current = context.currentEntry;
        const std::int32_t view
            = (current && !IsSpecial(current)) ? DocPosInfo(context, kPosDisplayByte, 0) : 0;
        DocPosInfo(context, kPosSetDisplayByte, std::uint32_t(view));
    }
    options.activeSet = set;
    DocConfigSetInt("ActDict", set);
    OpenDocument();
    if (m_parts) {
        // The word lists follow the new set: its first direction, its length, no selection. Their
        // models read the set anew, but a direction left from a search in the old set would list
        // the other language, and an unrefreshed list goes on showing the old set's rows.
        TellListsWord(std::u16string());
        LoadHistoryCombo("Hist", options.activeSet, m_parts->dictCombo);
        LoadHistoryCombo("Hist", options.activeSet, m_parts->dictCombo2);
    }
    return true;
}

// ---- The user lists ----

INT CPdkDoc::FillUserList(CKvListExt* list, char kind)
{
    if (!list)
        return 0;
    list->RemoveAllItems();
    if (!IsOpen())
        return 0;
    DictContext& context = GetOptions().context;
    std::vector<std::uint32_t> ids;
    UsrListAllItems(context, kind, ids);
    std::array<char16_t, kUserHeadwordMax + 1> headword {};
    INT rows = 0;
    for (const std::uint32_t id : ids) {
        headword[0] = 0;
        UsrGetHeadwordText(context, id, headword);
        // The themes' reserved groups are listed under the user's names for them.
        const std::u16string shown
            = kind == '#' ? ShownGroupName(headword.data()) : std::u16string(headword.data());
        auto* item = new CKvNumListDataItem(INT(id));
        if (list->AddItem(shown.c_str(), item, true) < 0)
            delete item;
        else
            ++rows;
    }
    return rows;
}

EntryId CPdkDoc::AddUserListItem(CKvListExt* list, char kind, const WCHAR* text)
{
    if (!IsOpen())
        return 0;
    const std::uint32_t id = UsrAddItem(GetOptions().context, kind);
    if (!id)
        return 0;
    if (list) {
        auto* item = new CKvNumListDataItem(INT(id));
        const INT row = list->AddItem(text ? text : u"", item, true);
        if (row < 0)
            delete item;
        else
            list->SetSelectedIndex(row, false);
    }
    return id;
}

bool CPdkDoc::SetUserItemText(EntryId id, const WCHAR* headword, const char* letters,
    const std::u16string& fieldTexts, const std::u16string& lines)
{
    return IsOpen()
        && UsrSetItemText(GetOptions().context, id, headword ? headword : u"", letters ? letters : "",
            fieldTexts, lines);
}

std::u16string CPdkDoc::GetUserItemFields(EntryId id)
{
    if (!IsOpen())
        return {};
    std::array<char16_t, kUserHeadwordMax + 1> headword {};
    UsrGetHeadwordText(GetOptions().context, id, headword);
    return headword.data();
}

bool CPdkDoc::GetUserItemTexts(
    EntryId id, std::string* letters, std::u16string* fieldTexts, std::u16string* lines)
{
    return IsOpen() && UsrGetItemTexts(GetOptions().context, id, letters, fieldTexts, lines);
}

bool CPdkDoc::DeleteUserListItem(CKvListExt* list, INT row)
{
    if (!list || !IsOpen() || !list->GetModel() || row < 0 || row >= list->GetModel()->GetCount())
        return false;
    auto* item = dynamic_cast<CKvNumListDataItem*>(list->GetModel()->GetItemData(row));
    if (!item || !UsrMarkDeleted(std::uint32_t(item->GetNumber()), GetOptions().context))
        return false;
    list->RemoveItem(row);
    return true;
}

bool CPdkDoc::SaveUserTheme(char kind)
{
    if (!IsOpen())
        return false;
    const char* folder = DocConfigGet("DirUsr", 0);
    if (folder && *folder) {
        const std::u16string wide = GetUserFolder();
        if (!wide.empty() && GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryW(wide.c_str(), nullptr);
    }
    return UsrSaveOrReload(GetOptions().context, kind, true);
}
