#include "toolkit/models/CKvListDataModel.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextHelpers.h"
#include "toolkit/models/CKvListDataModelClient.h"

#include <algorithm>

CKvListDataModel::~CKvListDataModel()
{
    KvFree(m_name);
}

void CKvListDataModel::SetItemFlag(INT, BYTE)
{
}

void CKvListDataModel::RemoveAll()
{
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
    if (client && std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void CKvListDataModel::RemoveClient(CKvListDataModelClient* client)
{
    std::erase(m_clients, client);
}

void CKvListDataModel::NotifyItemRemoving(INT index)
{
    // A client told may unregister itself or another one: walk a copy and skip the gone.
    const std::vector<CKvListDataModelClient*> clients = m_clients;
    for (CKvListDataModelClient* client : clients) {
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
            client->ItemRemoving(this, index);
    }
}

void CKvListDataModel::NotifyEmptying()
{
    const std::vector<CKvListDataModelClient*> clients = m_clients;
    for (CKvListDataModelClient* client : clients) {
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
            client->ModelEmptying(this);
    }
}
