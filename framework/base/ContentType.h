#pragma once
// The type of a resource read through a URL: the MIME top-level type as a number and the
// subtype as text. Skin, picture and sound containers store a type code with each entry; the
// codes below are the ones with a MIME type, shared by the readers and by the container packer.

#include "framework/base/KvAlloc.h"
#include "platform/base/WinTypes.h"

#include <cstdint>

// Entry type codes of the containers (an entry's kind byte).
inline constexpr std::uint8_t kEntryTypeCss = 12;
inline constexpr std::uint8_t kEntryTypeWav = 20;
inline constexpr std::uint8_t kEntryTypeMp3 = 21;
inline constexpr std::uint8_t kEntryTypeOgg = 22;
inline constexpr std::uint8_t kEntryTypeBmp = 31;
inline constexpr std::uint8_t kEntryTypeGif = 32;
inline constexpr std::uint8_t kEntryTypeJpg = 33;

// Top-level type numbers: 1-based positions in "text,multipart,message,application,image,audio,
// video"; 0 for a type that is not listed.
inline constexpr INT kContentTypeNone = 0;
inline constexpr INT kContentTypeAudio = 6;

struct ContentType {
    INT typeNumber = kContentTypeNone;
    KvWideText subtype; // nullptr: none
};

// The MIME type of an entry type code ("image/gif"), nullptr for a code without one.
const WCHAR* MimeTypeOfCode(INT code);

// Sets type number and subtype from a MIME text ("audio/ogg"); a text without "/" or nullptr
// gives type number 0 and no subtype.
void SetContentType(ContentType* type, const WCHAR* mime);
// Replaces the subtype by a copy (nullptr clears it); the subtype "ogg" also makes the type
// audio, whatever the top-level type said.
void SetContentSubtype(ContentType* type, const WCHAR* subtype);
// SetContentType with the MIME type of the code; any other code gives type number 0 and no
// subtype.
void SetContentTypeFromCode(ContentType* type, INT code);
