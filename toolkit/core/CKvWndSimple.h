#pragma once
// The window of a component: a platform child or top-level window whose object is the component
// itself. Its message map turns each window message into the component's operation. The window
// owns the object: destroying the window deletes it, once no event firing on it and no message
// handling of it is still running.

#include "platform/mfc/Wnd.h"
#include "platform/shell/DropTargets.h"
#include "toolkit/core/CKvContainer.h"

#include <optional>
#include <string>

class CKvDragTargetListener;
class COleDataObject;

class CKvWndSimple : public CWnd, public CKvContainer {
public:
    static constexpr const WCHAR* kClassName = u"KvWndSimpleClass";
    static constexpr INT kDefaultWidth = 100;
    static constexpr INT kDefaultHeight = 20;
    // Type names are at most this many characters.
    static constexpr size_t kTypeNameLength = 31;

    CKvWndSimple(INT id, const WCHAR* text);
    explicit CKvWndSimple(CKvWndSettings* settings);
    ~CKvWndSimple() override;

    // A visible child of 100 by 20 pixels at (0, 0).
    virtual BOOL Create(CWnd* parent);
    // With the settings' id as control id. On success the visible flag follows WS_VISIBLE, an
    // unset preferred size takes the rectangle's, and OnSize runs with its size.
    virtual BOOL Create(const RECT& rect, CWnd* parent, const WCHAR* typeName,
        const WCHAR* windowName, DWORD style);
    virtual BOOL CreateEx(DWORD exStyle, const WCHAR* typeName, const WCHAR* windowName,
        DWORD style, const RECT& rect, CWnd* parent);
    // There are no ActiveX controls: always false.
    virtual BOOL CreateControl(const WCHAR* controlClass, const WCHAR* windowName, DWORD style,
        const RECT& rect, CWnd* parent, UINT id);
    BOOL PreCreateWindow(CREATESTRUCTW& create) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    const WCHAR* GetTypeName() const { return m_typeName.c_str(); }
    // The component's forms: all zero before the window exists.
    void GetClientRect(RECT* rect) const override { CKvContainer::GetClientRect(rect); }
    // Copied field by field: the copy has no window, no cursor of its own, no leave tracking and
    // no double click; with skip only the container part is copied.
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;
    // The platform parent's frame when the parent is a component window, else this component
    // itself; a frame is its own.
    CKvContainer* GetFrame() override;

    virtual void InvalidateWindow(bool erase);
    // A system cursor by its id, or a cursor handle the caller keeps; shown while the pointer is
    // over the window.
    virtual void SetCursorResource(const WCHAR* id);
    virtual void SetCursorHandle(HCURSOR cursor) { m_cursor = cursor; }
    virtual void ClearCursor() { m_cursor = nullptr; }
    HCURSOR GetCursorHandle() const { return m_cursor; }
    // Starts leave tracking on the first move inside, and marks the mouse over the component.
    virtual void TrackMouse();
    virtual INT OnCreate(CREATESTRUCTW* create);
    virtual void OnDestroy();
    // Paints the component chain, through the back buffer when double-buffered.
    virtual void OnPaint();
    void SetDragTargetListener(CKvDragTargetListener* listener) { m_dragListener = listener; }
    CKvDragTargetListener* GetDragTargetListener() const { return m_dragListener; }
    // The drop target's calls, handed to the drag target listener; enter and over answer copy.
    virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, POINT point);
    virtual void OnDragLeave();
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, POINT point);
    virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, POINT point);
    virtual DROPEFFECT OnDropEx(
        COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT effects, POINT point);
    // The minimum tracking size is the component's minimum size.
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    // While an edge is dragged (WMSZ_ code, the rectangle in screen coordinates); nothing here.
    virtual void OnSizing(UINT edge, RECT* rect);
    // True for a component that scrolls by the wheel itself (or hands it to one that does). The
    // wheel reaches the focus window; one that does not scroll sends it on, after its own wheel
    // handling, to the scrolling component under the pointer.
    virtual bool ScrollsByWheel() const { return false; }

protected:
    // The component of a window when it is a component window, else nullptr.
    static CKvWndSimple* WndSimpleOf(HWND window);

private:
    void AfterCreate(const RECT& rect, DWORD style, const WCHAR* typeName);
    void OnLeave();
    void PassWheelOn(WPARAM wParam, LPARAM lParam);
    void OnSetFont(HFONT font, bool redraw);
    void RedrawForMouseOver();
    void TestTripleClick(UINT flags, POINT point);

    HCURSOR m_cursor = nullptr;
    // The message time of the last left double click.
    std::optional<LONG> m_lastDoubleClick;
    std::u16string m_typeName;
    CKvDragTargetListener* m_dragListener = nullptr;
};
