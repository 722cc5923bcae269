#pragma once
// The model of the word list: a virtual list over the headwords of the lookup direction, in the
// engine's order (the entries of the first dictionary of that direction in the document's set;
// a dictionary written as several parts, each a run of its headwords, is listed whole).
// Nothing is copied: the count is the dictionary's entry count and a row's text is asked of the
// current dictionary document (CKvDictDocumentI::GetHeadword) only when the row is painted or
// read, so a dictionary of 150,000 headwords costs nothing at start. Without a document or an
// open set the list is empty. Items cannot be added, removed or changed.

#include "engine/dict/DictionarySet.h"
#include "entryview/document/CKvDictDocumentI.h"
#include "toolkit/models/CKvListDataModel.h"

#include <array>

class CKvListExt;

class CPdkWordListModel : public CKvListDataModel {
public:
    // The name the skin gives the model ("dataModel") and the data model registry knows.
    static constexpr const WCHAR* kName = u"SimpleDictListDataModel";
    // A headword as the word list reads it, with its terminator.
    static constexpr INT kHeadwordSize = 256;

    // Nothing is stored: the data is deleted and -1 returned.
    INT AddItem(const WCHAR* text, CKvListDataItem* data, INT position) override;
    // 1 (every row is enabled) for a row of the list, 0 otherwise.
    BYTE GetItemFlag(INT index) override;
    void RemoveItem(INT index) override;
    void RemoveAll() override;
    INT GetCount() override;
    // The headword of the row; the pointer returned stays valid until the next call. nullptr
    // outside the list (a buffer is then emptied).
    const WCHAR* GetItemText(INT index, WCHAR* buffer, INT size) override;
    bool SetItemText(INT index, const WCHAR* text) override;
    INT GetItemTextLength(INT index) override;
    CKvListDataItem* GetItemData(INT index) override;
    // The model keeps no data: the object is deleted.
    void SetItemData(INT index, CKvListDataItem* data) override;
    // The row of the headword nearest to text in the dictionary's index (count: 1); -1 when the
    // list is empty or text is empty.
    INT FindItem(INT start, const WCHAR* text, bool nearest, INT* count) override;

    // The direction whose headwords are listed (0 or 1; anything else reads as 0). The document
    // sets it after every lookup.
    void SetDirection(INT direction) { m_direction = direction == 1 ? 1 : 0; }
    INT GetDirection() const { return m_direction; }
    // The row of an entry of the listed dictionary; -1 for any other id (another direction or
    // dictionary, a special entry, an entry past the count).
    INT RowOfEntry(EntryId id);
    // The entry shown in a row; 0 outside the list.
    EntryId EntryOfRow(INT row);
    // Tells a list over this model the new word: its scroll range follows the current count, the
    // entry's row is selected (the list's selection events fire; callers that must not hear
    // them hold them off) and scrolled to the middle of the list. An entry the list does not
    // show clears the selection. Returns the row, -1 for none (also for a list over another
    // model).
    static INT SelectEntryRow(CKvListExt* list, EntryId id);
    // Selects a row of a list over this model and scrolls it to the middle of the list (wholly
    // in view near the ends). Returns the row, -1 for a row outside the list or another model.
    static INT SelectRowCentred(CKvListExt* list, INT row);

private:
    // One dictionary slot listed: its entries first .. first + count - 1 are the rows from `row`
    // on.
    struct Part {
        INT slot = -1;
        INT first = 0;
        INT row = 0;
        INT count = 0;
    };
    struct Listed {
        INT setIndex = -1;
        std::array<Part, kDictSlotsPerDirection> parts {};
        INT partCount = 0;
        INT count = 0;
        // The part that shows a row; nullptr outside the list.
        const Part* PartOfRow(INT row) const;
    };
    // The document's set and the first dictionary of the direction in it, with the parts that
    // follow it when it is cut into several (slots of the same title), read anew each time (the
    // set may have been reopened or the direction switched since).
    Listed FindListed() const;

    INT m_direction = 0;
    std::array<WCHAR, kHeadwordSize> m_text {};
};
