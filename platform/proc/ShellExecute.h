#pragma once
// Starting programs and documents through the shell. A file that is a program (an executable
// file, or a name the program aliases know, such as "regsvr32.exe") is started with the
// parameters split as a Windows command line and the given working folder; any other file, and
// any URL, goes to the desktop's opener (DesktopOpen). Only the verb "open" (or none) is served.

#include "platform/base/WinTypes.h"
#include "platform/win/WinUserTypes.h"

inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_NOASSOC = 31;

inline constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp; // out: above 32 on success, else the error value
    void* lpIDList;
    LPCWSTR lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess; // out, with SEE_MASK_NOCLOSEPROCESS for a started program; the caller closes
};

// A value above 32 on success; SE_ERR_FNF for a missing file or folder, SE_ERR_NOASSOC for another
// verb, SE_ERR_ACCESSDENIED for a program that may not run.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
    LPCWSTR directory, int show);
// The same; with SEE_MASK_NOCLOSEPROCESS the started program's process handle is handed back
// (null when the file went to the desktop's opener).
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
