#pragma once
// The objects behind graphics handles. A handle is a serial number that is never given out twice;
// every call looks it up in one table, so a stale, deleted or wrong-kind handle fails cleanly.

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PixelRegion.h"
#include "platform/gdi/Surface.h"

#include <memory>
#include <optional>
#include <vector>

enum class GdiKind { Dc, Bitmap, Brush, Pen, Font, Region, Icon };

class GdiObject {
public:
    explicit GdiObject(GdiKind kind)
        : m_kind(kind)
    {
    }
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    GdiKind Kind() const { return m_kind; }
    // GetObjectW: the bytes the object's description takes, written when `buffer` is not null
    // and `size` is enough; 0 on failure.
    virtual int Describe(int size, void* buffer) const = 0;

    bool isStock = false;
    // How many DC states hold the object selected (a selected object is not deleted).
    int selections = 0;

private:
    GdiKind m_kind;
};

// Adds an object to the table and answers its handle.
void* RegisterGdiObject(std::unique_ptr<GdiObject> object);
// The live object of that handle, or null.
GdiObject* FindGdiObject(const void* handle);
// Removes and destroys it; false when the handle is not live.
bool DestroyGdiObject(const void* handle);
// How many objects are live (tests show that repeated painting makes none).
std::size_t CountGdiObjects();

template <typename T> T* FindGdiObjectOf(const void* handle)
{
    GdiObject* object = FindGdiObject(handle);
    if (!object || object->Kind() != T::kKind)
        return nullptr;
    return static_cast<T*>(object);
}

template <typename Handle, typename T> Handle RegisterAs(std::unique_ptr<T> object)
{
    return static_cast<Handle>(RegisterGdiObject(std::move(object)));
}

class BitmapObject final : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Bitmap;
    BitmapObject()
        : GdiObject(kKind)
    {
    }
    int Describe(int size, void* buffer) const override;

    std::unique_ptr<Surface> surface;
    // A DIB section's pixels (the surface wraps them); empty for other bitmaps.
    std::vector<std::uint8_t> dibBits;
    int dibBitCount = 0; // 24 or 32 for DIB sections, else 0
    SIZE dimension {0, 0};
    HDC selectedInto = nullptr;
};

class BrushObject final : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Brush;
    BrushObject()
        : GdiObject(kKind)
    {
    }
    int Describe(int size, void* buffer) const override;

    UINT style = BS_SOLID;
    COLORREF colour = 0;
};

class PenObject final : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Pen;
    PenObject()
        : GdiObject(kKind)
    {
    }
    int Describe(int size, void* buffer) const override;

    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

class RegionObject final : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Region;
    RegionObject()
        : GdiObject(kKind)
    {
    }
    int Describe(int, void*) const override { return 0; }

    PixelRegion region;
};

// Fonts are made by the text area; the DC only holds and hands them on.
class FontObjectBase : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Font;
    FontObjectBase()
        : GdiObject(kKind)
    {
    }
};

enum class DcKind { Memory, Surface, Screen, Information, Printer };

struct DcState {
    HBITMAP bitmap = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HFONT font = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    int backMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    int rop2 = R2_COPYPEN;
    POINT viewport {0, 0};
    POINT position {0, 0};
    // The application clip, in device coordinates; none = everything.
    std::optional<PixelRegion> clip;
};

class DcObject final : public GdiObject {
public:
    static constexpr GdiKind kKind = GdiKind::Dc;
    DcObject()
        : GdiObject(kKind)
    {
    }
    int Describe(int, void*) const override { return 0; }

    // The surface drawn into: borrowed from the selected bitmap, the window core or the screen;
    // owned (`page`) by a printer DC. Null for information DCs.
    Surface* SurfaceDrawn() const;

    DcKind kind = DcKind::Memory;
    Surface* external = nullptr;
    std::unique_ptr<Surface> page;
    int dpi = 96;
    // Where device (0,0) lies on the surface, and the part of the surface the DC may touch
    // (surface coordinates; none = all of it).
    POINT origin {0, 0};
    std::optional<PixelRegion> visible;
    DcState state;
    std::vector<DcState> saved;
};

// The DC of a handle, or null.
DcObject* FindDc(HDC dc);

// Everything a drawing call may touch, in surface coordinates: the clip, the visible region and
// the surface bounds.
PixelRegion DrawableRegion(const DcObject& dc);

// Stock objects, made on first use.
HGDIOBJ StockObject(int index);
HBITMAP StockMonoBitmap();
// Made by the text area: the stock fonts (SYSTEM_FONT, DEFAULT_GUI_FONT, ...).
HFONT MakeStockFont(int index);
