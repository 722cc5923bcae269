/*
 * These defaults leave the out parameters untouched, so callers must initialise them.
 */
#include "framework/base/CKvEnumeration.h"

void CKvEnumeration::NextLongElement(LONG*, void**)
{
}

void CKvEnumeration::NextElement(const WCHAR**, void**)
{
}

void CKvEnumeration::NextElement(INT*, void**)
{
}

CKvEnumeration* CKvEnumeration::Reset()
{
    return this;
}
