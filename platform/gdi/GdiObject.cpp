/*
 * Keeps GDI objects in one process-wide table and implements the calls that create, look up,
 * describe and delete them. A creating call fills in an object and passes its ownership to
 * RegisterGdiObject, which answers the handle; later calls turn that handle back into a pointer
 * with FindGdiObject and fail when it is not in the table. Stock objects live in the same table
 * but are made once, on first request, and carry a mark that makes DeleteObject leave them alone.
 */
#include "platform/gdi/GdiObject.h"

#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

struct ObjectTable {
    std::mutex mutex;
    // The table is the sole owner. Growing it moves the unique_ptrs but not the objects, so
    // pointers already handed out survive later registrations.
    std::unordered_map<const void*, std::unique_ptr<GdiObject>> objects;
    // Handles are serial numbers, never reused: a cache keyed by a handle cannot meet a later
    // object under the handle of a deleted one.
    std::uintptr_t nextHandle = 0x10000;
};

ObjectTable& Table()
{
    static ObjectTable* table = new ObjectTable; // outlives every static that deletes handles
    return *table;
}

// Follows GetObject's convention: a null buffer asks for the size, a buffer that is too small gets
// 0 and stays untouched, and a larger one is filled only up to sizeof(T).
template <typename T> int DescribeAs(const T& value, int size, void* buffer)
{
    if (!buffer)
        return int(sizeof(T));
    if (size < int(sizeof(T)))
        return 0;
    std::memcpy(buffer, &value, sizeof(T));
    return int(sizeof(T));
}

HBRUSH MakeStockBrush(UINT style, COLORREF colour)
{
    auto brush = std::make_unique<BrushObject>();
    brush->style = style;
    brush->colour = colour;
    // Set before registration, so the brush can never be found in the table without its mark.
    brush->isStock = true;
    return RegisterAs<HBRUSH>(std::move(brush));
}

HPEN MakeStockPen(int style, COLORREF colour)
{
    auto pen = std::make_unique<PenObject>();
    pen->style = style;
    pen->colour = colour;
    pen->isStock = true;
    return RegisterAs<HPEN>(std::move(pen));
}

} // namespace

void* RegisterGdiObject(std::unique_ptr<GdiObject> object)
{
    ObjectTable& table = Table();
    std::lock_guard lock(table.mutex);
    // The handle is a number in pointer form, 0x10000, then 0x10008 and so on. It must never be
    // dereferenced, only looked up.
    void* handle = reinterpret_cast<void*>(table.nextHandle);
    table.nextHandle += 8;
    table.objects.emplace(handle, std::move(object));
    return handle;
}

// The lock covers the lookup alone. The pointer returned is valid until the object is destroyed,
// so it must not be kept past a deletion.
GdiObject* FindGdiObject(const void* handle)
{
    if (!handle)
        return nullptr;
    ObjectTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second.get();
}

// Checks neither the stock mark nor selections; DeleteObject does that before it comes here.
bool DestroyGdiObject(const void* handle)
{
    // Declared outside the locked block so that it dies after the lock is released. std::mutex is
    // not recursive, so a destructor coming back to the table under the lock would deadlock.
    std::unique_ptr<GdiObject> doomed;
    ObjectTable& table = Table();
    {
        std::lock_guard lock(table.mutex);
        const auto found = table.objects.find(handle);
        if (found == table.objects.end())
            return false;
        doomed = std::move(found->second);
        table.objects.erase(found);
    }
    return true; // destroyed outside the lock, as a destructor may release other handles
}

std::size_t CountGdiObjects()
{
    ObjectTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.objects.size();
}

int BitmapObject::Describe(int size, void* buffer) const
{
    BITMAP bitmap {};
    bitmap.bmType = 0;
    bitmap.bmWidth = surface->Width();
    bitmap.bmHeight = surface->Height();
    bitmap.bmPlanes = 1;
    // A non-zero dibBitCount marks a DIB section, whose rows are 4-byte aligned: 5 pixels at 24
    // bpp are 120 bits, giving 16 bytes. Other bitmaps report 2-byte alignment: 17 pixels at 1 bpp
    // give 4 bytes.
    if (dibBitCount != 0) {
        bitmap.bmBitsPixel = WORD(dibBitCount);
        bitmap.bmWidthBytes = ((surface->Width() * dibBitCount + 31) / 32) * 4;
        // Points at the bitmap's own pixels, not a copy, so it is good only while the bitmap
        // exists.
        bitmap.bmBits = const_cast<std::uint8_t*>(dibBits.data());
    } else {
        bitmap.bmBitsPixel = surface->Format() == PixelFormat::Mono1 ? 1 : 32;
        bitmap.bmWidthBytes = ((surface->Width() * bitmap.bmBitsPixel + 15) / 16) * 2;
    }
    // A DIB section fills a DIBSECTION only when the buffer has room for one; a smaller buffer
    // falls through to the plain BITMAP below.
    if (dibBitCount != 0 && (!buffer || size >= int(sizeof(DIBSECTION)))) {
        DIBSECTION section {};
        section.dsBm = bitmap;
        section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        section.dsBmih.biWidth = bitmap.bmWidth;
        section.dsBmih.biHeight = bitmap.bmHeight;
        section.dsBmih.biPlanes = 1;
        section.dsBmih.biBitCount = WORD(dibBitCount);
        section.dsBmih.biCompression = BI_RGB;
        section.dsBmih.biSizeImage = DWORD(bitmap.bmWidthBytes) * DWORD(bitmap.bmHeight);
        if (!buffer)
            return int(sizeof(BITMAP)); // BITMAP is what a caller sizing its buffer asks for
        return DescribeAs(section, size, buffer);
    }
    return DescribeAs(bitmap, size, buffer);
}

int BrushObject::Describe(int size, void* buffer) const
{
    return DescribeAs(LOGBRUSH {style, colour, 0}, size, buffer);
}

int PenObject::Describe(int size, void* buffer) const
{
    return DescribeAs(LOGPEN {UINT(style), POINT {width, 0}, colour}, size, buffer);
}

HGDIOBJ StockObject(int index)
{
    // Starts out all null, so an index within range that has no object below answers null.
    static HGDIOBJ objects[DEFAULT_GUI_FONT + 1] = {};
    static std::once_flag made;
    // Threads that arrive during the first call wait here until the whole array is filled.
    std::call_once(made, [] {
        objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
        objects[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
        objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
        objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
        objects[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
        objects[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
        objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
        for (int font : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                 DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
            objects[font] = MakeStockFont(font);
            if (GdiObject* object = FindGdiObject(objects[font]))
                object->isStock = true;
        }
    });
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    return objects[index];
}

// Kept apart from StockObject because no stock index leads to it.
HBITMAP StockMonoBitmap()
{
    static HBITMAP bitmap = [] {
        auto object = std::make_unique<BitmapObject>();
        object->surface = Surface::Create(1, 1, PixelFormat::Mono1);
        object->isStock = true;
        return RegisterAs<HBITMAP>(std::move(object));
    }();
    return bitmap;
}

HGDIOBJ GetStockObject(int index)
{
    return StockObject(index);
}

BOOL DeleteObject(HGDIOBJ handle)
{
    GdiObject* object = FindGdiObject(handle);
    if (!object || object->Kind() == GdiKind::Dc || object->Kind() == GdiKind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Tested before the selection count, so a stock object answers TRUE even while a DC holds it.
    if (object->isStock)
        return TRUE;
    // Deleting it now would leave a DC's state with a handle that no longer finds anything.
    if (object->selections > 0)
        return FALSE;
    return DestroyGdiObject(handle) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ handle, int bufferSize, void* buffer)
{
    GdiObject* object = FindGdiObject(handle);
    if (!object || bufferSize < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->Describe(bufferSize, buffer);
}

DWORD GetObjectType(HGDIOBJ handle)
{
    GdiObject* object = FindGdiObject(handle);
    if (!object)
        return 0;
    switch (object->Kind()) {
    case GdiKind::Dc:
        // The Kind check makes the cast valid. Any DC that is not a memory DC reports OBJ_DC.
        return static_cast<DcObject*>(object)->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    case GdiKind::Bitmap:
        return OBJ_BITMAP;
    case GdiKind::Brush:
        return OBJ_BRUSH;
    case GdiKind::Pen:
        return OBJ_PEN;
    case GdiKind::Font:
        return OBJ_FONT;
    case GdiKind::Region:
        return OBJ_REGION;
    case GdiKind::Icon:
        return 0;
    }
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto brush = std::make_unique<BrushObject>();
    // Drops the high byte of the COLORREF, so 0x02FF8040 is kept as 0xFF8040.
    brush->colour = colour & 0xFFFFFF;
    return RegisterAs<HBRUSH>(std::move(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* description)
{
    // Only solid and null brushes can be represented; hatched and pattern styles are refused.
    if (!description || (description->lbStyle != BS_SOLID && description->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto brush = std::make_unique<BrushObject>();
    brush->style = description->lbStyle;
    brush->colour = description->lbColor & 0xFFFFFF;
    return RegisterAs<HBRUSH>(std::move(brush));
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    constexpr int kMaxPenWidth = 1 << 12; // wider than any surface a pen draws on
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_unique<PenObject>();
    pen->style = style;
    // Width 0 becomes 1 and 5000 becomes 4096. The clamped width then decides the style: PS_DASH
    // with width 0 stays dashed, with width 3 it turns solid, while PS_NULL and PS_INSIDEFRAME
    // keep their style at any width.
    pen->width = std::clamp(width, 1, kMaxPenWidth);
    // Styled lines exist for thin pens only; a wide styled pen draws solid.
    if (pen->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT)
        pen->style = PS_SOLID;
    pen->colour = colour & 0xFFFFFF;
    return RegisterAs<HPEN>(std::move(pen));
}
