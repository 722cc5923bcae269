#pragma once
// Free text helpers of the framework: copies and bounded copies of UTF-16 text, conversions
// between UTF-16 and the 8-bit encodings, path helpers, typed readers of skin attributes, list
// and MIME-type lookups, and in-place rewriting of UTF-16 text. New texts are allocated as
// KvAlloc.h says and freed by the caller (KvFree).
//
// Encoding codes, wherever 8-bit text enters or leaves the framework: kEncodingEngine (1) is the
// engine's 8-bit text with its backslash escapes, kEncodingUtf8 (2) is UTF-8, and any other value
// is the system's ANSI code page (UTF-8 on this system).

#include "platform/base/WinTypes.h"

#include <cstddef>

class CKvMapStringToPtr;
class CKvMapStringToString;

inline constexpr INT kEncodingEngine = 1;
inline constexpr INT kEncodingUtf8 = 2;
inline constexpr INT kEncodingAnsi = 0;

// Copies and conversions.
WCHAR* DuplicateWide(const WCHAR* text); // nullptr for nullptr
WCHAR* DuplicateWideInto(const WCHAR* text, WCHAR** out); // also stored through out
// Copies the whole source when it is shorter than size, else size - 1 units; always terminated;
// nothing for size 0 or less.
void CopyWideBounded(WCHAR* destination, const WCHAR* source, INT size);
// UTF-16 to 8-bit text in destination (size bytes, terminator included); only whole characters
// are written, so the result is never cut inside an escape or a multi-byte sequence. Returns
// destination (nullptr for a nullptr destination).
char* WideToNarrow(const WCHAR* text, char* destination, INT size, INT encoding);
// A new buffer large enough for any text of that length in the encoding, converted as above and
// also stored through out; nullptr for nullptr.
char* WideToNarrowAlloc(const WCHAR* text, char** out, INT encoding);
// 8-bit text to terminated UTF-16 in destination (size units); an empty or nullptr text gives
// the empty text. Returns destination.
WCHAR* NarrowToWide(const char* text, WCHAR* destination, INT size, INT encoding);
// A new buffer of one unit per byte plus one, converted as above and stored through out.
WCHAR* NarrowToWideAlloc(const char* text, WCHAR** out, INT encoding);

// Paths. '/' counts as a separator like '\\'; what is appended is '\\'.
bool AppendBackslashW(WCHAR* path); // in place; the buffer must hold one more unit
bool AppendBackslashA(char* path);
WCHAR* GetParentFolderW(const WCHAR* path); // new copy cut before the last separator
char* GetParentFolderA(const char* path);
// For a path that begins with two separators ("\\server\share\folder\name" or the native
// "//server/share/folder/name"): server, share, folder and name, each written into its buffer of
// size units (nullptr to skip it), cut to fit. Other paths leave all untouched.
void SplitUncPathW(
    const WCHAR* path, WCHAR* server, WCHAR* share, WCHAR* folder, WCHAR* name, INT size);
void SplitUncPathA(const char* path, char* server, char* share, char* folder, char* name, INT size);
WCHAR* EscapeColons(const WCHAR* text); // new copy with '\\' before every ':'
WCHAR* DoubleBackslashes(const WCHAR* text); // new copy with every '\\' doubled
void UndoubleBackslashes(WCHAR* text); // in place, each "\\\\" becomes one '\\'

// Stores a copy of value (nullptr stays nullptr) under key, freeing the value stored before.
void SetMapString(CKvMapStringToPtr* map, const WCHAR* key, const WCHAR* value);

// Skin attributes from an attribute map; the default when the map is nullptr or the name absent.
INT GetIntAttribute(const CKvMapStringToString* map, const WCHAR* name, INT defaultValue);
INT GetChoiceAttribute(
    const CKvMapStringToString* map, const WCHAR* name, const WCHAR* list, INT defaultValue);
bool GetBoolAttribute(const CKvMapStringToString* map, const WCHAR* name, bool defaultValue);
// The value in one shared buffer that the next call overwrites (values longer than
// kStringAttributeSize - 1 units are cut); nullptr when absent.
inline constexpr std::size_t kStringAttributeSize = 4096;
const WCHAR* GetStringAttribute(const CKvMapStringToString* map, const WCHAR* name);

// A decimal integer at the start of text (leading blanks, a sign, digits); 0 without digits.
// Values beyond 32 bits are clamped.
INT WideToInt(const WCHAR* text);

// True for "1", "true", "yes", "ok" or "y" in any case.
bool IsYesWord(const WCHAR* text);

// Lists and types.
INT FindListWord(const WCHAR* word, const WCHAR* list, WCHAR separator, INT defaultValue);
INT GetMimeTypeIndex(const WCHAR* type);

// Tests and rewriting.
bool StartsWith(const WCHAR* text, const WCHAR* prefix);
bool EndsWith(const WCHAR* text, const WCHAR* suffix);
INT ReplaceChar(WCHAR* text, WCHAR from, WCHAR to);
INT TranslateChars(WCHAR* text, const WCHAR* findSet, const WCHAR* replaceSet);
INT ReplaceAll(const WCHAR* text, const WCHAR* what, const WCHAR* with, WCHAR** out);
const WCHAR* FindLineBreak(const WCHAR* text, INT count);
void NormalizeNewlines(WCHAR* text);
void CrToLf(WCHAR* text);
void LfToCrLfInPlace(WCHAR* buffer, INT size);
