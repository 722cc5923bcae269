#include "app/models/CPdkWordListModel.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/files/LdContainer.h"
#include "engine/text/EngineText.h"
#include "framework/base/KvAlloc.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListExtView.h"
#include "toolkit/models/CKvListDataItem.h"

#include <algorithm>
#include <string>

namespace {

// The longest search text the index is asked with, in bytes of engine text.
constexpr std::size_t kSearchTextMax = 255;

} // namespace

CPdkWordListModel::Listed CPdkWordListModel::FindListed() const
{
    Listed listed;
    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    if (!document)
        return listed;
    const INT setIndex = document->GetSlotTableIndex();
    DictionarySet* set = DictGetSet(setIndex);
    if (!set)
        return listed;
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        const DictionarySlot* entry = set->Slot(m_direction, slot);
        if (!entry || entry->kind != kSlotData || !entry->data)
            continue;
        listed.setIndex = setIndex;
        listed.slot = slot;
        // Entry numbers are 23 bits wide; a row beyond them could name no entry.
        listed.count = INT(std::min<std::uint32_t>(entry->entryCount, kEntryNumberMask));
        break;
    }
    return listed;
}

INT CPdkWordListModel::AddItem(const WCHAR*, CKvListDataItem* data, INT)
{
    delete data;
    return -1;
}

BYTE CPdkWordListModel::GetItemFlag(INT index)
{
    return index >= 0 && index < GetCount() ? 1 : 0;
}

void CPdkWordListModel::RemoveItem(INT)
{
}

void CPdkWordListModel::RemoveAll()
{
}

INT CPdkWordListModel::GetCount()
{
    return FindListed().count;
}

EntryId CPdkWordListModel::EntryOfRow(INT row)
{
    const Listed listed = FindListed();
    if (row < 0 || row >= listed.count)
        return 0;
    return EntryIdMake(m_direction, listed.slot, std::uint32_t(row));
}

INT CPdkWordListModel::RowOfEntry(EntryId id)
{
    const Listed listed = FindListed();
    const EntryIdParts parts = EntryIdDecode(id);
    if (id == 0 || parts.special || parts.direction != m_direction || parts.slot != listed.slot
        || parts.number >= std::uint32_t(listed.count))
        return -1;
    return INT(parts.number);
}

const WCHAR* CPdkWordListModel::GetItemText(INT index, WCHAR* buffer, INT size)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    const Listed listed = FindListed();
    if (!document || index < 0 || index >= listed.count)
        return nullptr;
    const EntryId id = EntryIdMake(m_direction, listed.slot, std::uint32_t(index));
    m_text[0] = 0;
    document->GetHeadword(m_text.data(), kHeadwordSize, static_cast<INT>(id));
    m_text.back() = 0;
    if (buffer && size > 0) {
        const std::u16string_view text = WideView(m_text.data());
        const std::size_t copied = std::min(text.size(), std::size_t(size - 1));
        std::copy_n(text.data(), copied, buffer);
        buffer[copied] = 0;
    }
    return m_text.data();
}

bool CPdkWordListModel::SetItemText(INT, const WCHAR*)
{
    return false;
}

INT CPdkWordListModel::GetItemTextLength(INT index)
{
    const WCHAR* text = GetItemText(index, nullptr, 0);
    return text ? INT(WideView(text).size()) : -1;
}

CKvListDataItem* CPdkWordListModel::GetItemData(INT)
{
    return nullptr;
}

void CPdkWordListModel::SetItemData(INT, CKvListDataItem* data)
{
    delete data;
}

INT CPdkWordListModel::FindItem(INT, const WCHAR* text, bool, INT* count)
{
    if (count)
        *count = 0;
    const Listed listed = FindListed();
    if (listed.count == 0 || !text || !*text)
        return -1;
    DictionarySlot* slot = DictGetSet(listed.setIndex)->Slot(m_direction, listed.slot);
    const std::string key = EngineTextFromWide(WideView(text), kSearchTextMax);
    std::uint32_t item = 0;
    if (!LdFindNearest(key.c_str(), *slot->data, item))
        item = 0;
    if (count)
        *count = 1;
    return INT(std::min<std::uint32_t>(item, std::uint32_t(listed.count - 1)));
}

INT CPdkWordListModel::SelectEntryRow(CKvListExt* list, EntryId id)
{
    auto* model = list ? dynamic_cast<CPdkWordListModel*>(list->GetModel()) : nullptr;
    if (!model)
        return -1;
    list->UpdateScrollRanges();
    const INT row = model->RowOfEntry(id);
    if (row < 0) {
        list->ClearSelection();
        if (CKvListExtView* rows = list->GetRowArea())
            rows->InvalidateWindow(true);
        return -1;
    }
    return SelectRowCentred(list, row);
}

INT CPdkWordListModel::SelectRowCentred(CKvListExt* list, INT row)
{
    auto* model = list ? dynamic_cast<CPdkWordListModel*>(list->GetModel()) : nullptr;
    if (!model || row < 0 || row >= model->GetCount())
        return -1;
    list->UpdateScrollRanges();
    list->SetTopIndex(std::max(row - list->GetVisibleRows() / 2, 0));
    list->SetSelectedIndex(row);
    return row;
}
