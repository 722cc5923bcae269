/*
 * Implements wrappers that own graphics objects, with creation members that feed a new handle to
 * Attach. Attach accepts only a non-null handle into an empty wrapper, so its result also reports
 * whether creation worked. FromHandle instead borrows a handle through a map of temporary
 * wrappers, which must be detached before they are destroyed because the destructor deletes
 * whatever is held.
 */
#include "platform/mfc/GdiObjects.h"

#include "platform/mfc/TemporaryObjects.h"

#include <map>
#include <memory>
#include <utility>

namespace {

std::map<HGDIOBJ, std::unique_ptr<CGdiObject>>& Temporaries()
{
    // Not destroyed at exit, so no wrapper destructor runs then for a borrowed handle.
    static auto* temporaries = new std::map<HGDIOBJ, std::unique_ptr<CGdiObject>>;
    return *temporaries;
}

// Finds or makes the wrapper of one handle, with the requested class.
template <typename T> T* Temporary(HGDIOBJ object)
{
    if (!object)
        return nullptr;
    std::unique_ptr<CGdiObject>& wrapper = Temporaries()[object];
    // A wrapper of a derived class also serves a request for its base: a CRgn is reused for
    // CGdiObject. The reverse fails the cast, so a plain CGdiObject is replaced by a CRgn.
    if (!wrapper || !dynamic_cast<T*>(wrapper.get())) {
        // Without this, replacing the wrapper would delete the caller's object.
        if (wrapper)
            wrapper->Detach();
        wrapper = std::make_unique<T>();
        wrapper->m_hObject = object;
    }
    return static_cast<T*>(wrapper.get());
}

} // namespace

// Ends the life of the pointers FromHandle returned; the objects themselves remain.
void DeleteTemporaryGdiObjects()
{
    for (auto& [handle, wrapper] : Temporaries())
        wrapper->Detach(); // temporaries never own their object
    Temporaries().clear();
}

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object || m_hObject)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    return std::exchange(m_hObject, nullptr);
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // The wrapper is emptied before the deletion, so it ends up empty whatever the global call
    // returns.
    return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    return Temporary<CGdiObject>(object);
}

CRgn* CRgn::FromHandle(HRGN region)
{
    return Temporary<CRgn>(region);
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    // The wrapper must be empty beforehand; call DeleteObject first to reuse one.
    return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return Attach(::CreateRectRgnIndirect(rect));
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateEllipticRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    return Attach(::CreateRoundRectRgn(left, top, right, bottom, width, height));
}

// The result goes into this wrapper's region, which must already exist; a null operand is passed
// as a null handle, as RGN_COPY allows for the second.
int CRgn::CombineRgn(const CRgn* first, const CRgn* second, int mode)
{
    return ::CombineRgn(
        *this, first ? HRGN(*first) : nullptr, second ? HRGN(*second) : nullptr, mode);
}

int CRgn::CopyRgn(const CRgn* source)
{
    return ::CombineRgn(*this, source ? HRGN(*source) : nullptr, nullptr, RGN_COPY);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    return ::OffsetRgn(*this, dx, dy);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(*this, x, y);
}

BOOL CRgn::RectInRegion(const RECT* rect) const
{
    return ::RectInRegion(*this, rect);
}

int CRgn::GetRgnBox(RECT* box) const
{
    return ::GetRgnBox(*this, box);
}

BOOL CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    return ::SetRectRgn(*this, left, top, right, bottom);
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    return other ? ::EqualRgn(*this, *other) : FALSE;
}

BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

int CBitmap::GetBitmap(BITMAP* bitmap) const
{
    // Returns the number of bytes written, 0 on failure.
    return ::GetObjectW(m_hObject, sizeof(BITMAP), bitmap);
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font)
{
    return Attach(::CreateFontIndirectW(font));
}

int CFont::GetLogFont(LOGFONTW* font) const
{
    return ::GetObjectW(m_hObject, sizeof(LOGFONTW), font);
}

CBrush::CBrush(COLORREF colour)
{
    // A constructor cannot return the result, so check GetSafeHandle for null to detect failure.
    CreateSolidBrush(colour);
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    return Attach(::CreateSolidBrush(colour));
}

CPen::CPen(int style, int width, COLORREF colour)
{
    CreatePen(style, width, colour);
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    return Attach(::CreatePen(style, width, colour));
}
