/*
 * Holds one checked state in the settings and keeps up to two child toggle buttons in step with
 * it. A click on a part flips that part first and arrives at Changed; a click beside the parts
 * arrives at MouseButton. Both end in SetSelected, which asks the listeners, stores the state,
 * passes it to the parts and then tells listeners and skin. Layout runs from DoLayout through
 * GetPartRects, which may resize the check box first, to PlaceParts. Looks and options are mostly
 * passed on to the parts, because these are windows of their own. Parts without windows belong to
 * the check box, those with windows to their windows.
 */
#include "toolkit/controls/CKvCheckBox.h"

#include "framework/base/CKvString.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvBorderI.h"
#include "toolkit/controls/CKvCheckBoxListener.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvCheckBoxSettings.h"
#include "toolkit/core/CKvToggleButtonSettings.h"

#include <algorithm>

namespace {

// The numbers of the check-box settings.
constexpr INT kGapNumber = 0;
constexpr INT kBoxPositionNumber = 1;
constexpr INT kAlignmentNumber = 2;
// The least size applies to the text part alone; MakePart leaves the box part at its own minimum.
constexpr INT kPartMinimumWidth = 40;
constexpr INT kPartMinimumHeight = 20;
// State numbers for HasStateBit; SetFont and SetColor mark a state there once it has a look of its
// own.
constexpr INT kMouseOverState = 1;
constexpr INT kNormalState = 0;

// A missing part counts as 0 by 0, so the layout sums need no null tests.
SIZE MinimumOf(CKvToggleButton* part)
{
    SIZE size {};
    if (part)
        part->GetMinimumSize(&size);
    return size;
}

// The caption's alignment flags of the check box's alignment word.
UINT StringAlignment(INT alignment)
{
    // The middle bits are tested first, so centre wins over right and middle over bottom; with no
    // bit set the caption goes left and top. An alignment of 10 (2 + 8) gives kHCenter with
    // kVCenter.
    UINT flags = 0;
    if (alignment & CKvCheckBox::kAlignCentre)
        flags |= CKvString::kHCenter;
    else if (alignment & CKvCheckBox::kAlignRight)
        flags |= CKvString::kRight;
    else
        flags |= CKvString::kLeft;
    if (alignment & CKvCheckBox::kAlignMiddle)
        flags |= CKvString::kVCenter;
    else if (alignment & CKvCheckBox::kAlignBottom)
        flags |= CKvString::kBottom;
    else
        flags |= CKvString::kTop;
    return flags;
}

} // namespace

// The settings object is made for the base, and m_settings is the same object under its real type.
// No box part is made here; GetCheckButton makes it on demand.
CKvCheckBox::CKvCheckBox(const WCHAR* text, INT id, INT boxPosition, INT alignment)
    : CKvWndSimple(new CKvCheckBoxSettings(id, text))
    , m_settings(static_cast<CKvCheckBoxSettings*>(CKvWndSimple::GetSettings()))
{
    m_settings->SetNumber(kBoxPositionNumber, boxPosition);
    m_settings->SetNumber(kAlignmentNumber, alignment);
    // A null text makes no text part, while an empty one does. The off and on states each get a
    // string of their own with the same flags.
    if (text) {
        CKvString offText(text);
        CKvString onText(text);
        offText.SetFlags(StringAlignment(alignment));
        onText.SetFlags(StringAlignment(alignment));
        m_textPart = MakePart(kTextPartId, u"txtBoxBtn", &offText, &onText);
    }
    // The check box is its own mouse listener, which is how clicks beside the parts reach
    // MouseButton.
    SetMouseListener(this);
    SetStateBits(kFocusMarkWanted);
}

// Leaves m_settings null until CopyFrom fetches it, which is why many methods test it first.
CKvCheckBox::CKvCheckBox()
    : CKvWndSimple(nullptr)
{
}

CKvCheckBox::~CKvCheckBox()
{
    // Parts that got a window went with it; the others are still this check box's.
    if (!m_partsHaveWindows) {
        delete m_box;
        delete m_textPart;
    }
}

// Copies in two passes: the first fills the base and fetches the settings, the second adds the
// listeners and clones the parts. The second pass does not touch the base, so neither can be left
// out.
CKvCloneable* CKvCheckBox::Clone() const
{
    auto* copy = new CKvCheckBox();
    copy->CopyFrom(this, true, true);
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvCheckBox::CopyFrom(const CKvCloneable* source, bool deep, bool baseOnly)
{
    const auto* other = dynamic_cast<const CKvCheckBox*>(source);
    if (baseOnly || !other || other == this) {
        CKvWndSimple::CopyFrom(source, deep, false);
        // Fetched again after the base copy, so the typed pointer names the settings the base now
        // holds.
        m_settings = static_cast<CKvCheckBoxSettings*>(CKvWndSimple::GetSettings());
        return;
    }
    // The copy tells the same listeners as the source; the pointers are copied, not the listeners.
    m_listeners = other->m_listeners;
    if (!deep) {
        m_box = other->m_box;
        m_textPart = other->m_textPart;
        return;
    }
    const auto cloned = [&](CKvToggleButton* part) -> CKvToggleButton* {
        if (!part)
            return nullptr;
        auto* copy = static_cast<CKvToggleButton*>(part->Clone());
        // Taking the source off the cloned part keeps clicks and hovering on the copy from being
        // reported to the source. Register then puts the copy in its place.
        copy->RemoveChangeListener(const_cast<CKvCheckBox*>(other));
        copy->RemoveContainerListener(const_cast<CKvCheckBox*>(other));
        Register(copy);
        return copy;
    };
    // m_partsHaveWindows is not copied. In a fresh clone it is false, so the destructor deletes
    // these parts unless Create has given them windows.
    m_box = cloned(other->m_box);
    m_textPart = cloned(other->m_textPart);
}

// ---- Parts ----

CKvToggleButton* CKvCheckBox::MakePart(
    INT id, const WCHAR* name, CKvString* offText, CKvString* onText)
{
    auto* part = new CKvToggleButton(id, nullptr, nullptr, false);
    // Both strings are needed; parts made on first use get none and take their text later.
    if (offText && onText) {
        part->GetToggleSettings()->GetOffSettings()->SetText(offText, false);
        part->GetToggleSettings()->GetOnSettings()->SetText(onText, false);
    }
    if (id == kTextPartId)
        part->SetMinimumSize(kPartMinimumWidth, kPartMinimumHeight);
    part->SetTransparent(true);
    part->SetName(KvDuplicateWide(name));
    Register(part);
    // A part asked for once the box has its window (a skin's text or look given after the box
    // was made) gets its window at once, so it shows and goes with the box.
    if (GetSafeHwnd()) {
        part->Create(this, 0, 0);
        Register(part);
        // From now on the destructor leaves the parts to their windows; deleting them there as
        // well would free them twice.
        m_partsHaveWindows = true;
    }
    return part;
}

// The change listener brings a part's flips to Changed, the container listener brings its hovering
// to StateChanged. Removing before adding makes a repeated call harmless, which Create and
// MakePart rely on.
void CKvCheckBox::Register(CKvToggleButton* part)
{
    // Registered exactly once, however often the parts are created.
    part->RemoveChangeListener(this);
    part->AddChangeListener(this);
    part->RemoveContainerListener(this);
    part->AddContainerListener(this);
}

// Merely asking creates the part, and from then on GetPartRects reserves room for it. The new part
// is not placed here; a caller with a live window has to follow up with DoLayout, as SetText does.
CKvToggleButton* CKvCheckBox::GetCheckButton()
{
    if (!m_box)
        m_box = MakePart(kBoxPartId, u"chkBoxBtn", nullptr, nullptr);
    return m_box;
}

CKvToggleButton* CKvCheckBox::GetTextButton()
{
    if (!m_textPart)
        m_textPart = MakePart(kTextPartId, u"txtBoxBtn", nullptr, nullptr);
    return m_textPart;
}

// Visits the box part before the text part and skips a missing one. Both pointers are read before
// the first call, so a part made during the action is not visited.
template <typename Action> void CKvCheckBox::ForParts(Action action)
{
    for (CKvToggleButton* part : {m_box, m_textPart})
        if (part)
            action(part);
}

// Listeners are not owned, and duplicates are not filtered: one added twice is told twice.
// Removing takes out all its entries at once.
void CKvCheckBox::AddCheckBoxListener(CKvCheckBoxListener* listener)
{
    m_listeners.push_back(listener);
}

void CKvCheckBox::RemoveCheckBoxListener(CKvCheckBoxListener* listener)
{
    std::erase(m_listeners, listener);
}

// ---- Layout ----

bool CKvCheckBox::GetPartRects(RECT* boxRect, RECT* textRect)
{
    if (m_inPartRects || !m_settings)
        return false;
    // Resizing the window and laying out the parent can call back in here. The flag turns such
    // inner calls away with false, leaving their rectangles unfilled.
    m_inPartRects = true;
    RECT client {};
    GetClientRect(&client);
    const SIZE box = MinimumOf(m_box);
    const SIZE text = MinimumOf(m_textPart);
    const INT gap = m_settings->GetNumber(kGapNumber);
    // Without a box width there is nothing to keep apart, so the text rectangle loses no gap.
    const INT usedGap = box.cx > 0 ? gap : 0;
    if (IsAutoWidth()) {
        INT left = 0;
        INT right = 0;
        if (CKvBorderI* border = GetBorder(false))
            border->GetInsets(&left, &right, nullptr, nullptr);
        // With a gap of 4, insets of 1 and 1, a text of 60 and a box of 13 the width needed is 79.
        // Any other client width, larger or smaller, leads to a resize.
        const INT needed = gap + left + right + text.cx + box.cx;
        if (needed != client.right - client.left) {
            SetMinimumWidth(needed);
            SetMinimumHeight(client.bottom - client.top);
            // Before there is a window only the minimum size is recorded. The lower limit of 1
            // keeps the window from getting an empty size.
            if (GetSafeHwnd())
                SetWindowPos(nullptr, 0, 0, std::max(needed, 1),
                    std::max<INT>(client.bottom - client.top, 1),
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (CKvContainer* parent = GetParentComponent())
                parent->DoLayout();
            // Cleared only after the parent's layout, so a parent that forces another width cannot
            // start an endless exchange. The caller has to ask again for the rectangles.
            m_inPartRects = false;
            return false;
        }
    }
    const LONG l = client.left, t = client.top, r = client.right, b = client.bottom;
    // Without a box part the text gets the whole client area and the box an empty rectangle in its
    // corner.
    if (!m_box) {
        *boxRect = {l, t, l, t};
        *textRect = client;
        m_inPartRects = false;
        return true;
    }
    POINT boxAt {l, t};
    // With a client of 100 by 40, a box of 13 by 13 and a gap of 4, a box on the right starts at x
    // 87 and the text ends at 83. Below, the text ends at y 23 and the box starts at 27. The left
    // position and unknown values share the default, where the text starts at x 17.
    switch (m_settings->GetNumber(kBoxPositionNumber)) {
    case kBoxRight:
        boxAt = {r - box.cx, t};
        *textRect = {l, t, r - box.cx - usedGap, b};
        break;
    case kBoxBelow:
        *textRect = {l, t, r, b - usedGap - box.cy};
        boxAt = {l, textRect->bottom + usedGap};
        break;
    case kBoxAbove:
        *textRect = {l, t + usedGap + box.cy, r, b};
        break;
    default:
        *textRect = {l + usedGap + box.cx, t, r, b};
        break;
    }
    const INT alignment = m_settings->GetNumber(kAlignmentNumber);
    // Centres by height, replacing the y chosen above: in a height of 40 a box of 13 starts at 14
    // and a text of 20 at 10. A text taller than the client would start above it, so its top is
    // held at the client's. The text's bottom edge stays.
    if (alignment & kAlignMiddle) {
        boxAt.y = t + (b - t) / 2 - box.cy / 2;
        textRect->top = std::max<LONG>(t + (b - t) / 2 - text.cy / 2, t);
    }
    if (alignment & kAlignBottom)
        boxAt.y = b - box.cy;
    // Centres box and text each for itself across the client, replacing the x chosen above: in a
    // width of 100 a box of 13 starts at 44 and a text of 60 at 20.
    if (alignment & kAlignCentre) {
        boxAt.x = l + (r - l) / 2 - box.cx / 2;
        textRect->left = std::max<LONG>(l + (r - l) / 2 - text.cx / 2, l);
    }
    *boxRect = {boxAt.x, boxAt.y, boxAt.x + box.cx, boxAt.y + box.cy};
    m_inPartRects = false;
    return true;
}

// Parts without a window are skipped. In a narrow client a rectangle can come out empty or
// reversed, so each side is raised to at least 1.
void CKvCheckBox::PlaceParts(const RECT& boxRect, const RECT& textRect)
{
    if (m_box && m_box->GetSafeHwnd())
        m_box->SetWindowPos(nullptr, boxRect.left, boxRect.top,
            std::max<LONG>(boxRect.right - boxRect.left, 1),
            std::max<LONG>(boxRect.bottom - boxRect.top, 1), SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_textPart && m_textPart->GetSafeHwnd())
        m_textPart->SetWindowPos(nullptr, textRect.left, textRect.top,
            std::max<LONG>(textRect.right - textRect.left, 1),
            std::max<LONG>(textRect.bottom - textRect.top, 1), SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CKvCheckBox::Create(const RECT& rect, CWnd* parent, DWORD style)
{
    return Create(rect, parent, u"KvCheckBox", u"checkBox", style);
}

BOOL CKvCheckBox::Create(
    const RECT& rect, CWnd* parent, const WCHAR* typeName, const WCHAR* windowName, DWORD style)
{
    if (!CKvWndSimple::Create(rect, parent, typeName, windowName, style))
        return FALSE;
    // Parts asked for later get their windows in MakePart.
    if (!m_box && !m_textPart)
        return TRUE;
    // The parts become children of this window, so they can only be created after it.
    ForParts([&](CKvToggleButton* part) {
        part->Create(this, 0, 0);
        Register(part);
    });
    m_partsHaveWindows = true;
    // A width that did not fit the parts was changed first; the parts go where the new width
    // puts them, never to rectangles that were not filled in.
    DoLayout();
    return TRUE;
}

// Asks twice because the first call may have changed the width instead of filling the rectangles;
// the second then finds a width that fits. If both return false, as in a call from within
// GetPartRects, the parts stay where they are.
void CKvCheckBox::DoLayout()
{
    RECT boxRect {};
    RECT textRect {};
    if ((m_box || m_textPart)
        && (GetPartRects(&boxRect, &textRect) || GetPartRects(&boxRect, &textRect)))
        PlaceParts(boxRect, textRect);
}

void CKvCheckBox::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndSimple::OnSize(type, width, height, relayout);
    DoLayout();
}

// The given text is ignored, because each part measures its own.
void CKvCheckBox::FitWidthToText(const CKvString*)
{
    if (!IsAutoWidth())
        return;
    // The parts are fitted first, since the sum below reads their new minimum widths.
    ForParts([](CKvToggleButton* part) { part->FitWidthToText(nullptr); });
    INT left = 0;
    INT right = 0;
    if (CKvBorderI* border = GetBorder(false))
        border->GetInsets(&left, &right, nullptr, nullptr);
    SIZE own {};
    CKvWndSimple::GetMinimumSize(&own);
    // This method only widens: with a sum of 75 and an own minimum of 100 it stays at 100, and
    // neither the window nor the parent is touched.
    const INT needed
        = std::max<INT>(MinimumOf(m_box).cx + MinimumOf(m_textPart).cx + left + right, own.cx);
    if (needed == own.cx)
        return;
    SetMinimumWidth(needed);
    if (GetSafeHwnd()) {
        RECT client {};
        GetClientRect(&client);
        SetWindowPos(nullptr, 0, 0, std::max(needed, 1), std::max<LONG>(client.bottom, 1),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (CKvContainer* parent = GetParentComponent())
        parent->DoLayout();
}

// ---- Looks and options, passed to the parts ----

void CKvCheckBox::SetMouseOver(bool on)
{
    // Hovering changes the look only if there is both a mouse-over look and a normal one to return
    // to.
    if (!m_settings || !m_settings->HasStateBit(kMouseOverState))
        return;
    if (!m_settings->HasStateBit(kNormalState))
        return;
    if (on && !IsMouseOver()) {
        CKvWndSimple::SetMouseOver(true);
        // Moving onto a part leaves the check box's own area with the cursor still inside, so the
        // highlight stays until the cursor is really out.
        ForParts([](CKvToggleButton* part) { part->SetMouseOver(true); });
    } else if (!on && IsMouseOver() && !IsCursorInside(nullptr)) {
        CKvWndSimple::SetMouseOver(false);
        ForParts([](CKvToggleButton* part) { part->SetMouseOver(false); });
    }
}

// Invalidating the check box does not reach the parts' windows, so each is invalidated as well.
void CKvCheckBox::InvalidateWindow(bool erase)
{
    CKvWndSimple::InvalidateWindow(erase);
    ForParts([&](CKvToggleButton* part) { part->InvalidateWindow(erase); });
}

void CKvCheckBox::SetFont(CKvFont* font, bool repaint, INT state)
{
    // Parts and base take the font without repainting, so a single invalidation at the end covers
    // them all.
    ForParts([&](CKvToggleButton* part) { part->SetFont(font, false, state); });
    CKvWndSimple::SetFont(font, false, state);
    // Marks the state as having its own look; SetMouseOver and StateChanged ask for this mark.
    if (m_settings)
        m_settings->SetStateBit(state);
    if (repaint)
        InvalidateWindow(true);
}

CKvFont* CKvCheckBox::GetFont(INT state) const
{
    // The text part shows the caption, so its font counts first and the check box's own is the
    // fallback.
    if (m_textPart)
        if (CKvFont* font = m_textPart->GetFont(state))
            return font;
    return CKvWndSimple::GetFont(state);
}

// Colours go to the check box's own settings alone, not to the parts, and nothing is repainted
// here.
void CKvCheckBox::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    if (!m_settings)
        return;
    m_settings->SetColors(state, foreground, background);
    m_settings->SetStateBit(state);
}

// The parts cover much of the area and get the mouse themselves, so the tip has to be on them too.
void CKvCheckBox::SetToolTip(const WCHAR* text)
{
    CKvWndSimple::SetToolTip(text);
    ForParts([&](CKvToggleButton* part) { part->SetToolTip(text); });
}

void CKvCheckBox::EnableToolTip(bool on)
{
    CKvWndSimple::EnableToolTip(on);
    ForParts([&](CKvToggleButton* part) { part->EnableToolTip(on); });
}

void CKvCheckBox::SetEnabled(bool enabled)
{
    CKvWndSimple::SetEnabled(enabled);
    ForParts([&](CKvToggleButton* part) { part->SetEnabled(enabled); });
}

// The parts take clicks in their own windows, so they are disabled along with the check box;
// Changed and MouseButton test the state as well.
void CKvCheckBox::SetDisabled(bool on)
{
    CKvWndSimple::SetDisabled(on);
    ForParts([&](CKvToggleButton* part) { part->SetDisabled(on); });
}

void CKvCheckBox::SetCursorHandle(HCURSOR cursor)
{
    CKvWndSimple::SetCursorHandle(cursor);
    ForParts([&](CKvToggleButton* part) { part->SetCursorHandle(cursor); });
}

void CKvCheckBox::SetCursorResource(const WCHAR* id)
{
    CKvWndSimple::SetCursorResource(id);
    ForParts([&](CKvToggleButton* part) { part->SetCursorResource(id); });
}

// Returns the check box's own result, which callers hand back later to restore the earlier
// setting; the results of the parts are dropped.
bool CKvCheckBox::SetQuiet(bool quiet)
{
    ForParts([&](CKvToggleButton* part) { part->SetQuiet(quiet); });
    return CKvWndSimple::SetQuiet(quiet);
}

void CKvCheckBox::SetPaintBackgroundColor(bool on)
{
    CKvWndSimple::SetPaintBackgroundColor(on);
    ForParts([&](CKvToggleButton* part) { part->SetPaintBackgroundColor(on); });
}

void CKvCheckBox::Relocalize(bool repaint)
{
    // The text part changes language first, because the width fitted next depends on its new text.
    if (m_textPart)
        m_textPart->Relocalize(false);
    FitWidthToText(nullptr);
    CKvWndSimple::Relocalize(repaint);
    // The text part is a window of its own: the box's repaint does not draw it.
    if (repaint && m_textPart && m_textPart->GetSafeHwnd())
        m_textPart->Repaint(false, true);
}

// ---- Selectable ----

bool CKvCheckBox::IsSelected()
{
    // The checked state is the settings' second flag; without settings the box counts as
    // unchecked.
    return m_settings && m_settings->GetSecondFlag();
}

void CKvCheckBox::SetSelected(bool checked, bool repaint)
{
    // This test also ends the round trip: a part set below reports to Changed, which calls back
    // with the state already stored.
    if (!m_settings || checked == IsSelected())
        return;
    if (!checked) {
        // A refusal comes before anything is stored, so no one hears of a state the box
        // does not end in.
        const std::vector<CKvCheckBoxListener*> askers = m_listeners;
        // Runs over a copy, so a listener may add or remove listeners while it is asked.
        for (CKvCheckBoxListener* listener : askers) {
            if (!listener->MayDeselect(GetId())) {
                // A clicked part has already flipped itself, so after a refusal the parts must be
                // set back.
                MirrorQuietly();
                return;
            }
        }
    }
    // Stored before the parts are set, so their notices find nothing left to change. The first
    // flag is passed back as it was, because both are written together.
    m_settings->SetFlags(m_settings->GetFirstFlag(), checked);
    ForParts([&](CKvToggleButton* part) { part->SetSelected(checked, true); });
    SetPressed(checked);
    if (repaint)
        InvalidateWindow(true);
    // Quiet silences only the notices; the state and the parts are already up to date, and the
    // listeners were asked about an uncheck all the same.
    if (IsQuiet())
        return;
    const std::vector<CKvCheckBoxListener*> listeners = m_listeners;
    for (CKvCheckBoxListener* listener : listeners) {
        if (checked)
            listener->CheckBoxSelected(GetId());
        else
            listener->CheckBoxDeselected(GetId());
    }
    // Comes after the listeners, so a group has already unchecked its former member when the
    // skin's action runs.
    FireEvent(checked ? u"selected" : u"deselected", this, false);
}

void CKvCheckBox::MirrorQuietly()
{
    const bool checked = IsSelected();
    // Each part's own quiet setting is put back, since a part may have been quiet before.
    ForParts([&](CKvToggleButton* part) {
        const bool wasQuiet = part->SetQuiet(true);
        part->SetSelected(checked, true);
        part->SetQuiet(wasQuiet);
    });
}

// ---- Text ----

WCHAR* CKvCheckBox::GetTextAlloc(WCHAR** out, INT size)
{
    // Without a text part both the result and *out are null, so a caller never reads a stale
    // pointer.
    if (!m_textPart) {
        if (out)
            *out = nullptr;
        return nullptr;
    }
    return m_textPart->GetTextAlloc(out, size);
}

void CKvCheckBox::GetText(WCHAR* buffer, INT size)
{
    if (m_textPart) {
        m_textPart->GetText(buffer, size);
        return;
    }
    // Without a text part the caller still gets a terminated, empty string, provided there is room
    // for one unit.
    if (buffer && size > 0)
        buffer[0] = 0;
}

INT CKvCheckBox::GetTextLength()
{
    return m_textPart ? m_textPart->GetTextLength() : 0;
}

void CKvCheckBox::SetText(const WCHAR* text, bool notify)
{
    // A box made without a text gets its text part with the first text.
    if (!m_textPart && text && *text) {
        // A new part has no place yet, so the layout runs before the text is set. A null or empty
        // first text makes no part.
        GetTextButton();
        DoLayout();
    }
    if (m_textPart)
        m_textPart->SetText(text, notify);
}

void CKvCheckBox::AppendText(const WCHAR* text, const WCHAR* separator)
{
    // Unlike SetText this makes no part, so without one nothing happens.
    if (m_textPart)
        m_textPart->AppendText(text, separator);
}

// ---- Listener faces ----

void CKvCheckBox::Changed(INT, INT, INT value)
{
    // Either part may report, and the id does not matter: 1 means checked, any other value
    // unchecked. After a click on the text part, SetSelected brings the box part into line.
    if (!IsDisabled())
        SetSelected(value == 1, true);
}

void CKvCheckBox::MouseButton(CWnd*, UINT message, UINT, POINT)
{
    // Flips when the left button is released, not when it goes down.
    if (message == WM_LBUTTONUP && !IsDisabled())
        SetSelected(!IsSelected(), true);
}

void CKvCheckBox::StateChanged(CWnd* window, UINT bits)
{
    // Only the two parts count; notices from other windows are dropped by their id.
    const CKvContainer* part = window ? FromWindow(window->GetSafeHwnd()) : nullptr;
    if (!part || (part->GetId() != kBoxPartId && part->GetId() != kTextPartId))
        return;
    const bool hasMouseOverLook = m_settings && m_settings->HasStateBit(kMouseOverState);
    if (bits & kMouseOver) {
        if (!IsMouseOver()) {
            // Calls the base directly, because the override does nothing without a mouse-over look
            // and the hover state has to be tracked even then.
            CKvWndSimple::SetMouseOver(true);
            if (hasMouseOverLook)
                InvalidateWindow(true);
        }
        return;
    }
    if (!IsCursorInside(nullptr)) {
        if (IsMouseOver()) {
            CKvWndSimple::SetMouseOver(false);
            if (hasMouseOverLook)
                InvalidateWindow(true);
        }
        return;
    }
    // The cursor left one part but is still inside the check box, so all parts are highlighted
    // again, including the one just left.
    ForParts([](CKvToggleButton* p) { p->SetMouseOver(true); });
}
