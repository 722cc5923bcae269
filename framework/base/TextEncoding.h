#pragma once
// Conversions between UTF-16 and the 8-bit encodings, into a caller's buffer or into a new one
// (allocated as KvAlloc.h says, freed by the caller with KvFree).
//
// Encoding codes, wherever 8-bit text enters or leaves the framework: kEncodingEngine (1) is the
// engine's 8-bit text with its backslash escapes, kEncodingUtf8 (2) is UTF-8, and any other value
// is the system's ANSI code page (UTF-8 on this system).

#include "platform/base/WinTypes.h"

inline constexpr INT kEncodingEngine = 1;
inline constexpr INT kEncodingUtf8 = 2;
inline constexpr INT kEncodingAnsi = 0;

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
