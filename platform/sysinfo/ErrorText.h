#pragma once
// The system's message texts for the error numbers this platform sets, through FormatMessageW.

#include "platform/base/WinTypes.h"

using HLOCAL = HANDLE;

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// With FORMAT_MESSAGE_FROM_SYSTEM: the text of error `messageId` followed by "\r\n". With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really an LPWSTR* that receives a new block (freed
// with LocalFree) and `size` is the least size to allocate; otherwise the text goes into buffer
// (size characters). Returns the characters written without the terminator, 0 on failure
// (ERROR_MR_MID_NOT_FOUND, 317, for an unknown number; ERROR_INSUFFICIENT_BUFFER; or
// ERROR_INVALID_PARAMETER for a source other than the system). The language and the inserts are
// ignored: the texts are English and hold no inserts.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
    DWORD size, void* arguments);

// Frees a block that FormatMessageW allocated; null on success.
HLOCAL LocalFree(HLOCAL memory);
