/*
 * Draws an on-screen keyboard and turns clicks and mirrored physical keys into characters.
 * InitKeyboard fills the key grid from a table of rows and loads the layouts; after that a click
 * or a scan code is resolved to a Key, SendKey asks CharacterOf for its character, and listeners
 * hear of it through TellKeyTyped. Painting uses the same CharacterOf, so the labels follow the
 * modifiers, the active layout and a pending dead key. The pressed key, the last character and the
 * pending dead key carry a press over to its release, which the mouse button or the flash timer
 * brings.
 */
#include "toolkit/controls/CKvKeybPanel.h"

#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "engine/text/TextCharTablesScope.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/ScreenResolution.h"
#include "framework/system/Keyboard.h"
#include "framework/system/Messages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/Dc.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

constexpr INT kKeySize = 20;
constexpr INT kKeyPitch = 23;
constexpr char16_t kFirstSentCharacter = 43; // mirrored keys below this are only shown
constexpr char16_t kDeadKeyLimit = 8;
constexpr UINT kCentredSingleLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// One row of the layout: `count` keys of 20 x 20 from `x` on, scan codes from `firstCode`, then
// an optional wider key.
struct RowLayout {
    INT y;
    INT count;
    INT x;
    INT firstCode;
    INT lastX;
    INT lastWidth;
    INT lastCode;
};

// Narrow keys start 23 apart, so the twelfth key of the second row starts at 34 + 11 * 23 = 287
// and ends at 307, just before the wide key at 310. A lastCode of 0 means the row has no wide key.
constexpr std::array<RowLayout, 5> kRows {{
    {0, 13, 0, 41, 299, 39, 14}, // the first key is scan code 41, then 2-13
    {22, 12, 34, 16, 310, 28, 43},
    {44, 11, 46, 30, 299, 39, 28},
    {66, 10, 57, 44, 0, 0, 0},
    {88, 0, 0, 0, 93, 122, 57},
}};

// These codes are virtual keys, not scan codes, which the final 1 (literal) marks. Only Shift and
// Caps Lock react to a click or get shaded.
constexpr std::array<CKvKeybPanel::Key, CKvKeybPanel::kModifierKeys> kModifiers {{
    {0, 66, 54, 20, INT(VK_SHIFT), 0, 1},
    {0, 88, 29, 20, INT(VK_CONTROL), 0, 1},
    {216, 88, 29, 20, INT(VK_MENU), 0, 1},
    {0, 44, 43, 20, INT(VK_CAPITAL), 0, 1},
}};

// Cached by Unit(); 0 means it has not been read yet.
INT g_unit = 0;

void KeyUp(UINT vk)
{
    keybd_event(BYTE(vk), 0, KEYEVENTF_KEYUP, 0);
}

// The whole stored text has to be a number: with three layouts "2" gives 2, while "2x", "3" and an
// empty text give 0.
INT ActiveLayoutSetting(INT count)
{
    const char* stored = DocConfigGet("ActKeyb", 0);
    if (!stored)
        return 0;
    INT value = 0;
    const char* end = stored + std::strlen(stored);
    const auto [last, error] = std::from_chars(stored, end, value);
    // A damaged or out-of-range value selects the first layout, never an index outside the set.
    if (error != std::errc {} || last != end || value < 0 || value >= count)
        return 0;
    return value;
}

} // namespace

CKvKeybPanel::CKvKeybPanel(INT id)
    : CKvPanel(id)
{
    m_windowsLayout = GetKeyboardLayout(0);
}

CKvKeybPanel::~CKvKeybPanel()
{
    if (m_flashTimer && IsWindow(m_hWnd))
        ::KillTimer(m_hWnd, kFlashTimerId);
    TextKbdFree(m_keyboards);
    // A click on Shift injects a key-down, which would stay in force for the whole system if the
    // panel went away without sending the key-up.
    for (const UINT vk : {VK_CAPITAL, VK_SHIFT, VK_CONTROL, VK_MENU})
        KeyUp(vk);
}

INT CKvKeybPanel::Unit()
{
    if (!g_unit)
        g_unit = GetScreenScale();
    return g_unit;
}

void CKvKeybPanel::ResetUnit()
{
    g_unit = 0;
}

// Position and size scale alike: at unit 2 the key at 34, 22 covers 68 to 108 across and 44 to 84
// down.
RECT CKvKeybPanel::ScaledRect(const Key& key)
{
    const INT unit = Unit();
    return RECT {
        key.x * unit, key.y * unit, (key.x + key.width) * unit, (key.y + key.height) * unit};
}

// May run again on a live panel: key states, modifiers, the dead key and the flash are all reset
// before the layouts are loaded.
void CKvKeybPanel::InitKeyboard()
{
    m_modifierKeys = kModifiers;
    // Cells left at code 0 are the end marks: one in the first column ends the grid and a later
    // one ends its row, for searching, clicking and painting alike.
    m_grid = {};
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        const RowLayout& layout = kRows[row];
        std::size_t column = 0;
        for (INT i = 0; i < layout.count; ++i, ++column) {
            const INT code = row == 0 ? (i == 0 ? 41 : i + 1) : layout.firstCode + i;
            m_grid[row][column]
                = Key {layout.x + i * kKeyPitch, layout.y, kKeySize, kKeySize, code};
        }
        // The column now stands just past the narrow keys. In the bottom row, which has none, the
        // wide key lands in the first cell and so keeps the row from counting as the end of the
        // grid.
        if (layout.lastCode)
            m_grid[row][column]
                = Key {layout.lastX, layout.y, layout.lastWidth, kKeySize, layout.lastCode};
    }
    m_font = nullptr;
    // The first look state that has a font supplies it for all the keys.
    for (INT state = 0; state < kLookStates && !m_font; ++state)
        m_font = GetFont(state);
    m_modifiers = 0;
    m_pendingDeadKey = 0;
    m_keyAreaOffset = 0;
    if (m_flashTimer && IsWindow(m_hWnd))
        ::KillTimer(m_hWnd, kFlashTimerId);
    m_flashTimer = 0;
    m_pressedKey = nullptr;
    m_windowsLayout = GetKeyboardLayout(0);
    m_layoutCount = DocLoadKeyboards(m_keyboards);
    if (m_layoutCount > 0) {
        m_keyboards.active = std::uint8_t(ActiveLayoutSetting(m_layoutCount));
        InvalidateWindow(false);
    }
    // Only our own key state: a Ctrl left down by a shortcut must not turn clicks into shortcuts.
    for (const UINT vk : {VK_CONTROL, VK_RCONTROL, VK_LCONTROL})
        KeyUp(vk);
    PumpWaitingMessages();
}

// Does not invalidate the window, so the labels change with the next paint.
bool CKvKeybPanel::SetActiveLayout(INT index)
{
    if (index < 0 || index >= m_layoutCount
        || index >= static_cast<INT>(m_keyboards.layouts.size()))
        return false;
    m_keyboards.active = std::uint8_t(index);
    return true;
}

// Replaces the whole set of bits, so a caller changing one modifier has to pass the others along,
// as ClickModifier does. Unchanged bits cause no repaint.
void CKvKeybPanel::SetModifierState(BYTE bits)
{
    if (bits == m_modifiers)
        return;
    m_modifiers = bits;
    for (Key& key : m_modifierKeys) {
        if (key.code == INT(VK_SHIFT))
            key.state = (bits & kShiftBit) ? 1 : 0;
        else if (key.code == INT(VK_CAPITAL))
            key.state = (bits & kCapsLockBit) ? 1 : 0;
        else
            key.state = 0;
    }
    InvalidateWindow(false);
}

// Searches the grid only, not the modifiers, and compares the low 16 bits of the code. The pointer
// leads into the panel's own fixed array, so it stays usable as long as the panel lives.
CKvKeybPanel::Key* CKvKeybPanel::FindKey(INT scanCode)
{
    for (auto& row : m_grid) {
        if (!row[0].code)
            break;
        for (Key& key : row) {
            if (!key.code)
                break;
            if ((key.code & 0xFFFF) == scanCode)
                return &key;
        }
    }
    return nullptr;
}

const CKvKeybPanel::Key* CKvKeybPanel::FindGridKey(INT scanCode) const
{
    return const_cast<CKvKeybPanel*>(this)->FindKey(scanCode);
}

// The platform's character is worked out first and handed to TextKbdMapKey along with the pending
// dead key, the scan code and the shift state. A literal key skips that mapping and takes the
// platform's answer as it is.
char16_t CKvKeybPanel::CharacterOf(const Key& key) const
{
    // The grid holds scan codes; the platform translates virtual keys of the stored layout.
    const UINT vk = key.literal
        ? UINT(key.code)
        : MapVirtualKeyExW(UINT(key.code & 0xFFFF), MAPVK_VSC_TO_VK, m_windowsLayout);
    std::array<WCHAR, 2> typed {};
    if (vk)
        TranslateKeyToChar(vk, m_windowsLayout, typed.data());
    if (key.literal)
        return typed[0];
    const bool shift = (m_modifiers & kShiftBit) != 0;
    // Caps Lock inverts Shift: either one alone gives 1, both together give 0.
    const int shiftState = (m_modifiers & kCapsLockBit) ? !shift : shift;
    return TextKbdMapKey(m_keyboards, m_pendingDeadKey, key.code & 0xFFFF, shiftState, typed[0]);
}

// The character's value decides: from 8 up it is passed to the listeners, 1 to 7 is a dead key to
// be remembered, and 0 does nothing. The key's state records the outcome for painting and for
// ReleaseKey, as -1 or as the dead key's own code.
INT CKvKeybPanel::SendKey(Key& key, bool fromMouse)
{
    char16_t character = CharacterOf(key);
    // When a dead key follows a pending one, its accent replaces its code, so that it can pass the
    // test below as an ordinary character.
    if (character > 0 && character < kDeadKeyLimit && m_pendingDeadKey)
        character = TextKbdDeadKeyAccent(m_keyboards, character);
    // ReleaseAfterClick compares this with the pending dead key to see whether another key has
    // followed it.
    m_lastCharacter = character;
    if (character >= kDeadKeyLimit) {
        key.state = -1;
        if (m_mapOnly)
            return character;
        // A mirrored '!' (33) is shown pressed but answers 0, while Enter (13) and the space (32)
        // go through. A click skips this test.
        if (!fromMouse && character < kFirstSentCharacter && character != u'\r'
            && character != u' ')
            return 0;
        TellKeyTyped(character, 0, UINT(key.literal * 256 + (key.code & 0xFFFF)));
        return character;
    }
    if (character > 0) {
        key.state = character;
        m_pendingDeadKey = character;
        // The whole panel is redrawn at once, because a pending dead key changes what the other
        // keys show.
        InvalidateWindow(false);
        if (IsWindow(m_hWnd))
            ::UpdateWindow(m_hWnd);
        return -1;
    }
    return 0;
}

INT CKvKeybPanel::PressKeyForChar(INT scanCode)
{
    Key* key = FindKey(scanCode);
    if (!key)
        return 0;
    // Ends a running flash early, which releases the previous key and clears m_pressedKey before
    // the new key takes its place.
    if (m_flashTimer)
        OnTimer(kFlashTimerId);
    // Still set only when no flash was running, for instance while the mouse holds a key down.
    if (m_pressedKey)
        ReleaseKey(m_pressedKey, false);
    m_pressedKey = key;
    const INT sent = SendKey(*key, false);
    InvalidateWindow(false);
    if (IsWindow(m_hWnd))
        m_flashTimer = ::SetTimer(m_hWnd, kFlashTimerId, kFlashMilliseconds, nullptr);
    return sent;
}

INT CKvKeybPanel::MapKeyForChar(INT scanCode)
{
    Key* key = FindKey(scanCode);
    if (!key)
        return 0;
    // The key before is only shown released: the modifiers are the physical keys' here, not the
    // one-character Shift of a click, so they stay as they are.
    if (m_flashTimer && IsWindow(m_hWnd))
        ::KillTimer(m_hWnd, kFlashTimerId);
    m_flashTimer = 0;
    if (m_pressedKey && m_pressedKey->state < 0)
        m_pressedKey->state = 0;
    m_pressedKey = key;
    // Makes SendKey return before it tells the listeners, and also before the test that turns low
    // characters into 0. A dead key still becomes pending.
    m_mapOnly = true;
    const INT character = SendKey(*key, false);
    m_mapOnly = false;
    InvalidateWindow(false);
    if (IsWindow(m_hWnd))
        m_flashTimer = ::SetTimer(m_hWnd, kFlashTimerId, kFlashMilliseconds, nullptr);
    return character;
}

// An ordinary release resets one key and repaints only its rectangle. With Shift on, a dead key
// pending or clearDeadKey set, it goes on to reset the pressed keys, drop Shift and repaint the
// whole panel.
void CKvKeybPanel::ReleaseKey(Key* key, bool clearDeadKey)
{
    if (clearDeadKey) {
        m_pendingDeadKey = 0;
    } else if (key) {
        // A dead key stays shaded until its letter comes.
        if (key->state > 0)
            return;
        key->state = 0;
        if (!m_pendingDeadKey && !(m_modifiers & kShiftBit)) {
            if (IsWindow(m_hWnd)) {
                RECT rect = ScaledRect(*key);
                ::InvalidateRect(m_hWnd, &rect, FALSE);
            }
            return;
        }
    }
    for (auto& row : m_grid)
        for (Key& each : row)
            if (clearDeadKey || each.state < 0)
                each.state = 0;
    // Caps Lock keeps its shading because its bit survives below: modifiers of 5 (Shift and Caps
    // Lock) become 4.
    for (Key& modifier : m_modifierKeys)
        if (modifier.code != INT(VK_CAPITAL))
            modifier.state = 0;
    // Shift lasts for one character.
    m_modifiers = BYTE(m_modifiers & ~kShiftBit);
    // Takes back the key-down that a click on Shift injected, so that the system agrees with the
    // cleared bit.
    KeyUp(VK_SHIFT);
    InvalidateWindow(false);
}

void CKvKeybPanel::ReleaseAfterClick()
{
    // Right after dead key 3 both values are 3, so its release leaves it pending. If the next key
    // gives 225 they differ, and the dead key is cleared as used. A click on Shift or Caps Lock in
    // between releases nothing, so the dead key survives it.
    if (m_lastCharacter != INT(VK_SHIFT) && m_lastCharacter != INT(VK_CAPITAL) && m_pressedKey)
        ReleaseKey(m_pressedKey, m_pendingDeadKey && m_lastCharacter != m_pendingDeadKey);
    m_pressedKey = nullptr;
}

// Leaves a border one unit wide: at unit 1 a 20 by 20 key has 18 by 18 pixels inverted. The pixels
// already there are flipped, so this must come after the character is drawn.
void CKvKeybPanel::InvertInset(CDC* dc, const Key& key) const
{
    const INT unit = Unit();
    const RECT rect = ScaledRect(key);
    ::PatBlt(dc->GetSafeHdc(), rect.left + unit, rect.top + unit, rect.right - rect.left - 2 * unit,
        rect.bottom - rect.top - 2 * unit, DSTINVERT);
}

void CKvKeybPanel::ClickModifier(Key& key)
{
    m_ready = false;
    if (key.code == INT(VK_SHIFT)) {
        const BYTE bits = BYTE(m_modifiers ^ kShiftBit);
        SetModifierState(bits);
        // Shift stays down in the system until a second click or until ReleaseKey lets it go. Caps
        // Lock toggles on a press, so it gets its key-up straight away.
        keybd_event(BYTE(VK_SHIFT), 0, (bits & kShiftBit) ? 0 : KEYEVENTF_KEYUP, 0);
    } else {
        SetModifierState(BYTE(m_modifiers ^ kCapsLockBit));
        keybd_event(BYTE(VK_CAPITAL), 0, 0, 0);
        KeyUp(VK_CAPITAL);
    }
    // A virtual key rather than a character, which tells ReleaseAfterClick to release nothing.
    m_lastCharacter = key.code;
    PumpWaitingMessages();
    m_ready = true;
}

void CKvKeybPanel::OnLButtonDown(UINT flags, POINT point)
{
    // A click that arrives while a modifier click dispatches its key messages is dropped: the
    // modifier state is still changing.
    if (!m_ready)
        return;
    if (m_pressedKey)
        ReleaseAfterClick();
    const INT unit = Unit();
    for (auto& row : m_grid) {
        if (!row[0].code)
            break;
        // The first key gives the vertical band for its whole row, so all keys of a row must share
        // one y and one height.
        const INT top = row[0].y * unit + m_keyAreaOffset;
        if (point.y < top || point.y >= top + row[0].height * unit)
            continue;
        for (Key& key : row) {
            if (!key.code)
                break;
            RECT rect = ScaledRect(key);
            ::OffsetRect(&rect, 0, m_keyAreaOffset);
            if (!::PtInRect(&rect, point))
                continue;
            // Inverted directly on the window, because SendKey asks for no repaint when the
            // character is an ordinary one.
            if (HDC dc = ::GetDC(m_hWnd)) {
                ::PatBlt(dc, rect.left + unit, rect.top + unit, rect.right - rect.left - 2 * unit,
                    rect.bottom - rect.top - 2 * unit, DSTINVERT);
                ::ReleaseDC(m_hWnd, dc);
            }
            m_pressedKey = &key;
            SendKey(key, true);
            CKvPanel::OnLButtonDown(flags, point);
            return;
        }
    }
    for (Key& modifier : m_modifierKeys) {
        if (modifier.code != INT(VK_SHIFT) && modifier.code != INT(VK_CAPITAL))
            continue;
        const RECT rect = ScaledRect(modifier);
        if (::PtInRect(&rect, point)) {
            ClickModifier(modifier);
            return;
        }
    }
}

void CKvKeybPanel::OnLButtonUp(UINT flags, POINT point)
{
    ReleaseAfterClick();
    CKvPanel::OnLButtonUp(flags, point);
}

// Windows reports the second press of a quick pair as a double-click, so without this a letter
// clicked twice quickly would be typed once.
void CKvKeybPanel::OnLButtonDblClk(UINT flags, POINT point)
{
    OnLButtonDown(flags, point);
}

void CKvKeybPanel::OnTimer(UINT_PTR id)
{
    if (id == kFlashTimerId) {
        if (IsWindow(m_hWnd))
            ::KillTimer(m_hWnd, kFlashTimerId);
        ReleaseAfterClick();
        m_flashTimer = 0;
    }
    CKvPanel::OnTimer(id);
}

// Shift and Caps Lock may have changed while the panel was hidden, so both are read from the
// system here. A negative GetAsyncKeyState means the key is down now.
void CKvKeybPanel::SetVisible(bool visible, bool activate, bool repaint)
{
    CKvPanel::SetVisible(visible, activate, repaint);
    if (GetAsyncKeyState(INT(VK_SHIFT)) < 0)
        SetModifierState(BYTE(m_modifiers | kShiftBit));
    std::array<BYTE, 256> state {};
    if (GetKeyboardState(state.data()) && state[VK_CAPITAL])
        SetModifierState(BYTE(m_modifiers | kCapsLockBit));
}

void CKvKeybPanel::PaintComponent(CDC* dc)
{
    if (!dc)
        return;
    // The layout's letters compose through the fixed alphabets; the dictionary's tables come
    // back when the paint ends.
    const TextCharTablesScope keepTables;
    TextInitCharTables(nullptr);
    CKvFont* previous = CKvGUIUtils::SelectFont(dc, m_font);
    dc->SetBkMode(TRANSPARENT);
    const INT unit = Unit();
    for (const auto& row : m_grid) {
        if (!row[0].code)
            break;
        for (const Key& key : row) {
            if (!key.code)
                break;
            // A pressed dead key keeps its accent while the other keys show what it composes.
            char16_t character = key.state > 0 ? char16_t(key.state) : CharacterOf(key);
            // A key that gives no character stays blank.
            if (!character)
                continue;
            RECT rect = ScaledRect(key);
            if (key.state > 0) {
                const RECT inset {
                    rect.left + unit, rect.top + unit, rect.right - unit, rect.bottom - unit};
                dc->FillSolidRect(&inset, kDeadKeyColour);
            }
            // The code of a dead key is no printable character, so its accent is drawn in its
            // place.
            if (character < kDeadKeyLimit)
                character = TextKbdDeadKeyAccent(m_keyboards, character);
            // Space and control characters such as Enter's 13 have nothing to draw, but the key
            // can still be inverted below.
            if (character > u' ')
                dc->DrawText(&character, 1, &rect, kCentredSingleLine);
            if (key.state < 0)
                InvertInset(dc, key);
        }
    }
    for (const Key& modifier : m_modifierKeys)
        if (modifier.state)
            InvertInset(dc, modifier);
    // The device context is the caller's, so it gets its own font back.
    CKvGUIUtils::SelectFont(dc, previous);
}
