#pragma once
// What the single-line and the multi-line edit share: the component window, the edit capability
// and the text model in one object, the list of edit operations both implement (so callers work
// on either alike), paste, and the text drop with its drop target.

#include "toolkit/controls/CKvEditAble.h"
#include "toolkit/controls/CKvOleDropTarget.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvTextDataModel.h"

#include <string>
#include <string_view>

class CKvFont;

class CKvBaseEdit : public CKvWndSimple, public CKvEditAble, public CKvTextDataModel {
public:
    CKvBaseEdit(INT id, const WCHAR* text);
    explicit CKvBaseEdit(CKvWndSettings* settings);
    ~CKvBaseEdit() override;

    // What a text drop does: false replaces the text, true appends it after one space.
    virtual bool SetAppendOnDrop(bool append);
    bool IsAppendOnDrop() const { return m_appendOnDrop; }
    // Replaces the selection (or inserts at the caret) as typing would, and fires "textChanged".
    virtual void InsertText(const WCHAR* text) = 0;
    // Engine 8-bit text; nullptr is passed on as nullptr.
    virtual void InsertTextA(const char* text);
    // False for an index outside the text or where the caret already stands.
    virtual bool SetCaretPosition(INT index) = 0;
    virtual INT GetCaretPosition() const = 0;
    virtual void SetMaxLength(INT length) = 0;
    virtual INT GetMaxLength() const = 0;
    virtual INT GetLineCount() const { return 0; }
    // End -1: the end of the text.
    virtual void SetSelection(INT start, INT end) = 0;
    // The clipboard's text in place of the selection; nothing when it holds no text.
    virtual void Paste();
    virtual void ReplaceSelection(const WCHAR* text);
    // Paints the caret by inversion (a second paint at the same place erases it); nullptr: on the
    // window's own DC.
    virtual void DrawCaret(CDC* dc) = 0;

    CKvTextDataModel* AsTextDataModel() override { return this; }
    INT OnCreate(CREATESTRUCTW* create) override;
    // The text drop: the drop listener, then the data's text replaces or is appended to the text.
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, POINT point) override;

protected:
    // The text a paste or a drop brings, as this edit takes it (the single-line edit keeps only
    // one line).
    virtual std::u16string AdaptIncomingText(std::u16string_view text) const;
    // The font the text is measured and painted in: the edit's own, else the window font.
    CKvFont* TextFont() const;
    // The end of a text paint: the font it replaced goes back (previousFont, released), the DC
    // state saved as savedDC is restored, and a shown caret, which the paint covered, is drawn
    // again on the same DC.
    void FinishTextPaint(CDC* dc, CKvFont* previousFont, int savedDC, bool caretShown);

private:
    bool m_appendOnDrop = false;
    CKvOleDropTarget m_dropTarget;
};
