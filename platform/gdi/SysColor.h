#pragma once
// The system colours: the classic desktop scheme until SetSysColors changes an entry.

#include "platform/gdi/GdiTypes.h"

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;

// 0 for an index outside the table.
DWORD GetSysColor(int index);
BOOL SetSysColors(int count, const INT* elements, const COLORREF* values);
