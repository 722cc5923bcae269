#pragma once
// A two-state button: on or off, each state with its own look (images, caption, fonts, colours);
// the left button flips it. It holds the mouse while the button is down, so a press that ends
// outside changes nothing. Button listeners hear presses, releases, entering and leaving even
// when it is quiet; change listeners and the skin ("selected", "deselected") hear state changes
// unless it is quiet.

#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvTextDataModel.h"

#include <array>
#include <vector>

class CKvButtonListener;
class CKvButtonSettings;
class CKvChangeListener;
class CKvImageIcon;
class CKvToggleButtonSettings;

class CKvToggleButton : public CKvWndSimple, public CKvSelectableModel, public CKvTextDataModel {
public:
    // Notifications of NotifyButtonListeners.
    static constexpr INT kPressed = 0;
    static constexpr INT kReleased = 1;
    static constexpr INT kMouseEntered = 2;
    static constexpr INT kMouseLeft = 3;
    // Look states 5 to 9 are the on look's 0 to 4.
    static constexpr INT kOnLookStates = 5;
    // Image names are built in a buffer of this many units, terminator included.
    static constexpr std::size_t kImageNameUnits = 256;

    CKvToggleButton(INT id, const WCHAR* offText, const WCHAR* onText, bool useShape);
    ~CKvToggleButton() override;

    CKvCloneable* Clone() const override;
    // A deep copy keeps its own listener lists, itself in place of the source in them.
    void CopyFrom(const CKvCloneable* source, bool deep, bool baseOnly) override;

    virtual BOOL Create(const RECT& rect, CWnd* parent, DWORD style);
    virtual BOOL Create(CWnd* parent, INT x, INT y);
    virtual BOOL Create(const WCHAR* windowName, DWORD style, POINT position, CWnd* parent);
    using CKvWndSimple::Create;
    // Loads name + suffix; state 0-4 goes to the off look, 5-9 to the on look, any other state
    // nowhere (the caller then owns the icon). nullptr when the name is 256 units or longer or
    // the image does not load.
    virtual CKvImageIcon* AddLookImage(const WCHAR* name, const WCHAR* suffix, INT state);
    virtual void ApplyStateShape();

    void SetFont(CKvFont* font, bool repaint, INT state) override;
    CKvFont* GetFont(INT state) const override;
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;
    // The look in force: the on look when on, else the off look.
    CKvWndSettings* GetSettings() const override;
    // The button's own settings hold the background image, whichever look is in force.
    bool SetBackgroundImage(CKvImageIcon* icon) override;
    CKvImageIcon* GetBackgroundImage() const override;
    void Relocalize(bool relayout) override;
    void PaintComponent(CDC* dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnMouseLeave(UINT flags, POINT point) override;
    // Space flips the button as a click does: one that is on stays on unless uncheckAble.
    void OnSpaceKey(LPARAM argument) override;
    CKvTextDataModel* AsTextDataModel() override { return this; }
    CKvSelectableModel* AsSelectableModel() override { return this; }

    // ---- Selectable ----
    void SetSelected(bool on, bool repaint) override;
    bool IsSelected() override { return m_on; }

    // ---- Text: the caption of the look in force; SetText sets both looks' ----
    void GetText(WCHAR* buffer, INT size) override;
    INT GetTextLength() override;
    void SetText(const WCHAR* text, bool notify) override;
    void AppendText(const WCHAR* text, const WCHAR* separator) override;

    void AddButtonListener(CKvButtonListener* listener);
    void RemoveButtonListener(CKvButtonListener* listener);
    void AddChangeListener(CKvChangeListener* listener);
    void RemoveChangeListener(CKvChangeListener* listener);
    void ReloadLookImage(INT state, const INT* first, const INT* second);
    void NotifyButtonListeners(INT kind);

    void SetUncheckAble(bool on) { m_uncheckAble = on; }
    bool IsUncheckAble() const { return m_uncheckAble; }
    void SetFlipOnPress(bool on) { m_flipOnPress = on; }
    bool IsFlipOnPress() const { return m_flipOnPress; }
    CKvToggleButtonSettings* GetToggleSettings() const { return m_settings; }
    CKvButtonSettings* GetLook() const;

private:
    // Flips on a press or release inside: off to on, on to off only when uncheckAble; true when
    // the state changed.
    bool Flip();
    void RepaintLook();
    // The mouse-over state of the look in force is in the state mask.
    bool HasMouseOverLook() const;
    bool IsInside(POINT point) const;

    CKvToggleButtonSettings* m_settings; // the window base's
    std::vector<CKvButtonListener*> m_buttonListeners;
    std::vector<CKvChangeListener*> m_changeListeners;
    bool m_on = false;
    bool m_uncheckAble = true;
    std::array<CKvFont*, kOnLookStates> m_onFonts {}; // the font cache's
    bool m_flipOnPress = false;
    // The left button went down on this button (the capture holds it until the release).
    bool m_wentDown = false;
};
