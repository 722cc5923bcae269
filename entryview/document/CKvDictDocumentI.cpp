/*
 * Holds one process-wide pointer that is handed out and replaced as is, without deleting the
 * previous document.
 */
#include "entryview/document/CKvDictDocumentI.h"

namespace {

CKvDictDocumentI* g_currentDocument = nullptr;

} // namespace

CKvDictDocumentI* CKvDictDocumentI::GetCurrent()
{
    return g_currentDocument;
}

void CKvDictDocumentI::SetCurrent(CKvDictDocumentI* document)
{
    g_currentDocument = document;
}
