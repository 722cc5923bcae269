/*
 * Keeps a component's accelerator list and looks keys up in it. A search that fails in the own
 * list goes on through the parent window's component, so the nearest match wins. m_borrowed says
 * whose records they are.
 */
#include "toolkit/core/CKvAccelerateAble.h"

#include "platform/mfc/Wnd.h"
#include "toolkit/core/CKvContainer.h"

CKvAccelerateAble::~CKvAccelerateAble()
{
    FreeRecords();
}

void CKvAccelerateAble::FreeRecords()
{
    // A borrowed list is only let go of, since its records belong to the source.
    while (m_head && !m_borrowed) {
        Record* next = m_head->next;
        delete m_head;
        m_head = next;
    }
    m_head = nullptr;
    m_borrowed = false;
}

void CKvAccelerateAble::AddAccelerator(BYTE modifiers, WORD key, INT command, HWND target)
{
    // Copies are needed first: a new head on a borrowed list would never be freed.
    if (m_borrowed)
        CopyAcceleratorsFrom(*this, true);
    m_head = new Record {modifiers, key, command, target, m_head};
}

const CKvAccelerateAble::Record* CKvAccelerateAble::FindAccelerator(
    HWND window, WORD key, BYTE modifiers) const
{
    for (const Record* record = m_head; record; record = record->next)
        if (record->key == key && record->modifiers == modifiers)
            return record;
    const HWND parent = window ? GetParent(window) : nullptr;
    const CKvContainer* component = CKvContainer::FromWindow(parent);
    return component ? component->FindAccelerator(parent, key, modifiers) : nullptr;
}

void CKvAccelerateAble::CopyAcceleratorsFrom(const CKvAccelerateAble& other, bool deep)
{
    const Record* source = other.m_head;
    if (&other == this) {
        // Taking a borrowed list over: the copies replace it without freeing it.
        m_head = nullptr;
        m_borrowed = false;
    } else {
        FreeRecords();
    }
    if (!deep) {
        m_head = other.m_head;
        m_borrowed = m_head != nullptr;
        return;
    }
    // tail points at the link to fill next, which keeps the source's order.
    Record** tail = &m_head;
    for (; source; source = source->next) {
        *tail = new Record {source->modifiers, source->key, source->command, source->target};
        tail = &(*tail)->next;
    }
}
