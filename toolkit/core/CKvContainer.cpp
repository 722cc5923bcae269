/*
 * Carries the behaviour that components share, acting on the window of m_owner: looks, state bits,
 * listeners, visibility, tool tip, button search and copying. Colours, images and the text live in
 * the settings object, and calls that need it do nothing when it is gone. Changes of the state
 * bits are told to the container listeners, and GetLookState turns the same bits into the look to
 * draw. A shallow copy shares the source's objects and marks itself with m_borrowed, which must be
 * heeded wherever such an object is freed or replaced.
 */
#include "toolkit/core/CKvContainer.h"

#include "framework/base/CKvString.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextValues.h"
#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvBorderI.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "toolkit/core/CKvContainerListener.h"
#include "toolkit/core/CKvContainerPaintSite.h"
#include "toolkit/core/CKvKeyListener.h"
#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvSelectableModel.h"

#include <algorithm>

namespace {

// The per-state arrays are indexed with numbers that callers pass, so every index from outside has
// to go through this check first.
bool IsLookState(INT state)
{
    return state >= 0 && state < CKvContainer::kLookStates;
}

// A configuration value of the section "application" read as a yes word.
bool ApplicationFlag(const WCHAR* name)
{
    // A missing hook or a value that cannot be read counts as no, so each flag is off unless the
    // configuration says otherwise.
    const KvLocalizationHooks& hooks = GetLocalizationHooks();
    WCHAR value[32] = {};
    return hooks.getConfigString && hooks.getConfigString(u"application", name, value, 32)
        && IsYesWord(value);
}

} // namespace

CKvContainer::CKvContainer(CWnd* owner, INT id, const WCHAR* text)
    : m_settings(new CKvWndSettings(id))
    , m_owner(owner)
{
    if (text) {
        CKvString own(text);
        m_settings->SetText(&own, false);
    }
    Initialize();
}

// Takes the settings over: FreeOwned deletes them, so the caller must hand in a heap object and
// not free it itself.
CKvContainer::CKvContainer(CKvWndSettings* settings, CWnd* owner)
    : m_settings(settings)
    , m_owner(owner)
{
    Initialize();
}

// Shared by both constructors, which must have set m_settings before. As it runs during
// construction, a virtual call made here reaches this class's version and not one of a derived
// class.
void CKvContainer::Initialize()
{
    // Gives the script side a way to turn a component into its client interface. Each new
    // component sets the same conversion again.
    CKvAppSI::SetComponentClientOf(
        [](CKvContainer* component) -> CKvSkinClientI* { return component; });
    m_innerRegion.Reset(CKvGUIUtils::CreateRectRgn(0, 0, 0, 0));
    m_paintSite = std::make_unique<CKvContainerPaintSite>(this);
    SetMouseTracking(false);
    RefreshSettings();
    // Besides the font this marks state 0 as present in the settings, which gives GetLookState a
    // look to fall back on.
    SetFont(GetUIDefault(u"window.font").AsFont(), false, 0);
    SetPaintBackgroundColor(false);
}

// Leaving the script object comes first, so that it does not keep a pointer to a component whose
// members are already freed.
CKvContainer::~CKvContainer()
{
    Unregister();
    FreeOwned();
}

void CKvContainer::Unregister()
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->RemoveClient(this);
}

// Frees what the component owns, or lets go of what it borrowed, and leaves the pointers null and
// m_borrowed false. That makes it usable both from the destructor and from CopyFrom, which fills
// the same members again.
void CKvContainer::FreeOwned()
{
    if (!m_borrowed) {
        // A layout manager may belong to someone else even when nothing is borrowed, hence its own
        // flag.
        if (m_ownsLayout)
            delete m_layout;
        delete m_settings;
        KvFree(m_helpId);
        for (WCHAR* name : m_fontNames)
            KvFree(name);
        delete m_toolTip;
    }
    if (m_borrowed) {
        // The source's: given back, not freed.
        (void)m_name.release();
        (void)m_containerListeners.release();
        (void)m_keyListeners.release();
        // Releasing the handles here keeps FreeRegions below from destroying regions that the
        // source still uses.
        for (RegionOwner* region :
            {&m_shapeRegion, &m_secondShapeRegion, &m_windowRegion, &m_innerRegion})
            (void)region->Release();
    }
    m_name.reset();
    m_containerListeners.reset();
    m_keyListeners.reset();
    FreeRegions();
    m_layout = nullptr;
    m_ownsLayout = false;
    m_settings = nullptr;
    m_helpId = nullptr;
    m_fontNames.fill(nullptr);
    m_toolTip = nullptr;
    m_borrowed = false;
}

// Looks only in MFC's permanent map, so a window without a lasting CWnd object gives nullptr, as
// does one whose object is not a component.
CKvContainer* CKvContainer::FromWindow(HWND window)
{
    return window ? dynamic_cast<CKvContainer*>(CWnd::FromHandlePermanent(window)) : nullptr;
}

// Gives nullptr without an owner; IsWindow is false for that, so the callers that test the handle
// skip their window work.
HWND CKvContainer::OwnerWindow() const
{
    return m_owner ? m_owner->GetSafeHwnd() : nullptr;
}

// This class makes no copy of itself, so a caller must be ready for nullptr unless a derived class
// overrides it.
CKvCloneable* CKvContainer::Clone() const
{
    return nullptr;
}

// Works in three ways: release only drops the settings and the inner region, a shallow copy
// borrows the source's objects, and a deep copy duplicates them. A source that is no component, or
// is this one, changes nothing.
void CKvContainer::CopyFrom(const CKvCloneable* source, bool deep, bool release)
{
    if (release) {
        // Borrowed settings are merely forgotten and the borrowed region is released, so the Reset
        // below finds nothing to destroy.
        if (!m_borrowed)
            delete m_settings;
        else
            (void)m_innerRegion.Release();
        m_settings = nullptr;
        m_innerRegion.Reset();
        return;
    }
    const auto* other = dynamic_cast<const CKvContainer*>(source);
    if (!other || other == this)
        return;
    // Must come before the assignments below, which overwrite the pointers to what this component
    // owned until now.
    FreeOwned();
    CKvActionClutch::CopyFrom(other, deep, false);
    CopyAcceleratorsFrom(*other, deep);
    m_stateBits = other->m_stateBits;
    // From here on settings, layout, help id, font names and tool tip are the source's own
    // pointers. A shallow copy keeps them; a deep one has to replace every one of them further
    // down, or both components would free the same object.
    m_settings = other->m_settings;
    m_layout = other->m_layout;
    m_ownsLayout = other->m_ownsLayout;
    m_border = other->m_border;
    m_owner = other->m_owner;
    m_visible = other->m_visible;
    m_preferredWidth = other->m_preferredWidth;
    m_preferredHeight = other->m_preferredHeight;
    m_minimumWidth = other->m_minimumWidth;
    m_minimumHeight = other->m_minimumHeight;
    m_sizeB = other->m_sizeB;
    m_paintBackgroundColor = other->m_paintBackgroundColor;
    m_helpId = other->m_helpId;
    m_fontNames = other->m_fontNames;
    m_fonts = other->m_fonts;
    m_mouseTracking = other->m_mouseTracking;
    m_mouseListener = other->m_mouseListener;
    m_focusListener = other->m_focusListener;
    m_extraObject = other->m_extraObject;
    m_closeOnEsc = other->m_closeOnEsc;
    m_toolTip = other->m_toolTip;
    m_toolTipEnabled = other->m_toolTipEnabled;
    m_defaultButton = other->m_defaultButton;
    m_cancelButton = other->m_cancelButton;
    m_helpButton = other->m_helpButton;
    m_autoWidth = other->m_autoWidth;
    m_activateOnClick = other->m_activateOnClick;
    m_fireOnSize = other->m_fireOnSize;
    m_fireOnMove = other->m_fireOnMove;
    // The back buffer belongs to the component's own window.
    m_keepBackBuffer = other->m_keepBackBuffer;
    SetDoubleBuffered(other->m_doubleBuffered);
    if (!deep) {
        // Borrowed: FreeOwned gives these back to the source unfreed.
        m_borrowed = true;
        m_containerListeners.reset(other->m_containerListeners.get());
        m_keyListeners.reset(other->m_keyListeners.get());
        m_name.reset(other->m_name.get());
        m_shapeRegion.Reset(other->m_shapeRegion.Get());
        m_secondShapeRegion.Reset(other->m_secondShapeRegion.Get());
        m_windowRegion.Reset(other->m_windowRegion.Get());
        m_innerRegion.Reset(other->m_innerRegion.Get());
        return;
    }
    // The clone is made from the source's settings, as m_settings still points at that same
    // object.
    m_settings
        = other->m_settings ? static_cast<CKvWndSettings*>(other->m_settings->Clone()) : nullptr;
    m_name.reset(DuplicateWide(other->m_name.get()));
    m_helpId = DuplicateWide(other->m_helpId);
    // The outline follows the copy's own window sizes.
    m_innerRegion.Reset(CKvGUIUtils::CreateRectRgn(0, 0, 0, 0));
    for (WCHAR*& name : m_fontNames)
        name = DuplicateWide(name);
    m_toolTip = other->m_toolTip ? other->m_toolTip->Clone().release() : nullptr;
    // The layout holds the source's children; the copy lays out nothing until given its own.
    m_layout = nullptr;
    m_ownsLayout = false;
    // Pointer, focus and press belong to the source's window.
    m_mouseTracking = false;
    m_leftDownHere = false;
    // Without this the copy would look pressed, hovered or focused until its own window got the
    // matching messages. The other bits, such as kDisabled, are kept.
    m_stateBits &= ~(kPressed | kMouseOver | kFocused);
    // The copy gets a list of its own. Where the source listens to itself, the copy takes its
    // place: a source S with listeners S and L gives a copy C with C and L. Other listeners are
    // shared, not duplicated.
    if (other->m_containerListeners) {
        m_containerListeners = std::make_unique<std::vector<CKvContainerListener*>>();
        for (CKvContainerListener* listener : *other->m_containerListeners)
            m_containerListeners->push_back(
                listener == dynamic_cast<const CKvContainerListener*>(other)
                    ? dynamic_cast<CKvContainerListener*>(this)
                    : listener);
    }
    if (other->m_keyListeners) {
        m_keyListeners = std::make_unique<std::vector<CKvKeyListener*>>();
        for (CKvKeyListener* listener : *other->m_keyListeners)
            m_keyListeners->push_back(listener == dynamic_cast<const CKvKeyListener*>(other)
                    ? dynamic_cast<CKvKeyListener*>(this)
                    : listener);
    }
}

void CKvContainer::SetName(WCHAR* name)
{
    if (m_borrowed)
        (void)m_name.release(); // the source's
    m_name.reset(name);
}

void CKvContainer::SetHelpId(const WCHAR* helpId)
{
    if (!m_borrowed)
        KvFree(m_helpId);
    m_helpId = DuplicateWide(helpId);
}

void CKvContainer::RefreshSettings()
{
}

// The events before and after fire only when the visibility changes, while the window call, the
// parent's layout and the listeners follow each call. An event action can destroy the window, so
// the handle is tested again before each use.
void CKvContainer::SetVisible(bool visible, bool activate, bool repaint)
{
    // An action of these events may destroy the window; the object lives until the end here.
    BeginUse();
    const HWND window = OwnerWindow();
    const UINT flags = SWP_NOSIZE | SWP_NOMOVE | (activate ? 0 : SWP_NOACTIVATE);
    const bool was = m_visible;
    if (visible) {
        if (!was)
            FireEvent(u"onPreWndShow", this, false);
        // Showing also raises the window to the top of its siblings; hiding leaves the order
        // alone. SWP_NOACTIVATE is left out only when activation is asked for.
        if (IsWindow(window))
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
    } else {
        if (was)
            FireEvent(u"onPreWndHide", this, false);
        if (IsWindow(window))
            SetWindowPos(window, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOZORDER);
        // A hidden component needs no back buffer, so its memory is given back.
        ReleaseBackBuffer();
    }
    // Set between the two events, so the handlers of onPreWndShow and onPreWndHide still see the
    // old value and those of onWndShow and onWndHide the new one.
    m_visible = visible;
    if (visible && !was)
        FireEvent(u"onWndShow", this, false);
    else if (!visible && was)
        FireEvent(u"onWndHide", this, false);
    if (repaint && IsWindow(window))
        InvalidateRect(window, nullptr, TRUE);
    if (IsWindow(window)) {
        const HWND parentWindow = GetParent(window);
        CKvContainer* parent = FromWindow(parentWindow);
        // GetParent gives the owner for a popup, and an owner does not lay the popup out. Only a
        // parent that really counts this window among its children is laid out again.
        if (parent && parent->ContainsChild(dynamic_cast<CKvWndSimple*>(m_owner))) {
            parent->DoLayout();
            if (visible)
                InvalidateRect(parentWindow, nullptr, TRUE);
        }
    }
    // The loop runs over a copy of the list, because a listener may add or remove listeners while
    // it is told.
    if (!IsQuiet() && m_containerListeners)
        for (CKvContainerListener* listener : std::vector(*m_containerListeners))
            listener->VisibilityChanged(m_owner, visible, activate, repaint);
    if (visible && activate && IsWindow(window))
        SetActiveWindow(window);
    // Ends the use begun at the top, so no member may be touched after it.
    EndUse();
}

// With includeAncestors one hidden ancestor makes the answer false. The climb stops at a frame,
// whose own flag decides, or where there is no parent component.
bool CKvContainer::IsVisible(bool includeAncestors) const
{
    if (!m_visible || !includeAncestors || IsFrame())
        return m_visible;
    const CKvContainer* parent = GetParentComponent();
    return !parent || parent->IsVisible(true);
}

// With copy the caller keeps its string; without it the component takes the string over, so the
// caller must not free it. A null text removes the tool tip.
void CKvContainer::SetToolTipText(CKvString* text, bool copy)
{
    if (!m_borrowed)
        delete m_toolTip;
    m_toolTip = copy ? (text ? text->Clone().release() : nullptr) : text;
}

// An optional "#number;" in front gives the number of a localized text. "#12;Save" yields number
// 12 and the text "Save"; without a semicolon the whole text is kept and the number stays -1. A
// null text leaves the tool tip as it is.
void CKvContainer::SetToolTip(const WCHAR* text)
{
    if (!text)
        return;
    INT number = -1;
    std::u16string_view view(text);
    if (view.starts_with(u'#')) {
        if (const size_t end = view.find(u';'); end != std::u16string_view::npos) {
            number = WideToInt(std::u16string(view.substr(1, end - 1)).c_str());
            view = view.substr(end + 1);
        }
    }
    const std::u16string proper(view);
    // A borrowed string is never changed in place, as the source would show the new text too.
    if (!m_toolTip || m_borrowed) {
        m_toolTip = new CKvString(proper.c_str(), number);
    } else {
        m_toolTip->SetStringNumber(number);
        m_toolTip->SetText(proper.c_str());
    }
    // Only a positive number asks for the localized text; otherwise the given words stand.
    if (number > 0)
        m_toolTip->LoadLocalizedText();
}

// Marks the state in the settings as well, so that GetLookState can choose it. The font is stored
// as a bare pointer and is not freed here.
void CKvContainer::SetFont(CKvFont* font, bool repaint, INT state)
{
    if (!IsLookState(state))
        return;
    m_fonts[state] = font;
    if (m_settings)
        m_settings->SetStateBit(state);
    if (repaint && IsWindow(OwnerWindow()))
        InvalidateRect(OwnerWindow(), nullptr, TRUE);
}

// A state without a font of its own uses the first font found in state order, so nullptr means
// that no state has one.
CKvFont* CKvContainer::GetFont(INT state) const
{
    if (IsLookState(state) && m_fonts[state])
        return m_fonts[state];
    for (CKvFont* font : m_fonts)
        if (font)
            return font;
    return nullptr;
}

const WCHAR* CKvContainer::GetFontName(INT state) const
{
    return IsLookState(state) ? m_fontNames[state] : nullptr;
}

void CKvContainer::SetFontByName(const WCHAR* name, bool load, bool repaint, INT state)
{
    if (!IsLookState(state))
        return;
    if (!m_borrowed)
        KvFree(m_fontNames[state]);
    m_fontNames[state] = DuplicateWide(name);
    CKvAppSI* script = CKvAppSI::Get();
    if (!script)
        return;
    // Without load the name is only remembered, and a font arrives later through
    // ReplaceFontByName.
    if (load)
        if (CKvFont* font = script->GetNamedFont(name))
            SetFont(font, repaint, state);
    script->AddFontClient(this);
}

// One name may serve several states, so each one that bears it gets the new font. A null name
// matches nothing.
void CKvContainer::ReplaceFontByName(const WCHAR* name, CKvFont* font, bool repaint)
{
    for (INT state = 0; state < kLookStates; ++state)
        if (name && m_fontNames[state] && WideView(name) == WideView(m_fontNames[state]))
            SetFont(font, repaint, state);
}

void CKvContainer::NamedFontChanged(const WCHAR* name, CKvFont* font, bool repaint)
{
    ReplaceFontByName(name, font, repaint);
}

void CKvContainer::LanguageChanged(bool repaint)
{
    Relocalize(repaint);
}

void CKvContainer::ImagesReloaded()
{
    Repaint(false, true);
}

// The texts are reloaded in any case, but width and screen follow only with repaint. The width is
// fitted first so that the painting already uses the new size.
void CKvContainer::Relocalize(bool repaint)
{
    if (CKvString* text = m_settings ? m_settings->GetText() : nullptr)
        text->LoadLocalizedText();
    if (m_toolTip)
        m_toolTip->LoadLocalizedText();
    if (!repaint)
        return;
    FitWidthToText(nullptr);
    Repaint(false, true);
}

void CKvContainer::Repaint(bool, bool now)
{
    const HWND window = OwnerWindow();
    if (!now || !IsWindow(window))
        return;
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// A null text stands for the component's own. Only components with automatic width are changed,
// and then only when the result differs.
void CKvContainer::FitWidthToText(const CKvString* text)
{
    if (!text)
        text = m_settings ? m_settings->GetText() : nullptr;
    if (!m_autoWidth || !text || !text->GetText())
        return;
    SIZE extent {};
    CKvGUIUtils::GetTextExtent(text->GetText(), -1, GetFont(0), nullptr, &extent);
    INT width = extent.cx;
    if (m_border) {
        INT left = 0;
        INT right = 0;
        m_border->GetInsets(&left, &right, nullptr, nullptr);
        width += left + right;
    }
    // Text 80 wide with border insets of 4 and 4 gives 88. A minimum width of 100 would raise that
    // to 100, while one of 60 changes nothing.
    width = std::max(width, m_minimumWidth);
    // Stopping here when nothing changed spares the resize and the parent's layout.
    if (width == m_preferredWidth)
        return;
    m_preferredWidth = width;
    // The window gets at least 1 by 1, even when a preferred measure is zero or negative.
    if (IsWindow(OwnerWindow()))
        SetWindowPos(OwnerWindow(), nullptr, 0, 0, std::max(width, 1),
            std::max(m_preferredHeight, 1), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (CKvContainer* parent = GetParentComponent())
        parent->DoLayout();
}

// Unlike SetDisabled, this also drops hover and press and repaints. A call that changes nothing
// returns before any listener is told.
void CKvContainer::SetEnabled(bool enabled)
{
    const bool disabled = IsDisabled();
    if (enabled == !disabled)
        return;
    if (enabled) {
        ClearStateBits(kDisabled);
    } else {
        // Hover and press outrank the disabled state in GetVisualState, so they have to go or the
        // disabled look would not show.
        ClearStateBits(kMouseOver | kPressed);
        SetStateBits(kDisabled);
    }
    if (IsWindow(OwnerWindow()))
        InvalidateRect(OwnerWindow(), nullptr, FALSE);
}

// The list is made on first use, so a null list means that nobody has listened yet. A listener
// added twice is told twice.
void CKvContainer::AddContainerListener(CKvContainerListener* listener)
{
    if (!m_containerListeners)
        m_containerListeners = std::make_unique<std::vector<CKvContainerListener*>>();
    m_containerListeners->push_back(listener);
}

// Removes the first entry only and returns the index it had, or -1 when it was not there.
INT CKvContainer::RemoveContainerListener(CKvContainerListener* listener)
{
    if (!m_containerListeners)
        return -1;
    const auto found = std::ranges::find(*m_containerListeners, listener);
    if (found == m_containerListeners->end())
        return -1;
    const INT index = static_cast<INT>(found - m_containerListeners->begin());
    m_containerListeners->erase(found);
    return index;
}

// There is a single mouse listener, so one that has been replaced meanwhile must not clear its
// successor.
void CKvContainer::RemoveMouseListener(CKvMouseListener* listener)
{
    if (m_mouseListener == listener)
        m_mouseListener = nullptr;
}

void CKvContainer::AddKeyListener(CKvKeyListener* listener)
{
    if (!m_keyListeners)
        m_keyListeners = std::make_unique<std::vector<CKvKeyListener*>>();
    m_keyListeners->push_back(listener);
}

void CKvContainer::RemoveKeyListener(CKvKeyListener* listener)
{
    // Takes out each entry of this listener, in contrast to RemoveContainerListener.
    if (m_keyListeners && listener)
        std::erase(*m_keyListeners, listener);
}

// Searches depth first in child order and returns the first window found; a hidden child is
// skipped with everything below it. The find methods of this class only pass the search on, so a
// hit comes from an override.
HWND CKvContainer::FindInChildren(HWND (CKvContainer::*find)())
{
    for (CKvContainer* child = GetFirstChild(); child; child = child->GetNextSibling(false))
        if (child->IsVisible())
            if (const HWND button = (child->*find)())
                return button;
    return nullptr;
}

HWND CKvContainer::FindDefaultButton()
{
    return FindInChildren(&CKvContainer::FindDefaultButton);
}

HWND CKvContainer::FindCancelButton()
{
    return FindInChildren(&CKvContainer::FindCancelButton);
}

HWND CKvContainer::FindHelpButton()
{
    return FindInChildren(&CKvContainer::FindHelpButton);
}

// The search starts at the frame, so it covers the whole window and not just the part below this
// component. Without a frame there is no button.
HWND CKvContainer::FindButton(HWND (CKvContainer::*find)())
{
    CKvContainer* frame = IsFrame() ? this : GetFrame();
    return frame ? (frame->*find)() : nullptr;
}

void CKvContainer::PressDefaultButton(LPARAM argument)
{
    // The test against this stops an endless loop: a button that does not override the method
    // would find itself again and call itself.
    if (CKvContainer* button = FromWindow(FindButton(&CKvContainer::FindDefaultButton)))
        if (button != this)
            button->PressDefaultButton(argument);
}

void CKvContainer::PressCancelButton(LPARAM argument)
{
    if (CKvContainer* button = FromWindow(FindButton(&CKvContainer::FindCancelButton)))
        if (button != this)
            button->PressCancelButton(argument);
}

void CKvContainer::PressHelpButton(LPARAM argument)
{
    if (CKvContainer* button = FromWindow(FindButton(&CKvContainer::FindHelpButton)))
        if (button != this)
            button->PressHelpButton(argument);
}

void CKvContainer::OnSpaceKey(LPARAM)
{
    // Space is the keyboard's click: like the mouse, it changes nothing on a disabled component.
    if (IsDisabled())
        return;
    // A component without a selectable model ignores the key.
    if (CKvSelectableModel* selectable = AsSelectableModel())
        selectable->SetSelected(!selectable->IsSelected(), true);
}

void CKvContainer::OnLayout(INT, INT, INT, INT)
{
}

void CKvContainer::UpdatePreferredSize(INT, INT, bool, bool)
{
}

void CKvContainer::SetMinimumSize(INT width, INT height)
{
    m_minimumWidth = width;
    m_minimumHeight = height;
}

void CKvContainer::GetMinimumSize(SIZE* size) const
{
    if (size)
        *size = SIZE {m_minimumWidth, m_minimumHeight};
}

void CKvContainer::GetMinimumSizeXY(INT* width, INT* height) const
{
    if (width)
        *width = m_minimumWidth;
    if (height)
        *height = m_minimumHeight;
}

void CKvContainer::SetSizeB(INT width, INT height)
{
    m_sizeB = SIZE {width, height};
}

void CKvContainer::GetSizeB(SIZE* size) const
{
    if (size)
        *size = m_sizeB;
}

void CKvContainer::GetSizeBXY(INT* width, INT* height) const
{
    if (width)
        *width = m_sizeB.cx;
    if (height)
        *height = m_sizeB.cy;
}

void CKvContainer::SetPreferredSize(INT width, INT height)
{
    m_preferredWidth = width;
    m_preferredHeight = height;
}

void CKvContainer::SetId(INT id)
{
    if (m_settings)
        m_settings->SetId(id);
}

// Gives 0 once the settings are gone, which cannot be told from a real id of 0.
INT CKvContainer::GetId() const
{
    return m_settings ? m_settings->GetId() : 0;
}

const WCHAR* CKvContainer::GetEventFrameName() const
{
    const CKvContainer* frame = const_cast<CKvContainer*>(this)->GetFrame();
    return frame ? frame->GetName() : nullptr;
}

// Later tests overrule earlier ones: pressed beats mouse over, which beats disabled. With
// kMouseOver and kPressed both set the result is 2; with none of the three bits it is 0.
INT CKvContainer::GetVisualState() const
{
    INT state = 0;
    if (m_stateBits & kDisabled)
        state = 3;
    if (m_stateBits & kMouseOver)
        state = 1;
    if (m_stateBits & kPressed)
        state = 2;
    return state;
}

// Uses the visual state if the settings have a look for it, else the lowest state that has one. A
// pressed component with looks for 0 and 1 only is drawn with 0.
INT CKvContainer::GetLookState() const
{
    if (!m_settings)
        return 0;
    const INT visual = GetVisualState();
    if (m_settings->HasStateBit(visual))
        return visual;
    for (INT state = 0; state <= 3; ++state)
        if (m_settings->HasStateBit(state))
            return state;
    return 0;
}

void CKvContainer::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    if (!m_settings || !IsLookState(state))
        return;
    m_settings->SetColors(state, foreground, background);
    // Without this mark GetLookState would pass the state over and the colours would not be used.
    m_settings->SetStateBit(state);
}

CKvColor* CKvContainer::GetForeground(INT state) const
{
    return m_settings && IsLookState(state) ? m_settings->GetForeground(state) : nullptr;
}

CKvColor* CKvContainer::GetBackground(INT state) const
{
    return m_settings && IsLookState(state) ? m_settings->GetBackground(state) : nullptr;
}

void CKvContainer::SetFocusMarkWanted(bool on)
{
    if (on)
        SetStateBits(kFocusMarkWanted);
    else
        ClearStateBits(kFocusMarkWanted);
}

void CKvContainer::SetTransparent(bool on)
{
    if (m_settings)
        m_settings->SetTransparent(on);
}

bool CKvContainer::IsTransparent() const
{
    return m_settings && m_settings->IsTransparent();
}

void CKvContainer::SetFocus()
{
    if (m_owner)
        m_owner->SetFocus();
}

void CKvContainer::SetFocusTraversable(bool on)
{
    if (m_settings)
        m_settings->SetFocusTraversable(on);
}

bool CKvContainer::IsFocusTraversable() const
{
    return m_settings && m_settings->IsFocusTraversable();
}

void CKvContainer::SetPressed(bool on)
{
    // A disabled component ignores release as well as press, which is why SetEnabled clears the
    // pressed bit itself.
    if (IsDisabled())
        return;
    if (on)
        SetStateBits(kPressed);
    else
        ClearStateBits(kPressed);
}

void CKvContainer::SetDisabled(bool on)
{
    if (on)
        SetStateBits(kDisabled);
    else
        ClearStateBits(kDisabled);
}

void CKvContainer::SetMouseOver(bool on)
{
    if (on)
        SetStateBits(kMouseOver);
    else
        ClearStateBits(kMouseOver);
}

bool CKvContainer::SetImagePart(CKvImageIcon* icon, INT row, INT column, INT state)
{
    // Registers with the script object even if the part cannot be set afterwards.
    if (CKvAppSI* script = CKvAppSI::Get())
        script->AddImageClient(this);
    return m_settings && m_settings->SetImagePart(icon, row, column, state);
}

bool CKvContainer::SetImagePartByName(const WCHAR* name, INT state, INT row, INT column)
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->AddImageClient(this);
    return m_settings && m_settings->SetImagePartByName(name, state, row, column);
}

void CKvContainer::SetImageLayout(INT mode)
{
    if (m_settings)
        m_settings->SetImageMode(mode);
}

INT CKvContainer::GetImageLayout() const
{
    return m_settings ? m_settings->GetImageMode() : 0;
}

bool CKvContainer::SetBackgroundImage(CKvImageIcon* icon)
{
    if (!m_settings)
        return false;
    m_settings->SetBackgroundImage(icon);
    return true;
}

CKvImageIcon* CKvContainer::GetBackgroundImage() const
{
    return m_settings ? m_settings->GetBackgroundImage() : nullptr;
}

// Replaces all bits at once, so the caller must include those it wants to keep. A quiet component
// stores them without telling the listeners.
void CKvContainer::ReplaceStateBits(UINT bits)
{
    if (!m_settings)
        return;
    m_stateBits = bits;
    if (!IsQuiet())
        TellStateChanged();
}

// Listeners are told on each call, even if the bits were set already, so they must not take a call
// as proof of a change.
void CKvContainer::SetStateBits(UINT bits)
{
    if (!m_settings)
        return;
    m_stateBits |= bits;
    TellStateChanged();
}

void CKvContainer::ClearStateBits(UINT bits)
{
    if (!m_settings)
        return;
    m_stateBits &= ~bits;
    TellStateChanged();
}

void CKvContainer::TellStateChanged()
{
    if (!m_containerListeners)
        return;
    // Each listener gets the full set of bits, not only the changed ones. The list is copied for
    // the round, so one removed during it may still be called.
    for (CKvContainerListener* listener : std::vector(*m_containerListeners))
        listener->StateChanged(m_owner, m_stateBits);
}

// The listeners are informed but cannot refuse, as the answer here is true in every case.
bool CKvContainer::RequestClose()
{
    if (!IsQuiet() && m_containerListeners)
        for (CKvContainerListener* listener : std::vector(*m_containerListeners))
            listener->CloseRequested(m_owner);
    return true;
}

// True lets the closing go on. It is held up only for the main object, and only if the
// configuration wants a question and does not yet say that all is ready.
bool CKvContainer::AskClose()
{
    CKvAppSI* script = CKvAppSI::Get();
    const CKvContainer* main = script ? script->GetMainObject() : nullptr;
    // The main object is recognised by its id, and the configuration is read only once that
    // matches.
    if (!main || main->GetId() != GetId() || !ApplicationFlag(u"askWhenClosing"))
        return true;
    if (ApplicationFlag(u"readyToClose"))
        return true;
    // The answer is not awaited: this attempt ends with false, and a later one passes once
    // "readyToClose" reads as yes.
    script->FireEvent(u"onAppAskClosing", nullptr, false);
    return false;
}
