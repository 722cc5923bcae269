// The paint chain of a component: what lies behind it, its background of colour or image parts,
// its content, the default-button frame, the border and the keyboard focus mark; and its back
// buffer.

#include "toolkit/core/CKvContainer.h"

#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiOwner.h"
#include "platform/mfc/Wnd.h"
#include "toolkit/core/CKvContainerPaintSite.h"
#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/core/CKvWndSettings.h"

#include <algorithm>
#include <array>

namespace {

using Parts = std::array<CKvImageIcon*, 9>;

// A missing part counts as 0 wide, so the layouts below need no null checks and the neighbouring
// parts close up over its place.
INT WidthOf(const CKvImageIcon* part)
{
    return part ? part->GetWidth() : 0;
}

INT HeightOf(const CKvImageIcon* part)
{
    return part ? part->GetHeight() : 0;
}

// Draws a part once at its natural size, or nothing when the part is missing.
void PaintAt(CDC* dc, CKvImageIcon* part, INT x, INT y)
{
    if (part)
        part->Paint(dc, x, y, part->GetWidth(), part->GetHeight(), 0, 0);
}

void PaintOver(CDC* dc, CKvImageIcon* part, INT left, INT top, INT right, INT bottom, bool buffered)
{
    if (part)
        part->PaintTiled(dc, left, top, right, bottom, buffered);
}

// Drawn once scaled when smaller than its space, else spread over it.
// The look a component paints: the one its settings getter gives (a two-state button's look in
// force), unless that look has no state of its own; then the component's settings.
const CKvWndSettings* PaintedLook(const CKvWndSettings* inForce, const CKvWndSettings* own)
{
    // A state mask of 0 means the look defines no state, so painting from it would find nothing to
    // draw.
    return inForce && inForce->GetStateMask() != 0 ? inForce : own;
}

// With scale set, the part is drawn once at the size of the space; otherwise it is tiled over the
// space. The caller decides by comparing sizes, and a missing part draws nothing.
void PaintScaledOrOver(CDC* dc, CKvImageIcon* part, const RECT& space, bool scale, bool buffered)
{
    if (!part)
        return;
    if (scale)
        part->Paint(
            dc, space.left, space.top, space.right - space.left, space.bottom - space.top, 0, 0);
    else
        part->PaintTiled(dc, space.left, space.top, space.right, space.bottom, buffered);
}

} // namespace

void CKvContainer::SetDoubleBuffered(bool on)
{
    m_doubleBuffered = on;
    // Turning buffering off frees the buffer at once, while turning it on again keeps one that
    // already exists.
    if (!on)
        m_backBuffer.reset();
    else if (!m_backBuffer)
        m_backBuffer = std::make_unique<CKvBackPersDC>(m_paintSite.get());
}

// The used buffer is replaced by a fresh one rather than by null, because PaintWindow paints
// straight to the target when m_backBuffer is empty. The layout is asked to release its buffers
// even when this component keeps its own.
bool CKvContainer::ReleaseBackBuffer()
{
    // The buffer a paint is drawing on stays until the paint ends.
    if (m_doubleBuffered && m_backBuffer && m_backBuffer->GetBackBuffer() && !m_painting)
        m_backBuffer = std::make_unique<CKvBackPersDC>(m_paintSite.get());
    if (m_layout)
        m_layout->ReleaseBackBuffers();
    return true;
}

void CKvContainer::BeforeBackBufferCopy(CDC*)
{
}

// Paints the component into its back buffer if it has one, else directly on the target. EndPaint
// must follow the whole chain, as the buffer has to be complete before it is shown.
void CKvContainer::PaintWindow(CDC* target)
{
    // The earlier value is restored at the end, so a nested paint does not clear the flag while
    // the outer one still runs; ReleaseBackBuffer relies on it.
    const bool wasPainting = m_painting;
    m_painting = true;
    if (m_doubleBuffered && m_backBuffer) {
        m_backBuffer->BeginPaint(target);
        PaintWithBackground(m_backBuffer.get(), nullptr);
        m_backBuffer->EndPaint();
    } else {
        PaintWithBackground(target, nullptr);
    }
    m_painting = wasPainting;
    // DrawFocusMark stored the DC of this paint, which must not be used once the paint is over.
    m_currentDc = nullptr;
}

// Paints from back to front, so the order of the calls decides what covers what. An offset names
// the point of this component that should land at the DC's (0, 0): with (10, 20) the origin
// becomes (-10, -20), and the pixel at (10, 20) is drawn at the top left.
void CKvContainer::PaintWithBackground(CDC* dc, const POINT* offset)
{
    if (!dc)
        return;
    const POINT previous = offset ? dc->SetViewportOrg(-offset->x, -offset->y) : POINT {0, 0};
    if (IsTransparent())
        PaintBehind(dc, offset);
    PaintBackground(dc);
    PaintComponent(dc);
    DrawFocusMark(dc, false, 0, 0);
    // Back to the origin of the paint this one is nested in, not to (0, 0).
    if (offset)
        dc->SetViewportOrg(previous.x, previous.y);
}

// Fills a transparent component with what its parent shows there. It copies from the parent's back
// buffer when that holds a picture, and otherwise has the parent paint itself into this DC,
// shifted to match.
void CKvContainer::PaintBehind(CDC* dc, const POINT* offset)
{
    const HWND window = OwnerWindow();
    if (!IsWindow(window))
        return;
    CKvContainer* parent = FromWindow(::GetParent(window));
    RECT client;
    GetClientRect(&client);
    if (parent && parent->IsDoubleBuffered() && parent->GetBackBuffer()) {
        const HWND parentWindow = parent->OwnerWindow();
        // Without a memory DC the parent has nothing to copy yet, so it is made to paint now;
        // UpdateWindow does not wait for the message queue. The buffer is fetched again afterwards
        // because that paint may have changed it.
        if (!parent->GetBackBuffer()->GetMemoryDC()) {
            InvalidateRect(parentWindow, nullptr, TRUE);
            UpdateWindow(parentWindow);
        }
        // A parent that could not paint (hidden, empty) is repainted here instead.
        CKvBackPersDC* buffer = parent->GetBackBuffer();
        if (buffer && buffer->GetMemoryDC()) {
            // The child's top left in parent coordinates is where the copy starts: a child placed
            // at (30, 40) copies from (30, 40) of the parent's buffer.
            POINT origin {0, 0};
            MapWindowPoints(window, parentWindow, &origin, 1);
            CKvGUIUtils::BitBlt(dc, 0, 0, client.right - client.left, client.bottom - client.top,
                buffer, origin.x, origin.y);
            return;
        }
    }
    if (!parent)
        return;
    MapWindowPoints(window, parent->OwnerWindow(), reinterpret_cast<POINT*>(&client), 2);
    POINT at {client.left, client.top};
    // SetViewportOrg sets an absolute origin, so the shift already in force must be added. A child
    // at (30, 40) painted with offset (5, 0) has its parent paint from (35, 40). A transparent
    // parent carries the sum on to its own parent.
    if (offset) {
        at.x += offset->x;
        at.y += offset->y;
    }
    parent->PaintWithBackground(dc, &at);
}

void CKvContainer::PaintTree(CDC* dc, const POINT* offset)
{
    PaintWithBackground(dc, offset);
    // The component is painted before its children, so they appear on top. The walk stays on one
    // level, and the recursion goes down.
    for (CKvContainer* child = GetFirstChild(); child; child = child->GetNextSibling(false))
        child->PaintTree(dc, offset);
}

bool CKvContainer::OnEraseBackground(CDC*)
{
    // Reports the erase as handled, since PaintBackground covers the area during the paint; a
    // separate erase before it would flicker.
    return true;
}

void CKvContainer::PaintComponent(CDC*)
{
}

// Chooses the look, the state and the layout mode, then fills with colour, draws image parts, or
// does both. A component without settings gets no background.
void CKvContainer::PaintBackground(CDC* dc)
{
    if (!dc || !m_settings)
        return;
    RECT client;
    GetClientRect(&client);
    INT state = GetLookState();
    // A component with more than one look (a two-state button) paints the one in force, in the
    // states that look has.
    const CKvWndSettings* look = PaintedLook(GetSettings(), m_settings);
    if (look != m_settings && state != kNoImageLook) {
        const INT visual = GetVisualState();
        state = 0;
        // The current visual state is tried first, then 0 to 3 in order. If it is 2 and the look
        // has only states 1 and 3, the tries are 2, 0, 1 and state 1 is painted. If none matches,
        // state stays 0.
        for (const INT candidate : {visual, 0, 1, 2, 3})
            if (look->HasStateBit(candidate)) {
                state = candidate;
                break;
            }
    }
    const auto background = [&](INT at) {
        return look != m_settings ? look->GetBackground(at) : GetBackground(at);
    };
    // The look's own mode wins unless it is 0, in which case the component's layout applies.
    const INT mode = look != m_settings && look->GetImageMode() != 0 ? look->GetImageMode()
                                                                      : GetImageLayout();
    // Mode 0 is colour only. A transparent component skips the fill, which would hide what
    // PaintBehind has just drawn. The state without an image look borrows the colour of state 0.
    if (mode == 0) {
        if (IsTransparent())
            return;
        if (state == kNoImageLook)
            state = 0;
        if (CKvColor* colour = background(state))
            CKvGUIUtils::FillRect(dc, &client, colour);
        return;
    }
    // An unknown mode, or the state without an image look, paints nothing here, not even the
    // colour.
    if (mode < 1 || mode > 7 || state == kNoImageLook)
        return;
    if (m_paintBackgroundColor)
        if (CKvColor* colour = background(state))
            CKvGUIUtils::FillRect(dc, &client, colour);
    PaintImageBackground(dc, mode, state, client);
}

void CKvContainer::PaintImageBackground(CDC* dc, INT mode, INT state, const RECT& client)
{
    const CKvWndSettings* look = PaintedLook(GetSettings(), m_settings);
    Parts p {};
    // Parts are numbered row by row: 0 is the top left, 1 the top edge, 4 the centre, 5 the right
    // edge and 8 the bottom right.
    for (INT i = 0; i < 9; ++i)
        p[i] = look->GetImagePart(i / 3, i % 3, state);
    const bool buffered = m_doubleBuffered;
    const LONG left = client.left;
    LONG top = client.top;
    LONG right = client.right;
    LONG bottom = client.bottom;
    switch (mode) {
    case 1:
        // The centre part is drawn at the client size but never below its own: in a client 100
        // wide, a part 40 wide is drawn 100 wide and one 200 wide stays at 200.
        if (p[4])
            p[4]->Paint(dc, 0, 0, std::max<INT>(WidthOf(p[4]), right - left),
                std::max<INT>(HeightOf(p[4]), bottom - top), 0, 0);
        break;
    case 2:
        PaintOver(dc, p[4], left, top, right, bottom, buffered);
        break;
    case 3:
        // Four corners and a centred middle part, all at natural size. In a client 100 wide, a
        // middle part 20 wide starts at 50 - 10 = 40.
        PaintAt(dc, p[0], 0, 0);
        PaintAt(dc, p[2], right - WidthOf(p[2]), 0);
        PaintAt(dc, p[6], 0, bottom - HeightOf(p[6]));
        PaintAt(dc, p[8], right - WidthOf(p[8]), bottom - HeightOf(p[8]));
        PaintAt(dc, p[4], left + (right - left) / 2 - WidthOf(p[4]) / 2,
            top + (bottom - top) / 2 - HeightOf(p[4]) / 2);
        break;
    case 4:
        // A vertical strip: the middle part is tiled between the two caps, no wider than itself.
        // With a height of 100 and caps of 10 and 15, the middle covers 10 to 85, and the lower
        // cap is placed at the already reduced bottom, 85.
        top += HeightOf(p[1]);
        bottom -= HeightOf(p[7]);
        PaintOver(
            dc, p[4], left, top, std::min<LONG>(right, left + WidthOf(p[4])), bottom, buffered);
        PaintAt(dc, p[1], 0, 0);
        PaintAt(dc, p[7], 0, bottom);
        break;
    case 6: {
        // The same strip laid horizontally, with parts 3 and 5 as caps and the middle part no
        // higher than itself.
        LONG newLeft = left + WidthOf(p[3]);
        right -= WidthOf(p[5]);
        PaintOver(
            dc, p[4], newLeft, top, right, std::min<LONG>(bottom, top + HeightOf(p[4])), buffered);
        PaintAt(dc, p[3], 0, 0);
        PaintAt(dc, p[5], right, 0);
        break;
    }
    case 5:
    case 7:
        // Modes 5 and 7 share the nine-part frame; only mode 7 scales parts smaller than their
        // space.
        PaintNineParts(dc, p, client, mode == 7);
        break;
    default:
        break;
    }
}

void CKvContainer::PaintNineParts(
    CDC* dc, const std::array<CKvImageIcon*, 9>& p, const RECT& client, bool scaleWhenSmaller)
{
    const bool buffered = m_doubleBuffered;
    const LONG left = client.left;
    const LONG top = client.top;
    const LONG right = client.right;
    const LONG bottom = client.bottom;
    PaintAt(dc, p[0], 0, 0);
    PaintAt(dc, p[2], right - WidthOf(p[2]), 0);
    PaintAt(dc, p[6], 0, bottom - HeightOf(p[6]));
    PaintAt(dc, p[8], right - WidthOf(p[8]), bottom - HeightOf(p[8]));
    // An edge runs between its two corners and takes its thickness from its own part. In a client
    // 200 wide with corners 10 wide, the top edge covers 10 to 190.
    const RECT topEdge {left + WidthOf(p[0]), top, right - WidthOf(p[2]), HeightOf(p[1])};
    const RECT leftEdge {left, HeightOf(p[0]), WidthOf(p[3]), bottom - HeightOf(p[6])};
    const RECT centre {
        left + WidthOf(p[3]), HeightOf(p[1]), right - WidthOf(p[5]), bottom - HeightOf(p[7])};
    const RECT rightEdge {right - WidthOf(p[5]), HeightOf(p[2]), right, bottom - HeightOf(p[8])};
    const RECT bottomEdge {
        left + WidthOf(p[6]), bottom - HeightOf(p[7]), right - WidthOf(p[8]), bottom};
    auto narrower = [](const CKvImageIcon* part, const RECT& space) {
        return WidthOf(part) < space.right - space.left;
    };
    auto lower = [](const CKvImageIcon* part, const RECT& space) {
        return HeightOf(part) < space.bottom - space.top;
    };
    // The top and bottom edges are scaled by comparing widths alone, while the centre must be
    // smaller in both directions. The left and right edges are tiled in both modes.
    PaintScaledOrOver(dc, p[1], topEdge, scaleWhenSmaller && narrower(p[1], topEdge), buffered);
    PaintOver(dc, p[3], leftEdge.left, leftEdge.top, leftEdge.right, leftEdge.bottom, buffered);
    PaintScaledOrOver(dc, p[4], centre,
        scaleWhenSmaller && narrower(p[4], centre) && lower(p[4], centre), buffered);
    PaintOver(dc, p[5], rightEdge.left, rightEdge.top, rightEdge.right, rightEdge.bottom, buffered);
    PaintScaledOrOver(
        dc, p[7], bottomEdge, scaleWhenSmaller && narrower(p[7], bottomEdge), buffered);
}

void CKvContainer::DrawFocusMark(CDC* dc, bool skipBorder, INT dx, INT dy)
{
    if (!dc)
        return;
    RECT rect;
    GetClientRect(&rect);
    // Set before the border paints, because the border can ask the paint site for the current DC.
    m_currentDc = dc;
    rect.left += dx;
    rect.top += dy;
    if (!skipBorder && m_border)
        m_border->PaintRect(m_paintSite.get(), rect.left, rect.top, rect.right, rect.bottom);
    const HDC hdc = dc->GetSafeHdc();
    // Drawn after the border, so the one-pixel black frame lies over its outermost pixels.
    if (m_defaultButton) {
        const RegionOwner frame(
            CKvGUIUtils::CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom));
        const BrushOwner black(::CreateSolidBrush(0));
        ::FrameRgn(hdc, frame.Get(), black.Get(), 1, 1);
    }
    if (!IsFocusTraversable() || !HasFocus() || !IsFocusMarkShown())
        return;
    const INT inset = FindUIDefault(u"ui.focus.insets").AsNumber();
    CKvColor* colour = FindUIDefault(u"ui.focus.color").AsColor();
    const PenOwner pen(::CreatePen(FindUIDefault(u"ui.focus.style").AsNumber(),
        FindUIDefault(u"ui.focus.width").AsNumber(), colour ? colour->GetColor() : 0));
    // The pen is selected out again (the saved state restored) before its owner deletes it.
    const SavedDc saved(hdc);
    ::SelectObject(hdc, pen.Get());
    ::SetBkMode(hdc, TRANSPARENT);
    // Polyline does not close a figure, so the first corner is repeated. With an inset of 2 in a
    // client of 100 by 30, the corners are (2, 2), (98, 2), (98, 28) and (2, 28).
    const std::array<POINT, 5> points {{{rect.left + inset, rect.top + inset},
        {rect.right - inset, rect.top + inset}, {rect.right - inset, rect.bottom - inset},
        {rect.left + inset, rect.bottom - inset}, {rect.left + inset, rect.top + inset}}};
    ::Polyline(hdc, points.data(), static_cast<int>(points.size()));
}

// The UI default decides: 1 shows the mark only while the component's state bit asks for it, 2
// always shows it, and other values hide it.
bool CKvContainer::IsFocusMarkShown() const
{
    switch (FindUIDefault(u"ui.focus.draw").AsNumber()) {
    case 1:
        return (m_stateBits & kFocusMarkWanted) != 0;
    case 2:
        return true;
    default:
        return false;
    }
}

// Draws straight on the window outside a normal paint, leaving out the border. Nothing beneath is
// repainted, so this can add a mark but not remove one.
void CKvContainer::RepaintFocusMark()
{
    if (!IsFocusMarkShown() || !m_owner || !IsWindow(OwnerWindow()))
        return;
    CClientDC dc(m_owner);
    DrawFocusMark(&dc, true, 0, 0);
}
