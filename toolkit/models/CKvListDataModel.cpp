/*
 * Supplies what concrete list models inherit: neutral answers for optional operations, a stored
 * sorted flag and sort name, and the passing on of removal notices to the registered clients.
 * Emptying runs through the derived model's own GetCount and RemoveItem. Nothing here sends a
 * notice by itself; a derived model does so before it changes its items.
 */
#include "toolkit/models/CKvListDataModel.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "toolkit/models/CKvListDataModelClient.h"

CKvListDataModel::~CKvListDataModel()
{
    KvFree(m_name);
}

void CKvListDataModel::SetItemFlag(INT, BYTE)
{
}

void CKvListDataModel::RemoveAll()
{
    // The count is read once, so the loop ends even if a derived RemoveItem leaves an item in
    // place.
    for (INT count = GetCount(); count > 0; --count)
        RemoveItem(0);
}

bool CKvListDataModel::HasItemHeader(INT)
{
    return false;
}

INT CKvListDataModel::CompareItem(INT, const WCHAR*, INT)
{
    return 0;
}

INT CKvListDataModel::FindItem(INT, const WCHAR*, bool, INT*)
{
    // The count output is not written here.
    return -1;
}

void CKvListDataModel::SetSorted(bool sorted)
{
    m_sorted = sorted;
}

bool CKvListDataModel::IsSorted()
{
    return m_sorted;
}

void CKvListDataModel::SetName(const WCHAR* name)
{
    KvFree(m_name);
    m_name = DuplicateWide(name);
}

void CKvListDataModel::AddClient(CKvListDataModelClient* client)
{
    m_clients.Add(client);
}

void CKvListDataModel::RemoveClient(CKvListDataModelClient* client)
{
    m_clients.Remove(client);
}

void CKvListDataModel::NotifyItemRemoving(INT index)
{
    m_clients.Notify([&](CKvListDataModelClient& client) { client.ItemRemoving(this, index); });
}

void CKvListDataModel::NotifyEmptying()
{
    m_clients.Notify([&](CKvListDataModelClient& client) { client.ModelEmptying(this); });
}
