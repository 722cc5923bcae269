#pragma once
// The system's metrics, colours, monitor and a few parameters, all answered from the virtual
// screen (platform/gdi/SurfaceDc.h) and from settings that start at fixed defaults, never from
// the machine. The one monitor is the whole virtual screen. A backend that knows a real display
// sets the screen (SetScreenConfig) and its work area (SPI_SETWORKAREA); everything here follows.

#include "platform/gdi/GdiTypes.h"

#include <vector>

PDK_DECLARE_HANDLE(HMONITOR);

// ---- Metrics ------------------------------------------------------------------------------------
// Windows have no frame or caption drawn by us, so the frame, border and caption metrics are 0.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
inline constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
inline constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

// 0 for an index not listed above.
int GetSystemMetrics(int index);

// ---- Colours ------------------------------------------------------------------------------------
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;

// The classic colour scheme until SetSysColors changes an entry; 0 for an unknown index.
DWORD GetSysColor(int index);
// Sets `count` entries; unknown indices are skipped. FALSE for a negative count or null arrays.
BOOL SetSysColors(int count, const int* elements, const COLORREF* values);

// ---- Double clicks ------------------------------------------------------------------------------
// 500 ms until set; SetDoubleClickTime(0) restores that, longer times are capped at 5 s.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);

// ---- Monitors -----------------------------------------------------------------------------------
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize; // sizeof(MONITORINFO), set by the caller
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};

// The monitors of a display a backend reports (several, each with its work area); without one
// the virtual screen is the one monitor. Set by the window core's backends and test fixtures.
struct MonitorLayout {
    RECT monitor;
    RECT work;
    bool primary;
};
void SetMonitorLayout(std::vector<MonitorLayout> monitors);
std::vector<MonitorLayout> GetMonitorLayout();

// The monitor holding the point, or the one it overlaps most for a rectangle; elsewhere null
// for MONITOR_DEFAULTTONULL, the primary for MONITOR_DEFAULTTOPRIMARY and the nearest for
// MONITOR_DEFAULTTONEAREST.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

// ---- Parameters ---------------------------------------------------------------------------------
inline constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
inline constexpr UINT SPI_SETWORKAREA = 0x002F;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;

struct NONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
};

// SPI_GETICONTITLELOGFONT (`parameter` 0 or sizeof(LOGFONTW), `value` a LOGFONTW),
// SPI_GETNONCLIENTMETRICS (`value` a NONCLIENTMETRICSW whose cbSize is set, with or without the
// last field; every font, the message font among them, is the icon-title font, the one the
// message box and the dialogs use),
// SPI_GETWORKAREA (`value` a RECT) and SPI_SETWORKAREA (`value` a RECT within the screen, or null
// for the whole screen). FALSE for any other action or a missing buffer.
BOOL SystemParametersInfoW(UINT action, UINT parameter, void* value, UINT update);
// The system's icon-title font (what SystemParametersInfoW(SPI_GETICONTITLELOGFONT) answers): a
// sans-serif face of 9 points at the screen's dots per inch.
void GetIconTitleLogFont(LOGFONTW* font);
