/*
 * Keeps the process-wide listener pointer and gives the listener operations do-nothing defaults,
 * so a derived class overrides only what it answers and callers must accept null for an image or
 * cursor.
 */
#include "entryview/document/CKvKelvorEntryListener.h"

namespace {

CKvKelvorEntryListener* g_documentListener = nullptr;

} // namespace

CKvKelvorEntryListener* CKvKelvorEntryListener::GetDocumentListener()
{
    return g_documentListener;
}

void CKvKelvorEntryListener::SetDocumentListener(CKvKelvorEntryListener* listener)
{
    g_documentListener = listener;
}

void CKvKelvorEntryListener::OnLinkActivated(INT, INT, CKvBaseEntry*) { }

CKvImage* CKvKelvorEntryListener::GetItemImage(CKvBaseEntry*, INT, const WCHAR*, INT)
{
    return nullptr;
}

HCURSOR CKvKelvorEntryListener::GetItemCursor(INT)
{
    return nullptr;
}

void CKvKelvorEntryListener::OnEntryNotice(INT) { }
