#pragma once
// The single-line text field, drawn by the toolkit: one growable UTF-16 buffer, a horizontally
// scrolled view onto it, a blinking caret painted by inversion, selection by keys and mouse, the
// clipboard, an optional password mask and an optional fixed maximum length. Scripts hear
// "textSet" and "textChanged".
//
// Every index it takes or hands out counts UTF-16 units, but the caret and the selection never
// stand between the two halves of a surrogate pair: a pair is one character.

#include "toolkit/controls/CKvBaseEdit.h"

#include <algorithm>
#include <string>

class CKvFont;
class CKvIcon;

class CKvEdit : public CKvBaseEdit {
public:
    static constexpr UINT_PTR kCaretTimerId = 13;
    static constexpr UINT kCaretBlinkMilliseconds = 400;
    static constexpr INT kInitialCapacity = 64;
    static constexpr const WCHAR* kTypeName = u"KvEditClass";

    CKvEdit(INT id, const WCHAR* text);
    explicit CKvEdit(CKvWndSettings* settings);
    ~CKvEdit() override;

    using CKvWndSimple::Create;
    // A child window (WS_CHILD is added) of the type "KvEditClass", named "KvEdit".
    BOOL Create(const RECT& rect, CWnd* parent, DWORD style);

    // ---- Edit operations ----
    void InsertText(const WCHAR* text) override;
    bool SetCaretPosition(INT index) override;
    INT GetCaretPosition() const override { return m_caret; }
    // A negative length is refused.
    void SetMaxLength(INT length) override;
    INT GetMaxLength() const override { return m_capacity; }
    INT GetLineCount() const override { return 1; }
    // Both ends are clamped to the text.
    void SetSelection(INT start, INT end) override;
    void DrawCaret(CDC* dc) override;
    void SelectionChanged() override { }

    // -1 doubles the capacity (refused while the capacity is fixed); a capacity below the length
    // cuts the text.
    virtual void Reserve(INT capacity);
    // Where the character at index begins (window coordinates; y is the content's top).
    // Relative: in the view as scrolled; absolute: as if the text started at the content's left.
    virtual void CharToPoint(INT index, POINT* point, bool absolute);
    // The character under an x (window coordinates): the one whose cell holds it.
    virtual INT PointToChar(POINT point, bool absolute);
    virtual void ShowCaret();
    virtual void HideCaret();
    virtual void ToggleCaret();
    virtual void RedrawCaret();
    // The selection, or the whole text when it is empty; nothing in password mode.
    virtual void Copy();

    void SetPassword(bool password);
    bool IsPassword() const { return m_password; }
    bool IsFixedCapacity() const { return m_fixedCapacity; }
    // The selection's two ends as set (anchor first).
    void GetSelection(INT* anchor, INT* end) const;
    // The view: first and last visible character and the pixels scrolled beyond the first.
    INT GetFirstVisible() const { return m_firstVisible; }
    INT GetLastVisible() const { return m_lastVisible; }
    INT GetPixelOffset() const { return m_pixelOffset; }
    // Where the caret paints (window coordinates), also the system caret's place.
    RECT GetCaretRect();
    bool IsCaretShown() const { return m_caretShown; }

    // ---- Text model ----
    void GetText(WCHAR* buffer, INT size) override;
    INT GetTextLength() override { return INT(m_text.size()); }
    void SetText(const WCHAR* text, bool notify) override;
    void AppendText(const WCHAR* text, const WCHAR* separator) override;
    // A reversed range is ordered; no event is fired.
    void Replace(INT start, INT end, const WCHAR* text, INT length) override;

    // ---- Component ----
    void PaintComponent(CDC* dc) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyTyped(UINT character, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnFocusGained(CWnd* losing) override;
    void OnFocusLost(CWnd* gaining) override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, INT width, INT height, bool repaint) override;
    void SetFont(CKvFont* font, bool repaint, INT state) override;
    // Enter and Space belong to the text, not to the frame's buttons.
    void PressDefaultButton(LPARAM) override { }
    void OnSpaceKey(LPARAM) override { }

protected:
    std::u16string AdaptIncomingText(std::u16string_view text) const override;

private:
    enum class Fit { KeepCaretVisible, AfterInsertion, KeepCaretOnScreen };

    void Initialize();
    // The UI defaults' caret image when it could be loaded; asked each time, so the edit keeps no
    // pointer into defaults that may be made again.
    CKvIcon* CaretImage() const;
    RECT ContentRect() const;
    INT ContentWidth() const;
    // Pixels of the characters from..to (to may lie before from: then negative).
    INT Width(INT from, INT to) const;
    INT StarWidth() const;
    // A pair counts once.
    INT CharacterCount(INT from, INT to) const;
    // The index moved out of the middle of a surrogate pair, and clamped to the text.
    INT Aligned(INT index) const;
    INT NextCharacter(INT index) const;
    INT PreviousCharacter(INT index) const;
    bool HasSelection() const { return m_selAnchor != m_selEnd; }
    INT SelectionStart() const { return std::min(m_selAnchor, m_selEnd); }
    INT SelectionEnd() const { return std::max(m_selAnchor, m_selEnd); }
    void CollapseAt(INT index);
    void MoveCaret(INT index, bool extend);
    // Grows a growable buffer so units more fit; false when a fixed capacity has no room.
    bool MakeRoom(INT units);
    void RemoveRange(INT from, INT to);
    // Typing: false when refused.
    bool InsertTyped(const std::u16string& units);
    void FitView(Fit mode);
    void RecomputeLastVisible();
    void ScrollToLastVisible();
    void UpdateCaretPoint();
    // After SetText or Replace: the caret and an empty selection there, the view fitted from the
    // start, a mouse selection ended, and a repaint.
    void AfterTextReplaced(INT caret);
    void FireTextChanged();
    void EndMouseSelection();
    void Refresh();

    std::u16string m_text;
    INT m_capacity = kInitialCapacity;
    INT m_caret = 0;
    INT m_selAnchor = 0;
    INT m_selEnd = 0;
    INT m_pixelOffset = 0;
    INT m_firstVisible = 0;
    INT m_lastVisible = 0;
    POINT m_caretPoint {};
    INT m_descent = -1;
    bool m_mouseSelecting = false;
    UINT_PTR m_caretTimer = 0;
    bool m_caretShown = false;
    bool m_fixedCapacity = false;
    bool m_password = false;
    // The first half of a pair typed as two characters, kept until its second half arrives.
    char16_t m_pendingHighSurrogate = 0;
};
