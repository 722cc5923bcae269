#pragma once
// The message queue during long work, the toolkit's simple window class and the font list.

#include "framework/system/CKvListFillI.h"
#include "platform/text/Text.h"
#include "platform/win/WinUserTypes.h"

// Dispatches every message waiting in this thread's queue and returns when it is empty; it never
// blocks. A quit request taken from the queue is posted again (with its exit code) and ends the
// pumping, so the loop that owns the program still sees it.
void PumpWaitingMessages();

// Registers the window class "KvWndSimpleClass" (double clicks, redrawn when sized, the default
// window procedure, the arrow cursor) unless it is registered; code that makes windows of that
// class calls it first. True when the class is registered.
bool RegisterSimpleWindowClass();

inline constexpr const WCHAR* kSimpleWindowClass = u"KvWndSimpleClass";

// Appends the face name of every installed font to list (nothing without a list), enumerating
// on the device context of window.
void FillFontList(HWND window, CKvListFillI* list);

// The enumeration callback of FillFontList: data is the CKvListFillI, or 0. Always goes on (1).
int EnumFontsProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);
