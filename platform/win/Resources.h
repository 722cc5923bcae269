#pragma once
// The program's own resources. Linux programs carry none, so a program registers its images at
// start: bytes compiled into it (ICO, CUR, BMP, PNG ...) under (module, numeric id, kind). The
// load calls decode them through the image decoders; an unknown id answers null with
// ERROR_RESOURCE_NAME_NOT_FOUND.

#include "platform/win/WinUserTypes.h"

#include <cstdint>
#include <span>

enum class ResourceKind { Icon, Cursor, Bitmap };

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_SHARED = 0x8000;

// The bytes are borrowed: they live as long as the program. A null module stands for the
// program itself and answers for any module handle.
void RegisterResource(
    HINSTANCE module, UINT id, ResourceKind kind, std::span<const std::uint8_t> bytes);

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
// IMAGE_BITMAP, IMAGE_ICON (the registered icon, else the icon folder LoadIconW reads) and
// IMAGE_CURSOR; the flags are accepted. A registered icon file of several images gives the one
// of the width asked for (else the smallest wider one, else the largest).
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags);
// A registered cursor of the program (LoadCursorW with a module handle).
HCURSOR LoadProgramCursor(HINSTANCE module, LPCWSTR name);
