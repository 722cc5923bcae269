#pragma once
// A small keyboard drawn in a panel: its keys show the characters of the dictionary's active
// keyboard layout (falling back to the platform layout's), with Shift, Caps Lock and dead keys;
// a clicked key's character goes to the panel's key listeners. The application mirrors the real
// modifiers and typed keys into it.

#include "engine/files/Keyboard.h"
#include "toolkit/windows/CKvPanel.h"

#include <array>

class CKvFont;

class CKvKeybPanel : public CKvPanel {
public:
    static constexpr UINT_PTR kFlashTimerId = 1003;
    static constexpr UINT kFlashMilliseconds = 250;
    static constexpr BYTE kShiftBit = 1;
    static constexpr BYTE kCapsLockBit = 4;
    static constexpr COLORREF kDeadKeyColour = RGB(179, 206, 255);
    static constexpr INT kGridRows = 8;
    static constexpr INT kGridColumns = 32;
    static constexpr INT kModifierKeys = 4;

    // A key's rectangle at 96 dots per inch, its scan code (grid) or virtual key (modifier), its
    // state (0 released, -1 pressed, 1-7 a pressed dead key; modifiers 1 pressed) and whether its
    // character is the code itself rather than the layout's.
    struct Key {
        INT x = 0;
        INT y = 0;
        INT width = 0;
        INT height = 0;
        INT code = 0;
        INT state = 0;
        INT literal = 0;
    };

    explicit CKvKeybPanel(INT id);
    ~CKvKeybPanel() override;

    // (Re)builds the keys, loads the keyboard-layout files and selects the layout of "ActKeyb".
    void InitKeyboard();
    void SetModifierState(BYTE bits);
    // Shows the key of that scan code pressed for a moment and sends it; 0 when no key has it.
    INT PressKeyForChar(INT scanCode);
    // The physical key of that scan code mapped through the active layout, its key shown pressed
    // for a moment as PressKeyForChar does, but told to no listener (the caller types it): the
    // character, -1 for a dead key (now pending), 0 when no key has the scan code or it gives
    // nothing.
    INT MapKeyForChar(INT scanCode);
    INT SendKey(Key& key, bool fromMouse);

    void SetVisible(bool visible, bool activate, bool repaint) override;
    void PaintComponent(CDC* dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnTimer(UINT_PTR id) override;

    // Dots per inch of the screen / 96, at least 1, read once per process.
    static INT Unit();
    static void ResetUnit();

    BYTE GetModifierState() const { return m_modifiers; }
    INT GetPendingDeadKey() const { return m_pendingDeadKey; }
    INT GetLayoutCount() const { return m_layoutCount; }
    // Makes a loaded layout the active one; false (nothing changed) for an index that names none.
    bool SetActiveLayout(INT index);
    INT GetActiveLayout() const { return m_keyboards.active; }
    const KeyboardSet& GetKeyboardSet() const { return m_keyboards; }
    const Key* FindGridKey(INT scanCode) const;
    const Key& GetModifierKey(INT index) const { return m_modifierKeys[std::size_t(index)]; }
    // The key's rectangle in the panel's pixels.
    static RECT ScaledRect(const Key& key);

private:
    Key* FindKey(INT scanCode);
    // The key's character; dead keys give their code (below 8), and 0 means none.
    char16_t CharacterOf(const Key& key) const;
    void ReleaseKey(Key* key, bool clearDeadKey);
    void ReleaseAfterClick();
    void InvertInset(CDC* dc, const Key& key) const;
    void ClickModifier(Key& key);

    CKvFont* m_font = nullptr;
    UINT_PTR m_flashTimer = 0;
    KeyboardSet m_keyboards;
    INT m_keyAreaOffset = 0;
    BYTE m_modifiers = 0;
    INT m_pendingDeadKey = 0;
    INT m_lastCharacter = 0;
    HKL m_windowsLayout = nullptr;
    INT m_layoutCount = 0;
    bool m_ready = true;
    bool m_mapOnly = false; // SendKey answers the character and tells no listener
    Key* m_pressedKey = nullptr;
    std::array<std::array<Key, kGridColumns>, kGridRows> m_grid {};
    std::array<Key, kModifierKeys> m_modifierKeys {};
};
