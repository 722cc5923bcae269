/*
 * Reads the screen's vertical dots per inch on first use, keeps the value until it is reset, and
 * derives the integer drawing scale from it.
 */
#include "framework/graphics/ScreenResolution.h"

#include "platform/gdi/Gdi.h"

#include <cmath>

namespace {

INT g_screenPixelsPerInch = 0;
bool g_read = false;

} // namespace

INT GetScreenLogPixelsY()
{
    if (g_read)
        return g_screenPixelsPerInch;
    const HDC screen = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    g_screenPixelsPerInch = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        DeleteDC(screen);
    // A device that reports nothing usable counts as 96, so callers get a value above zero.
    if (g_screenPixelsPerInch <= 0)
        g_screenPixelsPerInch = 96;
    g_read = true;
    return g_screenPixelsPerInch;
}

INT GetScreenScale()
{
    // At 72 dots the division gives 0, which is raised to 1.
    const INT scale = GetScreenLogPixelsY() / 96;
    return scale < 1 ? 1 : scale;
}

void ResetScreenLogPixelsY()
{
    g_read = false;
    g_screenPixelsPerInch = 0;
}

INT RoundedScale(double value)
{
    return static_cast<INT>(std::lround(value));
}
