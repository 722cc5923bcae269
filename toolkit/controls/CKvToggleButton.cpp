/*
 * Draws and drives a button with two looks, off and on, kept together in one settings object; m_on
 * picks the look in force, and painting, captions and shape go through GetLook. The mouse handlers
 * track the press and call Flip, at the press or at the release depending on m_flipOnPress. Flip
 * leads to SetSelected, which repaints and tells the change listeners, while the button listeners
 * hear of the presses, releases and pointer crossings themselves.
 */
#include "toolkit/controls/CKvToggleButton.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvImageIcon.h"
#include "platform/mfc/Dc.h"
#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/controls/CKvChangeListener.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/core/CKvToggleButtonSettings.h"

#include <algorithm>
#include <string>

namespace {

constexpr INT kMouseOverState = 1;

// State numbers 5 to 9 (above 9: 5) address the on look; anything else the base's.
bool IsOnLookState(INT state)
{
    return state >= CKvToggleButton::kOnLookStates;
}

// Yields a slot from 0 to 4: 7 becomes 2, 12 becomes 0. Ask IsOnLookState first, since a number
// below 5 would come out negative.
INT OnLookIndex(INT state)
{
    return state > 9 ? 0 : state - CKvToggleButton::kOnLookStates;
}

} // namespace

// m_settings points to the same object that the base receives, only with its full type. It has to
// be fetched with the base's GetSettings, because the override here returns a single look and
// needs m_settings to find it.
CKvToggleButton::CKvToggleButton(INT id, const WCHAR* offText, const WCHAR* onText, bool useShape)
    : CKvWndSimple(new CKvToggleButtonSettings(id, onText, offText, nullptr))
    , m_settings(static_cast<CKvToggleButtonSettings*>(CKvWndSimple::GetSettings()))
{
    if (useShape)
        SetStateBits(CKvPushButton::kUseShape);
}

CKvToggleButton::~CKvToggleButton() = default;

CKvCloneable* CKvToggleButton::Clone() const
{
    auto* copy = new CKvToggleButton(0, nullptr, nullptr, false);
    // Two passes: the first copies the base part, the second this class's own fields, which
    // CopyFrom skips when baseOnly is set.
    copy->CopyFrom(this, true, true);
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvToggleButton::CopyFrom(const CKvCloneable* source, bool deep, bool baseOnly)
{
    const auto* other = dynamic_cast<const CKvToggleButton*>(source);
    if (baseOnly || !other || other == this) {
        CKvWndSimple::CopyFrom(source, deep, false);
        // Fetched again in case the base copy put another settings object in place; both looks are
        // reached through this pointer.
        m_settings = static_cast<CKvToggleButtonSettings*>(CKvWndSimple::GetSettings());
        return;
    }
    m_on = other->m_on;
    m_uncheckAble = other->m_uncheckAble;
    m_onFonts = other->m_onFonts;
    m_flipOnPress = other->m_flipOnPress;
    m_buttonListeners = other->m_buttonListeners;
    m_changeListeners = other->m_changeListeners;
    if (!deep)
        return;
    // A listener that is the source itself hears the copy instead.
    auto* sourceAsButtonListener = dynamic_cast<const CKvButtonListener*>(other);
    std::replace(m_buttonListeners.begin(), m_buttonListeners.end(),
        const_cast<CKvButtonListener*>(sourceAsButtonListener),
        dynamic_cast<CKvButtonListener*>(this));
    auto* sourceAsChangeListener = dynamic_cast<const CKvChangeListener*>(other);
    std::replace(m_changeListeners.begin(), m_changeListeners.end(),
        const_cast<CKvChangeListener*>(sourceAsChangeListener),
        dynamic_cast<CKvChangeListener*>(this));
}

// ---- Windows ----

BOOL CKvToggleButton::Create(const RECT& rect, CWnd* parent, DWORD style)
{
    return CKvWndSimple::Create(rect, parent, u"KvToggleButton", u"ToggleButton", style);
}

BOOL CKvToggleButton::Create(CWnd* parent, INT x, INT y)
{
    return Create(u"", WS_CHILD | WS_VISIBLE, POINT {x, y}, parent);
}

BOOL CKvToggleButton::Create(const WCHAR* windowName, DWORD style, POINT position, CWnd* parent)
{
    // A shaped button takes its outline from the look in force, when that look has images.
    const RECT rect = CKvPushButton::PlaceAt(*this, GetLook(), position);
    return CKvWndSimple::Create(rect, parent, u"CKvToggleButton", windowName, style | WS_CHILD);
}

// Returns null when the name is too long or the image is invalid. States 0 to 4 go to the off look
// and 5 to 9 to the on look less 5, so 7 becomes state 2 there; with any other number the icon is
// returned without being put on a look.
CKvImageIcon* CKvToggleButton::AddLookImage(const WCHAR* name, const WCHAR* suffix, INT state)
{
    // The name comes from a skin file: it is refused whole when it does not fit, never cut.
    std::u16string fullName(name ? name : u"");
    fullName += suffix ? suffix : u"";
    if (fullName.size() >= kImageNameUnits)
        return nullptr;
    auto* icon = new CKvImageIcon(fullName.c_str());
    if (!icon->IsValid()) {
        delete icon;
        return nullptr;
    }
    CKvButtonSettings* look = nullptr;
    INT lookState = state;
    if (state >= 0 && state < kOnLookStates) {
        look = m_settings->GetOffSettings();
    } else if (state >= kOnLookStates && state < 2 * kOnLookStates) {
        look = m_settings->GetOnSettings();
        lookState = state - kOnLookStates;
    }
    if (look)
        look->SetImagePart(icon, -1, -1, lookState);
    return icon;
}

void CKvToggleButton::ApplyStateShape()
{
    CKvPushButton::ApplyLookShape(*this, GetLook());
}

// Tells whether a point in client coordinates hits the button, since captured mouse messages also
// come from outside. The right and bottom edges do not count: at 40 by 20, the point 39,19 is
// inside and 40,19 is not.
bool CKvToggleButton::IsInside(POINT point) const
{
    RECT client {};
    GetClientRect(&client);
    return PtInRect(&client, point) != FALSE;
}

// ---- Looks ----

CKvButtonSettings* CKvToggleButton::GetLook() const
{
    if (!m_settings)
        return nullptr;
    return m_on ? m_settings->GetOnSettings() : m_settings->GetOffSettings();
}

// Callers get the look in force, so what they change belongs to that look; the pair is reached
// through CKvWndSimple::GetSettings.
CKvWndSettings* CKvToggleButton::GetSettings() const
{
    return GetLook();
}

bool CKvToggleButton::SetBackgroundImage(CKvImageIcon* icon)
{
    if (!m_settings)
        return false;
    m_settings->SetBackgroundImage(icon);
    return true;
}

CKvImageIcon* CKvToggleButton::GetBackgroundImage() const
{
    return m_settings ? m_settings->GetBackgroundImage() : nullptr;
}

void CKvToggleButton::SetFont(CKvFont* font, bool repaint, INT state)
{
    if (!IsOnLookState(state)) {
        CKvWndSimple::SetFont(font, repaint, state);
        return;
    }
    const INT onState = OnLookIndex(state);
    m_onFonts[static_cast<std::size_t>(onState)] = font;
    if (m_settings)
        m_settings->GetOnSettings()->SetStateBit(onState);
    if (repaint)
        InvalidateWindow(true);
}

CKvFont* CKvToggleButton::GetFont(INT state) const
{
    if (!IsOnLookState(state))
        return CKvWndSimple::GetFont(state);
    if (CKvFont* font = m_onFonts[static_cast<std::size_t>(OnLookIndex(state))])
        return font;
    // An on state without its own font falls back on the base's font for -1, not on the one for
    // the matching off state.
    return CKvWndSimple::GetFont(-1);
}

void CKvToggleButton::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    if (!m_settings)
        return;
    m_settings->SetColors(state, foreground, background);
    m_settings->SetStateBit(state);
}

void CKvToggleButton::Relocalize(bool relayout)
{
    if (m_settings) {
        for (CKvButtonSettings* look : {m_settings->GetOnSettings(), m_settings->GetOffSettings()})
            if (CKvString* caption = look->GetText())
                caption->LoadLocalizedText();
    }
    if (CKvString* tip = GetToolTipText())
        tip->LoadLocalizedText();
    if (!relayout)
        return;
    if (m_settings)
        FitWidthToText(m_settings->GetOffSettings()->GetText());
    if (CWnd* parent = GetParent()) {
        parent->Invalidate(TRUE);
        parent->UpdateWindow();
    }
    // The parent's repaint leaves its child windows alone: the new caption is drawn here.
    Repaint(false, true);
}

void CKvToggleButton::PaintComponent(CDC* dc)
{
    const CKvButtonSettings* look = GetLook();
    CKvString* caption = look ? look->GetText() : nullptr;
    if (!caption || !dc)
        return;
    INT state = GetLookState();
    // Shifts to the on numbers, so look state 2 becomes 7; colour and font are both looked up by
    // it.
    if (m_on)
        state += kOnLookStates;
    CKvColor* color = m_settings->GetForeground(state);
    const COLORREF oldColor = color ? dc->SetTextColor(color->GetColor()) : 0;
    RECT client;
    GetClientRect(&client);
    caption->Draw(dc->GetSafeHdc(), &client, -1, GetFont(state));
    if (color)
        dc->SetTextColor(oldColor);
}

// ---- Mouse ----

bool CKvToggleButton::HasMouseOverLook() const
{
    // Only the look in force is asked, so hovering can matter in one look and not in the other.
    const CKvButtonSettings* look = GetLook();
    return look && (look->GetStateMask() & (1u << kMouseOverState)) != 0;
}

void CKvToggleButton::RepaintLook()
{
    ApplyStateShape();
    InvalidateWindow(true);
}

// Returns true when the state changed, which also means SetSelected has repainted. An on button
// that may not be unchecked stays on and gives false, leaving the repaint to the caller.
bool CKvToggleButton::Flip()
{
    if (!m_on) {
        SetSelected(true, true);
        return true;
    }
    if (m_uncheckAble) {
        SetSelected(false, true);
        return true;
    }
    return false;
}

void CKvToggleButton::OnLButtonDown(UINT flags, POINT point)
{
    CKvWndSimple::OnLButtonDown(flags, point);
    if (IsDisabled() || !IsInside(point))
        return;
    m_wentDown = true;
    // Set before Flip, so its repaint already shows the button pressed.
    SetPressed(true);
    if (!m_flipOnPress || !Flip())
        RepaintLook();
    NotifyButtonListeners(kPressed);
    // With the capture the release reaches this window even when it happens outside.
    SetCapture();
}

void CKvToggleButton::OnLButtonUp(UINT flags, POINT point)
{
    const bool wentDownHere = m_wentDown;
    m_wentDown = false;
    // Released whenever this window holds the mouse: a listener may have disabled the button
    // between its press and this release.
    if (::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
    // The press must have begun here and the pointer must still be inside; sliding off before
    // letting go cancels the click.
    if (!IsDisabled() && wentDownHere && IsInside(point)) {
        // With m_flipOnPress the press has already flipped it, and a second flip would undo that.
        const bool flipped = !m_flipOnPress && Flip();
        SetPressed(false);
        if (!flipped)
            RepaintLook();
        NotifyButtonListeners(kReleased);
    }
    CKvWndSimple::OnLButtonUp(flags, point);
}

void CKvToggleButton::OnMouseMove(UINT flags, POINT point)
{
    const bool inside = IsInside(point);
    // Inside without tracking means the pointer has just come in. With the button still held from
    // a press here, the pressed look comes back; otherwise the hover look applies if there is one.
    if (inside && !IsMouseTracking()) {
        if (m_wentDown) {
            SetPressed(true);
            RepaintLook();
        } else if (HasMouseOverLook()) {
            SetMouseOver(true);
            RepaintLook();
        }
        NotifyButtonListeners(kMouseEntered);
    } else if (!inside && m_wentDown) {
        if (HasMouseOverLook())
            SetMouseOver(false);
        SetPressed(false);
        // Cleared so that coming back counts as a new entry above.
        SetMouseTracking(false);
        RepaintLook();
        NotifyButtonListeners(kMouseLeft);
    }
    CKvWndSimple::OnMouseMove(flags, point);
}

void CKvToggleButton::OnSpaceKey(LPARAM argument)
{
    // The same refusal as in Flip, made before the base acts on the key.
    if (m_on && !m_uncheckAble)
        return;
    CKvWndSimple::OnSpaceKey(argument);
}

void CKvToggleButton::OnMouseLeave(UINT flags, POINT point)
{
    bool changed = false;
    if (HasMouseOverLook()) {
        SetMouseOver(false);
        changed = true;
    }
    // m_wentDown itself stays set, so a return with the button held can restore the pressed look.
    if (m_wentDown) {
        SetPressed(false);
        changed = true;
    }
    if (changed)
        RepaintLook();
    CKvWndSimple::OnMouseLeave(flags, point);
    NotifyButtonListeners(kMouseLeft);
}

// ---- Selectable ----

void CKvToggleButton::SetSelected(bool on, bool repaint)
{
    // Setting the present state again tells nobody, which ends the round when listeners set each
    // other.
    if (on == m_on)
        return;
    // Stored before the repaint, because GetLook picks by it.
    m_on = on;
    if (repaint)
        RepaintLook();
    if (IsQuiet())
        return;
    const std::vector<CKvChangeListener*> listeners = m_changeListeners;
    for (CKvChangeListener* listener : listeners)
        listener->Changed(GetId(), 0, on ? 1 : 0);
    FireEvent(on ? u"selected" : u"deselected", this, false);
}

// ---- Text ----

void CKvToggleButton::GetText(WCHAR* buffer, INT size)
{
    const CKvButtonSettings* look = GetLook();
    CKvString::CopyToBuffer(look ? look->GetText() : nullptr, buffer, size);
}

INT CKvToggleButton::GetTextLength()
{
    const CKvButtonSettings* look = GetLook();
    const CKvString* caption = look ? look->GetText() : nullptr;
    return caption ? caption->GetLength() : 0;
}

void CKvToggleButton::SetText(const WCHAR* text, bool)
{
    if (!m_settings)
        return;
    CKvButtonSettings* const looks[] = {m_settings->GetOffSettings(), m_settings->GetOnSettings()};
    // A look without a caption takes the other's way of drawing it (alignment, mark-up, capitals),
    // so the text stands where it stood whichever look shows.
    const CKvString* model = nullptr;
    // The off look is asked first; with no caption on either, the new ones keep their defaults.
    for (CKvButtonSettings* look : looks)
        if (!model && look && look->GetText())
            model = look->GetText();
    for (CKvButtonSettings* look : looks) {
        if (!look)
            continue;
        if (CKvString* caption = look->GetText()) {
            caption->SetText(text);
            continue;
        }
        CKvString made(text);
        if (model) {
            made.SetFlags(model->GetFlags());
            made.SetRenderMode(model->GetRenderMode());
            made.SetCapitals(model->GetCapitals());
        }
        look->SetText(&made, false);
    }
}

void CKvToggleButton::AppendText(const WCHAR*, const WCHAR*)
{
}

// ---- Listeners ----

void CKvToggleButton::AddButtonListener(CKvButtonListener* listener)
{
    m_buttonListeners.push_back(listener);
}

void CKvToggleButton::RemoveButtonListener(CKvButtonListener* listener)
{
    std::erase(m_buttonListeners, listener);
}

void CKvToggleButton::AddChangeListener(CKvChangeListener* listener)
{
    m_changeListeners.push_back(listener);
}

void CKvToggleButton::RemoveChangeListener(CKvChangeListener* listener)
{
    std::erase(m_changeListeners, listener);
}

void CKvToggleButton::ReloadLookImage(INT state, const INT* first, const INT* second)
{
    const CKvButtonSettings* look = GetLook();
    if (CKvImageIcon* image = look ? look->GetStateImage(state) : nullptr)
        image->Reload(first, second);
}

void CKvToggleButton::NotifyButtonListeners(INT kind)
{
    const INT id = GetId();
    // The round runs over a copy, so listeners may add or remove entries. One removed during the
    // round is still called, so it must live until the round ends.
    const std::vector<CKvButtonListener*> listeners = m_buttonListeners;
    for (CKvButtonListener* listener : listeners) {
        switch (kind) {
        case kPressed:
            listener->ButtonPressed(id);
            break;
        case kReleased:
            listener->ButtonReleased(id);
            break;
        case kMouseEntered:
            listener->ButtonMouseEntered(id);
            break;
        case kMouseLeft:
            listener->ButtonMouseLeft(id);
            break;
        default:
            return;
        }
    }
}
