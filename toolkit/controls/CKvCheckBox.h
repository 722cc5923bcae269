#pragma once
// A check box: the checked state is its own; two child toggle buttons, the box part and the text
// part, mirror it. A click on either part or on the check box's own area flips it; hovering any
// part highlights the whole. Check-box listeners and the skin ("selected", "deselected") hear
// every change unless it is quiet; a listener may refuse an uncheck before it happens.

#include "toolkit/controls/CKvChangeListener.h"
#include "toolkit/core/CKvContainerListener.h"
#include "toolkit/core/CKvMouseListener.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvTextDataModel.h"

#include <vector>

class CKvCheckBoxListener;
class CKvCheckBoxSettings;
class CKvToggleButton;

class CKvCheckBox : public CKvWndSimple,
                    public CKvMouseListener,
                    public CKvSelectableModel,
                    public CKvTextDataModel,
                    public CKvContainerListener,
                    public CKvChangeListener {
public:
    static constexpr INT kBoxPartId = 10001;
    static constexpr INT kTextPartId = 10002;
    // Box positions.
    static constexpr INT kBoxRight = 1;
    static constexpr INT kBoxLeft = 2;
    static constexpr INT kBoxBelow = 3;
    static constexpr INT kBoxAbove = 4;
    // Alignment bits.
    static constexpr INT kAlignRight = 1;
    static constexpr INT kAlignCentre = 2;
    static constexpr INT kAlignBottom = 4;
    static constexpr INT kAlignMiddle = 8;

    CKvCheckBox(const WCHAR* text, INT id, INT boxPosition, INT alignment);
    // Without settings, text or parts.
    CKvCheckBox();
    ~CKvCheckBox() override;

    CKvCloneable* Clone() const override;
    void CopyFrom(const CKvCloneable* source, bool deep, bool baseOnly) override;

    // The box part, made on first use.
    CKvToggleButton* GetCheckButton();
    // The text part, made on first use.
    CKvToggleButton* GetTextButton();
    void AddCheckBoxListener(CKvCheckBoxListener* listener);
    void RemoveCheckBoxListener(CKvCheckBoxListener* listener);

    // False when it resized the check box instead (its width did not fit the parts).
    virtual bool GetPartRects(RECT* boxRect, RECT* textRect);
    virtual BOOL Create(const RECT& rect, CWnd* parent, DWORD style);
    BOOL Create(const RECT& rect, CWnd* parent, const WCHAR* typeName, const WCHAR* windowName,
        DWORD style) override;
    using CKvWndSimple::Create;

    void SetMouseOver(bool on) override;
    void InvalidateWindow(bool erase) override;
    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    void DoLayout() override;
    void FitWidthToText(const CKvString* text) override;
    void SetFont(CKvFont* font, bool repaint, INT state) override;
    CKvFont* GetFont(INT state) const override;
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;
    void SetToolTip(const WCHAR* text) override;
    void EnableToolTip(bool on) override;
    void SetEnabled(bool enabled) override;
    void SetDisabled(bool on) override;
    void SetCursorHandle(HCURSOR cursor) override;
    void SetCursorResource(const WCHAR* id) override;
    bool SetQuiet(bool quiet) override;
    void SetPaintBackgroundColor(bool on) override;
    void Relocalize(bool repaint) override;
    CKvTextDataModel* AsTextDataModel() override { return this; }
    CKvSelectableModel* AsSelectableModel() override { return this; }

    // ---- Selectable ----
    void SetSelected(bool checked, bool repaint) override;
    bool IsSelected() override;

    // ---- Text: the text part's ----
    WCHAR* GetTextAlloc(WCHAR** out, INT size) override;
    void GetText(WCHAR* buffer, INT size) override;
    INT GetTextLength() override;
    void SetText(const WCHAR* text, bool notify) override;
    void AppendText(const WCHAR* text, const WCHAR* separator) override;

    // ---- Listener faces ----
    void Changed(INT id, INT detail, INT value) override;
    void MouseButton(CWnd* window, UINT message, UINT flags, POINT point) override;
    void StateChanged(CWnd* window, UINT bits) override;

private:
    CKvToggleButton* MakePart(INT id, const WCHAR* name, CKvString* offText, CKvString* onText);
    void Register(CKvToggleButton* part);
    void PlaceParts(const RECT& boxRect, const RECT& textRect);
    // Sets the parts back to the check box's state without a word to anyone.
    void MirrorQuietly();
    template <typename Action> void ForParts(Action action);

    CKvToggleButton* m_box = nullptr; // child windows: each window owns its part
    CKvToggleButton* m_textPart = nullptr;
    CKvCheckBoxSettings* m_settings = nullptr; // the window base's
    std::vector<CKvCheckBoxListener*> m_listeners;
    bool m_partsHaveWindows = false;
    bool m_inPartRects = false; // a parent layout forcing another width calls back in
};
