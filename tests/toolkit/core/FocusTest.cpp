/*
 * Checks where Tab and Shift+Tab take the focus. One tree holds disabled, hidden and
 * non-traversable components, a popup and a hidden frame; from each starting point the shared
 * manager is asked for the next and the previous component. Add files the components by name in a
 * map, and the table of cases refers to them by these names.
 */
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/core/CKvDefaultFocusManager.h"

#include <map>

namespace toolkittest {
namespace {

class Focus : public ToolkitTest {
protected:
    // GetShared hands out one manager to all callers, so it is destroyed with each test.
    ~Focus() override { CKvDefaultFocusManager::DestroyShared(); }

    CKvWndSimple* Add(CWnd* parent, const WCHAR* name, bool traversable = true)
    {
        CKvWndSimple* child = MakeChild(parent, name);
        child->SetFocusTraversable(traversable);
        m_nodes[name] = child;
        return child;
    }

    std::map<std::u16string, CKvWndSimple*> m_nodes;
};

TEST_F(Focus, TabAndShiftTabWalkTheTree)
{
    TestFrame* frame = MakeFrame(u"frame");
    frame->SetFocusTraversable(true);
    m_nodes[u"frame"] = frame;
    CKvWndSimple* panel = Add(frame, u"panel");
    Add(panel, u"p1");
    Add(panel, u"p2")->SetDisabled(true);
    CKvWndSimple* hidden = Add(frame, u"hidden");
    Add(hidden, u"h1");
    hidden->SetVisible(false, false, false);
    Add(frame, u"plain", false);
    Add(frame, u"last");
    auto* popup = new CKvWndSimple(0, nullptr);
    ASSERT_TRUE(
        popup->CreateEx(0, u"", u"popup", WS_POPUP | WS_VISIBLE, RECT {0, 0, 80, 80}, frame));
    Add(popup, u"q1");
    Add(popup, u"q2");
    TestFrame* hiddenFrame = MakeFrame(u"hiddenFrame");
    Add(hiddenFrame, u"f1");
    hiddenFrame->SetVisible(false, false, false);

    struct Case {
        const WCHAR* from;
        const WCHAR* next; // nullptr: the focus stays
        const WCHAR* previous;
    };
    // From p1 the walk passes the disabled p2, the hidden branch and the non-traversable "plain"
    // to reach "last". A component that is passed over can still be the start, as h1 shows. The
    // walk neither wraps round nor leaves its top-level window, so "last" and q2 have no next.
    const Case cases[] = {
        {u"frame", u"panel", nullptr},
        {u"panel", u"p1", u"frame"},
        {u"p1", u"last", u"panel"},
        {u"p2", u"last", u"p1"},
        {u"h1", u"last", u"p1"},
        {u"plain", u"last", u"p1"},
        {u"last", nullptr, u"p1"},
        {u"q1", u"q2", nullptr},
        {u"q2", nullptr, u"q1"},
        {u"f1", nullptr, nullptr},
    };
    CKvDefaultFocusManager* manager = CKvDefaultFocusManager::GetShared();
    EXPECT_EQ(manager, CKvDefaultFocusManager::GetShared());
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.from));
        CKvWndSimple* from = m_nodes.at(c.from);
        from->CWnd::SetFocus();
        CKvContainer* next = manager->GetNextFocusable(from);
        EXPECT_EQ(NameOf(next), c.next ? c.next : u"(null)");
        EXPECT_EQ(GetFocus(), next ? next->GetWnd()->GetSafeHwnd() : from->GetSafeHwnd());
        // The query before may have moved the focus, so it is put back to the start.
        from->CWnd::SetFocus();
        CKvContainer* previous = manager->GetPreviousFocusable(from);
        EXPECT_EQ(NameOf(previous), c.previous ? c.previous : u"(null)");
        EXPECT_EQ(GetFocus(), previous ? previous->GetWnd()->GetSafeHwnd() : from->GetSafeHwnd());
    }
    EXPECT_EQ(manager->GetNextFocusable(nullptr), nullptr);
}

} // namespace
} // namespace toolkittest
