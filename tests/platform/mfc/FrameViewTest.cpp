// The frame-and-view pair: the view made from its runtime class fills the frame's client area,
// paints through OnDraw, and both free themselves when the frame is destroyed.

#include "platform/headless/Headless.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/FrameWnd.h"
#include "tests/platform/win/WinTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The first two count live objects, raised in the constructors and lowered in the destructors, so
// zero means everything was freed. The third only grows between resets.
int g_views = 0;
int g_frames = 0;
int g_updates = 0;

class TestView : public CView {
public:
    TestView() { ++g_views; }
    ~TestView() override { --g_views; }
    void OnDraw(CDC* dc) override
    {
        RECT client;
        GetClientRect(&client);
        const HBRUSH brush = CreateSolidBrush(RGB(0, 128, 255));
        FillRect(dc->GetSafeHdc(), &client, brush);
        DeleteObject(brush);
    }
    // The one update expected here is the initial one, which has no sender and no hint.
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override
    {
        ++g_updates;
        EXPECT_EQ(sender, nullptr);
        EXPECT_EQ(hint, 0);
        EXPECT_EQ(hintObject, nullptr);
        CView::OnUpdate(sender, hint, hintObject);
    }
};

class TestFrame : public CFrameWnd {
public:
    TestFrame() { ++g_frames; }
    ~TestFrame() override { --g_frames; }
};

using FrameView = wintest::WindowTest;

TEST_F(FrameView, TheViewFillsTheClientAreaPaintsAndBothAreFreed)
{
    g_views = g_frames = g_updates = 0;
    // Allocated with new and not deleted by the test, because the frame frees itself when its
    // window is destroyed.
    auto* frame = new TestFrame;
    CCreateContext context;
    // The frame makes its view from this class during Create, so the active view can be read right
    // afterwards.
    context.m_pNewViewClass = RuntimeClassOf<TestView>();
    ASSERT_TRUE(frame->Create(nullptr, u"Entry", WS_POPUP | WS_VISIBLE | WS_THICKFRAME,
        RECT {10, 10, 310, 210}, nullptr, nullptr, 0, &context));
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetDlgCtrlID(view->GetSafeHwnd()), int(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(view->GetParentFrame(), frame);
    EXPECT_EQ(g_updates, 1); // the initial update
    const struct {
        int width, height;
    } sizes[] = {{300, 200}, {420, 150}, {80, 300}};
    // The view must match the full size given to the frame, so the thick frame style takes no room
    // from the client area.
    for (const auto& size : sizes) {
        frame->MoveWindow(10, 10, size.width, size.height);
        RECT client;
        GetClientRect(view->GetSafeHwnd(), &client);
        EXPECT_EQ(client.right, size.width);
        EXPECT_EQ(client.bottom, size.height);
    }
    // Pixel gives red in the high byte: RGB(0, 128, 255) reads as 0x0080FF, while the COLORREF
    // itself would be 0xFF8000.
    EXPECT_EQ(headless::Pixel(view->GetSafeHwnd(), POINT {5, 5}), 0x0080FFu);
    EXPECT_EQ(g_views, 1);
    EXPECT_EQ(g_frames, 1);
    frame->DestroyWindow();
    EXPECT_EQ(g_views, 0);
    EXPECT_EQ(g_frames, 0);
}

} // namespace
