#pragma once
// Icons and cursors: an ARGB image with a hotspot, owned by whoever created it.

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <vector>

// Copies the bitmaps of `info` (the caller keeps and deletes them). Answers null for a missing or
// mismatched mask.
HICON CreateIconIndirect(const ICONINFO* info);
// Shared (stock) icons and cursors are left alone (TRUE).
BOOL DestroyIcon(HICON icon);
// Copies of the icon's bitmaps into *info (the caller deletes them).
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// The program's numbered icons: ICO files installed beside the program as
// "<program folder>/icons/<number>.ico". `name` is a number made with MAKEINTRESOURCEW (a value
// below 0x10000); `instance` is ignored, as every resource is the program's own. Answers an owned
// icon (DestroyIcon), or null when there is no such file or it is not a readable icon.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

// The icon as the window core and the backends use it: premultiplied ARGB, rows top-down.
struct IconImage {
    int width = 0;
    int height = 0;
    POINT hotspot {0, 0};
    bool isIcon = true;
    std::vector<std::uint32_t> argb; // 0xAARRGGBB, premultiplied
};
// Null for a stale handle. The pointer lives until DestroyIcon.
const IconImage* GetIconImage(HICON icon);
// An owned icon made from an image (a decoded ICO/CUR, a picture).
HICON CreateIconFromImage(IconImage image);
