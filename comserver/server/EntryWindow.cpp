#include "comserver/server/EntryWindow.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"

#include <cstdio>

namespace {

constexpr const char16_t* kFrameClass = u"TessilEntryFrame";
constexpr DWORD kBesideStyle = WS_POPUP | WS_VISIBLE | WS_THICKFRAME;
constexpr DWORD kCaptionStyle = kBesideStyle | WS_CAPTION;

RECT WorkArea()
{
    RECT area {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

} // namespace

std::optional<RECT> ParseSavedRectangle(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    long left = 0, top = 0, right = 0, bottom = 0;
    int used = 0;
    if (std::sscanf(text, "%ld,%ld,%ld,%ld%n", &left, &top, &right, &bottom, &used) != 4
        || text[used] != 0)
        return std::nullopt;
    const RECT rect {LONG(left), LONG(top), LONG(right), LONG(bottom)};
    const RECT area = WorkArea();
    if (rect.right <= rect.left || rect.bottom <= rect.top || rect.right <= area.left
        || rect.left >= area.right || rect.bottom <= area.top || rect.top >= area.bottom)
        return std::nullopt;
    return rect;
}

std::string FormatSavedRectangle(const RECT& rect)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", int(rect.left), int(rect.top),
        int(rect.right), int(rect.bottom));
    return text;
}

RECT PlaceBesideHost(const RECT& host)
{
    const LONG size = host.bottom - host.top;
    RECT place {host.right, host.top, host.right + size, host.top + size};
    if (place.right > WorkArea().right) {
        place.left = host.left - size;
        place.right = host.left;
    }
    return place;
}

CEntryFrame::CEntryFrame(HWND host, const std::optional<RECT>& saved)
{
    WNDCLASSW frameClass {};
    if (!GetClassInfoW(nullptr, kFrameClass, &frameClass)) {
        frameClass.lpfnWndProc = &CEntryFrame::Procedure;
        frameClass.lpszClassName = kFrameClass;
        frameClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&frameClass);
    }
    RECT hostRect {};
    GetWindowRect(host, &hostRect);
    const RECT place = saved ? *saved : PlaceBesideHost(hostRect);
    // Created hidden, then shown without taking the activation from the host.
    const DWORD style = (saved ? kCaptionStyle : kBesideStyle) & ~WS_VISIBLE;
    m_window = CreateWindowExW(0, kFrameClass, u"Pandrik", style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, host, nullptr, nullptr, this);
    if (m_window)
        ::ShowWindow(m_window, SW_SHOWNOACTIVATE);
}

CEntryFrame::~CEntryFrame()
{
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

bool CEntryFrame::HasCaption() const
{
    return m_window && (GetWindowLongW(m_window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

void CEntryFrame::SetCaption(bool caption, HWND host)
{
    if (!m_window || caption == HasCaption())
        return;
    const LONG style = GetWindowLongW(m_window, GWL_STYLE);
    SetWindowLongW(m_window, GWL_STYLE, caption ? (style | LONG(WS_CAPTION)) : (style & ~LONG(WS_CAPTION)));
    RECT rect {};
    GetWindowRect(m_window, &rect);
    if (caption) {
        RECT hostRect {};
        GetWindowRect(host, &hostRect);
        const RECT place = PlaceBesideHost(hostRect);
        rect = RECT {place.left, hostRect.top, place.left + (rect.right - rect.left),
            hostRect.top + (rect.bottom - rect.top)};
    }
    // One pixel wider and back, so the frame is recomputed.
    SetWindowPos(m_window, nullptr, rect.left, rect.top, rect.right - rect.left + 1,
        rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetWindowPos(m_window, nullptr, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEntryFrame::MoveBeside(HWND host)
{
    RECT hostRect {};
    if (!m_window || !GetWindowRect(host, &hostRect))
        return;
    const RECT place = PlaceBesideHost(hostRect);
    SetWindowPos(m_window, nullptr, place.left, place.top, place.right - place.left,
        place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEntryFrame::SetEntry(std::u16string headword, std::u16string translations)
{
    m_headword = std::move(headword);
    m_translations = std::move(translations);
    if (m_window)
        InvalidateRect(m_window, nullptr, TRUE);
}

LRESULT CEntryFrame::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* frame = reinterpret_cast<CEntryFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT:
        if (frame) {
            frame->Paint();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE; // only a click of the user activates the frame
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CEntryFrame::Paint()
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(m_window, &paint);
    if (!dc)
        return;
    RECT client {};
    GetClientRect(m_window, &client);
    FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT text {client.left + 5, client.top + 12, client.right - 5, client.bottom};
    if (!m_headword.empty()) {
        DrawTextW(dc, m_headword.c_str(), int(m_headword.size()), &text,
            DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        text.top += 20;
        DrawTextW(dc, m_translations.c_str(), int(m_translations.size()), &text,
            DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    }
    EndPaint(m_window, &paint);
}
