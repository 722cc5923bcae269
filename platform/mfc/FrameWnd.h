#pragma once
// The frame-and-view pair of the MFC subset. A frame creates its view as its first pane (id
// AFX_IDW_PANE_FIRST) from the runtime class in the creation context, sizes it to the client area
// on every WM_SIZE and deletes itself after WM_NCDESTROY; the view paints through OnDraw and
// deletes itself too. No message maps: both override WindowProc.

#include "platform/mfc/Wnd.h"

#include <typeinfo>

class CDC;
class CView;

inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// A class that can be made at run time: its name and a function that makes one.
struct CRuntimeClass {
    const char* m_lpszClassName;
    CWnd* (*m_pfnCreateObject)();
    CWnd* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

// The runtime class of `Window`, one record per class: `RuntimeClassOf<CViewEntr>()`.
template <typename Window> const CRuntimeClass* RuntimeClassOf()
{
    static const CRuntimeClass record {typeid(Window).name(), [] () -> CWnd* { return new Window; }};
    return &record;
}

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CView* m_pCurrentView = nullptr;
};

class CFrameWnd : public CWnd {
public:
    // A frame of its own class when `className` is null; `parent` becomes the owner of a
    // top-level frame. With a view class in `context` the view is made during WM_CREATE and gets
    // its initial update once the frame exists.
    BOOL Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect,
        CWnd* parent = nullptr, LPCWSTR menuName = nullptr, DWORD exStyle = 0,
        CCreateContext* context = nullptr);
    CView* GetActiveView() const { return m_activeView; }
    void SetActiveView(CView* view) { m_activeView = view; }
    // Sizes the view (the first pane) to the client area.
    virtual void RecalcLayout(BOOL notify = TRUE);
    // The view's initial update, and the frame shown when asked.
    void InitialUpdateFrame(BOOL makeVisible);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

protected:
    virtual BOOL OnCreateClient(const CREATESTRUCTW* create, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

private:
    CView* m_activeView = nullptr;
    friend class CView;
};

class CView : public CWnd {
public:
    CFrameWnd* GetParentFrame() const;
    // Calls OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // Repaints the whole view.
    virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);
    virtual void OnDraw(CDC* dc) = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
};
