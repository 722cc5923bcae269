/*
 * Draws one scene twice, through the headless backend and on the test's X server, and checks that
 * both give the same pixels and the same window shape. MakeScene builds a frame with a child, and
 * SceneProcedure paints both. IsKeyed and ImageColour define the image for the drawing code as
 * well as for the expected values, so the two cannot drift apart. The headless capture comes
 * first, because CaptureHeadless puts the X11 backend back afterwards and the second MakeScene
 * must run on that one.
 */
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/text/Text.h"
#include "platform/win/WinUser.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace x11test {
namespace {

constexpr RECT kFrame {50, 60, 250, 210};
constexpr COLORREF kFrameColour = RGB(250, 250, 240);
// A 24-bit image drawn enlarged through its colour key, right of the child.
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr int kImageSize = 12;
constexpr int kImageScale = 3;
// Enlarged to 36 by 36 pixels, the image covers x 135 to 170 and y 40 to 75 of the frame. The
// child ends at x 129, so neither hides the other.
constexpr POINT kImageAt {135, 40};

// Keyed pixels form diagonals: row 0 has them at x 0, 3, 6 and 9, row 1 at x 2, 5, 8 and 11.
bool IsKeyed(int x, int y)
{
    return (x + y) % 3 == 0;
}

// Blue is fixed at 100 while the key's is 255, so an ordinary pixel can't be mistaken for a keyed
// one. The largest red or green is 11 * 20 = 220, which still fits a byte.
COLORREF ImageColour(int x, int y)
{
    return IsKeyed(x, y) ? kKey : RGB(x * 20, y * 20, 100);
}

// A COLORREF as the server's 24-bit pixel value.
std::uint32_t ServerPixel(COLORREF colour)
{
    // A COLORREF has red in its lowest byte and the server's pixel has blue there, so the two
    // swap: kFrameColour, 0xF0FAFA, becomes 0xFAFAF0.
    return std::uint32_t(GetRValue(colour)) << 16 | std::uint32_t(GetGValue(colour)) << 8
        | GetBValue(colour);
}

void DrawKeyedImage(HDC dc)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kImageSize;
    info.bmiHeader.biHeight = -kImageSize; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP image = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!image)
        return;
    // DIB rows are padded to a multiple of four bytes. Twelve pixels take 36 and need no padding,
    // but a width of 13 would take 39 and be padded to 40.
    const std::size_t stride = (std::size_t(kImageSize) * 3 + 3) & ~std::size_t(3);
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            std::uint8_t* pixel = static_cast<std::uint8_t*>(bits) + std::size_t(y) * stride
                + std::size_t(x) * 3;
            const COLORREF colour = ImageColour(x, y);
            // A 24-bit DIB stores its bytes as blue, green, red.
            pixel[0] = GetBValue(colour);
            pixel[1] = GetGValue(colour);
            pixel[2] = GetRValue(colour);
        }
    }
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(source, image);
    TransparentBlt(dc, kImageAt.x, kImageAt.y, kImageSize * kImageScale, kImageSize * kImageScale,
        source, 0, 0, kImageSize, kImageSize, kKey);
    // The bitmap has to leave the device context before DeleteObject, since a selected bitmap
    // can't be deleted.
    SelectObject(source, previous);
    DeleteDC(source);
    DeleteObject(image);
}

LRESULT SceneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The WM_PAINT branch fills the whole client area, so a separate erase isn't needed.
    if (message == WM_ERASEBKGND)
        return TRUE;
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // Both windows share this procedure, and the style tells them apart: the child gets a plain
    // blue fill, the frame also gets the text and the image.
    const bool child = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
    const HBRUSH brush = CreateSolidBrush(child ? RGB(20, 60, 200) : kFrameColour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    if (!child) {
        const HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 0, 0, 0,
            NONANTIALIASED_QUALITY, 0, u"DejaVu Sans");
        const HGDIOBJ previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(120, 0, 30));
        TextOutW(dc, 20, 100, u"Pandrik \u00e4\u0436", 10);
        SelectObject(dc, previous);
        DeleteObject(font);
        DrawKeyedImage(dc);
    }
    EndPaint(window, &paint);
    return 0;
}

HWND MakeScene()
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &SceneProcedure;
    windowClass.lpszClassName = u"X11Scene";
    RegisterClassW(&windowClass);
    const HWND frame = CreateWindowExW(0, u"X11Scene", u"", WS_POPUP, kFrame.left, kFrame.top,
        kFrame.right - kFrame.left, kFrame.bottom - kFrame.top, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"X11Scene", u"", WS_CHILD | WS_VISIBLE, 30, 20, 100, 60, frame, nullptr,
        nullptr, nullptr);
    // The region is set while the frame is still hidden, hence no redraw. The window owns the
    // region from here on, so it isn't deleted.
    SetWindowRgn(frame,
        CreateEllipticRgn(0, 0, kFrame.right - kFrame.left, kFrame.bottom - kFrame.top), FALSE);
    ShowWindow(frame, SW_SHOWNA);
    return frame;
}

class X11Pixels : public X11Test {
protected:
    Display* Reader() const { return static_cast<Display*>(m_reader); }
};

TEST_F(X11Pixels, TheServerShowsWhatTheHeadlessBackendCaptures)
{
    std::vector<RECT> shapeRects;
    const std::unique_ptr<Surface> expected = CaptureHeadless(&MakeScene, &shapeRects);
    ASSERT_TRUE(expected);
    // The reference holds the keyed image: the frame shows through its key pixels.
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            const COLORREF shown = IsKeyed(x, y) ? kFrameColour : ImageColour(x, y);
            // The + 1 samples the middle of each 3 by 3 block. Image pixel (2, 1) is read at (142,
            // 44) and is keyed, so the frame's colour is expected there.
            ASSERT_EQ(expected->Pixel(kImageAt.x + x * kImageScale + 1,
                          kImageAt.y + y * kImageScale + 1),
                ServerPixel(shown))
                << "image pixel " << x << "," << y;
        }
    }
    const HWND frame = MakeScene();
    const unsigned long host = XWindowOf(frame);
    ASSERT_NE(host, 0u);
    const int width = kFrame.right - kFrame.left;
    const int height = kFrame.bottom - kFrame.top;
    const auto centre = [&] {
        XImage* image = XGetImage(Reader(), host, width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    };
    // The centre, (100, 75), lies in the child, which covers x 30 to 129 and y 20 to 79, so this
    // waits for the child's fill to reach the server.
    ASSERT_TRUE(PumpUntil([&] { return centre() == expected->Pixel(width / 2, height / 2); }));

    // The windows of the scene may reach the server in several pictures: the comparison waits
    // until the last one arrived.
    int compared = 0;
    // Stays -1 until a picture has been read, which separates an unreadable window from one
    // without differences.
    int different = -1;
    const auto compare = [&] {
        XImage* image = XGetImage(
            Reader(), host, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        compared = 0;
        different = 0;
        for (const RECT& rect : shapeRects) {
            for (int y = rect.top; y < rect.bottom; ++y) {
                for (int x = rect.left; x < rect.right; ++x) {
                    ++compared;
                    if ((XGetPixel(image, x, y) & 0xFFFFFF) != expected->Pixel(x, y))
                        ++different;
                }
            }
        }
        XDestroyImage(image);
        return different == 0;
    };
    PumpUntil(compare, 20000);
    ASSERT_GE(different, 0) << "the window's picture cannot be read";
    // Keeps an empty or tiny shape from passing with nothing compared. The ellipse fills about 78%
    // of the 30000 pixels, well above the 15000 asked for.
    EXPECT_GT(compared, width * height / 2);
    EXPECT_EQ(different, 0) << "of " << compared << " pixels inside the shape";

    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(Reader(), host, ShapeBounding, &count, &ordering);
    std::vector<RECT> serverRects;
    for (int index = 0; index < count; ++index) {
        // The server gives position and size, while RECT holds exclusive right and bottom edges.
        serverRects.push_back(RECT {rects[index].x, rects[index].y,
            rects[index].x + rects[index].width, rects[index].y + rects[index].height});
    }
    if (rects)
        XFree(rects);
    // The loop below indexes both lists, so their sizes must agree first. Rectangles are compared
    // in order, not as sets.
    ASSERT_EQ(serverRects.size(), shapeRects.size());
    for (std::size_t index = 0; index < shapeRects.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(EqualRect(&serverRects[index], &shapeRects[index]));
    }
}

} // namespace
} // namespace x11test
