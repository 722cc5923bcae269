#pragma once
// The single-byte Windows code pages (1250-1257), generated into CodePageTables.cpp by
// tools/gen/codepages.py. Platform-internal: callers use MultiByteToWideChar/WideCharToMultiByte.
// Every code page's lower half is ASCII, so the tables hold only bytes 0x80-0xFF.

#include "platform/base/WinTypes.h"

#include <cstdint>

struct CodePageReverseEntry {
    char16_t code;
    std::uint8_t byte;
};

struct SingleByteCodePage {
    UINT codePage;
    const char16_t* upper; // 128 code points for bytes 0x80-0xFF
    const std::uint32_t* undefined; // 128 bits: bytes the code page leaves undefined
    const CodePageReverseEntry* reverse; // 128 entries sorted by code, for the way back

    bool IsUndefined(std::uint8_t byte) const
    {
        const unsigned index = byte - 0x80u;
        return byte >= 0x80 && (undefined[index / 32] >> (index % 32) & 1u) != 0;
    }
};

// The table of a code page, or null when it is not one of ours.
const SingleByteCodePage* FindSingleByteCodePage(UINT codePage);
