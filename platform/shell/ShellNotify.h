#pragma once
// Telling the shell that files or folders changed. Desktops watch their folders themselves, so
// the call answers and does nothing.

#include "platform/base/WinTypes.h"

inline constexpr LONG SHCNE_CREATE = 0x00000002;
inline constexpr LONG SHCNE_DELETE = 0x00000004;
inline constexpr LONG SHCNE_MKDIR = 0x00000008;
inline constexpr LONG SHCNE_UPDATEDIR = 0x00001000;
inline constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;
inline constexpr LONG SHCNE_ALLEVENTS = 0x7FFFFFFF;
inline constexpr UINT SHCNF_IDLIST = 0x0000;
inline constexpr UINT SHCNF_PATHW = 0x0005;
inline constexpr UINT SHCNF_FLUSH = 0x1000;

void SHChangeNotify(LONG eventId, UINT flags, const void* item1, const void* item2);
