#pragma once
// The clipboard and its viewer chain. Data lives in global blocks; the text formats are made
// from each other when only one was set. Data another program owns is reported with an owner
// handle that is not one of our windows.

#include "platform/shell/FormatSet.h"
#include "platform/shell/GlobalMemory.h"
#include "platform/win/WinUserTypes.h"

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes the block (the caller must not use or free it afterwards).
HANDLE SetClipboardData(UINT format, HANDLE memory);
// A block the clipboard owns, valid until the clipboard changes.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// Names compare ignoring case; ids from 0xC000.
UINT RegisterClipboardFormatW(LPCWSTR name);
// The registered format's name, cut to fit `size` units with its terminator; its length, 0 for a
// format that was never registered.
int GetClipboardFormatNameW(UINT format, LPWSTR name, int size);
HWND GetClipboardOwner();
DWORD GetClipboardSequenceNumber();

// Answers the previous head of the chain and sends WM_DRAWCLIPBOARD to the new viewer at once.
HWND SetClipboardViewer(HWND viewer);
BOOL ChangeClipboardChain(HWND remove, HWND next);
BOOL AddClipboardFormatListener(HWND window);
BOOL RemoveClipboardFormatListener(HWND window);

// The clipboard's current data (for COleDataObject::AttachClipboard).
FormatSet ClipboardContents();
// Another program set the clipboard (the backend's report).
void ClipboardChangedElsewhere(std::vector<FormatData> data, std::uint32_t owner);
