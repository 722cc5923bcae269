#pragma once
// A top-level window of the skin. It draws its own caption and border: eight invisible resize
// handles along its edges start a resize, the rest of it drags the window (unless the window
// system gives it a caption or a sizing border). It keeps to the screen's work area, may stay on
// top, may put an icon in the notification area, runs its own modal loop, and hides instead of
// closing unless it closes for real (the main frame).

#include "platform/shell/Tray.h"
#include "toolkit/core/CKvWndSimple.h"

#include <array>
#include <optional>
#include <string>

class CKvString;

class CKvFrame : public CKvWndSimple {
public:
    static constexpr INT kDefaultBorder = 20;
    static constexpr UINT kTrayIconId = 11150;
    static constexpr UINT kTrayCallback = WM_APP + 0x64;
    // Sent to a frame to make it destroy itself.
    static constexpr UINT kDestroyMessage = 0x2F8F;
    static constexpr size_t kTrayTipLength = 127;

    // The title is a copy of the settings' text.
    explicit CKvFrame(CKvWndSettings* settings);
    ~CKvFrame() override;

    // Style 0 stands for WS_POPUP. A frame given as parent owns this one (and is its parent
    // frame). At (0, 0) of the preferred size, the minimum size where none is set.
    virtual BOOL CreateFrame(DWORD style, CWnd* parent);
    BOOL PreCreateWindow(CREATESTRUCTW& create) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT OnCreate(CREATESTRUCTW* create) override;
    void OnDestroy() override;

    CKvCloneable* Clone() const override { return nullptr; }
    bool IsFrame() const override { return true; }
    CKvContainer* GetFrame() override { return this; }
    CKvContainer* GetNextSibling(bool) const override { return nullptr; }
    CKvContainer* GetPrevSibling(bool) const override { return nullptr; }

    // The window text and the settings' text.
    void SetTitle(const CKvString* text);
    const WCHAR* GetTitle() const { return m_title ? m_title->c_str() : nullptr; }
    void Relocalize(bool repaint) override;
    // Digits only (the empty name too): the program's icon of that number; any other name: an
    // icon of the skin image. The old icon stays when the new one cannot be made.
    void SetIcon(const WCHAR* name);
    HICON GetIcon() const { return m_icon; }
    virtual void Minimize();
    virtual void MaximizeRestore();
    bool IsMaximized() const { return m_maximized; }
    bool IsMinimized() const { return m_minimized; }
    // Off changes nothing for a frame that was never on top.
    void SetOnTop(bool on);
    bool IsOnTop() const { return m_onTop; }
    // Counted: the hourglass shows while the count is above 0; the count never goes below 0.
    void SetWaitCursor(bool on);
    INT GetWaitCount() const { return m_waitCount; }
    // Over a visible, not minimised parent frame, else over the screen.
    void CenterWindow();
    // Places the frame inside the work area of the monitor holding (x, y): order is one of
    // CKvGUIUtils' window orders.
    static bool SetWindowPosInScreen(
        CKvFrame* frame, int order, INT x, INT y, UINT flags, INT width, INT height);
    // Tray mode follows show: a frame in tray mode hides when it loses activation.
    void ShowTrayIcon(bool show);
    bool IsTrayMode() const { return m_trayMode; }
    // Starts the window system's move or size loop from the cursor's place.
    bool StartMover();
    bool StartResizing();
    // The hit-test code of the cursor's place (-1: none); its resize cursor is made current.
    INT SetResizingCursor();
    // Runs until the modal result is set, Esc ends it (close on Esc), the frame hides or the
    // program quits; answers the modal result.
    INT DoModal();
    void SetModalResult(INT result) { m_modalResult = result; }
    INT GetModalResult() const { return m_modalResult; }
    void SetResizeBorders(INT top, INT bottom, INT left, INT right);
    void SetDialog(bool on) { m_dialog = on; }
    bool IsDialog() const { return m_dialog; }
    void SetClosesForReal(bool on) { m_closesForReal = on; }
    CKvFrame* GetParentFrame() const;
    DWORD GetFrameStyle() const { return m_style; }

    void SetVisible(bool visible, bool activate, bool repaint) override;
    void OnSize(UINT type, INT width, INT height, bool redraw) override;
    void OnSizing(UINT edge, RECT* rect) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    bool RequestClose() override;
    void OnActivate(UINT state, CWnd* other, bool minimized) override;
    INT HitTestBorder(INT x, INT y, INT defaultCode) override;
    bool OnCopyData(COPYDATASTRUCT* data) override;

private:
    void UpdateResizingBorders(INT width, INT height);
    INT HandleAt(POINT clientPoint) const;
    POINT CursorInClient() const;
    void OnTrayCallback(WPARAM id, LPARAM mouseMessage);
    bool IsMainFrame() const;
    bool HandlesClose(HWND target) const;
    void RestoreAfterModal(HWND parent, bool parentWasDisabled);

    std::optional<std::u16string> m_title;
    INT m_borderTop = kDefaultBorder;
    INT m_borderBottom = kDefaultBorder;
    INT m_borderLeft = kDefaultBorder;
    INT m_borderRight = kDefaultBorder;
    bool m_maximized = false;
    bool m_minimized = false;
    bool m_onTop = false;
    bool m_dialog = false;
    bool m_trayMode = false;
    bool m_closesForReal = false;
    // Resize cursors by hit-test code.
    std::array<HCURSOR, 18> m_cursors {};
    HICON m_icon = nullptr;
    // Top, right, bottom, left edge; top-left, top-right, bottom-right, bottom-left corner.
    std::array<RECT, 8> m_handles {};
    NOTIFYICONDATAW m_tray {};
    bool m_trayShown = false;
    // The parent frame's window, so a destroyed one is never reached.
    HWND m_parentFrame = nullptr;
    INT m_modalResult = 0;
    INT m_waitCount = 0;
    DWORD m_style = 0;
};
