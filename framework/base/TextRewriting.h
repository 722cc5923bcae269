#pragma once
// Tests on UTF-16 text and its rewriting, in place or into a new copy (allocated as KvAlloc.h
// says, freed by the caller with KvFree).

#include "platform/base/WinTypes.h"

bool StartsWith(const WCHAR* text, const WCHAR* prefix);
bool EndsWith(const WCHAR* text, const WCHAR* suffix);
INT ReplaceChar(WCHAR* text, WCHAR from, WCHAR to);
INT TranslateChars(WCHAR* text, const WCHAR* findSet, const WCHAR* replaceSet);
INT ReplaceAll(const WCHAR* text, const WCHAR* what, const WCHAR* with, WCHAR** out);
const WCHAR* FindLineBreak(const WCHAR* text, INT count);
void NormalizeNewlines(WCHAR* text);
void CrToLf(WCHAR* text);
void LfToCrLfInPlace(WCHAR* buffer, INT size);
