// Invalidation, the paint cycle and window DCs. Every window paints into its top-level's
// surface through the graphics layer's surface DCs, clipped to its visible region.
#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>

namespace {

WindowCore& Core()
{
    return WindowCore::Get();
}

// The window's own shape (rectangle and region) in its parent's client coordinates, moved by
// `offset`.
PixelRegion ShapeAt(const Window& window, POINT offset)
{
    RECT rect = window.rect;
    OffsetRect(&rect, offset.x, offset.y);
    PixelRegion shape(rect);
    // The region is relative to the window's own corner, so a copy is moved by the already offset
    // rectangle before it cuts the shape; translating the original would shift it on every call.
    if (window.region) {
        PixelRegion region = *window.region;
        region.Translate(rect.left, rect.top);
        shape.Intersect(region);
    }
    return shape;
}

// A screen DC handed out by GetDC(NULL): its drawing is copied into our windows on release.
constexpr HWND kScreenOwner = nullptr;

} // namespace

// ---- Core -------------------------------------------------------------------------------------

PixelRegion WindowCore::VisibleRegion(const Window* window, bool clipChildren) const
{
    if (!IsVisible(window))
        return PixelRegion();
    // Everything below is in the coordinates of the top-level's surface. The full window rectangle
    // is only cut down from here: by its own region, its ancestors, the siblings above it and, on
    // request, its children.
    const POINT origin = SurfaceOrigin(window);
    PixelRegion visible(
        RECT {origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()});
    if (window->region) {
        PixelRegion own = *window->region;
        own.Translate(origin.x, origin.y);
        visible.Intersect(own);
    }
    // Climbs to the top-level so that each ancestor clips the result: a child at x 50, 100 wide,
    // in a parent spanning 0 to 120 keeps 50 to 120. Other top-levels are not subtracted, as they
    // have surfaces of their own.
    for (const Window* current = window; current->IsChild(); current = current->parent) {
        const Window* parent = current->parent;
        const POINT parentOrigin = SurfaceOrigin(parent);
        visible.Intersect(RECT {parentOrigin.x, parentOrigin.y, parentOrigin.x + parent->Width(),
            parentOrigin.y + parent->Height()});
        if (parent->region) {
            PixelRegion region = *parent->region;
            region.Translate(parentOrigin.x, parentOrigin.y);
            visible.Intersect(region);
        }
        // The style is tested at each level, so an ancestor with WS_CLIPSIBLINGS also keeps its
        // descendants from drawing over the siblings above it.
        if ((current->style & WS_CLIPSIBLINGS) == 0)
            continue;
        // Children are listed from the top of the z-order down: those before `current` cover it,
        // those after it lie below and take nothing away.
        for (const Window* sibling : parent->children) {
            if (sibling == current)
                break;
            if (sibling->IsVisibleFlag())
                visible.Subtract(ShapeAt(*sibling, parentOrigin));
        }
    }
    if (clipChildren) {
        for (const Window* child : window->children) {
            if (child->IsVisibleFlag())
                visible.Subtract(ShapeAt(*child, origin));
        }
    }
    return visible;
}

// Marks an area as needing paint but sends nothing; PaintNow or a caller of FirstWindowToPaint
// acts on it later. `area` is in client coordinates, null meaning the whole client area. Areas
// accumulate, and a call without `erase` does not cancel an earlier erase request.
void WindowCore::Invalidate(Window* window, const PixelRegion* area, bool erase, UINT flags)
{
    if (!window || !IsVisible(window) || window->redrawDisabled)
        return;
    PixelRegion added(window->ClientRect());
    if (area)
        added.Intersect(*area);
    if (added.IsEmpty())
        return;
    window->update.Unite(added);
    if (erase)
        window->erase = true;
    if ((flags & RDW_NOCHILDREN) != 0)
        return;
    // A parent with WS_CLIPCHILDREN does not paint under its children, so they stay untouched
    // unless RDW_ALLCHILDREN asks for them.
    if ((flags & RDW_ALLCHILDREN) == 0 && (window->style & WS_CLIPCHILDREN) != 0)
        return;
    for (Window* child : window->children) {
        if (!child->IsVisibleFlag())
            continue;
        PixelRegion childArea = added;
        // Into the child's own client coordinates: for a child at (10, 20) the area (0, 0)-(30,
        // 40) becomes (-10, -20)-(20, 20), and the recursive call clips that to (0, 0)-(20, 20) if
        // the child is large enough.
        childArea.Translate(-child->rect.left, -child->rect.top);
        Invalidate(child, &childArea, erase, flags);
    }
}

// Takes an area out of the pending update. The erase request is dropped only once nothing is left,
// so a partial validation keeps it for the remainder.
void WindowCore::Validate(Window* window, const PixelRegion* area, bool children)
{
    if (!window)
        return;
    if (area)
        window->update.Subtract(*area);
    else
        window->update = PixelRegion();
    if (window->update.IsEmpty())
        window->erase = false;
    if (!children)
        return;
    for (Window* child : window->children) {
        if (!area) {
            Validate(child, nullptr, true);
            continue;
        }
        PixelRegion childArea = *area;
        childArea.Translate(-child->rect.left, -child->rect.top);
        Validate(child, &childArea, true);
    }
}

namespace {

// Searches depth first with a parent ahead of its children, so that they paint over what it drew.
// A hidden window ends its whole branch; one that has redrawing disabled or does not match
// `filter` is passed over, but its children are still searched.
Window* FirstInTree(Window* window, HWND filter)
{
    if (!window->IsVisibleFlag())
        return nullptr;
    if (!window->redrawDisabled && !window->update.IsEmpty()
        && (!filter || window->handle == filter))
        return window;
    // Children from the bottom of the z-order to the top, so the top one paints last.
    for (auto child = window->children.rbegin(); child != window->children.rend(); ++child) {
        if (Window* found = FirstInTree(*child, filter))
            return found;
    }
    return nullptr;
}

} // namespace

Window* WindowCore::FirstWindowToPaint(HWND filter)
{
    for (Window* top : m_topLevels) {
        if (Window* found = FirstInTree(top, filter))
            return found;
    }
    return nullptr;
}

void WindowCore::PresentAll()
{
    if (!m_backend)
        return;
    for (Window* top : m_topLevels) {
        if (!top->surface)
            continue;
        const RECT damage = top->surface->TakeDamage();
        if (damage.right > damage.left && damage.bottom > damage.top)
            m_backend->Present(top->host, *top->surface, damage);
    }
}

// Builds the screen image from the bottom top-level to the top one, so upper windows overwrite
// lower ones. Clipping to the target's bounds keeps the spans inside it when a window hangs over
// the edge.
void WindowCore::Compose(Surface& target, std::uint32_t background)
{
    std::vector<std::uint32_t> row(std::size_t(target.Width()), background);
    for (int y = 0; y < target.Height(); ++y)
        target.WriteSpan(0, y, target.Width(), row.data());
    const PixelRegion bounds(target.Bounds());
    for (auto top = m_topLevels.rbegin(); top != m_topLevels.rend(); ++top) {
        const Window& window = **top;
        if (!window.IsVisibleFlag() || window.minimized || !window.surface)
            continue;
        PixelRegion shape = ShapeAt(window, POINT {0, 0});
        shape.Intersect(bounds);
        for (const RECT& rect : shape.Rects()) {
            const int width = rect.right - rect.left;
            row.resize(std::size_t(width));
            for (int y = rect.top; y < rect.bottom; ++y) {
                // Surfaces start at their window's corner: for a window at (100, 50) the screen
                // pixel (120, 60) is read from (20, 10).
                window.surface->ReadSpan(
                    rect.left - window.rect.left, y - window.rect.top, width, row.data());
                target.WriteSpan(rect.left, y, width, row.data());
            }
        }
    }
}

// The reverse of Compose, walking from the top window down. Each window claims its share of
// `remaining`, so a pixel goes only to the topmost window showing it, and pixels over no window
// are dropped.
void WindowCore::Decompose(const Surface& source, const RECT& area)
{
    PixelRegion remaining(area);
    remaining.Intersect(PixelRegion(source.Bounds()));
    std::vector<std::uint32_t> row;
    for (Window* top : m_topLevels) {
        if (remaining.IsEmpty())
            break;
        if (!top->IsVisibleFlag() || top->minimized || !top->surface)
            continue;
        PixelRegion covered = ShapeAt(*top, POINT {0, 0});
        covered.Intersect(remaining);
        remaining.Subtract(covered);
        for (const RECT& rect : covered.Rects()) {
            const int width = rect.right - rect.left;
            row.resize(std::size_t(width));
            for (int y = rect.top; y < rect.bottom; ++y) {
                source.ReadSpan(rect.left, y, width, row.data());
                top->surface->WriteSpan(
                    rect.left - top->rect.left, y - top->rect.top, width, row.data());
            }
        }
    }
}

// ---- Invalidation calls -----------------------------------------------------------------------

namespace {

// The area of a rectangle or a region (client coordinates); none = the whole client area.
std::optional<PixelRegion> AreaOf(const RECT* rect, HRGN region)
{
    // The region wins when both are given, as RedrawWindow may do.
    if (region)
        return RegionOf(region);
    if (rect)
        return PixelRegion(*rect);
    return std::nullopt;
}

BOOL InvalidateArea(HWND handle, const std::optional<PixelRegion>& area, bool erase)
{
    WindowCore& core = Core();
    if (!handle) {
        // A null handle invalidates the top-levels in full, whatever the area; RDW_ALLCHILDREN
        // carries this past WS_CLIPCHILDREN parents.
        for (Window* top : core.TopLevels())
            core.Invalidate(top, nullptr, erase, RDW_ALLCHILDREN);
        return TRUE;
    }
    Window* window = core.Find(handle);
    if (!window)
        return FALSE;
    core.Invalidate(window, area ? &*area : nullptr, erase, 0);
    return TRUE;
}

// Paints synchronously, the window first and then its children from bottom to top. Handlers run
// inside Send and may destroy windows, so the window is looked up again afterwards and the
// children are held as handles: one that is gone by its turn is not found and is skipped.
void PaintNow(HWND handle, bool children)
{
    WindowCore& core = Core();
    Window* window = core.Peek(handle);
    if (!window || !core.IsVisible(window))
        return;
    if (!window->update.IsEmpty() && !window->redrawDisabled)
        core.Send(handle, WM_PAINT, 0, 0);
    if (!children)
        return;
    window = core.Peek(handle);
    if (!window)
        return;
    std::vector<HWND> order;
    for (auto child = window->children.rbegin(); child != window->children.rend(); ++child)
        order.push_back((*child)->handle);
    for (const HWND child : order)
        PaintNow(child, true);
}

} // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    return InvalidateArea(window, AreaOf(rect, nullptr), erase != FALSE);
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase)
{
    return InvalidateArea(window, AreaOf(nullptr, region), erase != FALSE);
}

BOOL ValidateRect(HWND handle, const RECT* rect)
{
    Window* window = Core().Find(handle);
    if (!window)
        return FALSE;
    const std::optional<PixelRegion> area = AreaOf(rect, nullptr);
    Core().Validate(window, area ? &*area : nullptr, false);
    return TRUE;
}

BOOL ValidateRgn(HWND handle, HRGN region)
{
    Window* window = Core().Find(handle);
    if (!window)
        return FALSE;
    const std::optional<PixelRegion> area = AreaOf(nullptr, region);
    Core().Validate(window, area ? &*area : nullptr, false);
    return TRUE;
}

BOOL GetUpdateRect(HWND handle, RECT* rect, BOOL erase)
{
    Window* window = Core().Find(handle);
    if (!window)
        return FALSE;
    // Read before UpdateWindow below, whose painting can empty the update region; the caller gets
    // the state as it was.
    const bool empty = window->update.IsEmpty();
    if (rect)
        *rect = empty ? RECT {0, 0, 0, 0} : window->update.Bounds();
    if (!empty && erase && window->erase)
        UpdateWindow(handle);
    return empty ? FALSE : TRUE;
}

int GetUpdateRgn(HWND handle, HRGN region, BOOL)
{
    Window* window = Core().Find(handle);
    if (!window || !region)
        return ERROR;
    // The temporary region belongs to this function and is deleted after the copy; the window's
    // pending update stays as it is.
    const HRGN copy = MakeRegion(window->update);
    const int kind = CombineRgn(region, copy, nullptr, RGN_COPY);
    DeleteObject(copy);
    return kind;
}

BOOL RedrawWindow(HWND handle, const RECT* rect, HRGN region, UINT flags)
{
    WindowCore& core = Core();
    if (!handle) {
        for (Window* top : std::vector<Window*>(core.TopLevels()))
            RedrawWindow(top->handle, rect, region, flags);
        return TRUE;
    }
    Window* window = core.Find(handle);
    if (!window)
        return FALSE;
    const std::optional<PixelRegion> area = AreaOf(rect, region);
    const PixelRegion* areaPointer = area ? &*area : nullptr;
    // Invalidation wins if both flags are set. Marking comes before PaintNow, so the new area is
    // part of the immediate paint.
    if ((flags & RDW_INVALIDATE) != 0)
        core.Invalidate(
            window, areaPointer, (flags & RDW_ERASE) != 0 && (flags & RDW_NOERASE) == 0, flags);
    else if ((flags & RDW_VALIDATE) != 0)
        core.Validate(window, areaPointer, (flags & RDW_ALLCHILDREN) != 0);
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) != 0)
        PaintNow(handle, (flags & RDW_NOCHILDREN) == 0);
    return TRUE;
}

BOOL UpdateWindow(HWND handle)
{
    if (!Core().Find(handle))
        return FALSE;
    // Only the window itself: a child calling it for its parent from inside its own paint must
    // not be painted again.
    PaintNow(handle, false);
    return TRUE;
}

// ---- Paint DCs --------------------------------------------------------------------------------

namespace {

// `clip` is in surface coordinates, as the visible region is. The top-level must have its surface
// by now. Registration ties the DC to its window for ReleaseDC and WindowFromDC.
HDC MakeWindowDc(Window* window, const PixelRegion& clip)
{
    WindowCore& core = Core();
    Window* top = core.TopLevelOf(window);
    const HRGN visible = MakeRegion(clip);
    const HDC dc = CreateSurfaceDC(*top->surface, core.SurfaceOrigin(window), visible);
    DeleteObject(visible);
    core.RegisterDc(dc, window->handle);
    return dc;
}

} // namespace

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window || !paint)
        return nullptr;
    PixelRegion update = window->update;
    update.Intersect(window->ClientRect());
    const bool erase = window->erase;
    // Cleared before any message goes out, so an area invalidated while the window paints stays
    // pending for the next cycle instead of being lost with this one.
    window->update = PixelRegion();
    window->erase = false;

    PixelRegion clip = update;
    const POINT origin = core.SurfaceOrigin(window);
    // The update is in client coordinates and the visible region in surface ones: with the origin
    // at (30, 50), (0, 0)-(10, 10) becomes (30, 50)-(40, 60). rcPaint below comes from the unmoved
    // region.
    clip.Translate(origin.x, origin.y);
    clip.Intersect(core.VisibleRegion(window, (window->style & WS_CLIPCHILDREN) != 0));
    const HDC dc = MakeWindowDc(window, clip);
    *paint = PAINTSTRUCT {};
    paint->hdc = dc;
    paint->rcPaint = update.IsEmpty() ? RECT {0, 0, 0, 0} : update.Bounds();
    // A nonzero answer means the background is done; zero sets fErase and leaves the erasing to
    // the caller.
    if (erase)
        paint->fErase = core.Send(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (!paint || !paint->hdc)
        return FALSE;
    Core().UnregisterDc(paint->hdc);
    DeleteDC(paint->hdc);
    return TRUE;
}

HDC GetDCEx(HWND handle, HRGN clip, DWORD flags)
{
    WindowCore& core = Core();
    if (!handle) {
        // The screen as our windows show on it; what is drawn goes back into them on release.
        Surface& screen = ScreenSurface();
        core.Compose(screen, 0);
        // Drops the damage left by composing, so that ReleaseDC writes back what the caller drew
        // and not the whole composed image.
        screen.TakeDamage();
        const HDC dc = CreateScreenDC();
        core.RegisterDc(dc, kScreenOwner);
        return dc;
    }
    Window* window = core.Find(handle);
    if (!window)
        return nullptr;
    const bool clipChildren
        = (window->style & WS_CLIPCHILDREN) != 0 || (flags & DCX_CLIPCHILDREN) != 0;
    PixelRegion visible = core.VisibleRegion(window, clipChildren);
    if (clip) {
        PixelRegion extra = RegionOf(clip);
        const POINT origin = core.SurfaceOrigin(window);
        extra.Translate(origin.x, origin.y);
        visible.Intersect(extra);
    }
    return MakeWindowDc(window, visible);
}

HDC GetDC(HWND window)
{
    return GetDCEx(window, nullptr, 0);
}

HDC GetWindowDC(HWND window)
{
    return GetDCEx(window, nullptr, DCX_WINDOW);
}

int ReleaseDC(HWND, HDC dc)
{
    WindowCore& core = Core();
    // A screen DC is registered with a null owner, so the owner alone does not show whether a DC
    // is known; this check comes first, and a second release returns 0.
    if (!core.HasDc(dc))
        return 0;
    if (core.WindowOfDc(dc) == kScreenOwner) {
        Surface& screen = ScreenSurface();
        core.Decompose(screen, screen.TakeDamage());
    }
    core.UnregisterDc(dc);
    DeleteDC(dc);
    return 1;
}

HWND WindowFromDC(HDC dc)
{
    return Core().WindowOfDc(dc);
}
