#pragma once
// The base of every component: its action table and accelerators, its identity (name, id, help
// id), state bits, looks per state (fonts, colours, images through its settings), listeners,
// visibility, tooltip text, default/cancel/help buttons, closing, copying, and its place in the
// component tree, which is the window tree of its owner window in z-order.

#include "framework/base/CKvActionClutch.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "platform/gdi/GdiOwner.h"
#include "platform/win/WinUser.h"
#include "toolkit/core/CKvAccelerateAble.h"

#include <array>
#include <memory>
#include <vector>

class CDC;
class CKvBackPersDC;
class CKvContainerPaintSite;
class CKvBorderI;
class CKvBoundedRangeModel;
class CKvContainerListener;
class CKvFocusListener;
class CKvFont;
class CKvImageIcon;
class CKvKeyListener;
class CKvLayoutManager;
class CKvMouseListener;
class CKvSelectableModel;
class CKvSingleSelectionModel;
class CKvString;
class CKvTextDataModel;
class CKvWndSettings;
class CKvWndSimple;
class CKvColor;
class CWnd;

class CKvContainer : public CKvActionClutch, public CKvAccelerateAble, public CKvSkinClientI {
public:
    // State bits.
    static constexpr UINT kDisabled = 0x08;
    static constexpr UINT kPressed = 0x20;
    static constexpr UINT kMouseOver = 0x40;
    static constexpr UINT kFocused = 0x80;
    static constexpr UINT kFocusMarkWanted = 0x100;
    static constexpr INT kLookStates = 5;
    // What GetLookState may answer for "paint no image background".
    static constexpr INT kNoImageLook = -2;

    // Makes its own settings with the id and text.
    CKvContainer(CWnd* owner, INT id, const WCHAR* text);
    // Takes the settings given.
    CKvContainer(CKvWndSettings* settings, CWnd* owner);
    ~CKvContainer() override;

    // The component of a window, nullptr for a window that is not a component's.
    static CKvContainer* FromWindow(HWND window);

    CKvCloneable* Clone() const override;
    // With release, only the inner region and the settings are deleted. A shallow copy borrows
    // every object of the source; a deep one owns its own copies, has no layout and none of the
    // source's pointer, focus or pressed state, and its own accelerator records.
    void CopyFrom(const CKvCloneable* source, bool deep, bool release) override;

    // Takes over a text allocated with KvAlloc.
    virtual void SetName(WCHAR* name);
    virtual const WCHAR* GetName() const { return m_name.get(); }
    virtual void SetHelpId(const WCHAR* helpId);
    virtual const WCHAR* GetHelpId() const { return m_helpId; }
    virtual void RefreshSettings();
    virtual void SetVisible(bool visible, bool activate, bool repaint);
    virtual void SetCloseOnEsc(bool on) { m_closeOnEsc = on; }
    virtual bool IsCloseOnEsc() const { return m_closeOnEsc; }
    // A key listener that answered the key being pressed (a combo box closing its drop-down on
    // Esc) takes it: the key's own handling (the default or cancel button, Esc closing the
    // component or its frame, Tab moving the focus) is skipped for that press; its events still
    // fire. Holds from the listener's call to the key's release or the next press.
    static void TakePressedKey(UINT key);
    // With copy a copy of text is stored, else text itself is taken over.
    virtual void SetToolTipText(CKvString* text, bool copy);
    // "#digits;text" gives a localised string number and its fallback text.
    virtual void SetToolTip(const WCHAR* text);
    virtual CKvString* GetToolTipText() const { return m_toolTip; }
    virtual void EnableToolTip(bool on) { m_toolTipEnabled = on; }
    virtual bool IsToolTipEnabled() const { return m_toolTipEnabled; }
    // States outside 0..4 are ignored when set and read as "the first font set".
    virtual void SetFont(CKvFont* font, bool repaint, INT state);
    virtual CKvFont* GetFont(INT state) const;
    virtual void SetFontByName(const WCHAR* name, bool load, bool repaint, INT state);
    virtual void ReplaceFontByName(const WCHAR* name, CKvFont* font, bool repaint);
    virtual void Relocalize(bool repaint);
    virtual void Repaint(bool first, bool now);
    virtual void FitWidthToText(const CKvString* text);
    virtual void SetEnabled(bool enabled);
    virtual void AddContainerListener(CKvContainerListener* listener);
    virtual INT RemoveContainerListener(CKvContainerListener* listener);
    virtual void SetMouseListener(CKvMouseListener* listener) { m_mouseListener = listener; }
    virtual void RemoveMouseListener(CKvMouseListener* listener);
    virtual void AddKeyListener(CKvKeyListener* listener);
    virtual void RemoveKeyListener(CKvKeyListener* listener);
    virtual void SetFocusListener(CKvFocusListener* listener) { m_focusListener = listener; }
    virtual void SetExtraObject(void* object) { m_extraObject = object; }
    virtual void SetDefaultButton(bool on) { m_defaultButton = on; }
    virtual bool IsDefaultButton() const { return m_defaultButton; }
    // The first answer of a visible child, in window order; the base has none of its own.
    virtual HWND FindDefaultButton();
    virtual void PressDefaultButton(LPARAM argument);
    virtual void SetCancelButton(bool on) { m_cancelButton = on; }
    virtual bool IsCancelButton() const { return m_cancelButton; }
    virtual HWND FindCancelButton();
    virtual void PressCancelButton(LPARAM argument);
    virtual void OnSpaceKey(LPARAM argument);
    virtual void SetHelpButton(bool on) { m_helpButton = on; }
    virtual void PressHelpButton(LPARAM argument);
    virtual bool IsHelpButton() const { return m_helpButton; }
    virtual HWND FindHelpButton();
    virtual void Relayout();
    // Called by the layouts after they placed this component.
    virtual void OnLayout(INT x, INT y, INT width, INT height);
    // Lets the component take its preferred size before a layout measures it.
    virtual void UpdatePreferredSize(INT width, INT height, bool repaint, bool force);
    virtual void SetMinimumWidth(INT width) { m_minimumWidth = width; }
    virtual void SetMinimumHeight(INT height) { m_minimumHeight = height; }
    virtual void SetMinimumSize(INT width, INT height);
    virtual void GetMinimumSize(SIZE* size) const;
    virtual void GetMinimumSizeXY(INT* width, INT* height) const;
    virtual void SetSizeBWidth(INT width) { m_sizeB.cx = width; }
    virtual void SetSizeBHeight(INT height) { m_sizeB.cy = height; }
    virtual void SetSizeB(INT width, INT height);
    virtual void GetSizeB(SIZE* size) const;
    virtual void GetSizeBXY(INT* width, INT* height) const;
    virtual void SetId(INT id);
    virtual INT GetId() const;
    // The enclosing frame's component, nullptr outside a frame.
    virtual CKvContainer* GetFrame();
    virtual CKvContainer* GetFirstChild() const;
    virtual CKvContainer* GetLastChild() const;
    // With deep, the next component in pre-order (children in window order); nullptr after the
    // last. A top-level component has no siblings.
    virtual CKvContainer* GetNextSibling(bool deep) const;
    virtual CKvContainer* GetPrevSibling(bool deep) const;
    virtual UINT GetStateBits() const { return m_stateBits; }
    // 0 normal, 3 disabled, 1 mouse over, 2 pressed; a later test wins.
    virtual INT GetVisualState() const;
    // The visual state when it has its own look, else the first of 0 to 3 that has one, else 0.
    virtual INT GetLookState() const;
    virtual void SetBorder(CKvBorderI* border, bool relayout);
    virtual CKvBorderI* GetBorder(bool create);
    // The set takes the caller's references; a state outside 0..4 is ignored.
    virtual void SetColor(INT state, CKvColor* foreground, CKvColor* background);
    virtual CKvColor* GetForeground(INT state) const;
    virtual CKvColor* GetBackground(INT state) const;
    virtual void SetPaintBackgroundColor(bool on) { m_paintBackgroundColor = on; }
    virtual bool IsPaintBackgroundColor() const { return m_paintBackgroundColor; }
    virtual void SetFocusMarkWanted(bool on);
    virtual bool HasFocus() const { return (m_stateBits & kFocused) != 0; }
    virtual void SetTransparent(bool on);
    virtual bool IsTransparent() const;
    virtual void SetFocus();
    virtual void SetFocusTraversable(bool on);
    virtual bool IsFocusTraversable() const;
    virtual void SetPressed(bool on);
    virtual bool IsPressed() const { return (m_stateBits & kPressed) != 0; }
    virtual void SetDisabled(bool on);
    virtual bool IsDisabled() const { return (m_stateBits & kDisabled) != 0; }
    virtual void SetMouseOver(bool on);
    virtual bool IsMouseOver() const { return (m_stateBits & kMouseOver) != 0; }
    virtual bool SetImagePart(CKvImageIcon* icon, INT row, INT column, INT state);
    virtual bool SetImagePartByName(const WCHAR* name, INT state, INT row, INT column);
    virtual void SetImageLayout(INT mode);
    virtual INT GetImageLayout() const;
    // The settings' background image (they take the icon over). Without settings nothing is
    // stored, the caller keeps the icon and false comes back; the getter answers nullptr.
    virtual bool SetBackgroundImage(CKvImageIcon* icon);
    virtual CKvImageIcon* GetBackgroundImage() const;
    // The owner window's client rectangle; all zero without a window.
    virtual void GetClientRect(RECT* rect) const;
    virtual CKvWndSettings* GetSettings() const { return m_settings; }
    // Tells the layout its container; the previous layout is neither told nor deleted.
    virtual void SetLayout(CKvLayoutManager* layout, bool owns);
    virtual CKvLayoutManager* GetLayout() const { return m_layout; }
    // Without a layout the child moves to the point packed in the constraint (x low, y high,
    // each a signed 16-bit value) and -1 is answered.
    virtual INT AddChild(CKvWndSimple* child, INT constraint, bool relayout);
    virtual INT RemoveChildAt(INT index, bool relayout);
    virtual INT RemoveChild(CKvWndSimple* child, bool relayout);
    virtual bool ContainsChild(CKvWndSimple* child) const;
    virtual void DoLayout();
    // The client rectangle less the border's insets; modes 1 (sides), 2 (top and bottom) and 3
    // (all four) keep clear of the rounded corners too. On a printer DC the printable page.
    virtual void GetContentRect(RECT* rect, INT mode, CDC* dc) const;
    // The outline the border gives the window (the second kind for another device); without a
    // border the old outline stays. nullptr means a rectangular window.
    virtual void UpdateShape(INT left, INT top, INT right, INT bottom, bool secondKind);
    virtual HRGN GetShapeRegion(bool secondKind) const;
    virtual HRGN GetShapeRegionFor(CDC* dc) const;
    // The area inside the border; nullptr when the border has no rounding and no insets.
    virtual void BuildInnerRegion(INT left, INT top, INT right, INT bottom);
    // The inner region when there is one, else the shape region.
    virtual HRGN GetWindowShape() const;
    virtual HRGN GetWindowRegion() const { return m_windowRegion.Get(); }
    // The point (client coordinates), or the cursor when null, inside the shape, else inside the
    // client rectangle.
    virtual bool IsCursorInside(const POINT* point) const;
    virtual void OnSize(UINT type, INT width, INT height, bool relayout);
    virtual CWnd* GetWnd() const { return m_owner; }
    virtual CKvContainer* GetParentComponent() const;
    virtual bool RequestClose();
    virtual bool AskClose();
    virtual void SetMouseTracking(bool on) { m_mouseTracking = on; }
    virtual bool IsMouseTracking() const { return m_mouseTracking; }
    virtual CKvTextDataModel* AsTextDataModel() { return nullptr; }
    virtual CKvSelectableModel* AsSelectableModel() { return nullptr; }
    virtual CKvSingleSelectionModel* AsSingleSelectionModel() { return nullptr; }
    virtual CKvBoundedRangeModel* AsBoundedRangeModel() { return nullptr; }
    // Whether this component is a frame (the frames answer true): the walks up the tree stop
    // there.
    virtual bool IsFrame() const { return false; }
    // Shows the shared tooltip over this component, or hides it; nothing while there is none.
    virtual void ShowToolTip(bool show);
    virtual void OnMove(INT x, INT y, bool redraw);
    // Read by the window base: with it clear, a click does not activate the window.
    virtual void SetActivateOnClick(bool on) { m_activateOnClick = on; }
    virtual bool IsActivateOnClick() const { return m_activateOnClick; }

    // ---- Input, from the window base (points in the owner window's client coordinates) ----
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnLButtonTripleClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnRButtonDblClk(UINT flags, POINT point);
    virtual void OnMButtonDown(UINT flags, POINT point);
    virtual void OnMButtonUp(UINT flags, POINT point);
    virtual void OnMButtonDblClk(UINT flags, POINT point);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnMouseLeave(UINT flags, POINT point);
    // The point in screen coordinates.
    virtual void OnMouseWheel(UINT flags, INT delta, POINT screenPoint);
    virtual void OnKeyTyped(UINT character, UINT repeat, UINT flags);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    // The window gaining, or losing, the focus when it is a component's, else nullptr.
    virtual void OnFocusLost(CWnd* gaining);
    virtual void OnFocusGained(CWnd* losing);
    // WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE; the other window when it is a component's.
    virtual void OnActivate(UINT state, CWnd* other, bool minimized);
    // The hit-test code of a screen point; the base answers the default given.
    virtual INT HitTestBorder(INT x, INT y, INT defaultCode);
    // A word another program sent; the base takes it (true) and does nothing.
    virtual bool OnCopyData(COPYDATASTRUCT* data);
    virtual void OnTimer(UINT_PTR id);

    // ---- Painting ----
    // Switching off deletes the back buffer; switching on makes one when there is none.
    virtual void SetDoubleBuffered(bool on);
    virtual bool IsDoubleBuffered() const { return m_doubleBuffered; }
    virtual CKvBackPersDC* GetBackBuffer() const { return m_backBuffer.get(); }
    // Gives the buffer's bitmap back (the next paint makes a new one), then the laid-out
    // components' buffers.
    virtual bool ReleaseBackBuffer();
    // While kept, the buffer keeps its bitmap between paints and only grows.
    virtual bool IsBackBufferKept() const { return m_keepBackBuffer; }
    void SetBackBufferKept(bool on) { m_keepBackBuffer = on; }
    // Called before the back buffer goes to the screen.
    virtual void BeforeBackBufferCopy(CDC* dc);
    // The whole paint of this component: what lies behind it when transparent, its background,
    // its content, then the default-button frame, the border and the focus mark. With an offset
    // the DC's origin is this component's (0, 0) at -offset.
    virtual void PaintWithBackground(CDC* dc, const POINT* offset);
    // This component, then each child in window order, all at the same offset.
    virtual void PaintTree(CDC* dc, const POINT* offset);
    // Answers true and erases nothing: the paint chain covers every pixel.
    virtual bool OnEraseBackground(CDC* dc);
    virtual void PaintBackground(CDC* dc);
    // The component's own content; the base has none.
    virtual void PaintComponent(CDC* dc);
    virtual void DrawFocusMark(CDC* dc, bool skipBorder, INT dx, INT dy);
    // Draws the mark and the default-button frame straight onto the window.
    virtual void RepaintFocusMark();
    virtual bool IsFocusMarkShown() const;
    // The DC painted on now; nullptr outside a paint.
    CDC* GetCurrentDC() const { return m_currentDc; }
    bool IsPainting() const { return m_painting; }

    // With ancestors, a visible component inside a hidden one (up to its frame) is not visible.
    bool IsVisible(bool includeAncestors = false) const;
    void ReplaceStateBits(UINT bits);
    void SetStateBits(UINT bits);
    void ClearStateBits(UINT bits);
    INT GetPreferredWidth() const { return m_preferredWidth; }
    INT GetPreferredHeight() const { return m_preferredHeight; }
    void SetPreferredSize(INT width, INT height);
    void SetAutoWidth(bool on) { m_autoWidth = on; }
    bool IsAutoWidth() const { return m_autoWidth; }
    bool OwnsLayout() const { return m_ownsLayout; }
    void* GetExtraObject() const { return m_extraObject; }
    CKvMouseListener* GetMouseListener() const { return m_mouseListener; }
    CKvFocusListener* GetFocusListener() const { return m_focusListener; }
    const WCHAR* GetFontName(INT state) const;

    // What an event says of this component.
    const WCHAR* GetEventSourceName() const override { return GetName(); }
    INT GetEventSourceId() const override { return GetId(); }
    const WCHAR* GetEventFrameName() const override;

    void NamedFontChanged(const WCHAR* name, CKvFont* font, bool repaint) override;
    void LanguageChanged(bool repaint) override;
    void ImagesReloaded() override;
    HWND GetClientWindow() const override { return OwnerWindow(); }
    bool IsShownUpToFrame() const override { return IsVisible(true); }
    const WCHAR* GetClientHelpId() const override { return GetHelpId(); }

protected:
    HWND OwnerWindow() const;
    void SetOwnerWindow(CWnd* owner) { m_owner = owner; }
    // The size change's share of the shape: the outline rebuilt and handed to the window, and
    // the inner region rebuilt; an empty size removes the window's region.
    void ApplyShapeForSize(INT width, INT height, bool redraw);
    void SetVisibleFlag(bool visible) { m_visible = visible; }
    // Each key listener's KeyTyped, over a copy of the list (a listener may remove itself).
    void TellKeyTyped(UINT character, UINT repeat, UINT flags);
    // The window's paint: through the back buffer when double-buffered.
    void PaintWindow(CDC* target);

private:
    void Initialize();
    void TellStateChanged();
    HWND FindButton(HWND (CKvContainer::*find)());
    HWND FindInChildren(HWND (CKvContainer::*find)());
    void FreeOwned();
    void Unregister();
    void FreeRegions();
    void PaintBehind(CDC* dc, const POINT* offset);
    void PaintImageBackground(CDC* dc, INT mode, INT state, const RECT& client);
    void TellMouseButton(UINT message, UINT flags, POINT point);
    void ButtonEvent(UINT message, UINT flags, POINT point, bool evenDisabled, const WCHAR* event);
    POINT ToScreen(POINT point) const;
    void StartToolTipTimer();
    void FireSizeOrMove(const WCHAR* event, const WCHAR* first, INT firstValue, const WCHAR* second,
        INT secondValue, bool* fire);
    void PaintNineParts(CDC* dc, const std::array<CKvImageIcon*, 9>& parts, const RECT& client,
        bool scaleWhenSmaller);

    UINT m_stateBits = 0;
    CKvWndSettings* m_settings = nullptr;
    CKvLayoutManager* m_layout = nullptr;
    CKvBorderI* m_border = nullptr; // the border list's
    CWnd* m_owner = nullptr;
    bool m_visible = true;
    bool m_ownsLayout = false;
    std::unique_ptr<std::vector<CKvContainerListener*>> m_containerListeners;
    INT m_preferredWidth = -1;
    INT m_preferredHeight = -1;
    INT m_minimumWidth = 0;
    INT m_minimumHeight = 0;
    SIZE m_sizeB {-1, -1};
    bool m_paintBackgroundColor = false;
    KvWideText m_name;
    WCHAR* m_helpId = nullptr;
    std::array<WCHAR*, kLookStates> m_fontNames {};
    std::array<CKvFont*, kLookStates> m_fonts {}; // the font cache's
    bool m_activateOnClick = true;
    bool m_mouseTracking = false;
    CKvMouseListener* m_mouseListener = nullptr;
    std::unique_ptr<std::vector<CKvKeyListener*>> m_keyListeners;
    CKvFocusListener* m_focusListener = nullptr;
    void* m_extraObject = nullptr;
    bool m_closeOnEsc = false;
    CKvString* m_toolTip = nullptr;
    bool m_toolTipEnabled = false;
    bool m_defaultButton = false;
    bool m_cancelButton = false;
    bool m_helpButton = false;
    bool m_fireOnSize = true;
    bool m_fireOnMove = true;
    bool m_autoWidth = false;
    bool m_leftDownHere = false;
    bool m_borrowed = false; // a shallow copy: the owned objects belong to the source
    bool m_doubleBuffered = false;
    bool m_keepBackBuffer = false;
    bool m_painting = false;
    CDC* m_currentDc = nullptr;
    std::unique_ptr<CKvContainerPaintSite> m_paintSite;
    std::unique_ptr<CKvBackPersDC> m_backBuffer;
    // A shallow copy's owners hold the source's objects and give them back unfreed (FreeOwned).
    RegionOwner m_shapeRegion;
    RegionOwner m_secondShapeRegion;
    RegionOwner m_windowRegion; // the copy handed to the window
    RegionOwner m_innerRegion;
};
