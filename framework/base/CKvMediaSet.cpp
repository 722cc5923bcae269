/*
 * Holds one shared media set pointer, replaced by Set without deleting.
 */
#include "framework/base/CKvMediaSet.h"

namespace {

CKvMediaSet* g_mediaSet = nullptr;

} // namespace

CKvMediaSet* CKvMediaSet::Get()
{
    return g_mediaSet;
}

void CKvMediaSet::Set(CKvMediaSet* mediaSet)
{
    g_mediaSet = mediaSet;
}
