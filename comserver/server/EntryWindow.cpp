/*
 * Shows one dictionary entry in a popup window owned by the host window, with scrolling, clickable
 * icons, sound and double clicks that follow a word. SetEntry stores the markup and Relayout
 * measures it and settles the scroll bar; Paint and HitTest then run the same layout state again,
 * shifted by the scroll position. Each of them binds a device context to that state for the length
 * of its work and unbinds it before the context is released. The layout asks back for bitmaps
 * through a callback, which serves them from the frame's icons and a picture cache kept for one
 * entry. The frame owns these bitmaps and the sound bytes.
 */
#include "comserver/server/EntryWindow.h"

#include "comserver/server/PronunciationText.h"
#include "comserver/server/ServerResources.h"

#include "entryview/layout/EntryLayout.h"

#include "platform/dlg/Dialogs.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/image/Picture.h"
#include "platform/win/Cursors.h"
#include "platform/win/Resources.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char16_t* kFrameClass = u"TessilEntryFrame";
constexpr DWORD kBesideStyle = WS_POPUP | WS_VISIBLE | WS_THICKFRAME;
// Used when the frame opens at a saved rectangle; a frame placed beside its host starts without a
// caption.
constexpr DWORD kCaptionStyle = kBesideStyle | WS_CAPTION;
constexpr std::int32_t kMarginLeft = 5;
constexpr std::int32_t kMarginTop = 12;
constexpr int kScrollBarId = 1;

// The decoded picture rendered whole into a bitmap compatible with the screen, at its size in
// the screen's pixels.
ViewPicture RenderPicture(const IPicture& picture)
{
    // Returned with no bitmap when a step fails. Otherwise the caller owns the bitmap and must
    // delete it.
    ViewPicture made;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    if (FAILED(picture.get_Width(&width)) || FAILED(picture.get_Height(&height)) || width <= 0
        || height <= 0)
        return made;
    HDC screen = GetDC(nullptr);
    // Picture sizes come in hundredths of a millimetre, 2540 to the inch: a width of 1270 on a 96
    // dpi screen gives 48 pixels.
    const int cx = MulDiv(width, GetDeviceCaps(screen, LOGPIXELSX), 2540);
    const int cy = MulDiv(height, GetDeviceCaps(screen, LOGPIXELSY), 2540);
    if (cx > 0 && cy > 0) {
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, cx, cy);
        if (memory && bitmap) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            // The source's y axis runs upwards, so the drawing starts at its full height and uses
            // a negative height; otherwise the picture would be upside down.
            picture.Render(memory, 0, 0, cx, cy, 0, height, width, -height, nullptr);
            // The bitmap has to leave this context before it is used elsewhere, since a bitmap can
            // be selected into only one context at a time.
            SelectObject(memory, previous);
            made.bitmap = bitmap;
            made.size = SIZE {cx, cy};
        } else if (bitmap) {
            DeleteObject(bitmap);
        }
        if (memory)
            DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    return made;
}

RECT WorkArea()
{
    RECT area {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

} // namespace

// `owner` is what the layout callbacks receive, so it must be the object they expect; for the
// frame, that is the frame itself. The state keeps the `baseFont` pointer, so the font has to
// outlive it.
void InitEntryViewLayout(EntryLayoutState* state, void* owner, CKvFont* baseFont)
{
    state->buffers = std::make_unique<EntryLayoutBuffers>(
        kViewRestarts, kViewWords, kViewObjects, kViewHighlights);
    LayoutInitGdiCallbacks(state, owner);
    state->marginLeft = kMarginLeft;
    state->marginTop = kMarginTop;
    state->drawFlags = 0x22;
    state->textFlags = 0;
    state->foreground = GetSysColor(COLOR_WINDOWTEXT);
    state->background = GetSysColor(COLOR_WINDOW);
    state->baseFont = baseFont;
    state->tabStopsWithoutMargin = true;
    state->objectsDrawnOnce = true;
    // The text is taken by its length and needs no terminator.
    state->phoneticCodes = [](const WCHAR* text, std::int32_t length, std::u16string* out) {
        PronunciationToFaceCodes(std::u16string_view(text, std::size_t(length)), out);
    };
}

// Accepts exactly four comma-separated numbers. The order left, top, right, bottom is the one
// FormatSavedRectangle writes. No rectangle comes back for null, empty or malformed text, for one
// without area, or for one that lies wholly outside the work area.
std::optional<RECT> ParseSavedRectangle(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    long left = 0, top = 0, right = 0, bottom = 0;
    int used = 0;
    // `used` catches trailing text: "10,10,300,200x" reads four numbers but stops at offset 13,
    // where the x is, and is refused.
    if (std::sscanf(text, "%ld,%ld,%ld,%ld%n", &left, &top, &right, &bottom, &used) != 4
        || text[used] != 0)
        return std::nullopt;
    const RECT rect {LONG(left), LONG(top), LONG(right), LONG(bottom)};
    const RECT area = WorkArea();
    // A window that is partly visible passes; one that merely touches an edge of the work area
    // does not.
    if (rect.right <= rect.left || rect.bottom <= rect.top || rect.right <= area.left
        || rect.left >= area.right || rect.bottom <= area.top || rect.top >= area.bottom)
        return std::nullopt;
    return rect;
}

std::string FormatSavedRectangle(const RECT& rect)
{
    // Four 32-bit numbers take at most 11 characters each, which with three commas and the
    // terminator makes 48.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", int(rect.left), int(rect.top),
        int(rect.right), int(rect.bottom));
    return text;
}

// Gives a square with the host's height as its side, to the right of the host or, without room
// there, to the left. For a host from 500 to 900 across and 300 high, the right edge would be
// 1200; in a work area ending at 1024 the square goes to 200 to 500 instead.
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

// The markup starts as a lone terminator, so a size of 1 or less means "no entry" throughout. If
// the window cannot be made, m_window stays null, which the methods that can be called from
// outside test where they need it.
CEntryFrame::CEntryFrame(HWND host, const std::optional<RECT>& saved, CKvFont* baseFont)
    : m_state(std::make_unique<EntryLayoutState>()), m_markup(1, u'\0')
{
    InitEntryViewLayout(m_state.get(), this, baseFont);
    // The library's own images: the icons and the hand over active items.
    const HINSTANCE module = ServerModuleHandle();
    RegisterServerResources(module);
    // The order is fixed by Image, which uses index 0 for "pron", 1 for "pro2" and 2 for "morf".
    const UINT iconIds[3]
        = {kResourcePronunciationWide, kResourcePronunciationNarrow, kResourceMorphology};
    for (int which = 0; which < 3; ++which) {
        m_icons[which] = LoadBitmapW(module, MAKEINTRESOURCEW(iconIds[which]));
        BITMAP info {};
        if (m_icons[which] && GetObjectW(m_icons[which], sizeof info, &info))
            m_iconSizes[which] = SIZE {info.bmWidth, info.bmHeight};
    }
    m_hand = LoadCursorW(module, MAKEINTRESOURCEW(kResourceHandCursor));
    m_state->imageSource = &CEntryFrame::Image;
    // The sound object of the view, with the view as its listener.
    m_player = std::make_unique<Sonvel>();
    Sonvel::AddListener(this);

    WNDCLASSW frameClass {};
    // The window class is registered once and found again by later frames.
    if (!GetClassInfoW(nullptr, kFrameClass, &frameClass)) {
        // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and words could not be
        // followed.
        frameClass.style = CS_DBLCLKS;
        frameClass.lpfnWndProc = &CEntryFrame::Procedure;
        frameClass.lpszClassName = kFrameClass;
        frameClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&frameClass);
    }
    RECT hostRect {};
    GetWindowRect(host, &hostRect);
    const RECT place = saved ? *saved : PlaceBesideHost(hostRect);
    // Made hidden, then shown without taking the activation from the host.
    const DWORD style = (saved ? kCaptionStyle : kBesideStyle) & ~WS_VISIBLE;
    // `this` travels through the creation data to Procedure, which stores it on WM_NCCREATE. As a
    // popup, the window has `host` as its owner and so stays above it.
    m_window = CreateWindowExW(0, kFrameClass, u"Pandrik", style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, host, nullptr, nullptr, this);
    if (!m_window)
        return;
    RECT client {};
    GetClientRect(m_window, &client);
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    // Created hidden; Relayout shows it once an entry is taller than the page.
    m_scrollBar = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD | SBS_VERT,
        client.right - barWidth, 0, barWidth, client.bottom, m_window,
        reinterpret_cast<HMENU>(std::intptr_t(kScrollBarId)), nullptr, nullptr);
    ::ShowWindow(m_window, SW_SHOWNOACTIVATE);
}

CEntryFrame::~CEntryFrame()
{
    // Stopped and closed first; the object calls nothing once it is gone.
    if (m_player) {
        m_player->Stop();
        m_player->Close();
        m_player.reset();
    }
    if (m_window) {
        // Cuts the link first, so messages sent during destruction get default handling and do not
        // reach a frame that is being taken down.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
    // The layout state goes before the bitmaps, because it was handed their handles through Image.
    LayoutFree(m_state.get());
    FreePictures();
    for (HBITMAP icon : m_icons)
        if (icon)
            DeleteObject(icon);
    if (m_hand)
        DestroyCursor(m_hand);
}

void CEntryFrame::FreePictures()
{
    for (ViewPicture& picture : m_pictures)
        if (picture.bitmap)
            DeleteObject(picture.bitmap);
    m_pictures.clear();
}

// Looks a picture up by kind and identifier, and loads it on first use. The pointer is good only
// until the next picture is added or the cache is freed, so the caller copies what it needs at
// once.
const ViewPicture* CEntryFrame::Picture(int kind, const char* identifier)
{
    if (!m_pictureSource || !identifier || !*identifier)
        return nullptr;
    auto found = std::find_if(m_pictures.begin(), m_pictures.end(),
        [&](const ViewPicture& p) { return p.kind == kind && p.identifier == identifier; });
    if (found == m_pictures.end()) {
        ViewPicture made;
        const std::vector<std::uint8_t> bytes = m_pictureSource(kind, identifier);
        std::unique_ptr<IPicture> picture;
        if (!bytes.empty() && OleLoadPicture(bytes, &picture) == S_OK && picture)
            made = RenderPicture(*picture);
        // A picture that could not be loaded is stored too, without a bitmap, so later paints do
        // not fetch and decode it again.
        made.kind = kind;
        made.identifier = identifier;
        m_pictures.push_back(std::move(made));
        found = m_pictures.end() - 1;
    }
    return found->bitmap ? &*found : nullptr;
}

// The layout's image callback. The handles it gives out still belong to the frame and must not be
// deleted by the layout; false means there is no image for the item.
bool CEntryFrame::Image(void* owner, int kind, const char* name, LayoutImage* image)
{
    auto* frame = static_cast<CEntryFrame*>(owner);
    if (!frame || !name)
        return false;
    if (kind == kEmbedSymbol || kind == kEmbedHelp) {
        const ViewPicture* picture = frame->Picture(kind, name);
        if (!picture)
            return false;
        image->bitmap = picture->bitmap;
        image->size = picture->size;
        image->origin = POINT {0, 0};
        return true;
    }
    if (kind != kEmbedApplication)
        return false; // "data" and "pict" draw nothing here
    const std::string_view which(name);
    const int index = which == "pron" ? 0 : which == "pro2" ? 1 : which == "morf" ? 2 : -1;
    if (index < 0 || !frame->m_icons[index])
        return false;
    image->bitmap = frame->m_icons[index];
    image->size = frame->m_iconSizes[index];
    image->origin = POINT {0, 0};
    return true;
}

// WM_SETCURSOR carries no position, so the pointer is asked for and converted to client
// coordinates. False lets the default handling set the arrow of the window class.
bool CEntryFrame::OnSetCursor()
{
    POINT point {};
    GetCursorPos(&point);
    ScreenToClient(m_window, &point);
    std::uint32_t data = 0;
    if (HitTest(point.x, point.y, kHitObjectsOnly, nullptr, &data) == kHitNothing)
        return false;
    SetCursor(m_hand ? m_hand : LoadCursorW(nullptr, IDC_HAND)); // over an active item
    return true;
}

// At least 1, so the line steps and the page size derived from it still work before any text has
// been laid out.
std::int32_t CEntryFrame::LineHeight() const
{
    return std::max<std::int32_t>(m_state->lineHeight, 1);
}

// WS_CAPTION consists of two style bits, so the whole mask is compared; a frame with just one of
// them has no caption.
bool CEntryFrame::HasCaption() const
{
    return m_window && (GetWindowLongW(m_window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

// Does nothing when the caption is already as wanted. Gaining a caption also moves the frame
// beside the host, level with its top, and keeps its size; losing it leaves the frame where it is.
void CEntryFrame::SetCaption(bool caption, HWND host)
{
    if (!m_window || caption == HasCaption())
        return;
    const LONG style = GetWindowLongW(m_window, GWL_STYLE);
    SetWindowLongW(
        m_window, GWL_STYLE, caption ? (style | LONG(WS_CAPTION)) : (style & ~LONG(WS_CAPTION)));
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

// Takes the size from the host as well as the place, so a frame the user has resized becomes a
// square of the host's height again.
void CEntryFrame::MoveBeside(HWND host)
{
    RECT hostRect {};
    if (!m_window || !GetWindowRect(host, &hostRect))
        return;
    const RECT place = PlaceBesideHost(hostRect);
    SetWindowPos(m_window, nullptr, place.left, place.top, place.right - place.left,
        place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEntryFrame::SetEntry(std::u16string_view markup, std::u16string headword)
{
    // Cut inside the buffer with its terminator.
    markup = markup.substr(0, std::min(markup.size(), kEntryViewUnits - 1));
    m_markup.assign(markup.begin(), markup.end());
    m_markup.push_back(u'\0');
    m_headword = std::move(headword);
    // The new entry starts at its top. The old pictures go before Relayout, whose image callback
    // fills the cache anew.
    m_scroll = 0;
    FreePictures();
    Relayout();
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

// The area for text: the client area less the scroll bar while that is visible. Showing or hiding
// the bar therefore changes the line width, and the entry has to be laid out again.
RECT CEntryFrame::PageRect() const
{
    RECT client {};
    if (m_window)
        GetClientRect(m_window, &client);
    if (m_scrollBar && IsWindowVisible(m_scrollBar))
        client.right = std::max<LONG>(client.left, client.right - GetSystemMetrics(SM_CXVSCROLL));
    return client;
}

// Needed after every change of text or window size. With the bar hidden, a page 300 high and
// content 450 high, the first pass shows the bar and the second measures again at the narrower
// width. A bar no longer needed is hidden in the same way. When the bar already fits the need, one
// pass is enough.
void CEntryFrame::Relayout()
{
    m_contentHeight = 0;
    LayoutReset(m_state.get());
    if (!m_window || m_markup.size() <= 1) {
        UpdateScrollBar();
        return;
    }
    // Laid out once with the scroll bar shown when the first pass finds the page too short.
    for (int pass = 0; pass < 2; ++pass) {
        const RECT page = PageRect();
        const HDC dc = GetDC(m_window);
        LayoutBeginPaint(m_state.get(), &page, dc);
        // Heights are measured from the top of the entry; Paint and HitTest set the real scroll
        // position themselves.
        m_state->scrollY = 0;
        LayoutReset(m_state.get());
        m_body = LayoutReadEntryHeader(m_state.get(), m_markup.data());
        m_contentHeight = LayoutEntry(m_state.get(), m_markup.data(), m_body, kLayoutFirstPass);
        // Unbound before ReleaseDC, so the state does not hold on to a context that has been given
        // back.
        LayoutBeginPaint(m_state.get(), nullptr, nullptr);
        ReleaseDC(m_window, dc);
        const bool needsBar = m_contentHeight > page.bottom - page.top;
        const bool barShown = m_scrollBar && IsWindowVisible(m_scrollBar);
        if (needsBar == barShown || !m_scrollBar)
            break;
        ::ShowWindow(m_scrollBar, needsBar ? SW_SHOWNA : SW_HIDE);
    }
    UpdateScrollBar();
}

// Fits the bar to the measured height and brings m_scroll back into range. When everything fits,
// the bar is hidden and the position returns to 0.
void CEntryFrame::UpdateScrollBar()
{
    if (!m_scrollBar)
        return;
    const RECT page = PageRect();
    const std::int32_t height = page.bottom - page.top;
    const bool needed = m_contentHeight > height;
    if (!needed) {
        ::ShowWindow(m_scrollBar, SW_HIDE);
        m_scroll = 0;
        return;
    }
    RECT client {};
    GetClientRect(m_window, &client);
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    MoveWindow(m_scrollBar, client.right - barWidth, 0, barWidth, client.bottom, FALSE);
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = m_contentHeight;
    info.nPage = UINT(std::max<std::int32_t>(height - LineHeight(), 1));
    info.nPos = m_scroll;
    SetScrollInfo(m_scrollBar, SB_CTL, &info, TRUE);
    // Read back because the bar limits the position to its range, for example after the window has
    // grown taller.
    m_scroll = GetScrollPos(m_scrollBar, SB_CTL);
    ::ShowWindow(m_scrollBar, SW_SHOWNA);
}

// Callers may pass positions outside the range, as SB_LINEUP at the top does: the bar limits them,
// and the limited value is kept. Without an actual change nothing is repainted.
void CEntryFrame::ScrollTo(std::int32_t position)
{
    if (!m_scrollBar || !IsWindowVisible(m_scrollBar))
        return;
    SetScrollPos(m_scrollBar, SB_CTL, position, TRUE);
    const std::int32_t clamped = GetScrollPos(m_scrollBar, SB_CTL);
    if (clamped == m_scroll)
        return;
    m_scroll = clamped;
    InvalidateRect(m_window, nullptr, FALSE);
}

void CEntryFrame::OnVScroll(int request)
{
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    // SIF_ALL includes nTrackPos, the full 32-bit thumb position; the scroll message itself
    // carries only 16 bits of it.
    info.fMask = SIF_ALL;
    GetScrollInfo(m_scrollBar, SB_CTL, &info);
    const std::int32_t line = LineHeight();
    const std::int32_t page = std::int32_t(info.nPage);
    switch (request) {
    case SB_LINEUP:
        ScrollTo(m_scroll - line);
        break;
    case SB_LINEDOWN:
        ScrollTo(m_scroll + line);
        break;
    case SB_PAGEUP:
        ScrollTo(m_scroll - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(m_scroll + page);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(info.nTrackPos);
        break;
    case SB_TOP:
        ScrollTo(0);
        break;
    case SB_BOTTOM:
        // Past the furthest position, so ScrollTo settles on the last page.
        ScrollTo(info.nMax);
        break;
    default:
        break;
    }
}

// Takes client coordinates and answers the kind of item there. `word` may be null; otherwise it
// must have room for kLayoutHitWordUnits units.
int CEntryFrame::HitTest(int x, int y, std::uint32_t flags, WCHAR* word, std::uint32_t* data)
{
    if (m_markup.size() <= 1)
        return kHitNothing;
    const HDC dc = GetDC(m_window);
    const RECT page = PageRect();
    LayoutBeginPaint(m_state.get(), &page, dc);
    m_state->scrollY = m_scroll;
    // The layout counts from the top of the entry, so the scroll position is added: a click at 40
    // in a page scrolled by 200 tests 240.
    const int hit = LayoutHitTest(
        m_state.get(), x, y + m_scroll, flags, word, word ? kLayoutHitWordUnits : 0, data);
    LayoutBeginPaint(m_state.get(), nullptr, nullptr);
    ReleaseDC(m_window, dc);
    return hit;
}

void CEntryFrame::OnDoubleClick(int x, int y)
{
    if (GetKeyState(VK_MENU) < 0)
        return; // with Alt held a double click only selects
    WCHAR word[kLayoutHitWordUnits] = {};
    std::uint32_t data = 0;
    // The first press of a double click has already gone through OnClick as WM_LBUTTONDOWN, so
    // here only the word matters.
    const int hit = HitTest(x, y, kHitSingleWord, word, &data);
    if ((hit == kHitWord || hit == kHitWordOfClass1) && word[0] && m_follow)
        m_follow(word);
}

// Asks for objects only, so plain text does not react, and of the objects only the pronunciation
// icon does.
void CEntryFrame::OnClick(int x, int y)
{
    std::uint32_t data = 0;
    const int hit = HitTest(x, y, kHitObjectsOnly, nullptr, &data);
    if (hit == kObjectPronunciation)
        PlayEntrySound();
}

void CEntryFrame::PlayEntrySound()
{
    if (!m_player || !m_soundSource)
        return;
    // The player has to let go of the previous sound before m_sound is replaced, since it was
    // opened on those very bytes.
    m_player->Stop();
    m_player->Close();
    m_playing = false;
    m_sound = m_soundSource();
    if (m_sound.empty())
        return;
    // Points into m_sound without copying, so m_sound must stay unchanged until the player is
    // closed.
    m_soundBuffer = SndBuffer {0, std::uint32_t(m_sound.size()), m_sound.data()};
    if (m_player->OpenBuffer(&m_soundBuffer) == kSonvelOk && m_player->Play(0, 0) == kSonvelOk)
        m_playing = true;
}

// Called through the listener registered in the constructor. It closes the player, so the finished
// sound no longer holds it open.
void CEntryFrame::OnPlayingFinished()
{
    if (m_player)
        m_player->Close();
    m_playing = false;
    ++m_playsFinished;
}

LRESULT CEntryFrame::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* frame = reinterpret_cast<CEntryFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE, or after the destructor has cleared the pointer,
    // find no frame and get default handling.
    if (!frame)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        frame->Paint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased, as Paint fills the whole page itself; erasing first
        // would flicker.
        return 1;
    case WM_SIZE:
        // WM_SIZE also comes while CreateWindowExW is still running and m_window is not yet set;
        // laying out has to wait until then.
        if (frame->m_window == window) {
            frame->Relayout();
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_VSCROLL:
        frame->OnVScroll(LOWORD(wParam));
        return 0;
    case WM_SETCURSOR:
        // A child such as the scroll bar passes this message up to its parent, so wParam is
        // checked to leave its cursor alone, as is the window's border.
        if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT
            && frame->OnSetCursor())
            return TRUE;
        break;
    case WM_LBUTTONDOWN:
        frame->OnClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        frame->OnDoubleClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CEntryFrame::Paint()
{
    PAINTSTRUCT paint {};
    const HDC dc = BeginPaint(m_window, &paint);
    if (!dc)
        return;
    const RECT page = PageRect();
    // At least one pixel each way, so a bitmap can be made even when the window has shrunk to
    // nothing.
    const int width = std::max<LONG>(page.right - page.left, 1);
    const int height = std::max<LONG>(page.bottom - page.top, 1);
    // Drawn into a memory bitmap, then copied in one piece.
    const HDC memory = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    const RECT all {0, 0, width, height};
    const HBRUSH white = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(memory, &all, white);
    DeleteObject(white);
    if (m_markup.size() > 1) {
        // The restart points of the first pass stay: a scrolled page starts at the last one
        // above it.
        LayoutBeginPaint(m_state.get(), &all, memory);
        m_state->scrollY = m_scroll;
        // The header is read again on each paint because LayoutEntry takes its result, just as in
        // Relayout.
        m_body = LayoutReadEntryHeader(m_state.get(), m_markup.data());
        LayoutEntry(m_state.get(), m_markup.data(), m_body, kLayoutRecordItems);
        LayoutBeginPaint(m_state.get(), nullptr, nullptr);
    }
    BitBlt(dc, page.left, page.top, width, height, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the memory context before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(m_window, &paint);
}
