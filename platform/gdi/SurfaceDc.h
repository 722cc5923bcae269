#pragma once
// What the window core and the backends need of the graphics layer beyond the Win32 calls:
// device contexts over a surface they own, the virtual screen, printer-like DCs.

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Surface.h"

// A DC drawing into `surface`, which the caller owns and keeps alive until DeleteDC. The DC's
// device point (0,0) lies at `origin` on the surface (a child window's client origin within its
// top-level); `visible` (surface coordinates, copied; null = the whole surface) bounds everything
// the DC draws, under whatever clip region the user of the DC selects. Its clip box, GetClipRgn
// and SelectClipRgn work in DC coordinates as for any DC; GetDeviceCaps answers the screen's.
HDC CreateSurfaceDC(Surface& surface, POINT origin, HRGN visible);
// Moves a surface DC to a new origin and visible region (e.g. after its window moved); its state
// (objects, colours, clip) is kept.
BOOL SetSurfaceDCArea(HDC dc, POINT origin, HRGN visible);
// Points a surface DC at another surface (its window's surface was reallocated at a new size);
// origin, visible region and state are kept.
BOOL SetSurfaceDCSurface(HDC dc, Surface& surface);
// The surface a DC draws into (a memory DC: its selected bitmap's), or null.
Surface* GetDCSurface(HDC dc);

// The virtual screen: never read from the machine. Defaults: 1024 x 768, 96 dots per inch, or
// the dots per inch in the environment variable PANDRIK_SCREEN_DPI (e.g. 120, 192), read once;
// the dots per inch are a whole number, never below 96.
struct ScreenConfig {
    int width;
    int height;
    int dpi;
};
ScreenConfig GetScreenConfig();
// Sets the virtual screen (a backend reporting its display, a test); the screen surface is
// reallocated, black, at the new size. A size below 1 or dpi below 96 is refused.
void SetScreenConfig(const ScreenConfig& config);
// The screen's pixels (the headless backend shows them; GetDC(NULL) draws into them).
Surface& ScreenSurface();
// A DC on the whole virtual screen: what GetDC(NULL) hands out; release it with DeleteDC.
HDC CreateScreenDC();

// A printer-like DC: a page of `pageSize` pixels at `dpi` dots per inch, drawn straight into its
// own page surface (no back buffer); TECHNOLOGY answers DT_RASPRINTER.
HDC CreatePrinterDC(SIZE pageSize, int dpi);
// TRUE for printer-like DCs (the drawing code's IsPrinting).
BOOL IsPrinterDC(HDC dc);
