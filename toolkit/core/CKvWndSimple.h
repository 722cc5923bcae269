#pragma once
// The window of a component: a platform child or top-level window whose object is the component
// itself. The window owns the object: destroying the window deletes it, once no event firing on
// it and no message handling of it is still running.

#include "platform/mfc/Wnd.h"
#include "toolkit/core/CKvContainer.h"

#include <string>

class CKvWndSimple : public CWnd, public CKvContainer {
public:
    static constexpr const WCHAR* kClassName = u"KvWndSimpleClass";
    static constexpr INT kDefaultWidth = 100;
    static constexpr INT kDefaultHeight = 20;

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
    BOOL PreCreateWindow(CREATESTRUCTW& create) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    const WCHAR* GetTypeName() const { return m_typeName.c_str(); }
    // The component's forms: all zero before the window exists.
    void GetClientRect(RECT* rect) const override { CKvContainer::GetClientRect(rect); }

    virtual INT OnCreate(CREATESTRUCTW* create);
    virtual void OnDestroy();
    // Paints the component chain, through the back buffer when double-buffered.
    virtual void OnPaint();

private:
    void AfterCreate(const RECT& rect, DWORD style, const WCHAR* typeName);

    std::u16string m_typeName;
};
