#pragma once
// Global memory blocks, the currency of the clipboard and of drops. A handle is checked on every
// call: a freed or unknown one fails instead of reaching memory.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <span>

using HGLOBAL = HANDLE;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_SHARE = GMEM_DDESHARE;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// Null on success, the handle when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL memory);

// A block holding a copy of `bytes`.
HGLOBAL GlobalFromBytes(std::span<const std::uint8_t> bytes);
