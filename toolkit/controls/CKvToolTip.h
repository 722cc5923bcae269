#pragma once
// The small popup that shows a component's tooltip text in a label child. It takes its colours,
// border and text painter from the UI defaults and the skin's "colors" section, keeps itself in
// the work area of its monitor, never takes activation, and passes clicks and moves on to the
// window it describes, so it swallows no input. One shared tooltip serves all components; a
// scroll bar keeps one of its own for its position text.

#include "toolkit/core/CKvMouseListener.h"
#include "toolkit/core/CKvToolTipSite.h"
#include "toolkit/models/KvCreatorRegistry.h"
#include "toolkit/windows/CKvWndPopup.h"

#include <memory>

class CKvLabel;
class CKvTextPainter;

// Makes the text painter a skin names in the UI default "tooltip.renderer"; the caller owns it.
using KvTextPainterCreator = CKvTextPainter* (*)();
KvCreatorRegistry<KvTextPainterCreator>& TextPainterRegistry();

class CKvToolTip : public CKvWndPopup, public CKvMouseListener, public CKvToolTipSite {
public:
    static constexpr const WCHAR* kName = u"ToolTip";

    CKvToolTip();
    ~CKvToolTip() override;

    // The shared tooltip; with create one is made (without its window) when there is none.
    static CKvToolTip* GetInstance(bool create);
    // Destroys the shared tooltip (its window, or the object when it has none).
    static void DestroyInstance();

    // Colours, image, border and painter from the UI defaults and the skin, then the window:
    // a popup of 100 x 50 at (0, 0) without a parent.
    void LoadColors();
    // LoadColors unless the window exists: the shared tooltip is made without one and gets it
    // when it is first shown.
    void MakeWindow();
    // The label shows the text; the tooltip takes the label's size plus 5 and 2 pixels. The
    // narrow text also comes to the top of the z-order.
    void SetText(const WCHAR* text);
    void SetText(const char* text);
    // Places the tooltip at the point moved by the offsets, inside the work area of the point's
    // monitor, on top of every window and without activating it.
    void PlaceAt(POINT screenPoint, INT offsetX, INT offsetY);
    // Target, text and owner, placed at the point, then shown.
    void ShowFor(HWND target, const WCHAR* text, bool setOwner, CWnd* owner, POINT screenPoint,
        INT offsetX, INT offsetY) override;
    void SetTarget(HWND target) { m_target = target; }
    HWND GetTarget() const { return m_target; }
    void SetDelay(INT milliseconds) { m_delay = milliseconds; }
    // The stored delay; while unset the UI default "tooltip.timer.delay" (0 while there are no
    // UI defaults), which is then kept.
    INT GetDelay();
    // The label: the tooltip's own until its window is made, then its window's (nullptr once
    // that is gone).
    CKvLabel* GetLabel() const;
    CKvTextPainter* GetRenderer() const { return m_renderer.get(); }

    INT OnCreate(CREATESTRUCTW* create) override;
    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    // Stored for the state and handed to the label, one reference more each.
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;
    void SetFont(CKvFont* font, bool repaint, INT state) override;

    // A click hides the tooltip and goes on to the target at the same screen point; a move
    // goes on while the tooltip shows.
    void MouseButton(CWnd* window, UINT message, UINT keyFlags, POINT screenPoint) override;
    void MouseMoved(CWnd* window, UINT keyFlags, POINT screenPoint) override;

private:
    void ShowText(const WCHAR* text, UINT flags);
    void PostToTarget(UINT message, UINT keyFlags, POINT screenPoint);

    HWND m_target = nullptr;
    INT m_delay = -1;
    std::unique_ptr<CKvTextPainter> m_renderer;
    std::unique_ptr<CKvLabel> m_ownedLabel;
    HWND m_labelWindow = nullptr;
};
