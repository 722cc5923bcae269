/*
 * Presents the headwords of the current document's dictionary as list rows without storing them.
 * Nearly every question goes through FindListed, which works out the dictionary's parts and their
 * row ranges afresh, so the rows follow the current document without any notification. EntryOfRow
 * and RowOfEntry convert between rows and entry ids, and GetItemText reads a headword when it is
 * needed. Calls that would change the list have no effect on the rows.
 */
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
#include <array>
#include <string>

namespace {

// The longest search text the index is asked with, in bytes of engine text.
constexpr std::size_t kSearchTextMax = 255;

} // namespace

// Listing starts at the first slot of the direction that holds data; empty slots before it are
// passed over. Without a document or set the result has no parts and a count of 0, which callers
// treat as an empty list.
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
    int lastPart = 0;
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        const DictionarySlot* entry = set->Slot(m_direction, slot);
        const bool data = entry && entry->kind == kSlotData && entry->data;
        if (listed.partCount > 0) {
            // A dictionary written as several parts (runs of its headwords, a slot each) is
            // listed whole, its parts one after the other.
            if (!data || slot > lastPart)
                break;
        } else if (!data) {
            continue;
        } else {
            // Settled once, at the first part. Later rounds only compare with it, so data in slots
            // after the last part is not listed.
            lastPart = DictLastPartSlot(set->Slot(m_direction, 0), slot);
        }
        listed.setIndex = setIndex;
        // Entry numbers are 23 bits wide; a row beyond them could name no entry. A later part's
        // item 0 (its title page) is left out, so its rows start at its first headword.
        const INT count = INT(std::min<std::uint32_t>(entry->entryCount, kEntryNumberMask));
        Part& part = listed.parts[std::size_t(listed.partCount++)];
        part.slot = slot;
        // partCount was already raised above, so this is 1 from the second part on. With 100 and
        // 50 entries, the first part has rows 0 to 99 and the second starts at row 100 with 49
        // rows, 149 in total.
        part.first = listed.partCount > 1 ? 1 : 0;
        part.row = listed.count;
        part.count = std::max(count - part.first, 0);
        listed.count += part.count;
    }
    return listed;
}

// The pointer leads into this Listed, so callers keep the Listed in a local variable for as long
// as they use the part.
const CPdkWordListModel::Part* CPdkWordListModel::Listed::PartOfRow(INT row) const
{
    for (INT i = 0; i < partCount; ++i) {
        const Part& part = parts[std::size_t(i)];
        if (row >= part.row && row < part.row + part.count)
            return &part;
    }
    return nullptr;
}

// No row can be added, but the caller has handed over the data, so it is deleted here to avoid a
// leak. SetItemData does the same.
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

// With parts of 100 and 50 entries, row 100 is 100 - 100 + 1, entry 1 of the second part. A row
// outside the list gives 0.
EntryId CPdkWordListModel::EntryOfRow(INT row)
{
    const Listed listed = FindListed();
    const Part* part = listed.PartOfRow(row);
    if (!part)
        return 0;
    return EntryIdMake(m_direction, part->slot, std::uint32_t(row - part->row + part->first));
}

// The reverse of EntryOfRow. Special ids, ids of the other direction and item 0 of a later part
// have no row and give -1.
INT CPdkWordListModel::RowOfEntry(EntryId id)
{
    const Listed listed = FindListed();
    const EntryIdParts parts = EntryIdDecode(id);
    if (id == 0 || parts.special || parts.direction != m_direction)
        return -1;
    for (INT i = 0; i < listed.partCount; ++i) {
        const Part& part = listed.parts[std::size_t(i)];
        if (part.slot == INT(parts.slot) && parts.number >= std::uint32_t(part.first)
            && parts.number < std::uint32_t(part.first + part.count))
            return part.row + INT(parts.number) - part.first;
    }
    return -1;
}

// The result points into m_text, which the next call overwrites, including one made through
// GetItemTextLength. A caller that needs the text for longer passes a buffer, which receives a
// copy shortened to fit.
const WCHAR* CPdkWordListModel::GetItemText(INT index, WCHAR* buffer, INT size)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    const Listed listed = FindListed();
    const Part* part = listed.PartOfRow(index);
    if (!document || !part)
        return nullptr;
    const std::uint32_t number = std::uint32_t(index - part->row + part->first);
    // Emptied first, so a lookup that writes nothing cannot return the previous row's text.
    m_text[0] = 0;
    if (number == 0) {
        // Item 0 is the dictionary's title page, which has no headword: its row shows the name
        // of the dictionary it stands for.
        std::array<char, kHeadwordSize> name {};
        GetEntryHeadword(listed.setIndex, EntryIdMake(m_direction, part->slot, kEntryDictionaryItself),
            name.data(), name.size(), false);
        TextToWide(name.data(), m_text.data(), m_text.data() + m_text.size(), 0);
    } else {
        document->GetHeadword(m_text.data(), kHeadwordSize,
            static_cast<INT>(EntryIdMake(m_direction, part->slot, number)));
    }
    // Guarantees an end for the scans below and in callers, however full the array is.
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

// Finds the nearest row, not an exact match, so a non-empty text on a non-empty list gives a row
// and a count of 1. The start index and the flag are ignored.
INT CPdkWordListModel::FindItem(INT, const WCHAR* text, bool, INT* count)
{
    if (count)
        *count = 0;
    const Listed listed = FindListed();
    if (listed.count == 0 || !text || !*text)
        return -1;
    DictionarySet* set = DictGetSet(listed.setIndex);
    const std::string key = EngineTextFromWide(WideView(text), kSearchTextMax);
    // The part the text sorts into: the last whose nearest headword lies past its first one (a
    // text before every headword of a part sorts into the part before).
    INT row = 0;
    for (INT i = 0; i < listed.partCount; ++i) {
        const Part& part = listed.parts[std::size_t(i)];
        std::uint32_t item = 0;
        if (!LdFindNearest(key.c_str(), *set->Slot(m_direction, part.slot)->data, item))
            item = 0;
        const INT number = std::clamp(INT(std::min<std::uint32_t>(item, kEntryNumberMask)),
            part.first, part.first + part.count - 1);
        // The first part sets a row in any case; a later part replaces it only with a headword
        // past its own first. If the second part starts at row 100 and finds item 7, the row is
        // 100 + 7 - 1 = 106.
        if (i == 0 || number > part.first)
            row = part.row + number - part.first;
    }
    if (count)
        *count = 1;
    return std::min(row, listed.count - 1);
}

// An entry outside the list clears the selection, so no row stays marked for an entry that is not
// shown.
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
    // Rows are computed on demand, so the list's scroll ranges may be out of date; they are
    // renewed before the top row is set.
    list->UpdateScrollRanges();
    // With 20 visible rows, row 50 puts row 40 at the top. Row 4 would give -6, which is raised to
    // 0.
    list->SetTopIndex(std::max(row - list->GetVisibleRows() / 2, 0));
    list->SetSelectedIndex(row);
    return row;
}
