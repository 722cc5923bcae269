#pragma once
// The content of a list: items addressed by a 0-based index, each with a text, an 8-bit flag
// (the list view's enabled flag) and an owned data object. Views register as clients and are told
// before items go away; the model never owns its clients.

#include "platform/base/WinTypes.h"
#include "toolkit/models/KvClientList.h"

#include <vector>

class CKvListDataItem;
class CKvListDataModelClient;

class CKvListDataModel {
public:
    CKvListDataModel() = default;
    virtual ~CKvListDataModel();
    CKvListDataModel(const CKvListDataModel&) = delete;
    CKvListDataModel& operator=(const CKvListDataModel&) = delete;

    // Inserts an item (the model takes data) and returns its index.
    virtual INT AddItem(const WCHAR* text, CKvListDataItem* data, INT position) = 0;
    virtual BYTE GetItemFlag(INT index) = 0;
    virtual void SetItemFlag(INT index, BYTE flag);
    virtual void RemoveItem(INT index) = 0;
    virtual INT GetCount() = 0;
    // Removes the item at 0 as many times as there were items, so a derived RemoveItem runs for
    // each.
    virtual void RemoveAll();
    // The stored text (nullptr for none or a bad index); with a buffer, also copies at most
    // size - 1 units and a terminator into it (the empty text when there is none).
    virtual const WCHAR* GetItemText(INT index, WCHAR* buffer, INT size) = 0;
    // False for a bad index.
    virtual bool SetItemText(INT index, const WCHAR* text) = 0;
    // -1 for a bad index.
    virtual INT GetItemTextLength(INT index) = 0;
    virtual CKvListDataItem* GetItemData(INT index) = 0;
    // Replaces the data pointer; the previous object is not deleted.
    virtual void SetItemData(INT index, CKvListDataItem* data) = 0;
    virtual bool HasItemHeader(INT index);
    virtual INT CompareItem(INT index, const WCHAR* text, INT flags);
    virtual INT FindItem(INT start, const WCHAR* text, bool nearest, INT* count);
    virtual void SetSorted(bool sorted);
    virtual bool IsSorted();
    // Keeps a copy of name (the list's sort locale); nullptr clears it.
    virtual void SetName(const WCHAR* name);

    const WCHAR* GetName() const { return m_name; }

    void AddClient(CKvListDataModelClient* client);
    void RemoveClient(CKvListDataModelClient* client);

protected:
    // Derived models call these before they remove items.
    void NotifyItemRemoving(INT index);
    void NotifyEmptying();

private:
    bool m_sorted = false;
    WCHAR* m_name = nullptr;
    KvClientList<CKvListDataModelClient> m_clients;
};
