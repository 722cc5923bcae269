// The window shape a border gives its component: the outline from the corner radii or the opaque
// pixels of the border image, the area inside the border, and the point test against them.

#include "toolkit/core/CKvContainer.h"

#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvImageIcon.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>

namespace {

struct Radii {
    INT topLeft = 0;
    INT topRight = 0;
    INT bottomLeft = 0;
    INT bottomRight = 0;
};

// The border must not be null; UpdateShape and BuildInnerRegion check for it first.
Radii RadiiOf(const CKvBorderI* border)
{
    Radii radii;
    border->GetCornerRadii(&radii.topLeft, &radii.topRight, &radii.bottomLeft, &radii.bottomRight);
    return radii;
}

// The opaque pixels of the border's image, in the image's own coordinates.
HRGN ImageRegionOf(const CKvBorderI* border)
{
    // The cast gives null for a missing image or one of another type, and the component then gets
    // no region from it.
    const auto* icon = dynamic_cast<const CKvImageIcon*>(border->GetImage());
    return icon ? CKvGUIUtils::CreateImageRgn(icon->GetImage()) : nullptr;
}

// A corner piece: rounded by the radius when it is above 0, its right and bottom then reaching
// further by the platform's round-region correction where the piece touches those sides; square
// without the correction otherwise.
HRGN CornerPiece(INT radius, RECT rect, POINT extend)
{
    if (radius <= 0)
        return CKvGUIUtils::CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    return CKvGUIUtils::CreateRoundRectRgn(
        rect.left, rect.top, rect.right + extend.x, rect.bottom + extend.y, radius - 1, radius - 1);
}

// Builds the window outline as a new region that the caller must own. Equal radii need just one
// piece, while mixed radii need four pieces cut against each other. Square corners at the origin
// return null, since a plain window needs no region.
HRGN OutlineFromRadii(const Radii& r, INT left, INT top, INT right, INT bottom)
{
    const POINT c = CKvGUIUtils::GetRoundRegionCorrection();
    if (r.topLeft == r.topRight && r.topLeft == r.bottomLeft && r.topLeft == r.bottomRight) {
        if (r.topLeft > 0)
            return CornerPiece(r.topLeft, RECT {left, top, right, bottom}, c);
        return left == 0 && top == 0 ? nullptr
                                     : CKvGUIUtils::CreateRectRgn(left, top, right, bottom);
    }
    // Each piece rounds one corner and reaches past the other sides; their intersection rounds
    // exactly the corners asked for.
    const auto half = [](INT radius) { return radius / 2 + 1; };
    // A radius of 10 gives a reach of 10 / 2 + 1 = 6, so the top left piece ends 6 beyond the
    // right and bottom sides. Its other three rounded corners then fall outside the outline and
    // cut nothing off.
    const HRGN pieces[] = {
        r.topLeft > 0 ? CKvGUIUtils::CreateRoundRectRgn(left, top, right + half(r.topLeft),
            bottom + half(r.topLeft), r.topLeft - 1, r.topLeft - 1)
                      : CKvGUIUtils::CreateRectRgn(left, top, right, bottom),
        r.topRight > 0 ? CKvGUIUtils::CreateRoundRectRgn(-half(r.topRight), top, right + c.x,
            bottom + half(r.topRight), r.topRight - 1, r.topRight - 1)
                       : CKvGUIUtils::CreateRectRgn(0, top, right, bottom),
        r.bottomLeft > 0 ? CKvGUIUtils::CreateRoundRectRgn(left, top - half(r.bottomLeft),
            right + half(r.bottomLeft), bottom + c.y, r.bottomLeft - 1, r.bottomLeft - 1)
                         : CKvGUIUtils::CreateRectRgn(left, top, right, bottom),
        r.bottomRight > 0
            ? CKvGUIUtils::CreateRoundRectRgn(-half(r.bottomRight), top - half(r.bottomRight),
                right + c.x, bottom + c.y, r.bottomRight - 1, r.bottomRight - 1)
            : CKvGUIUtils::CreateRectRgn(0, top, right, bottom),
    };
    // The first piece collects the result and goes to the caller; the others are freed as soon as
    // they have been combined.
    for (size_t i = 1; i < std::size(pieces); ++i) {
        const RegionOwner piece(pieces[i]);
        CKvGUIUtils::CombineRgn(pieces[0], pieces[0], piece.Get(), RGN_AND);
    }
    return pieces[0];
}

} // namespace

// Rebuilds one of the two outlines, the second kind being the one used for printing. In image mode
// the rectangle is ignored, because the region comes from the image's pixels in image coordinates.
void CKvContainer::UpdateShape(INT left, INT top, INT right, INT bottom, bool secondKind)
{
    RegionOwner& shape = secondKind ? m_secondShapeRegion : m_shapeRegion;
    shape.Reset();
    // A removed border no longer shapes the window.
    if (!m_border)
        return;
    shape.Reset(m_border->IsImageMode()
            ? ImageRegionOf(m_border)
            : OutlineFromRadii(RadiiOf(m_border), left, top, right, bottom));
}

HRGN CKvContainer::GetShapeRegion(bool secondKind) const
{
    return secondKind ? m_secondShapeRegion.Get() : m_shapeRegion.Get();
}

// A null DC counts as the screen. The component keeps ownership of the region returned.
HRGN CKvContainer::GetShapeRegionFor(CDC* dc) const
{
    return GetShapeRegion(dc && dc->IsPrinting());
}

// Builds the area inside the border as the union of four overlapping pieces, one for each corner.
// Without radii and insets it stays empty, and GetWindowShape falls back to the outline.
void CKvContainer::BuildInnerRegion(INT left, INT top, INT right, INT bottom)
{
    m_innerRegion.Reset();
    if (!m_border)
        return;
    if (m_border->IsImageMode() && m_border->IsImageShape()) {
        m_innerRegion.Reset(ImageRegionOf(m_border));
        return;
    }
    const Radii r = RadiiOf(m_border);
    INT il = 0;
    INT ir = 0;
    INT it = 0;
    INT ib = 0;
    m_border->GetInsets(&il, &ir, &it, &ib);
    // This amount moves the four sides outwards again. With insets of 5 and a value of 2, the area
    // starts at 3 and ends 3 before the right side.
    const INT d = m_border->GetInsetLeft();
    if (r.topLeft == 0 && r.topRight == 0 && r.bottomLeft == 0 && r.bottomRight == 0 && il == 0
        && ir == 0 && it == 0 && ib == 0)
        return;
    const POINT c = CKvGUIUtils::GetRoundRegionCorrection();
    // Takes the larger of two neighbouring radii, so a piece stops short of both roundings on the
    // far side: radii 10 and 4 give 6.
    const auto half = [](INT a, INT b) { return std::max(a, b) / 2 + 1; };
    const RECT topLeft {left + il - d, top + it - d, right - half(r.topRight, r.bottomRight),
        bottom - half(r.bottomLeft, r.bottomRight)};
    const RECT topRight {half(r.topLeft, r.bottomLeft), top + it - d, right + d - ir,
        bottom - half(r.bottomLeft, r.bottomRight)};
    const RECT bottomRight {half(r.topLeft, r.bottomLeft), half(r.topLeft, r.topRight),
        right + d - ir, bottom + d - ib};
    const RECT bottomLeft {left + il - d, half(r.topLeft, r.topRight),
        right - half(r.topRight, r.bottomRight), bottom + d - ib};
    // CombineRgn needs an existing target, so the union starts from an empty region.
    m_innerRegion.Reset(CKvGUIUtils::CreateRectRgn(0, 0, 0, 0));
    // The round-region correction applies only to sides where a piece ends at the outer edge. The
    // top left piece ends inside the area and gets none.
    const struct {
        INT radius;
        RECT rect;
        POINT extend;
    } pieces[] = {{r.topLeft, topLeft, {0, 0}}, {r.topRight, topRight, {c.x, 0}},
        {r.bottomRight, bottomRight, c}, {r.bottomLeft, bottomLeft, {0, c.y}}};
    for (const auto& piece : pieces) {
        const RegionOwner region(CornerPiece(piece.radius, piece.rect, piece.extend));
        CKvGUIUtils::CombineRgn(m_innerRegion.Get(), m_innerRegion.Get(), region.Get(), RGN_OR);
    }
}

// The component still owns the region; callers must not delete it.
HRGN CKvContainer::GetWindowShape() const
{
    return m_innerRegion ? m_innerRegion.Get() : m_shapeRegion.Get();
}

// A given point must already be in client coordinates; null means the present cursor position,
// which is converted from the screen. The test uses the outline, not the inner area, so the border
// counts as inside.
bool CKvContainer::IsCursorInside(const POINT* point) const
{
    POINT at {};
    if (point) {
        at = *point;
    } else {
        GetCursorPos(&at);
        if (IsWindow(OwnerWindow()))
            ScreenToClient(OwnerWindow(), &at);
    }
    if (m_shapeRegion)
        return PtInRegion(m_shapeRegion.Get(), at.x, at.y) != FALSE;
    RECT client;
    GetClientRect(&client);
    return PtInRect(&client, at) != FALSE;
}

// Gives the window the outline for its new size and rebuilds the inner area. Without a positive
// size the window's region is removed and the stored regions stay as they are.
void CKvContainer::ApplyShapeForSize(INT width, INT height, bool redraw)
{
    if (width <= 0 || height <= 0) {
        CKvGUIUtils::SetWindowRgn(m_owner, nullptr, redraw);
        return;
    }
    UpdateShape(0, 0, width, height, false);
    // Noted before the reset, as it is the only sign that the window still carries an earlier
    // outline.
    const bool hadRegion = static_cast<bool>(m_windowRegion);
    m_windowRegion.Reset();
    if (m_shapeRegion) {
        // The window gets a copy, so the outline used for hit tests remains a separate region.
        // RGN_COPY needs an existing target, hence the empty rectangle.
        m_windowRegion.Reset(CKvGUIUtils::CreateRectRgn(0, 0, 0, 0));
        CKvGUIUtils::CombineRgn(m_windowRegion.Get(), m_shapeRegion.Get(), nullptr, RGN_COPY);
        CKvGUIUtils::SetWindowRgn(m_owner, m_windowRegion.Get(), redraw);
    } else if (hadRegion) {
        // The window would otherwise keep the outline of a border it no longer has.
        CKvGUIUtils::SetWindowRgn(m_owner, nullptr, redraw);
    }
    BuildInnerRegion(0, 0, width, height);
}

void CKvContainer::FreeRegions()
{
    m_shapeRegion.Reset();
    m_secondShapeRegion.Reset();
    m_windowRegion.Reset();
    m_innerRegion.Reset();
}
