// The edit's view: measuring, mapping between characters and points, fitting the scrolled view
// to the caret, the caret and painting.
#include "toolkit/controls/CKvEdit.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvIcon.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"

namespace {

constexpr COLORREF kUnfocusedSelection = RGB(220, 220, 220);
constexpr COLORREF kUnfocusedSelectedText = RGB(0, 0, 0);
// Kept free right of the last visible character when the view is scrolled to it.
constexpr INT kRightMargin = 2;

COLORREF ColourOr(const CKvColor* colour, COLORREF fallback)
{
    return colour ? colour->GetColor() : fallback;
}

// Floor division: a point left of the origin belongs to the character before it.
INT FloorDivide(INT value, INT divisor)
{
    const INT quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The window's own DC for the length of a caret paint.
class WindowDc {
public:
    explicit WindowDc(HWND window)
        : m_window(window)
    {
        m_dc.Attach(::GetDC(window));
    }
    ~WindowDc() { ::ReleaseDC(m_window, m_dc.Detach()); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    CDC* Get() { return &m_dc; }

private:
    HWND m_window;
    CDC m_dc;
};

} // namespace

// ---- Measuring ------------------------------------------------------------------------------

RECT CKvEdit::ContentRect() const
{
    RECT content {};
    GetContentRect(&content, 0, nullptr);
    return content;
}

INT CKvEdit::ContentWidth() const
{
    const RECT content = ContentRect();
    return std::max(0, INT(content.right - content.left));
}

INT CKvEdit::StarWidth() const
{
    SIZE size {};
    CKvGUIUtils::GetTextExtent(u"*", 1, TextFont(), nullptr, &size);
    return std::max<INT>(1, size.cx); // a font without a visible "*" must not divide by zero
}

INT CKvEdit::Width(INT from, INT to) const
{
    if (to < from)
        return -Width(to, from);
    if (to == from)
        return 0;
    if (m_password)
        return CharacterCount(from, to) * StarWidth();
    SIZE size {};
    CKvGUIUtils::GetTextExtent(m_text.data() + from, to - from, TextFont(), nullptr, &size);
    return size.cx;
}

void CKvEdit::CharToPoint(INT index, POINT* point, bool absolute)
{
    if (!point)
        return;
    const RECT content = ContentRect();
    index = std::clamp(index, 0, INT(m_text.size()));
    point->x = content.left
        + (absolute ? Width(0, index) : Width(m_firstVisible, index) - m_pixelOffset);
    point->y = content.top;
}

INT CKvEdit::PointToChar(POINT point, bool absolute)
{
    const INT length = INT(m_text.size());
    const INT origin = absolute ? 0 : std::min(m_firstVisible, length);
    const INT x = INT(point.x - ContentRect().left) + (absolute ? 0 : m_pixelOffset);
    if (m_password) {
        INT index = origin;
        INT steps = FloorDivide(x, StarWidth());
        for (; steps > 0 && index < length; --steps)
            index = NextCharacter(index);
        for (; steps < 0 && index > 0; ++steps)
            index = PreviousCharacter(index);
        return index;
    }
    // Widths of 1, 2, 4, ... characters from the origin until one passes x, then halving between
    // the last two: O(log n) measurements for a click anywhere in a long text.
    const bool forward = x >= 0;
    const INT limit = forward ? length - origin : origin;
    const INT target = forward ? x : -x;
    const auto widthOf = [&](INT count) {
        return forward ? Width(origin, origin + count) : Width(origin - count, origin);
    };
    INT fits = 0; // the largest count known to fit
    INT tooWide = -1; // a count known not to fit
    for (INT count = 1;; count *= 2) {
        const INT bounded = std::min(count, limit);
        if (bounded <= fits)
            break;
        if (widthOf(bounded) > target) {
            tooWide = bounded;
            break;
        }
        fits = bounded;
        if (bounded == limit)
            break;
    }
    if (tooWide != -1) {
        while (tooWide - fits > 1) {
            const INT middle = fits + (tooWide - fits) / 2;
            if (widthOf(middle) > target)
                tooWide = middle;
            else
                fits = middle;
        }
    }
    if (forward)
        return Aligned(origin + fits);
    return Aligned(std::max(0, origin - fits - 1));
}

// ---- Fitting the view -----------------------------------------------------------------------

void CKvEdit::RecomputeLastVisible()
{
    const RECT content = ContentRect();
    const INT atEdge = PointToChar(POINT {content.right, content.top}, false);
    m_lastVisible = std::min(NextCharacter(atEdge), INT(m_text.size()));
}

void CKvEdit::ScrollToLastVisible()
{
    // The first visible character is the one under (position of lastVisible - width), that is the
    // last one from which the text up to lastVisible is at least as wide as the view. Searched
    // back from lastVisible by doubling then halving, so typing at the end of a long text measures
    // about a view's width, not the whole text.
    const INT width = ContentWidth();
    INT narrower = 0; // a count back from lastVisible known to be narrower than the view
    INT wideEnough = -1; // a count known to be at least as wide
    for (INT count = 1;; count *= 2) {
        const INT bounded = std::min(count, m_lastVisible);
        if (bounded <= narrower)
            break;
        if (Width(m_lastVisible - bounded, m_lastVisible) >= width) {
            wideEnough = bounded;
            break;
        }
        narrower = bounded;
    }
    if (wideEnough == -1) {
        m_firstVisible = 0; // the whole text up to lastVisible fits
    } else {
        while (wideEnough - narrower > 1) {
            const INT middle = narrower + (wideEnough - narrower) / 2;
            if (Width(m_lastVisible - middle, m_lastVisible) >= width)
                wideEnough = middle;
            else
                narrower = middle;
        }
        m_firstVisible = Aligned(m_lastVisible - wideEnough);
    }
    m_pixelOffset = std::max(0, Width(m_firstVisible, m_lastVisible) - width + kRightMargin);
}

void CKvEdit::FitView(Fit mode)
{
    if (!m_hWnd)
        return;
    const INT length = INT(m_text.size());
    m_lastVisible = std::min(m_lastVisible, length);
    m_firstVisible = std::min(m_firstVisible, length);
    switch (mode) {
    case Fit::KeepCaretVisible:
        if (m_caret <= m_firstVisible) {
            m_firstVisible = m_caret;
            m_pixelOffset = 0;
            RecomputeLastVisible();
        } else if (m_caret >= m_lastVisible) {
            m_lastVisible = m_caret;
            ScrollToLastVisible();
        }
        break;
    case Fit::AfterInsertion:
        RecomputeLastVisible();
        if (m_caret >= m_lastVisible) {
            m_lastVisible = m_caret;
            ScrollToLastVisible();
        }
        break;
    case Fit::KeepCaretOnScreen: {
        const RECT content = ContentRect();
        POINT caretAbsolute {};
        POINT endAbsolute {};
        CharToPoint(m_caret, &caretAbsolute, true);
        CharToPoint(length, &endAbsolute, true);
        INT screenX = m_caretPoint.x;
        // Space that would stay empty at the right is taken up by moving the text right.
        const INT emptyRight
            = INT(content.right) - (screenX + INT(endAbsolute.x) - INT(caretAbsolute.x));
        if (emptyRight > 0)
            screenX += emptyRight;
        INT scroll = INT(caretAbsolute.x) - screenX;
        if (scroll < 0) {
            screenX = caretAbsolute.x;
            scroll = 0;
        }
        m_firstVisible = PointToChar(POINT {content.left + scroll, content.top}, true);
        m_pixelOffset = INT(content.left) + Width(m_firstVisible, m_caret) - screenX;
        m_lastVisible = std::min(
            NextCharacter(
                PointToChar(POINT {content.left + scroll + ContentWidth(), content.top}, true)),
            length);
        if (m_caret >= m_lastVisible) {
            m_lastVisible = m_caret;
            ScrollToLastVisible();
        }
        break;
    }
    }
    UpdateCaretPoint();
}

// ---- Caret ----------------------------------------------------------------------------------

CKvIcon* CKvEdit::CaretImage() const
{
    CKvIcon* image = FindUIDefault(u"edit.text.input_cursor").AsIcon();
    return image && image->IsValid() ? image : nullptr;
}

RECT CKvEdit::GetCaretRect()
{
    const RECT content = ContentRect();
    const CKvIcon* image = CaretImage();
    const INT width = image ? image->GetWidth() : GetScreenScale();
    const INT height = image ? image->GetHeight() : INT(content.bottom - content.top);
    INT x = m_caretPoint.x;
    if (x + width > content.right)
        x = INT(content.right) - width;
    x = std::max(x, INT(content.left));
    return RECT {x, content.top, x + width, content.top + height};
}

void CKvEdit::UpdateCaretPoint()
{
    const POINT previous = m_caretPoint;
    CharToPoint(m_caret, &m_caretPoint, false);
    if (!HasFocus() || !m_hWnd)
        return;
    // A caret already painted moves with the point: erased where it was, drawn where it is.
    if (m_caretShown && (previous.x != m_caretPoint.x || previous.y != m_caretPoint.y)) {
        const POINT now = m_caretPoint;
        m_caretPoint = previous;
        DrawCaret(nullptr);
        m_caretPoint = now;
        DrawCaret(nullptr);
    }
    const RECT caret = GetCaretRect();
    ::SetCaretPos(caret.left, caret.top);
}

void CKvEdit::DrawCaret(CDC* dc)
{
    if (!m_hWnd)
        return;
    if (!dc) {
        WindowDc own(m_hWnd);
        DrawCaret(own.Get());
        return;
    }
    const RECT caret = GetCaretRect();
    const INT width = caret.right - caret.left;
    const INT height = caret.bottom - caret.top;
    if (CKvIcon* image = CaretImage())
        image->Paint(dc, caret.left, caret.top, width, height, 0, 0);
    else
        ::PatBlt(dc->GetSafeHdc(), caret.left, caret.top, width, height, DSTINVERT);
}

void CKvEdit::ShowCaret()
{
    if (!m_caretShown) {
        m_caretShown = true;
        DrawCaret(nullptr);
    }
    if (!m_caretTimer && m_hWnd)
        m_caretTimer = ::SetTimer(m_hWnd, kCaretTimerId, kCaretBlinkMilliseconds, nullptr);
}

void CKvEdit::HideCaret()
{
    if (m_caretShown) {
        m_caretShown = false;
        DrawCaret(nullptr);
    }
    // Also in the off phase of the blinking, or the caret would go on blinking without focus.
    if (m_hWnd)
        ::KillTimer(m_hWnd, kCaretTimerId);
    m_caretTimer = 0;
}

void CKvEdit::ToggleCaret()
{
    m_caretShown = !m_caretShown;
    DrawCaret(nullptr);
}

void CKvEdit::RedrawCaret()
{
    if (m_caretShown)
        DrawCaret(GetCurrentDC());
}

// ---- Painting -------------------------------------------------------------------------------

void CKvEdit::PaintComponent(CDC* dc)
{
    if (!dc)
        return;
    const RECT content = ContentRect();
    CKvFont* font = TextFont();
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(content.left, content.top, content.right, content.bottom);
    dc->SetBkMode(TRANSPARENT);
    ::SetTextAlign(dc->GetSafeHdc(), TA_BASELINE);
    CKvFont* previousFont = CKvGUIUtils::SelectFont(dc, font);
    if (m_descent < 0) {
        SIZE size {};
        CKvGUIUtils::GetTextExtent(u"X", 1, font, dc, &size, &m_descent);
    }
    const INT baseline = INT(content.bottom) - m_descent;
    const INT state = GetLookState();
    const COLORREF foreground = ColourOr(GetForeground(state), RGB(0, 0, 0));
    const auto draw = [&](INT from, INT to, COLORREF colour) {
        if (to <= from)
            return;
        POINT at {};
        CharToPoint(from, &at, false);
        dc->SetTextColor(colour);
        if (m_password) {
            const std::u16string stars(std::size_t(CharacterCount(from, to)), u'*');
            dc->TextOut(at.x, baseline, stars.c_str(), INT(stars.size()));
        } else {
            dc->TextOut(at.x, baseline, m_text.data() + from, to - from);
        }
    };
    const INT first = std::min(m_firstVisible, INT(m_text.size()));
    const INT last = std::clamp(m_lastVisible, first, INT(m_text.size()));
    const INT selectionStart = std::clamp(SelectionStart(), first, last);
    const INT selectionEnd = std::clamp(SelectionEnd(), first, last);
    if (selectionStart == selectionEnd) {
        draw(first, last, foreground);
    } else {
        POINT left {};
        POINT right {};
        CharToPoint(selectionStart, &left, false);
        CharToPoint(selectionEnd, &right, false);
        const bool focused = HasFocus();
        const COLORREF band
            = focused ? ColourOr(GetBackground(2), foreground) : kUnfocusedSelection;
        const COLORREF selectedText = focused
            ? ColourOr(GetForeground(2), ColourOr(GetBackground(state), RGB(255, 255, 255)))
            : kUnfocusedSelectedText;
        const RECT fill {left.x, content.top, right.x, content.bottom};
        dc->FillSolidRect(&fill, band);
        draw(first, selectionStart, foreground);
        draw(selectionStart, selectionEnd, selectedText);
        draw(selectionEnd, last, foreground);
    }
    FinishTextPaint(dc, previousFont, saved, m_caretShown);
}
