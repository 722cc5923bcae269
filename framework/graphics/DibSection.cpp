/*
 * Picks a bitmap depth for a device and creates a DIB section, which the caller must delete.
 */
#include "framework/graphics/DibSection.h"

#include "platform/gdi/Gdi.h"

int DibDepthFor(int deviceBitsPerPixel)
{
    return deviceBitsPerPixel >= 24 ? 24 : 32;
}

HBITMAP CreateDibSection(HDC reference, int width, int height, int bitsPerPixel)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows run bottom-up.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    // The pixel pointer is required by the call but not kept; drawing goes through a device
    // context.
    void* bits = nullptr;
    return CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}
