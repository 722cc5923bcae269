#pragma once
// Frames for the tests: a frame that records what its messages reach, made at a place on a
// screen of 1024 x 768 (work area 1024 x 738) with a second monitor to its right, and the skin
// image "icons" (16 x 16 with a magenta key colour) in the image cache.

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvBmpCache.h"
#include "tests/toolkit/InputFixture.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/windows/CKvFrame.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <string>

namespace toolkittest {

class TestFrameWindow : public CKvFrame {
public:
    TestFrameWindow(INT id, const WCHAR* title)
        : CKvFrame(MakeSettings(id, title))
    {
    }

    std::vector<std::string> sizing;

    void OnSizing(UINT edge, RECT* rect) override
    {
        sizing.push_back("Sizing " + std::to_string(edge));
        CKvFrame::OnSizing(edge, rect);
    }

private:
    static CKvWndSettings* MakeSettings(INT id, const WCHAR* title)
    {
        auto* settings = new CKvWndSettings(id);
        if (title) {
            CKvString text(title);
            settings->SetText(&text, false);
        }
        return settings;
    }
};

// A frame window of the style at the rectangle, shown.
inline TestFrameWindow* MakeTestFrame(
    const WCHAR* name, RECT rect, DWORD style = WS_POPUP, CWnd* parent = nullptr, INT id = 0)
{
    auto* frame = new TestFrameWindow(id, name);
    if (name)
        frame->SetName(KvDuplicateWide(name));
    frame->SetPreferredSize(rect.right - rect.left, rect.bottom - rect.top);
    if (!frame->CreateFrame(style, parent))
        return nullptr;
    SetWindowPos(frame->GetSafeHwnd(), nullptr, rect.left, rect.top, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->SetVisible(true, false, false);
    return frame;
}

inline RECT WindowRect(const CWnd* window)
{
    RECT rect {};
    GetWindowRect(window->GetSafeHwnd(), &rect);
    return rect;
}

// "icons": 16 x 16, magenta in the top-left corner (the key colour), red elsewhere.
inline void PutIconsImage()
{
    std::vector<std::uint8_t> rows;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) {
            const bool key = row == 15 && column == 0; // bottom-up: the last row is the top
            rows.insert(rows.end(), {std::uint8_t(key ? 0xFF : 0), 0, 0xFF});
        }
    static std::vector<std::uint8_t> bytes;
    bytes = BuildBmp({16, 16, 24, 0, {}, {}, rows});
    HBITMAP bitmap = nullptr;
    SIZE size {};
    GetBmpCache()->GetBitmapFromMemory(u"icons", bytes, &bitmap, &size);
}

inline headless::Config TwoMonitors()
{
    headless::Config config;
    config.monitors.push_back(
        MonitorLayout {RECT {1024, 0, 2048, 768}, RECT {1024, 0, 2048, 738}, false});
    return config;
}

class FrameTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        headless::Reset(TwoMonitors());
        PutInputDefaults();
        PutIconsImage();
    }
};

} // namespace toolkittest
