// The rasteriser on a 1024 x 768 surface: a fill, a blit and a line of text, each per operation.
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A memory DC with a DIB section of the given depth selected into it. It owns both handles, and
// copying it would free them twice.
struct Screen {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;

    explicit Screen(int bitsPerPixel)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        // A positive height makes the rows run from the bottom up in memory.
        info.bmiHeader.biHeight = kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = WORD(bitsPerPixel);
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous = SelectObject(dc, bitmap);
    }
    ~Screen()
    {
        // The original bitmap goes back first, because a bitmap still selected into a DC cannot be
        // deleted.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void BM_FillRect(benchmark::State& state)
{
    Screen screen(int(state.range(0)));
    const HBRUSH brush = CreateSolidBrush(RGB(10, 120, 200));
    const RECT all {0, 0, kWidth, kHeight};
    for (auto _ : state)
        FillRect(screen.dc, &all, brush);
    DeleteObject(brush);
    // Items are pixels, 1024 x 768 = 786,432 per fill, so the rate reads as pixels per second.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FillRect)->Arg(32)->Arg(24);

void BM_BitBltCopy(benchmark::State& state)
{
    Screen source(32);
    // The source stays at 32 bits, so argument 32 is a copy between equal formats and argument 24
    // also converts each pixel.
    Screen dest(int(state.range(0)));
    for (auto _ : state)
        BitBlt(dest.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, SRCCOPY);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BitBltCopy)->Arg(32)->Arg(24);

void BM_TextLine(benchmark::State& state)
{
    Screen screen(32);
    LOGFONTW request {};
    // A negative height asks for a character height of 13 pixels, without the internal leading
    // that a positive value would include.
    request.lfHeight = -13;
    request.lfWeight = FW_NORMAL;
    const std::u16string face = u"DejaVu Sans";
    // The name takes 11 of the 32 places, and the zeroed structure supplies the terminator.
    std::copy(face.begin(), face.end(), request.lfFaceName);
    const HFONT font = CreateFontIndirectW(&request);
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const HGDIOBJ previous = SelectObject(screen.dc, font);
    // Draws the glyphs alone, without filling the background behind them.
    SetBkMode(screen.dc, TRANSPARENT);
    const std::u16string line = u"The quick brown fox jumps over the lazy dog, 0123456789 times.";
    for (auto _ : state)
        TextOutW(screen.dc, 10, 100, line.c_str(), int(line.size()));
    // The font must leave the DC before it is deleted; `screen` releases the DC itself on return.
    SelectObject(screen.dc, previous);
    DeleteObject(font);
}
BENCHMARK(BM_TextLine);

void BM_MeasureLine(benchmark::State& state)
{
    // Measuring draws nothing, so the DC keeps its default bitmap. It is a bare handle here, which
    // is why the early return below has to delete it.
    const HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW request {};
    request.lfHeight = -13;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), request.lfFaceName);
    const HFONT font = CreateFontIndirectW(&request);
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        DeleteDC(dc);
        return;
    }
    const HGDIOBJ previous = SelectObject(dc, font);
    const std::u16string line = u"The quick brown fox jumps over the lazy dog, 0123456789 times.";
    SIZE size {};
    for (auto _ : state)
        GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &size);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
}
BENCHMARK(BM_MeasureLine);

} // namespace
