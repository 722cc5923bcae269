#pragma once
// Component windows for the toolkit tests: a frame (a top-level component the walks stop at)
// and plain child components, all owned by their windows.

#include "tests/toolkit/ToolkitFixture.h"
#include "toolkit/core/CKvWndSimple.h"

namespace toolkittest {

class TestFrame : public CKvWndSimple {
public:
    explicit TestFrame(const WCHAR* name)
        : CKvWndSimple(0, nullptr)
    {
        SetName(KvDuplicateWide(name));
    }
    bool IsFrame() const override { return true; }
};

// A new frame window (top-level, visible) of the given size.
inline TestFrame* MakeFrame(const WCHAR* name, INT width = 300, INT height = 200)
{
    auto* frame = new TestFrame(name);
    if (!frame->CreateEx(0, u"frame", name, WS_POPUP | WS_VISIBLE,
            RECT {10, 10, 10 + width, 10 + height}, nullptr)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

// A new visible child component window.
inline CKvWndSimple* MakeChild(CWnd* parent, const WCHAR* name, RECT rect = {0, 0, 50, 20},
    INT id = 0, DWORD style = WS_CHILD | WS_VISIBLE)
{
    auto* child = new CKvWndSimple(id, nullptr);
    child->SetName(KvDuplicateWide(name));
    if (!child->Create(rect, parent, u"", name, style)) {
        delete child;
        return nullptr;
    }
    return child;
}

// A new visible child component of 50 by 20 pixels at (0, 0) preferring the size given.
inline CKvWndSimple* Preferred(CWnd* parent, const WCHAR* name, INT width, INT height)
{
    CKvWndSimple* child = MakeChild(parent, name);
    if (child)
        child->SetPreferredSize(width, height);
    return child;
}

// The window's rectangle in its parent's client coordinates.
inline RECT PlacedIn(const CWnd* window)
{
    RECT rect {};
    GetWindowRect(window->GetSafeHwnd(), &rect);
    MapWindowPoints(nullptr, GetParent(window->GetSafeHwnd()), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline std::u16string NameOf(const CKvContainer* component)
{
    return component ? Text(component->GetName()) : u"(null)";
}

} // namespace toolkittest
