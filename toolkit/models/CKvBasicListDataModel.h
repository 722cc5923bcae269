#pragma once
// The list model every list creates when it is given none: a growable array of items with
// optional sorted insertion (pinned positions kept) and a collation-aware search for the item
// nearest to a typed word. Item texts are private copies, or copies in the global string pool
// when the pooled-texts flag is set (append-only: never freed one by one).

#include "framework/base/KvAlloc.h"
#include "toolkit/models/CKvListDataItem.h"
#include "toolkit/models/CKvListDataModel.h"

#include <memory>
#include <vector>

class CKvBasicListDataModel : public CKvListDataModel {
public:
    // What a list uses when a skin gives no usable parameters.
    static constexpr INT kDefaultCapacity = 100;
    static constexpr INT kDefaultGrowthStep = 50;

    // A capacity or step below 1 is raised to 1.
    CKvBasicListDataModel(INT initialCapacity, INT growthStep);
    ~CKvBasicListDataModel() override;

    INT AddItem(const WCHAR* text, CKvListDataItem* data, INT position) override;
    BYTE GetItemFlag(INT index) override;
    void SetItemFlag(INT index, BYTE flag) override;
    void RemoveItem(INT index) override;
    INT GetCount() override;
    // One pass; the array keeps its capacity.
    void RemoveAll() override;
    const WCHAR* GetItemText(INT index, WCHAR* buffer, INT size) override;
    // False for a bad index or a nullptr text.
    bool SetItemText(INT index, const WCHAR* text) override;
    INT GetItemTextLength(INT index) override;
    CKvListDataItem* GetItemData(INT index) override;
    void SetItemData(INT index, CKvListDataItem* data) override;
    // The first item from start + 1 on (after the first-letter jump) equal to text in dictionary
    // order; in nearest mode, else the greater item sharing the longest prefix with text, with
    // the number of equal items through count.
    INT FindItem(INT start, const WCHAR* text, bool nearest, INT* count) override;

    void SetPooledTexts(bool pooled) { m_pooledTexts = pooled; }
    bool HasPooledTexts() const { return m_pooledTexts; }
    INT GetInitialCapacity() const { return m_initialCapacity; }
    INT GetGrowthStep() const { return m_growthStep; }
    INT GetCapacity() const { return static_cast<INT>(m_items.size()); }

    // The text sorted insertion compares: without a leading "#", without a leading "*" part up
    // to and including the first space, cut at the first "^" not escaped by a backslash and at
    // the first "*".
    static std::u16string ComparisonText(const WCHAR* text);
    // The text the search compares: the same, but "^" is never escaped.
    static std::u16string SearchText(const WCHAR* text);

private:
    struct Item {
        const WCHAR* text = nullptr;
        KvWideText ownedText; // set for private copies; pooled texts stay in the pool
        std::unique_ptr<CKvListDataItem> data;
        BYTE flag = 0;
        INT requestedPosition = -1;
    };

    bool IsValid(INT index) const { return index >= 0 && index < m_count; }
    INT SortedPosition(const WCHAR* text) const;
    INT FirstLetterStart(INT start, const std::u16string& search) const;
    void StoreText(Item& item, const WCHAR* text);
    void ReleaseItem(Item& item);

    INT m_initialCapacity;
    INT m_growthStep;
    std::vector<Item> m_items; // its size is the capacity; the first m_count are items
    INT m_count = 0;
    bool m_pooledTexts = false;
};
