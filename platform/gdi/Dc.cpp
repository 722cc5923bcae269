// Device contexts: creation, selected objects, saved states, colours, origins and clipping.
#include "platform/gdi/Gdi.h"

#include "platform/base/WinError.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SurfaceDc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

// Regions and clip rectangles are kept within this range, so no coordinate sum overflows.
constexpr int kCoordinateLimit = 1 << 27;

// Takes a 64-bit value so that callers can add two ints first and clamp afterwards. Two clamped
// values add up to at most 1 << 28 in size, which still fits an int.
int ClampCoordinate(long long value)
{
    return int(std::clamp<long long>(value, -kCoordinateLimit, kCoordinateLimit));
}

// Counts one more use of the object by a DC state. A handle that names no object is ignored, so
// empty slots in a DcState need no check by the caller. A bitmap also remembers the DC, which
// SelectObject reads to keep it out of a second one.
void Hold(HGDIOBJ handle, HDC dc)
{
    GdiObject* object = FindGdiObject(handle);
    if (!object)
        return;
    ++object->selections;
    if (object->Kind() == GdiKind::Bitmap)
        static_cast<BitmapObject*>(object)->selectedInto = dc;
}

// Undoes one Hold. The count stops at zero instead of going negative.
void Release(HGDIOBJ handle)
{
    GdiObject* object = FindGdiObject(handle);
    if (!object || object->selections == 0)
        return;
    --object->selections;
    // A bitmap can be held by the current state and by saved ones at once, so its tie to the DC
    // ends only with the last hold.
    if (object->Kind() == GdiKind::Bitmap && object->selections == 0)
        static_cast<BitmapObject*>(object)->selectedInto = nullptr;
}

// Each copy of a DcState, current or saved, owns one hold on each of its four objects. Whoever
// copies a state calls this, and whoever drops one calls ReleaseState, or the counts drift.
void HoldState(const DcState& state, HDC dc)
{
    Hold(state.bitmap, dc);
    Hold(state.brush, dc);
    Hold(state.pen, dc);
    Hold(state.font, dc);
}

void ReleaseState(const DcState& state)
{
    Release(state.bitmap);
    Release(state.brush);
    Release(state.pen);
    Release(state.font);
}

// Builds a DC of the given kind with stock objects selected and returns its handle. Callers that
// need a surface or page attach it afterwards through FindDc.
HDC MakeDc(DcKind kind, int dpi)
{
    auto object = std::make_unique<DcObject>();
    object->kind = kind;
    object->dpi = dpi;
    object->state.brush = static_cast<HBRUSH>(StockObject(WHITE_BRUSH));
    object->state.pen = static_cast<HPEN>(StockObject(BLACK_PEN));
    object->state.font = static_cast<HFONT>(StockObject(SYSTEM_FONT));
    // Only memory DCs draw into a selected bitmap; the other kinds find their surface elsewhere,
    // see SurfaceDrawn.
    if (kind == DcKind::Memory)
        object->state.bitmap = StockMonoBitmap();
    const HDC dc = RegisterAs<HDC>(std::move(object));
    // The holds come after registration because a bitmap records the DC's handle, which does not
    // exist earlier.
    HoldState(FindDc(dc)->state, dc);
    return dc;
}

// Compares without regard to ASCII case, so "display" matches too. A null name does not match.
bool IsDisplayDriver(LPCWSTR driver)
{
    if (!driver)
        return false;
    std::u16string_view name(driver);
    constexpr std::u16string_view kDisplay = u"DISPLAY";
    // The lengths are compared first because std::equal gets no end for the second string and
    // would read past it.
    return name.size() == kDisplay.size() &&
           std::equal(name.begin(), name.end(), kDisplay.begin(), [](char16_t a, char16_t b) {
               const char16_t upper = (a >= u'a' && a <= u'z') ? char16_t(a - 32) : a;
               return upper == b;
           });
}

// The device-coordinate rectangle of a logical one.
RECT ToDevice(const DcObject& dc, int left, int top, int right, int bottom)
{
    // Only the viewport origin is added, not dc.origin, so results are relative to the DC's own
    // corner, as the stored clip is. With a viewport x of 10, a left of 5 becomes 15. The sums are
    // made in 64 bits and then clamped.
    const POINT view = dc.state.viewport;
    return RECT{ClampCoordinate(left + (long long)view.x), ClampCoordinate(top + (long long)view.y),
                ClampCoordinate(right + (long long)view.x),
                ClampCoordinate(bottom + (long long)view.y)};
}

// Everything the DC could draw, in device coordinates, before the application clip.
PixelRegion DeviceArea(const DcObject& dc)
{
    PixelRegion area;
    if (const Surface* surface = dc.SurfaceDrawn()) {
        // The surface bounds and the visible region are in surface coordinates, so they are
        // combined before the shift. With an origin of (100, 50), an 800 by 600 surface becomes
        // -100..700 by -50..550.
        area = PixelRegion(surface->Bounds());
        if (dc.visible)
            area.Intersect(*dc.visible);
        area.Translate(-dc.origin.x, -dc.origin.y);
    } else {
        // Without a surface, as for an information DC, the screen's size stands in, so clip
        // queries still give a useful answer.
        const ScreenConfig screen = GetScreenConfig();
        area = PixelRegion(RECT{0, 0, screen.width, screen.height});
    }
    return area;
}

// Gives the region kind that the clipping functions return: that of the clip cut down to the
// device area, not of the stored clip alone. It works on a copy and leaves the clip as it was.
int ClipKind(const DcObject& dc)
{
    PixelRegion area = DeviceArea(dc);
    if (dc.state.clip)
        area.Intersect(*dc.state.clip);
    return area.Kind();
}

} // namespace

DcObject* FindDc(HDC dc)
{
    return FindGdiObjectOf<DcObject>(dc);
}

// Finds the pixels this DC draws to, or null if there are none. The result is worked out on each
// call, so a memory DC follows whichever bitmap is selected at that moment.
Surface* DcObject::SurfaceDrawn() const
{
    switch (kind) {
    case DcKind::Memory: {
        const BitmapObject* bitmap = FindGdiObjectOf<BitmapObject>(state.bitmap);
        return bitmap ? bitmap->surface.get() : nullptr;
    }
    case DcKind::Surface:
        return external;
    case DcKind::Screen:
        return &ScreenSurface();
    case DcKind::Printer:
        return page.get();
    case DcKind::Information:
        return nullptr;
    }
    return nullptr;
}

// The region that drawing may touch, in surface coordinates; DeviceArea works in the DC's own
// coordinates instead. Without a surface the region is empty.
PixelRegion DrawableRegion(const DcObject& dc)
{
    const Surface* surface = dc.SurfaceDrawn();
    if (!surface)
        return PixelRegion();
    PixelRegion area(surface->Bounds());
    if (dc.visible)
        area.Intersect(*dc.visible);
    if (dc.state.clip) {
        // The clip is stored relative to the DC's origin, so a copy is moved onto the surface.
        // Moving the stored one would shift it again on each call.
        PixelRegion clip = *dc.state.clip;
        clip.Translate(dc.origin.x, dc.origin.y);
        area.Intersect(clip);
    }
    return area;
}

// Only the resolution is taken from the reference DC. A null reference means the screen's
// resolution, while a handle that names no DC is an error.
HDC CreateCompatibleDC(HDC reference)
{
    int dpi = GetScreenConfig().dpi;
    if (reference) {
        const DcObject* referenceDc = FindDc(reference);
        if (!referenceDc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        dpi = referenceDc->dpi;
    }
    return MakeDc(DcKind::Memory, dpi);
}

// Accepts only the display driver; the device name, port and mode arguments are ignored.
HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*)
{
    if (!IsDisplayDriver(driver)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateScreenDC();
}

HDC CreateICW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*)
{
    if (!IsDisplayDriver(driver)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An information DC has no surface, so DrawableRegion is empty for it, but its metrics and
    // state can be queried as usual.
    return MakeDc(DcKind::Information, GetScreenConfig().dpi);
}

HDC CreateScreenDC()
{
    return MakeDc(DcKind::Screen, GetScreenConfig().dpi);
}

// The DC keeps a plain pointer to the surface and does not own it, so the surface must outlive the
// DC or at least its last use.
HDC CreateSurfaceDC(Surface& surface, POINT origin, HRGN visible)
{
    const HDC dc = MakeDc(DcKind::Surface, GetScreenConfig().dpi);
    DcObject* object = FindDc(dc);
    object->external = &surface;
    SetSurfaceDCArea(dc, origin, visible);
    return dc;
}

// Moves an existing surface DC to another origin and visible region, leaving its selected objects,
// clip and viewport alone. Other kinds of DC are refused.
BOOL SetSurfaceDCArea(HDC dc, POINT origin, HRGN visible)
{
    DcObject* object = FindDc(dc);
    if (!object || object->kind != DcKind::Surface)
        return FALSE;
    object->origin = origin;
    object->visible.reset();
    if (visible) {
        const RegionObject* region = FindGdiObjectOf<RegionObject>(visible);
        // The region is copied, so later changes to the caller's region have no effect here. A
        // handle that names no region gives an empty area, which blocks drawing, whereas a null
        // handle leaves the DC limited by the surface alone.
        object->visible = region ? region->region : PixelRegion();
    }
    return TRUE;
}

Surface* GetDCSurface(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object ? object->SurfaceDrawn() : nullptr;
}

// Creates a DC that draws on a page it owns, which starts out white. The resolution must be
// positive because GetDeviceCaps divides by it.
HDC CreatePrinterDC(SIZE pageSize, int dpi)
{
    if (dpi <= 0)
        return nullptr;
    std::unique_ptr<Surface> page = Surface::Create(pageSize.cx, pageSize.cy, PixelFormat::Xrgb32);
    if (!page)
        return nullptr;
    // One white row is built and written to each line of the page in turn.
    std::vector<std::uint32_t> white(std::size_t(page->Width()), 0xFFFFFF);
    for (int y = 0; y < page->Height(); ++y)
        page->WriteSpan(0, y, page->Width(), white.data());
    page->TakeDamage();
    const HDC dc = MakeDc(DcKind::Printer, dpi);
    // The page is attached right after creation; GetDeviceCaps reads it without a null check for
    // printer DCs.
    FindDc(dc)->page = std::move(page);
    return dc;
}

BOOL IsPrinterDC(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object && object->kind == DcKind::Printer;
}

BOOL DeleteDC(HDC dc)
{
    DcObject* object = FindDc(dc);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The holds must go before the object is destroyed, because the states that list them live
    // inside it. Saved states have holds of their own, so a DC deleted with saves pending still
    // gives them all back.
    ReleaseState(object->state);
    for (const DcState& saved : object->saved)
        ReleaseState(saved);
    return DestroyGdiObject(dc) ? TRUE : FALSE;
}

// Puts an object into the slot for its kind and returns the one it replaces, so the caller can
// select that back later. A region goes to the clip instead and returns a region kind cast to a
// handle, not a previous object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    DcObject* object = FindDc(dc);
    GdiObject* selected = FindGdiObject(handle);
    if (!object || !selected) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DcState& state = object->state;
    HGDIOBJ* slot = nullptr;
    switch (selected->Kind()) {
    case GdiKind::Bitmap: {
        const auto* bitmap = static_cast<BitmapObject*>(selected);
        // Bitmaps go only into memory DCs, and into one DC at a time. Both refusals return null
        // without setting an error code.
        if (object->kind != DcKind::Memory)
            return nullptr;
        if (bitmap->selectedInto && bitmap->selectedInto != dc)
            return nullptr;
        slot = reinterpret_cast<HGDIOBJ*>(&state.bitmap);
        break;
    }
    case GdiKind::Brush:
        slot = reinterpret_cast<HGDIOBJ*>(&state.brush);
        break;
    case GdiKind::Pen:
        slot = reinterpret_cast<HGDIOBJ*>(&state.pen);
        break;
    case GdiKind::Font:
        slot = reinterpret_cast<HGDIOBJ*>(&state.font);
        break;
    case GdiKind::Region: {
        const int kind = SelectClipRgn(dc, static_cast<HRGN>(handle));
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(kind));
    }
    case GdiKind::Dc:
    case GdiKind::Icon:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HGDIOBJ previous = *slot;
    // Selecting the current object again changes nothing, so its count must not change either.
    if (previous == handle)
        return previous;
    // Taking the new hold before dropping the old one pairs each slot with exactly one hold.
    Hold(handle, dc);
    Release(previous);
    *slot = handle;
    return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT objectType)
{
    const DcObject* object = FindDc(dc);
    if (!object)
        return nullptr;
    switch (objectType) {
    case OBJ_BITMAP:
        return object->state.bitmap;
    case OBJ_BRUSH:
        return object->state.brush;
    case OBJ_PEN:
        return object->state.pen;
    case OBJ_FONT:
        return object->state.font;
    // Regions end up here as well: the clip is a copy and has no handle to return.
    default:
        return nullptr;
    }
}

// Pushes a copy of the whole state and returns the new depth, which is the number RestoreDC takes.
// The first save returns 1, so 0 can mean failure.
int SaveDC(HDC dc)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return 0;
    object->saved.push_back(object->state);
    // The copy needs its own holds, so that replacing an object in the current state does not free
    // a bitmap the saved state still lists.
    HoldState(object->state, dc);
    return int(object->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDc)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return FALSE;
    const int depth = int(object->saved.size());
    // Negative numbers count back from the newest save. With three saves, -1 gives 3 and -3 gives
    // 1, while -4 gives 0 and is refused, as is a plain 0.
    const int target = savedDc < 0 ? depth + savedDc + 1 : savedDc;
    if (target < 1 || target > depth)
        return FALSE;
    // A bitmap selected elsewhere since the save cannot come back; keep the current one then.
    DcState restored = object->saved[std::size_t(target - 1)];
    // The current bitmap is also kept if the saved handle no longer names a bitmap.
    if (const BitmapObject* bitmap = FindGdiObjectOf<BitmapObject>(restored.bitmap);
        !bitmap || (bitmap->selectedInto && bitmap->selectedInto != dc))
        restored.bitmap = object->state.bitmap;
    // The restored state is held before the others are released, so an object present in both
    // never drops to zero and a bitmap keeps its tie to this DC.
    HoldState(restored, dc);
    ReleaseState(object->state);
    // The restored level goes too, along with all newer ones. With three saves and target 2, saves
    // 3 and 2 are dropped and 1 remains.
    while (int(object->saved.size()) >= target) {
        ReleaseState(object->saved.back());
        object->saved.pop_back();
    }
    object->state = std::move(restored);
    return TRUE;
}

// Moves the logical origin. The clip is stored in device coordinates and so stays where it is.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return FALSE;
    if (previous)
        *previous = object->state.viewport;
    object->state.viewport = POINT{ClampCoordinate(x), ClampCoordinate(y)};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin)
{
    const DcObject* object = FindDc(dc);
    if (!object || !origin)
        return FALSE;
    *origin = object->state.viewport;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous)
{
    const DcObject* object = FindDc(dc);
    if (!object)
        return FALSE;
    const POINT current = object->state.viewport;
    // Each sum is made in 64 bits before clamping, so large offsets stop at the limit instead of
    // overflowing.
    return SetViewportOrgEx(dc, ClampCoordinate((long long)current.x + dx),
                            ClampCoordinate((long long)current.y + dy), previous);
}

// Returns the previous mode, or 0 without any change if the DC or the mode is not valid.
int SetBkMode(HDC dc, int mode)
{
    DcObject* object = FindDc(dc);
    if (!object || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(object->state.backMode, mode);
}

int GetBkMode(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object ? object->state.backMode : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return CLR_INVALID;
    // The top byte is dropped, so a colour set here can never be mistaken for CLR_INVALID when it
    // is returned later.
    return std::exchange(object->state.backColour, colour & 0xFFFFFF);
}

COLORREF GetBkColor(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object ? object->state.backColour : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return CLR_INVALID;
    return std::exchange(object->state.textColour, colour & 0xFFFFFF);
}

COLORREF GetTextColor(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object ? object->state.textColour : CLR_INVALID;
}

UINT SetTextAlign(HDC dc, UINT align)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return GDI_ERROR;
    // The flags are stored as given, without a check of their values.
    return std::exchange(object->state.textAlign, align);
}

UINT GetTextAlign(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object ? object->state.textAlign : GDI_ERROR;
}

int SetStretchBltMode(HDC dc, int mode)
{
    DcObject* object = FindDc(dc);
    // The valid modes form one unbroken range above 0, which leaves 0 free as the failure result.
    if (!object || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(object->state.stretchMode, mode);
}

int GetStretchBltMode(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object ? object->state.stretchMode : 0;
}

int SetROP2(HDC dc, int mode)
{
    DcObject* object = FindDc(dc);
    if (!object || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(object->state.rop2, mode);
}

int GetROP2(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object ? object->state.rop2 : 0;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position)
{
    const DcObject* object = FindDc(dc);
    if (!object || !position)
        return FALSE;
    *position = object->state.position;
    return TRUE;
}

// Replaces the clip with a copy of the region, or removes it when the region is null. The region
// is taken as device coordinates, so the viewport is not added, unlike in the rectangle functions
// below. A handle of another kind leaves the old clip in place.
int SelectClipRgn(HDC dc, HRGN region)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return ERROR;
    if (!region) {
        object->state.clip.reset();
        return ClipKind(*object);
    }
    const RegionObject* source = FindGdiObjectOf<RegionObject>(region);
    if (!source)
        return ERROR;
    object->state.clip = source->region;
    return ClipKind(*object);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return ERROR;
    const RECT device = ToDevice(*object, left, top, right, bottom);
    if (object->state.clip)
        object->state.clip->Intersect(device);
    else
        object->state.clip = PixelRegion(device);
    return ClipKind(*object);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DcObject* object = FindDc(dc);
    if (!object)
        return ERROR;
    const RECT device = ToDevice(*object, left, top, right, bottom);
    // A missing clip means no limit, and nothing can be subtracted from that, so the whole device
    // area is taken as the starting clip.
    if (!object->state.clip)
        object->state.clip = DeviceArea(*object);
    object->state.clip->Subtract(PixelRegion(device));
    return ClipKind(*object);
}

int GetClipBox(HDC dc, RECT* box)
{
    const DcObject* object = FindDc(dc);
    if (!object || !box)
        return ERROR;
    PixelRegion area = DeviceArea(*object);
    if (object->state.clip)
        area.Intersect(*object->state.clip);
    *box = area.Bounds();
    // The box is handed back in logical coordinates, the reverse of ToDevice: with a viewport x of
    // 10, device 0..800 becomes -10..790. An empty box is not shifted.
    if (!area.IsEmpty()) {
        box->left -= object->state.viewport.x;
        box->right -= object->state.viewport.x;
        box->top -= object->state.viewport.y;
        box->bottom -= object->state.viewport.y;
    }
    return area.Kind();
}

// Returns 1 after copying the clip, 0 if there is none, in which case the target keeps its
// contents, and -1 for a bad handle. The copy is in device coordinates.
int GetClipRgn(HDC dc, HRGN region)
{
    const DcObject* object = FindDc(dc);
    RegionObject* target = FindGdiObjectOf<RegionObject>(region);
    if (!object || !target)
        return -1;
    if (!object->state.clip)
        return 0;
    target->region = *object->state.clip;
    return 1;
}

int GetDeviceCaps(HDC dc, int index)
{
    const DcObject* object = FindDc(dc);
    if (!object)
        return 0;
    const bool isPrinter = object->kind == DcKind::Printer;
    const ScreenConfig screen = GetScreenConfig();
    // Kinds other than printers report the screen's size, even a memory DC with a bitmap of
    // another size.
    const int width = isPrinter ? object->page->Width() : screen.width;
    const int height = isPrinter ? object->page->Height() : screen.height;
    switch (index) {
    case TECHNOLOGY:
        return isPrinter ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres are pixels * 25.4 / dpi, with both sides scaled by ten to stay in integers:
        // 1920 pixels at 96 dpi give 1920 * 254 / 960 = 508.
        return MulDiv(width, 254, object->dpi * 10);
    case VERTSIZE:
        return MulDiv(height, 254, object->dpi * 10);
    case HORZRES:
    case PHYSICALWIDTH:
        // The physical page size has a meaning only for printers; other DCs answer 0.
        return isPrinter || index == HORZRES ? width : 0;
    case VERTRES:
    case PHYSICALHEIGHT:
        return isPrinter || index == VERTRES ? height : 0;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return object->dpi;
    default:
        return 0;
    }
}

// Multiplies and divides with a 64-bit product, rounding halves away from zero. It returns -1 for
// a zero divisor or a result outside int, which looks the same as a true result of -1.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long product = (long long)number * numerator;
    long long divisor = denominator;
    // The sign moves to the product, so that half is positive and the rounding below has to look
    // at one sign only.
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    const long long half = divisor / 2;
    // 7 / 2 becomes (7 + 1) / 2 = 4, and -7 / 2 becomes (-7 - 1) / 2 = -4, because integer
    // division cuts towards zero.
    const long long result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return int(result);
}
