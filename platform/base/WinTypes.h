/*
 * Supplies the Windows integer, pointer and handle names as aliases of standard types, plus the
 * small structures and the helpers that pack and split words. Because most names are plain
 * aliases, the compiler does not tell DWORD from UINT or HRESULT from LONG, and overloads on such
 * pairs would collide. PDK_DECLARE_HANDLE is the exception, making a separate pointer type for
 * each name.
 */
#pragma once
// The Windows type names that code above platform/ is written in. Sizes are those of the 32-bit
// Windows data model where stored formats depend on them (DWORD is 32 bits), but pointers and
// pointer-sized integers are native.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using TCHAR = WCHAR;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = ULONG_PTR;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = LONG;
using LCID = DWORD;
using LANGID = WORD;
using ATOM = WORD;
using COLORREF = DWORD;

using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using LPBOOL = BOOL*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPTSTR = LPWSTR;
using LPCTSTR = LPCWSTR;

using HANDLE = void*;
using PHANDLE = HANDLE*;
using LPHANDLE = HANDLE*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// All bits set, not null, so a null check does not catch it. It is a macro because
// reinterpret_cast is not allowed in a constant expression.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// Opaque handle types: distinct pointer types, as the Windows headers declare them, so a wrong
// handle kind does not convert silently.
#define PDK_DECLARE_HANDLE(name)                                                                   \
    struct name##__ {                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    using name = name##__*

// Both parts are masked to a byte, so excess bits are dropped: MAKEWORD(0x34, 0x12) is 0x1234.
constexpr WORD MAKEWORD(unsigned low, unsigned high)
{
    return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8));
}
constexpr LONG MAKELONG(unsigned low, unsigned high)
{
    // The shift is done on unsigned values, and the result is negative when bit 15 of high is set.
    return static_cast<LONG>((low & 0xFFFF) | ((high & 0xFFFFu) << 16));
}
// The result is unsigned: a packed -1 comes back as 65535, so signed values need a cast to SHORT.
constexpr WORD LOWORD(DWORD_PTR value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(DWORD_PTR value)
{
    // Takes bits 16 to 31; on 64-bit builds the upper half of the value is ignored.
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(DWORD_PTR value)
{
    return static_cast<BYTE>(value & 0xFF);
}
constexpr BYTE HIBYTE(DWORD_PTR value)
{
    return static_cast<BYTE>((value >> 8) & 0xFF);
}

inline constexpr DWORD MAX_PATH = 260;

// A 64-bit count in two halves. The struct is aligned for DWORD, so combine the halves by shifting
// instead of casting its address to a 64-bit pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // Sits between month and day, so positional initializers must include it; Windows counts from
    // 0 for Sunday.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The halves overlay QuadPart in little-endian order, and the high one carries the sign: -1 reads
// as LowPart 0xFFFFFFFF and HighPart -1.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// HMODULE is an alias of this type, so the two convert freely, unlike other handle kinds.
PDK_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
