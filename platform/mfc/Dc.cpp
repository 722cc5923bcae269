/*
 * Wraps device contexts so that drawing code can call members, which pass the stored handle on to
 * the global graphics calls. How the handle arrived decides who frees it: Attach sets m_owned and
 * the destructor then deletes the DC, while FromHandle and the window DC classes leave the flag
 * clear. FromHandle keeps its wrappers in one map, shared with DeleteTemporaryDcs, which empties
 * it. Queries about the device and text measurements go to m_hAttribDC when it is set.
 */
#include "platform/mfc/Dc.h"

#include "platform/gdi/SurfaceDc.h"
#include "platform/mfc/TemporaryObjects.h"

#include <map>
#include <memory>

namespace {

std::map<HDC, std::unique_ptr<CDC>>& Temporaries()
{
    // Allocated once and not destroyed at exit, so the map stays usable while other static objects
    // are being torn down.
    static auto* temporaries = new std::map<HDC, std::unique_ptr<CDC>>;
    return *temporaries;
}

} // namespace

// Pointers obtained from CDC::FromHandle dangle after this call, so callers must not keep them
// across idle time.
void DeleteTemporaryDcs()
{
    // Detaching clears the handles and m_owned first, so destroying the wrappers deletes no DC.
    for (auto& [dc, object] : Temporaries())
        object->Detach();
    Temporaries().clear();
}

CDC::~CDC()
{
    if (m_owned && m_hDC)
        ::DeleteDC(m_hDC);
}

// Takes ownership. A null handle is refused, which also turns a failed creation call into FALSE; a
// wrapper that already holds a DC is refused so its handle is not overwritten.
BOOL CDC::Attach(HDC dc)
{
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    m_owned = true;
    return TRUE;
}

HDC CDC::Detach()
{
    const HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_owned = false;
    return dc;
}

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    // The lookup adds an empty slot for a new handle, so repeated calls with one handle return the
    // same wrapper until the map is emptied.
    std::unique_ptr<CDC>& object = Temporaries()[dc];
    if (!object) {
        object = std::make_unique<CDC>();
        // Set directly rather than through Attach, which would make the temporary wrapper own the
        // DC.
        object->m_hDC = object->m_hAttribDC = dc;
    }
    return object.get();
}

BOOL CDC::CreateCompatibleDC(CDC* reference)
{
    if (m_hDC)
        return FALSE;
    return Attach(::CreateCompatibleDC(reference ? reference->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach runs first, so the members are already empty when the DC goes and the destructor
    // cannot delete it a second time.
    const BOOL deleted = ::DeleteDC(Detach());
    return deleted;
}

BOOL CDC::IsPrinting() const
{
    return IsPrinterDC(m_hDC);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    return ::SelectObject(m_hDC, object);
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}

BOOL CDC::RestoreDC(int saved)
{
    return ::RestoreDC(m_hDC, saved);
}

int CDC::SetBkMode(int mode)
{
    return ::SetBkMode(m_hDC, mode);
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    return ::SetBkColor(m_hDC, colour);
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    return ::SetTextColor(m_hDC, colour);
}

int CDC::SetROP2(int mode)
{
    return ::SetROP2(m_hDC, mode);
}

POINT CDC::SetViewportOrg(int x, int y)
{
    // Starts at the origin so the result is defined even if the call writes nothing.
    POINT previous {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return previous;
}

POINT CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT previous {0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &previous);
    return previous;
}

int CDC::GetClipBox(RECT* rect) const
{
    return ::GetClipBox(m_hDC, rect);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}

int CDC::SelectClipRgn(HRGN region)
{
    return ::SelectClipRgn(m_hDC, region);
}

int CDC::GetDeviceCaps(int index) const
{
    return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index);
}

void CDC::FillRect(const RECT* rect, HBRUSH brush)
{
    ::FillRect(m_hDC, rect, brush);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    // The brush lives only for this fill; it is passed as an argument and not selected into the
    // DC, so it can be deleted straight afterwards.
    const HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
}

void CDC::FrameRect(const RECT* rect, HBRUSH brush)
{
    ::FrameRect(m_hDC, rect, brush);
}

void CDC::InvertRect(const RECT* rect)
{
    ::InvertRect(m_hDC, rect);
}

void CDC::DrawFocusRect(const RECT* rect)
{
    ::DrawFocusRect(m_hDC, rect);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    return ::Rectangle(m_hDC, left, top, right, bottom);
}

POINT CDC::MoveTo(int x, int y)
{
    POINT previous {0, 0};
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::TextOut(int x, int y, LPCWSTR text, int length)
{
    return ::TextOutW(m_hDC, x, y, text, length);
}

// The rectangle is not const because DT_CALCRECT makes the call write the measured size into it.
int CDC::DrawText(LPCWSTR text, int length, RECT* rect, UINT format)
{
    return ::DrawTextW(m_hDC, text, length, rect, format);
}

SIZE CDC::GetTextExtent(LPCWSTR text, int length) const
{
    SIZE size {0, 0};
    ::GetTextExtentPoint32W(m_hAttribDC ? m_hAttribDC : m_hDC, text, length, &size);
    return size;
}

BOOL CDC::GetTextMetrics(TEXTMETRICW* metrics) const
{
    return ::GetTextMetricsW(m_hAttribDC ? m_hAttribDC : m_hDC, metrics);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop)
{
    // A null source suits raster operations that read no source, such as PATCOPY.
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, rop);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    return ::SetPixel(m_hDC, x, y, colour);
}

CPaintDC::CPaintDC(CWnd* window)
    : m_window(window ? window->m_hWnd : nullptr)
{
    // m_owned stays false: this DC must be given back by EndPaint with the same m_ps, not deleted.
    m_hDC = m_hAttribDC = ::BeginPaint(m_window, &m_ps);
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_window, &m_ps);
    // Cleared after the release so the base destructor, which runs next, finds no handle.
    m_hDC = m_hAttribDC = nullptr;
}

CClientDC::CClientDC(CWnd* window)
    : m_window(window ? window->m_hWnd : nullptr)
{
    // The window handle was stored first because ReleaseDC in the destructor needs the same one.
    m_hDC = m_hAttribDC = ::GetDC(m_window);
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_window, m_hDC);
    m_hDC = m_hAttribDC = nullptr;
}

CWindowDC::CWindowDC(CWnd* window)
    : m_window(window ? window->m_hWnd : nullptr)
{
    m_hDC = m_hAttribDC = ::GetWindowDC(m_window);
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_window, m_hDC);
    m_hDC = m_hAttribDC = nullptr;
}
