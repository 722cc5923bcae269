#pragma once
// The clickable button: a caption over the images of its visual state, pressed by the left
// mouse button, Enter, Space (when checkAble) and its default, cancel and help roles, and by code
// (DoClick). It tells its button listeners and fires "pushButtonDown", "pushButtonUp" and
// "pushButtonDblClk"; a checkAble button keeps a selected state that each click flips and fires
// "selected" or "deselected". The mouse is not captured: a press counts only while the pointer
// stays on the button.

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvTextDataModel.h"

#include <vector>

class CKvButtonListener;
class CKvButtonSettings;

class CKvPushButton : public CKvWndSimple, public CKvSelectableModel, public CKvTextDataModel {
public:
    static constexpr const WCHAR* kTypeName = u"KvPushButton";
    static constexpr const WCHAR* kWindowName = u"PushButton";
    // The base component's state bit set when the images shape the window.
    static constexpr UINT kUseShape = 0x10;
    // How long a click made by code shows the pressed look.
    static constexpr DWORD kClickMilliseconds = 100;

    CKvPushButton(INT id, const WCHAR* text);
    ~CKvPushButton() override;

    CKvCloneable* Clone() const override;
    // With release only the base's settings release. Otherwise the base copy, then a listener
    // list of the new button's own (the source itself, when it listens, becomes the copy).
    void CopyFrom(const CKvCloneable* source, bool deep, bool release) override;

    virtual BOOL Create(const RECT& rect, CWnd* parent, DWORD style);
    virtual BOOL Create(CWnd* parent, INT x, INT y);
    // Sized to the minimum size plus the border's insets; a shaped button's border takes the
    // normal-state image.
    virtual BOOL Create(const WCHAR* windowName, DWORD style, POINT position, CWnd* parent);
    // With switchShape and useShape, the look state's image shapes the window.
    virtual void ApplyStateShape();
    // What the toggle button shares with this one, for the look in force: the rectangle of the
    // positioned Create, and the shaping step of ApplyStateShape.
    static RECT PlaceAt(CKvContainer& button, const CKvButtonSettings* look, POINT position);
    static void ApplyLookShape(CKvContainer& button, const CKvButtonSettings* look);
    virtual void AddButtonListener(CKvButtonListener* listener);
    virtual void RemoveButtonListener(CKvButtonListener* listener);
    // A click by code: pressed look, listeners and events, a pause that shows the look, then the
    // release. Ignored while one runs on this button; stops when the window goes away meanwhile.
    virtual void DoClick();

    HWND FindDefaultButton() override;
    HWND FindCancelButton() override;
    HWND FindHelpButton() override;
    void PressDefaultButton(LPARAM argument) override;
    void PressCancelButton(LPARAM argument) override;
    void PressHelpButton(LPARAM argument) override;
    void OnSpaceKey(LPARAM argument) override;
    void SetBorder(CKvBorderI* border, bool relayout) override;
    void PaintComponent(CDC* dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnMouseLeave(UINT flags, POINT point) override;
    void OnKeyTyped(UINT character, UINT repeat, UINT flags) override;
    CKvTextDataModel* AsTextDataModel() override { return this; }
    CKvSelectableModel* AsSelectableModel() override { return this; }

    void SetSelected(bool selected, bool repaint) override;
    bool IsSelected() override;

    void GetText(WCHAR* buffer, INT size) override;
    INT GetTextLength() override;
    void SetText(const WCHAR* text, bool notify) override;
    // A button's caption is set whole, never appended to.
    void AppendText(const WCHAR* text, const WCHAR* separator) override;

    CKvButtonSettings* GetButtonSettings() const;
    bool IsCheckAble() const;
    const std::vector<CKvButtonListener*>& GetButtonListeners() const { return m_listeners; }

private:
    void TellListeners(void (CKvButtonListener::*operation)(INT));
    // Marks the press and, inside the button, tells the listeners and fires the event; false
    // when the window went away meanwhile.
    bool ReportPress(void (CKvButtonListener::*operation)(INT), const WCHAR* event, POINT point);
    bool IsInside(POINT point) const;
    bool HasLook(INT state) const;

    std::vector<CKvButtonListener*> m_listeners;
    // The left button went down on this button and the pointer has not left it since.
    bool m_wentDown = false;
    bool m_clicking = false;
};
