// Firing an event over a long action table, laying out border layouts nested five deep, and
// repainting a full-screen frame of image-backed components.
#include "framework/base/CKvAction.h"
#include "framework/base/CKvAppSI.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvImageIcon.h"
#include "platform/headless/Headless.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The handler does no work, so the benchmark times finding and calling the action and not the
// action itself.
WCHAR* Nothing(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

void FireEventOverFiftyActions(benchmark::State& state)
{
    CKvAppSI script;
    CKvAppSI::Set(&script);
    script.RegisterAction(u"Nothing", &Nothing);
    CKvActionClutch table;
    // Forty-nine actions that do not name onClick, each with two triggers, such as
    // "onOtherA|onMore". The letters start again at i = 26, so some triggers occur twice.
    for (int i = 0; i < 49; ++i) {
        const std::u16string triggers
            = u"onOther" + std::u16string(1, char16_t(u'A' + i % 26)) + u"|onMore";
        table.AddAction(new CKvAction(triggers.c_str(), u"Nothing", nullptr, nullptr));
    }
    // The only action that names the fired event goes in last, behind the other 49.
    table.AddAction(new CKvAction(u"onClick", u"Nothing", nullptr, nullptr));
    for (auto _ : state)
        benchmark::DoNotOptimize(table.FireEvent(u"onClick", &table, false));
    // The script is a local object, so it is withdrawn before it is destroyed.
    CKvAppSI::Set(nullptr);
}
BENCHMARK(FireEventOverFiftyActions);

void LayoutNestedBorderLayouts(benchmark::State& state)
{
    headless::Reset();
    auto* frame = new CKvWndSimple(0, nullptr);
    frame->CreateEx(0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, 1024, 768}, nullptr);
    CKvWndSimple* parent = frame;
    // Each round gives the current parent a layout and one child for every slot; only the centre
    // child becomes the next parent. The nesting therefore grows through the centre, and the other
    // children stay leaves.
    for (int depth = 0; depth < 5; ++depth) {
        parent->SetLayout(new CKvBorderLayout(2, 2), true);
        CKvWndSimple* center = nullptr;
        for (int slot = 0; slot < CKvBorderLayout::kSlots; ++slot) {
            auto* child = new CKvWndSimple(0, nullptr);
            child->Create(RECT {0, 0, 40, 30}, parent, u"", u"", WS_CHILD | WS_VISIBLE);
            parent->AddChild(child, slot, false);
            if (slot == CKvBorderLayout::kCenter)
                center = child;
        }
        parent = center;
    }
    for (auto _ : state) {
        // The walk starts at the frame and goes on until GetNextSibling(true) returns null, so one
        // iteration is a pass over many nodes, not the layout of one.
        for (CKvContainer* node = frame; node; node = node->GetNextSibling(true))
            node->DoLayout();
    }
    headless::Reset();
}
BENCHMARK(LayoutNestedBorderLayouts);

// A solid picture in the bitmap cache under its key.
std::unique_ptr<CKvBufferedImage> SolidPicture(
    const std::u16string& key, int width, int height, std::uint32_t colour)
{
    DibSource dib;
    dib.width = width;
    // A negative height marks a DIB whose rows are stored from the top down.
    dib.height = -height;
    dib.bitCount = 24;
    // A 24-bit DIB stores blue, green, red, so the low byte of the colour goes first: 0x102030 is
    // written as 0x30, 0x20, 0x10.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            dib.rows.insert(dib.rows.end(),
                {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16)});
        // DIB rows are padded to a multiple of four bytes. A width of 1 gives 3 bytes and 1 of
        // padding; a width of 4 gives 12 and none, which is what the outer modulo is for.
        dib.rows.resize(dib.rows.size() + (4 - width * 3 % 4) % 4);
    }
    return CKvBufferedImage::CreateFromMemory(key.c_str(), BuildBmp(dib));
}

// A 1024 x 768 frame holding 200 double-buffered components (20 columns, 10 rows) painted from
// nine-part images, each with a transparent child that copies its background from the buffer.
void RepaintFullFrame(benchmark::State& state)
{
    headless::Reset();
    // Keeps the nine pictures alive until the function returns; the icons below refer to them only
    // by key.
    std::vector<std::unique_ptr<CKvBufferedImage>> pictures;
    std::vector<std::u16string> keys;
    // In row order: 4 x 4 corners, edges one pixel thick along the direction they run, and a 20 x
    // 10 centre.
    const SIZE sizes[9]
        = {{4, 4}, {1, 4}, {4, 4}, {4, 1}, {20, 10}, {4, 1}, {4, 4}, {1, 4}, {4, 4}};
    for (int i = 0; i < 9; ++i) {
        keys.push_back(u"bench-part-" + std::u16string(1, char16_t(u'0' + i)));
        // The multiples stay distinct and within 24 bits: the first is 0x102030, the ninth
        // 0x9121B0.
        pictures.push_back(
            SolidPicture(keys.back(), sizes[i].cx, sizes[i].cy, 0x102030u * (i + 1)));
    }
    auto* frame = new CKvWndSimple(0, nullptr);
    frame->CreateEx(0, u"", u"frame", WS_POPUP | WS_VISIBLE, RECT {0, 0, 1024, 768}, nullptr);
    for (int index = 0; index < 200; ++index) {
        // Cells of 50 x 75 with a one-pixel gap. Index 21 is column 1, row 1, at (51, 76); the
        // last one ends at (1019, 759), still inside the frame.
        const RECT place {
            index % 20 * 51, index / 20 * 76, index % 20 * 51 + 50, index / 20 * 76 + 75};
        auto* component = new CKvWndSimple(0, nullptr);
        component->Create(place, frame, u"", u"", WS_CHILD | WS_VISIBLE);
        component->SetDoubleBuffered(true);
        // Part 5 becomes indices 1 and 2, matching the row order of the sizes above.
        for (int part = 0; part < 9; ++part)
            component->SetImagePart(new CKvImageIcon(keys[part].c_str()), part / 3, part % 3, 0);
        component->SetImageLayout(5);
        auto* glass = new CKvWndSimple(0, nullptr);
        glass->Create(RECT {8, 20, 42, 40}, component, u"", u"", WS_CHILD | WS_VISIBLE);
        glass->SetTransparent(true);
    }
    const HWND window = frame->GetSafeHwnd();
    // Invalidating the frame with all its children makes every component paint again, and
    // RDW_UPDATENOW does so before the call returns, so the painting falls inside the iteration.
    for (auto _ : state)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    headless::Reset();
}
BENCHMARK(RepaintFullFrame)->Unit(benchmark::kMillisecond);

} // namespace
