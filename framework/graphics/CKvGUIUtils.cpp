#include "framework/graphics/CKvGUIUtils.h"

#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/graphics/BitmapRegion.h"
#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvComponentI.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/DibSection.h"
#include "framework/graphics/KvToolkitServices.h"
#include "framework/graphics/ScreenResolution.h"
#include "framework/graphics/StringServices.h"
#include "framework/graphics/TextEllipsis.h"
#include "framework/system/SystemInfo.h"
#include "platform/base/Utf.h"
#include "platform/base/WideFormat.h"
#include "platform/fs/FileApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Made on first use, deleted only by its destroy operation: never by the exit's static
// destructors, which would run in no fixed order.
CKvGUIUtils* g_utils = nullptr;

// A DC that is the given one, or an information DC on the screen made for the call.
class DcOrScreen {
public:
    explicit DcOrScreen(CDC* dc)
        : m_dc(dc && dc->m_hAttribDC ? dc->m_hAttribDC : nullptr)
    {
        if (!m_dc) {
            m_dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
            m_owned = true;
        }
    }
    ~DcOrScreen()
    {
        if (m_owned)
            DeleteDC(m_dc);
    }
    DcOrScreen(const DcOrScreen&) = delete;
    DcOrScreen& operator=(const DcOrScreen&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    bool m_owned = false;
};

// A memory DC holding a bitmap for the length of a drawing call.
class BitmapDc {
public:
    BitmapDc(HDC reference, HBITMAP bitmap)
        : m_dc(CreateCompatibleDC(reference))
    {
        m_previous = m_dc ? SelectObject(m_dc, bitmap) : nullptr;
    }
    ~BitmapDc()
    {
        if (!m_dc)
            return;
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    BitmapDc(const BitmapDc&) = delete;
    BitmapDc& operator=(const BitmapDc&) = delete;
    HDC Get() const { return m_previous ? m_dc : nullptr; }

private:
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

// Selects a font into a DC for a measurement and puts the previous one back.
class FontSelection {
public:
    FontSelection(HDC dc, CKvFont* font)
        : m_dc(dc)
    {
        if (font && font->GetFontHandle())
            m_previous = SelectObject(dc, font->GetFontHandle());
    }
    ~FontSelection()
    {
        if (m_previous)
            SelectObject(m_dc, m_previous);
    }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

int TextLength(const WCHAR* text, int length)
{
    if (!text)
        return 0;
    return length < 0 ? int(WideLength(text)) : length;
}

SIZE Measure(HDC dc, const WCHAR* text, int length)
{
    SIZE size {0, 0};
    if (length > 0)
        GetTextExtentPoint32W(dc, text, length, &size);
    return size;
}

// Reads "x,y,RR-GG-BB" of a shadow tag.
bool ReadShadowTag(const WCHAR* tag, int* x, int* y, COLORREF* colour)
{
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    if (!tag || swscanf(tag, u"%d,%d,%2X-%2X-%2X", x, y, &red, &green, &blue) != 5)
        return false;
    *colour = RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
    return true;
}

void DrawLineClipped(HDC dc, int x, int y, const RECT& clip, std::u16string_view line)
{
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, line.data(), UINT(line.size()), nullptr);
}

struct LineContext {
    CDC* cdc;
    HDC dc;
    int lineHeight;
};

// One line (no CR or LF): the y below it.
int DrawOneLine(
    const LineContext& context, std::u16string_view line, const RECT& rect, int y, UINT flags)
{
    HDC dc = context.dc;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    std::u16string shown(line);
    if (flags & CKvGUIUtils::kPathEllipsis)
        shown = ShortenInMiddle(dc, line, width);
    const SIZE extent = Measure(dc, shown.data(), int(shown.size()));
    int x = rect.left;
    if (flags & CKvGUIUtils::kVCenter)
        y = rect.top + int(std::floor((height - context.lineHeight) * 0.5 + 0.5));
    if (flags & CKvGUIUtils::kCenter)
        x = rect.left + int(std::floor((width - extent.cx) * 0.5 + 0.5));
    else if (flags & CKvGUIUtils::kRight)
        x = rect.right - extent.cx;
    if (flags & CKvGUIUtils::kBottom)
        y = rect.bottom - extent.cy;
    x = std::max(x, 0);
    y = std::max(y, 0);

    if (flags & CKvGUIUtils::kSingleLine) {
        auto* backBuffer = dynamic_cast<CKvBackPersDC*>(context.cdc);
        int shadowX = 0;
        int shadowY = 0;
        COLORREF shadow = 0;
        if (backBuffer && backBuffer->GetCurrentFont()
            && ReadShadowTag(backBuffer->GetCurrentFont()->GetTag(), &shadowX, &shadowY, &shadow)) {
            const COLORREF text = ::SetTextColor(dc, shadow);
            DrawLineClipped(dc, x + shadowX, y + shadowY, rect, shown);
            ::SetTextColor(dc, text);
        }
        DrawLineClipped(dc, x, y, rect, shown);
        return y + context.lineHeight;
    }
    std::u16string_view rest(shown);
    while (Measure(dc, rest.data(), int(rest.size())).cx > width) {
        // The longest prefix before a space that fits; else up to the first space.
        std::size_t cut = std::u16string_view::npos;
        for (std::size_t space = rest.rfind(u' '); space != std::u16string_view::npos && space > 0;
             space = rest.rfind(u' ', space - 1)) {
            if (Measure(dc, rest.data(), int(space)).cx < width) {
                cut = space;
                break;
            }
        }
        if (cut == std::u16string_view::npos)
            cut = rest.find(u' ');
        if (cut == std::u16string_view::npos)
            break;
        TextOutW(dc, x, y, rest.data(), int(cut));
        y += std::max(Measure(dc, rest.data(), int(cut)).cy, LONG(context.lineHeight));
        rest.remove_prefix(cut + 1);
    }
    TextOutW(dc, x, y, rest.data(), int(rest.size()));
    return y + context.lineHeight;
}

HBITMAP CreateMonoMask(int width, int height)
{
    return CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 1, nullptr);
}

// Stretches (or copies, at the same size) part of the source.
void Blit(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
    int sourceWidth, int sourceHeight, DWORD rop)
{
    if (width == sourceWidth && height == sourceHeight)
        ::BitBlt(dest, x, y, width, height, source, xSource, ySource, rop);
    else
        StretchBlt(
            dest, x, y, width, height, source, xSource, ySource, sourceWidth, sourceHeight, rop);
}

// Image with SRCINVERT, mask with SRCAND, image with SRCINVERT: the destination stays under the
// mask's set pixels and shows the image elsewhere.
void MaskedBlit(HDC dest, int x, int y, int width, int height, HDC image, int xSource, int ySource,
    int sourceWidth, int sourceHeight, HDC mask)
{
    const COLORREF text = ::SetTextColor(dest, RGB(0, 0, 0));
    const COLORREF back = ::SetBkColor(dest, RGB(255, 255, 255));
    Blit(dest, x, y, width, height, image, xSource, ySource, sourceWidth, sourceHeight, SRCINVERT);
    ::BitBlt(dest, x, y, width, height, mask, 0, 0, SRCAND);
    Blit(dest, x, y, width, height, image, xSource, ySource, sourceWidth, sourceHeight, SRCINVERT);
    ::SetTextColor(dest, text);
    ::SetBkColor(dest, back);
}

// A mask DC whose set pixels are the image's pixels of the key colour, at the drawn size.
class MaskDc {
public:
    MaskDc(HDC image, COLORREF key, int xSource, int ySource, int sourceWidth, int sourceHeight,
        int width, int height)
        : m_bitmap(CreateMonoMask(width, height))
        , m_dc(CreateCompatibleDC(image))
    {
        m_previous = SelectObject(m_dc, m_bitmap);
        const COLORREF back = ::SetBkColor(image, key);
        Blit(
            m_dc, 0, 0, width, height, image, xSource, ySource, sourceWidth, sourceHeight, SRCCOPY);
        ::SetBkColor(image, back);
    }
    ~MaskDc()
    {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    MaskDc(const MaskDc&) = delete;
    MaskDc& operator=(const MaskDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HBITMAP m_bitmap;
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

} // namespace

CKvGUIUtils::CKvGUIUtils()
    : m_fontFiles(20)
{
    const HRGN round = ::CreateRoundRectRgn(0, 0, 100, 100, 5, 5);
    RECT box {};
    GetRgnBox(round, &box);
    DeleteObject(round);
    m_roundCorrection = {100 - box.right, 100 - box.bottom};

    m_msimg32 = LoadLibraryW(u"MSIMG32.DLL");
    m_user32 = LoadLibraryW(u"USER32.DLL");
    if (m_msimg32)
        m_transparentBlt
            = FromFarProc<BOOL(HDC, int, int, int, int, HDC, int, int, int, int, UINT)>(
                GetProcAddress(m_msimg32, "TransparentBlt"));
    if (m_user32) {
        m_monitorFromPoint
            = FromFarProc<HMONITOR(POINT, DWORD)>(GetProcAddress(m_user32, "MonitorFromPoint"));
        m_getMonitorInfo = FromFarProc<BOOL(HMONITOR, MONITORINFO*)>(
            GetProcAddress(m_user32, "GetMonitorInfoW"));
    }
    GetColorCache();
    GetFontCache();

    const std::u16string folder = PhoneticFontFolder();
    for (const WCHAR* file : kPhoneticFiles)
        if (!folder.empty())
            AddOwnFontFile((folder + u"/" + file).c_str());

    const KvLayoutOperations& layout = GetLayoutOperations();
    if (layout.initGdiCallbacks)
        layout.initGdiCallbacks(&m_layout, nullptr);
    m_layout.selectFont = &CKvGUIUtils::MarkupSelectFont;
    m_layout.textOut = &CKvGUIUtils::MarkupTextOut;
    InstallStringServices();
}

CKvGUIUtils::~CKvGUIUtils()
{
    if (m_msimg32)
        FreeLibrary(m_msimg32);
    if (m_user32)
        FreeLibrary(m_user32);
    FreeScratch();
    const KvLayoutOperations& layout = GetLayoutOperations();
    if (layout.releaseFonts)
        layout.releaseFonts(&m_layout);
    if (layout.releaseLayout)
        layout.releaseLayout(&m_layout);
    DestroyColorCache();
    DestroyFontCache();
    // Each file added is removed once; files that failed to add were never remembered.
    for (CKvMapStringToPtr::Node* head : m_fontFiles.Buckets())
        for (CKvMapStringToPtr::Node* node = head; node; node = node->next)
            RemoveFontResourceW(node->key.c_str());
}

CKvGUIUtils* CKvGUIUtils::Get()
{
    if (!g_utils)
        g_utils = new CKvGUIUtils();
    return g_utils;
}

void CKvGUIUtils::Destroy()
{
    delete g_utils;
    g_utils = nullptr;
}

void CKvGUIUtils::FreeScratch()
{
    if (m_scratchDc) {
        SelectObject(m_scratchDc, m_scratchPrevious);
        DeleteDC(m_scratchDc);
    }
    if (m_scratchBitmap)
        DeleteObject(m_scratchBitmap);
    m_scratchDc = nullptr;
    m_scratchBitmap = nullptr;
    m_scratchWidth = m_scratchHeight = 0;
}

// ---- Windows ------------------------------------------------------------------------------------

namespace {

HWND HandleOf(CWnd* window)
{
    return window ? window->GetSafeHwnd() : nullptr;
}

} // namespace

int KvWindowOps::MapWindowPoints(CWnd* from, CWnd* to, POINT* points, UINT count)
{
    if (!points)
        return 0;
    return ::MapWindowPoints(HandleOf(from), HandleOf(to), points, count);
}

void KvWindowOps::GetClientRect(CWnd* window, RECT* rect)
{
    if (!rect)
        return;
    *rect = RECT {};
    if (HandleOf(window))
        ::GetClientRect(HandleOf(window), rect);
}

int KvWindowOps::SetWindowRgn(CWnd* window, HRGN region, bool redraw)
{
    if (!HandleOf(window))
        return 0;
    return ::SetWindowRgn(HandleOf(window), region, redraw ? TRUE : FALSE);
}

bool KvWindowOps::SetWindowPos(
    CWnd* window, int order, CWnd* after, int x, int y, int width, int height, UINT flags)
{
    if (!HandleOf(window))
        return false;
    HWND insertAfter = HandleOf(after);
    if (order == CKvGUIUtils::kTop)
        insertAfter = HWND_TOP;
    else if (order == CKvGUIUtils::kTopmost)
        insertAfter = HWND_TOPMOST;
    else if (order == CKvGUIUtils::kNotTopmost)
        insertAfter = HWND_NOTOPMOST;
    return ::SetWindowPos(
               HandleOf(window), insertAfter, x, y, std::max(width, 1), std::max(height, 1), flags)
        != FALSE;
}

CWnd* KvWindowOps::GetFocusedWndSimple()
{
    const HWND focus = GetFocus();
    const auto wndSimpleOf = GetToolkitServices().wndSimpleOf;
    return focus && wndSimpleOf ? wndSimpleOf(focus) : nullptr;
}

void KvWindowOps::GetWindowTextExtent(CWnd* window, const WCHAR* text, int length, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE {0, 0};
    const HWND handle = HandleOf(window);
    if (!handle)
        return;
    const auto* component = dynamic_cast<CKvComponentI*>(window);
    CDC dc;
    dc.Attach(GetDC(handle));
    CKvGUIUtils::GetTextExtent(
        text, length, component ? component->GetComponentFont() : nullptr, &dc, size);
    ReleaseDC(handle, dc.Detach());
}

// ---- DCs and regions ----------------------------------------------------------------------------

int KvDcOps::CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    if (!destination || !first)
        return ERROR;
    return ::CombineRgn(destination, first, second, mode);
}

HRGN KvDcOps::CreateRectRgn(int left, int top, int right, int bottom)
{
    return ::CreateRectRgn(left, top, right, bottom);
}

HRGN KvDcOps::CreateRoundRectRgn(
    int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    return ::CreateRoundRectRgn(left, top, right, bottom, ellipseWidth, ellipseHeight);
}

bool KvDcOps::FillRgn(CDC* dc, HRGN region, CKvColor* colour)
{
    if (!dc || !region || !colour || !colour->GetBrushHandle())
        return false;
    return ::FillRgn(dc->GetSafeHdc(), region, colour->GetBrushHandle()) != FALSE;
}

void KvDcOps::FillRect(CDC* dc, const RECT* rect, CKvColor* colour)
{
    if (!dc || !rect || !colour || !colour->GetBrushHandle())
        return;
    ::FillRect(dc->GetSafeHdc(), rect, colour->GetBrushHandle());
}

bool KvDcOps::BitBlt(
    CDC* dest, int x, int y, int width, int height, CDC* source, int xSource, int ySource)
{
    if (!dest || !source)
        return false;
    return ::BitBlt(dest->GetSafeHdc(), x, y, width, height, source->GetSafeHdc(), xSource, ySource,
               SRCCOPY)
        != FALSE;
}

HBITMAP KvDcOps::SelectBitmap(CDC* dc, HBITMAP bitmap)
{
    if (!dc || !dc->GetSafeHdc() || !bitmap)
        return nullptr;
    return static_cast<HBITMAP>(SelectObject(dc->GetSafeHdc(), bitmap));
}

CKvColor* KvDcOps::SetTextColor(CDC* dc, CKvColor* colour)
{
    if (!dc || !dc->GetSafeHdc() || !colour)
        return nullptr;
    return GetColorFromColorRef(::SetTextColor(dc->GetSafeHdc(), colour->GetColor()));
}

CKvColor* KvDcOps::SetBkColor(CDC* dc, CKvColor* colour)
{
    if (!dc || !dc->GetSafeHdc() || !colour)
        return nullptr;
    return GetColorFromColorRef(::SetBkColor(dc->GetSafeHdc(), colour->GetColor()));
}

CKvFont* KvDcOps::SelectFont(CDC* dc, CKvFont* font)
{
    if (!dc || !font || !font->GetFontHandle())
        return nullptr;
    HFONT previous = nullptr;
    if (auto* backBuffer = dynamic_cast<CKvBackPersDC*>(dc)) {
        previous = backBuffer->SelectObject(font->GetFontHandle());
        backBuffer->SetCurrentFont(font);
    } else {
        previous = static_cast<HFONT>(dc->SelectObject(font->GetFontHandle()));
        if (dc->m_hAttribDC && dc->m_hAttribDC != dc->m_hDC)
            ::SelectObject(dc->m_hAttribDC, font->GetFontHandle());
    }
    return GetFontCache()->GetFontForCFont(previous);
}

bool KvDcOps::GetWorkArea(POINT point, RECT* area)
{
    if (!area)
        return false;
    CKvGUIUtils* utils = CKvGUIUtils::Get();
    if (utils->m_monitorFromPoint && utils->m_getMonitorInfo) {
        const HMONITOR monitor = utils->m_monitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info {};
        info.cbSize = sizeof(info);
        if (!monitor || !utils->m_getMonitorInfo(monitor, &info))
            return false;
        *area = info.rcWork;
        return true;
    }
    *area = RECT {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return true;
}

POINT KvDcOps::GetRoundRegionCorrection()
{
    return CKvGUIUtils::Get()->m_roundCorrection;
}

// ---- Text ---------------------------------------------------------------------------------------

int KvTextOps::PointsToPixels(int points)
{
    return RoundedScale(points * double(GetScreenLogPixelsY()) / 72.0);
}

void KvTextOps::GetTextExtent(
    const WCHAR* text, int length, CKvFont* font, CDC* dc, SIZE* size, int* descent)
{
    if (descent)
        *descent = 0;
    if (!size)
        return;
    *size = SIZE {0, 0};
    length = TextLength(text, length);
    if (length < 1)
        return;
    DcOrScreen measuring(dc);
    FontSelection selection(measuring.Get(), font);
    *size = Measure(measuring.Get(), text, length);
    if (descent) {
        OUTLINETEXTMETRICW metrics {};
        metrics.otmSize = sizeof(metrics);
        if (GetOutlineTextMetricsW(measuring.Get(), sizeof(metrics), &metrics))
            *descent = metrics.otmTextMetrics.tmDescent;
    }
}

void KvTextOps::GetTextExtentA(const char* text, int length, CKvFont* font, CDC* dc, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE {0, 0};
    if (!text || length == 0)
        return;
    const auto toWide = GetEngineHooks().toWide;
    if (!toWide)
        return;
    const std::string bounded
        = length < 0 ? std::string(text) : std::string(text, std::size_t(length));
    WCHAR onStack[CKvGUIUtils::kStackTextUnits];
    std::vector<WCHAR> onHeap;
    WCHAR* wide = onStack;
    std::size_t capacity = CKvGUIUtils::kStackTextUnits;
    if (bounded.size() >= CKvGUIUtils::kStackTextUnits) {
        onHeap.resize(bounded.size() + 1);
        wide = onHeap.data();
        capacity = onHeap.size();
    }
    toWide(bounded.c_str(), wide, wide + capacity);
    CKvGUIUtils::GetTextExtent(wide, -1, font, dc, size);
}

int KvTextOps::FitTextLength(const WCHAR* text, int length, int width, CKvFont* font, CDC* dc)
{
    length = TextLength(text, length);
    if (length < 1)
        return 0;
    DcOrScreen measuring(dc);
    FontSelection selection(measuring.Get(), font);
    const auto fits = [&](int count) { return Measure(measuring.Get(), text, count).cx <= width; };
    int fitted = 0;
    int step = 1;
    while (fitted < length) {
        const int candidate = std::min(fitted + step, length);
        if (!fits(candidate))
            break;
        fitted = candidate;
        step *= 2;
    }
    while (step > 1) {
        step /= 2;
        const int candidate = std::min(fitted + step, length);
        if (candidate > fitted && fits(candidate))
            fitted = candidate;
    }
    return fitted;
}

int KvTextOps::DrawText(CDC* dc, const WCHAR* text, int length, RECT* rect, UINT flags)
{
    length = TextLength(text, length);
    if (!dc || !dc->GetSafeHdc() || !rect || length < 1)
        return 0;
    const HDC handle = dc->GetSafeHdc();
    const LineContext context {dc, handle, int(Measure(handle, u"X", 1).cy)};
    const std::u16string_view all(text, std::size_t(length));
    if (flags & CKvGUIUtils::kSingleLine)
        return DrawOneLine(context, all, *rect, rect->top, flags);
    int y = rect->top;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = all.find_first_of(u"\r\n", start);
        const std::u16string_view line = all.substr(
            start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        y = DrawOneLine(context, line, *rect, y, flags);
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
        if (all[end] == u'\r' && start < all.size() && all[start] == u'\n')
            ++start;
        if (start >= all.size())
            break;
    }
    return y;
}

int KvTextOps::DrawTextA(CDC* dc, const char* text, RECT* rect, UINT flags)
{
    const auto toWide = GetEngineHooks().toWide;
    if (!text || !rect || !toWide)
        return 0;
    std::vector<WCHAR> wide(std::char_traits<char>::length(text) + 1);
    toWide(text, wide.data(), wide.data() + wide.size());
    DcOrScreen drawing(dc);
    return DrawTextW(
        dc && dc->GetSafeHdc() ? dc->GetSafeHdc() : drawing.Get(), wide.data(), -1, rect, flags);
}

// ---- Entry mark-up ------------------------------------------------------------------------------

void KvMarkupOps::MeasureFormattedText(
    KvLayoutState* state, const WCHAR* markup, CKvFont* font, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE {0, 0};
    const KvLayoutOperations& layout = GetLayoutOperations();
    if (!markup || !layout.singleLine)
        return;
    const bool shared = !state;
    if (!shared) {
        const INT height = layout.singleLine(state, markup, kLayoutMeasure);
        *size = SIZE {state->lineWidth, height};
        return;
    }
    state = &CKvGUIUtils::Get()->m_layout;
    DcOrScreen measuring(nullptr);
    state->x = state->y = 0;
    state->dc = measuring.Get();
    state->owner = nullptr;
    FontSelection selection(measuring.Get(), font);
    state->bodyOffset = layout.readEntryHeader ? layout.readEntryHeader(markup) : 0;
    const INT height = layout.singleLine(state, markup, kLayoutMeasure);
    *size = SIZE {state->lineWidth, height};
    if (layout.releaseFonts)
        layout.releaseFonts(state);
    state->dc = nullptr;
}

int KvMarkupOps::DrawFormattedText(
    KvLayoutState* state, CDC* dc, const WCHAR* markup, CKvFont* font, const RECT* rect)
{
    const KvLayoutOperations& layout = GetLayoutOperations();
    if (!markup || !dc || !dc->GetSafeHdc() || !layout.singleLine)
        return 0;
    if (state)
        return layout.singleLine(state, markup, kLayoutDraw);
    state = &CKvGUIUtils::Get()->m_layout;
    state->x = state->y = 0;
    state->dc = dc->GetSafeHdc();
    state->owner = nullptr;
    if (layout.beginPaint)
        layout.beginPaint(state, dc->GetSafeHdc(), rect);
    FontSelection selection(dc->GetSafeHdc(), font);
    state->bodyOffset = layout.readEntryHeader ? layout.readEntryHeader(markup) : 0;
    const INT height = layout.singleLine(state, markup, kLayoutDraw);
    if (layout.releaseFonts)
        layout.releaseFonts(state);
    state->dc = nullptr;
    return height;
}

KvMarkupOps::MarkupFace KvMarkupOps::ChooseMarkupFace(CKvFont* base, UINT style)
{
    MarkupFace choice;
    if (!base)
        return choice;
    const LOGFONTW& baseFont = base->GetLogFont();
    const std::u16string_view baseFace(baseFont.lfFaceName);
    choice.face = baseFont.lfFaceName;
    choice.charSet = baseFont.lfCharSet;
    switch ((style >> 3) & 7) {
    case 1: {
        const BYTE family = baseFont.lfPitchAndFamily & 0xF0;
        std::size_t entry = 0;
        if (family == FF_ROMAN || baseFace.starts_with(u"Times"))
            entry = 1;
        else if (family == FF_MODERN || baseFace.starts_with(u"Courier"))
            entry = 2;
        choice.face = CKvGUIUtils::kPhoneticFaces[entry];
        choice.charSet = SYMBOL_CHARSET;
        break;
    }
    case 5:
        choice.face = u"Courier New";
        break;
    default:
        break;
    }
    const int step = int((style >> 6) & 15);
    choice.points = std::max(1, base->GetPointSize() + step - 4);
    return choice;
}

CKvFont* KvMarkupOps::MarkupSelectFont(KvLayoutState*, CKvFont* base, UINT style)
{
    if (!base)
        return nullptr;
    const LOGFONTW& baseFont = base->GetLogFont();
    const MarkupFace choice = CKvGUIUtils::ChooseMarkupFace(base, style);
    LONG weight = baseFont.lfWeight;
    if ((style & 1) && weight == FW_NORMAL)
        weight = FW_BOLD;
    const BYTE italic = (style & 2) || baseFont.lfItalic ? 1 : 0;
    const BYTE underline = (style & 4) || baseFont.lfUnderline ? 1 : 0;
    return GetFontCache()->GetFont(choice.face, choice.points, baseFont.lfWidth, choice.charSet,
        weight, italic, underline, 0, -1);
}

void KvMarkupOps::MarkupTextOut(
    KvLayoutState* state, INT x, INT baseline, INT otherBaseline, const WCHAR* text, INT length)
{
    if (!state || !state->dc || !text || length < 1)
        return;
    // The layout places runs by their baseline, whatever alignment the caller's DC has.
    const UINT align = SetTextAlign(state->dc, TA_BASELINE | TA_LEFT);
    TextOutW(state->dc, x, std::max(baseline, otherBaseline), text, length);
    if (align != GDI_ERROR)
        SetTextAlign(state->dc, align);
}

// ---- Images -------------------------------------------------------------------------------------

void KvImageOps::DrawImage(CDC* dc, HBITMAP bitmap, SIZE imageSize, CKvColor* transparent,
    int xSource, int ySource, UINT mode, POINT destination, const SIZE* destinationSize)
{
    if (!dc || !dc->GetSafeHdc() || !bitmap || imageSize.cx <= 0 || imageSize.cy <= 0)
        return;
    const HDC target = dc->GetSafeHdc();
    SIZE source = imageSize;
    SIZE drawn = imageSize;
    if (!destinationSize || (destinationSize->cx == 0 && destinationSize->cy == 0)
        || (destinationSize->cx == imageSize.cx && destinationSize->cy == imageSize.cy)) {
        const INT scale = GetScreenScale();
        drawn = SIZE {imageSize.cx * scale, imageSize.cy * scale};
    } else if (destinationSize->cx < imageSize.cx && destinationSize->cy <= imageSize.cy) {
        source = drawn = *destinationSize; // a clip of the image, unscaled
    } else {
        drawn = *destinationSize;
    }
    BitmapDc image(target, bitmap);
    if (!image.Get())
        return;
    if (!(mode & CKvGUIUtils::kTransparent)) {
        const DWORD rop = (mode & CKvGUIUtils::kInvert) && !dc->IsPrinting() ? SRCINVERT : SRCCOPY;
        Blit(target, destination.x, destination.y, drawn.cx, drawn.cy, image.Get(), xSource,
            ySource, source.cx, source.cy, rop);
        return;
    }
    COLORREF key = transparent ? transparent->GetColor() : ::GetPixel(image.Get(), 0, 0);
    if (mode & CKvGUIUtils::kCornerIsTransparent)
        key = ::GetPixel(image.Get(), 0, 0);
    CKvGUIUtils* utils = CKvGUIUtils::Get();
    if (IsWindows2000() && utils->m_transparentBlt) {
        utils->m_transparentBlt(target, destination.x, destination.y, drawn.cx, drawn.cy,
            image.Get(), xSource, ySource, source.cx, source.cy, key);
        return;
    }
    MaskDc mask(image.Get(), key, xSource, ySource, source.cx, source.cy, drawn.cx, drawn.cy);
    MaskedBlit(target, destination.x, destination.y, drawn.cx, drawn.cy, image.Get(), xSource,
        ySource, source.cx, source.cy, mask.Get());
}

void KvImageOps::DrawImageTiled(SIZE imageSize, HBITMAP bitmap, UINT mode, CDC* dc,
    const RECT& rect, CKvColor* transparent, CKvColor* background, const POINT* sourceOrigin)
{
    if (!dc || !dc->GetSafeHdc() || !bitmap || imageSize.cx <= 0 || imageSize.cy <= 0
        || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const HDC target = dc->GetSafeHdc();
    const INT scale = GetScreenScale();
    const SIZE tile {imageSize.cx * scale, imageSize.cy * scale};
    const int xSource = sourceOrigin && sourceOrigin->x >= 0 ? sourceOrigin->x : 0;
    const int ySource = sourceOrigin && sourceOrigin->y >= 0 ? sourceOrigin->y : 0;
    BitmapDc image(target, bitmap);
    if (!image.Get())
        return;
    const bool isTransparent = (mode & CKvGUIUtils::kTransparent) != 0;
    COLORREF key = transparent ? transparent->GetColor() : ::GetPixel(image.Get(), 0, 0);
    if (mode & CKvGUIUtils::kCornerIsTransparent)
        key = ::GetPixel(image.Get(), 0, 0);
    std::unique_ptr<MaskDc> mask;
    if (isTransparent)
        mask = std::make_unique<MaskDc>(
            image.Get(), key, xSource, ySource, imageSize.cx, imageSize.cy, tile.cx, tile.cy);

    // Tiles are drawn whole; the clip cuts the last row and column at the rectangle.
    const int saved = SaveDC(target);
    IntersectClipRect(target, rect.left, rect.top, rect.right, rect.bottom);
    const auto drawTile = [&](int x, int y) {
        if (isTransparent && background) {
            const RECT area {x, y, x + tile.cx, y + tile.cy};
            CKvGUIUtils::FillRect(dc, &area, background);
        }
        if (isTransparent)
            MaskedBlit(target, x, y, tile.cx, tile.cy, image.Get(), xSource, ySource, imageSize.cx,
                imageSize.cy, mask->Get());
        else
            Blit(target, x, y, tile.cx, tile.cy, image.Get(), xSource, ySource, imageSize.cx,
                imageSize.cy, SRCCOPY);
    };
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!(mode & CKvGUIUtils::kCopyWithin)) {
        for (int y = rect.top; y < rect.bottom; y += tile.cy)
            for (int x = rect.left; x < rect.right; x += tile.cx)
                drawTile(x, y);
    } else {
        drawTile(rect.left, rect.top);
        const int bandWidth = std::min(int(tile.cx), width);
        for (int done = std::min(int(tile.cy), height); done < height; done *= 2)
            ::BitBlt(target, rect.left, rect.top + done, bandWidth, std::min(done, height - done),
                target, rect.left, rect.top, SRCCOPY);
        for (int done = bandWidth; done < width; done *= 2)
            ::BitBlt(target, rect.left + done, rect.top, std::min(done, width - done), height,
                target, rect.left, rect.top, SRCCOPY);
    }
    RestoreDC(target, saved);
}

CKvColor* KvImageOps::GetCornerColor(HBITMAP bitmap)
{
    if (!bitmap)
        return nullptr;
    BitmapDc image(nullptr, bitmap);
    if (!image.Get())
        return nullptr;
    return GetColorFromColorRef(::GetPixel(image.Get(), 0, 0));
}

HRGN KvImageOps::CreateBitmapRgn(CKvColor* transparent, HBITMAP bitmap)
{
    BITMAP description {};
    if (!bitmap || GetObjectW(bitmap, sizeof(description), &description) == 0)
        return nullptr;
    const HDC display = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    std::vector<std::uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = description.bmWidth;
    info->bmiHeader.biHeight = description.bmHeight;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = description.bmBitsPixel >= 24 ? description.bmBitsPixel : 32;
    info->bmiHeader.biCompression = BI_RGB;
    const std::size_t stride
        = ((std::size_t(description.bmWidth) * info->bmiHeader.biBitCount + 31) / 32) * 4;
    std::vector<std::uint8_t> bits(stride * std::size_t(description.bmHeight));
    HRGN region = nullptr;
    if (display
        && GetDIBits(
               display, bitmap, 0, UINT(description.bmHeight), bits.data(), info, DIB_RGB_COLORS)
            > 0) {
        COLORREF key = 0;
        if (transparent) {
            key = transparent->GetColor();
        } else {
            BitmapDc image(display, bitmap);
            key = image.Get() ? ::GetPixel(image.Get(), 0, 0) : 0;
        }
        region = RegionFromDib(*info, bits, key);
    }
    if (display)
        DeleteDC(display);
    return region;
}

HRGN KvImageOps::CreateImageRgn(CKvImage* image)
{
    auto* buffered = dynamic_cast<CKvBufferedImage*>(image);
    if (!buffered || !buffered->IsLoaded())
        return nullptr;
    const HRGN region
        = CKvGUIUtils::CreateBitmapRgn(buffered->GetTransparentColor(), buffered->GetBitmap());
    const POINT origin = buffered->GetOrigin();
    if (region && (origin.x != 0 || origin.y != 0))
        OffsetRgn(region, -origin.x, -origin.y);
    return region;
}

HICON KvImageOps::CreateIconFromImage(
    const WCHAR* name, bool isIcon, INT x, INT y, INT width, INT height)
{
    CKvBufferedImage image(name, x, y, width, height);
    if (!image.IsLoaded())
        return nullptr;
    image.SetTransparentFromPixel(0, 0);
    const SIZE size = image.GetPartSize();
    const POINT origin = image.GetOrigin();
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    const COLORREF key = image.GetTransparentColor() ? image.GetTransparentColor()->GetColor() : 0;
    const HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    const HBITMAP mask = CreateMonoMask(size.cx, size.cy);
    const HBITMAP colour = CreateCompatibleBitmap(display, size.cx, size.cy);
    HICON icon = nullptr;
    {
        BitmapDc source(display, image.GetBitmap());
        BitmapDc colourDc(display, colour);
        BitmapDc maskDc(display, mask);
        if (source.Get() && colourDc.Get() && maskDc.Get()) {
            for (int row = 0; row < size.cy; ++row)
                for (int column = 0; column < size.cx; ++column) {
                    const COLORREF pixel
                        = ::GetPixel(source.Get(), origin.x + column, origin.y + row);
                    ::SetPixel(colourDc.Get(), column, row, pixel == key ? RGB(0, 0, 0) : pixel);
                }
            const COLORREF back = ::SetBkColor(source.Get(), key);
            ::BitBlt(
                maskDc.Get(), 0, 0, size.cx, size.cy, source.Get(), origin.x, origin.y, SRCCOPY);
            ::SetBkColor(source.Get(), back);
        }
    }
    ICONINFO info {};
    info.fIcon = isIcon ? TRUE : FALSE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    if (mask && colour)
        icon = CreateIconIndirect(&info);
    if (mask)
        DeleteObject(mask);
    if (colour)
        DeleteObject(colour);
    if (display)
        DeleteDC(display);
    return icon;
}

HDC KvImageOps::GetScratchDC(int width, int height, CDC* dc)
{
    CKvGUIUtils* utils = CKvGUIUtils::Get();
    if (!utils->m_scratchDc)
        utils->m_scratchDc = CreateCompatibleDC(nullptr);
    if (!utils->m_scratchDc)
        return nullptr;
    if (width <= utils->m_scratchWidth && height <= utils->m_scratchHeight)
        return utils->m_scratchDc;
    width = std::max(width, utils->m_scratchWidth);
    height = std::max(height, utils->m_scratchHeight);
    const int depth = dc && dc->m_hAttribDC ? GetDeviceCaps(dc->m_hAttribDC, BITSPIXEL) : 32;
    const HBITMAP made = CreateDibSection(utils->m_scratchDc, width, height, DibDepthFor(depth));
    if (!made)
        return utils->m_scratchDc;
    if (utils->m_scratchBitmap) {
        SelectObject(utils->m_scratchDc, utils->m_scratchPrevious);
        DeleteObject(utils->m_scratchBitmap);
    }
    utils->m_scratchPrevious = SelectObject(utils->m_scratchDc, made);
    utils->m_scratchBitmap = made;
    utils->m_scratchWidth = width;
    utils->m_scratchHeight = height;
    return utils->m_scratchDc;
}

// ---- Fonts --------------------------------------------------------------------------------------

int KvFontOps::AddFontFile(const WCHAR* fileName)
{
    return CKvGUIUtils::Get()->AddOwnFontFile(fileName);
}

int CKvGUIUtils::AddOwnFontFile(const WCHAR* fileName)
{
    if (!fileName || !*fileName || m_fontFiles.GetText(fileName))
        return 0;
    const int added = AddFontResourceW(fileName);
    if (added > 0) {
        SetMapString(&m_fontFiles, fileName, fileName);
        PostMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    }
    return added;
}

std::u16string KvFontOps::PhoneticFontFolder()
{
    if (const char* configured = std::getenv("PANDRIK_FONTS_DIR"))
        return Utf8ToWide(configured);
    WCHAR program[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    if (length == 0 || length >= std::size(program))
        return {};
    std::u16string folder(program, length);
    const std::size_t slash = folder.find_last_of(u"/\\");
    if (slash == std::u16string::npos)
        return {};
    folder.resize(slash);
    return folder + u"/fonts";
}
