/*
 * Checks how skin pictures are loaded, cached, drawn, turned into regions and made into icons, by
 * comparing real pixels with values computed from a formula. A typical test puts a TestSkin in
 * place, builds a CKvBufferedImage by skin name, draws it on a white Canvas and reads pixels back.
 * The images share bitmaps through the global bitmap cache, and resolution, system version and
 * diagnostic sink are global too, so the tests rely on the reset that runs before each of them.
 * TestSkin must come before any image that is named by skin path, because the name is resolved
 * while the image is constructed.
 */
#include "framework/graphics/BitmapRegion.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/sysinfo/Version.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "tests/framework/base/SkinFixture.h"
#include "tests/framework/graphics/GraphicsTestSupport.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using graphicstest::Canvas;
using graphicstest::DiagnosticLines;
using graphicstest::TestSkin;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
// Also the default fill of a Canvas, so a pixel that is still white was not touched by drawing.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The colours of images/face.bmp: magenta at (0, 0), elsewhere (12x, 12y, 128).
COLORREF Face(int x, int y)
{
    // The position can be read back from the colour: Face(5, 3) is RGB(60, 36, 128). The largest
    // coordinate, 19, gives 228, so no channel overflows a byte.
    return x == 0 && y == 0 ? kMagenta : RGB(unsigned(x * 12), unsigned(y * 12), 128);
}

// Changes the resolution for images constructed afterwards. The configuration is set first and the
// remembered value dropped second, so the next query sees the new number.
void UseDotsPerInch(int dpi)
{
    SetScreenConfig(ScreenConfig {1024, 768, dpi});
    ResetScreenLogPixelsY();
}

// Two images of one name must hold the same bitmap handle, and that bitmap must outlive whichever
// image goes first.
TEST(BufferedImage, LoadsBySkinNameAndSharesOneBitmap)
{
    TestSkin skin;
    auto first = std::make_unique<CKvBufferedImage>(u"images/face.bmp");
    ASSERT_TRUE(first->IsLoaded());
    EXPECT_EQ(first->GetWidth(), 20);
    EXPECT_EQ(first->GetHeight(), 20);
    EXPECT_EQ(first->GetPixel(0, 0)->GetColor(), kMagenta);
    EXPECT_EQ(first->GetPixel(5, 3)->GetColor(), Face(5, 3));
    // One point just past each edge of the 20 by 20 picture: GetPixel answers null there and does
    // not clamp to the border.
    for (const POINT outside : {POINT {-1, 0}, POINT {0, -1}, POINT {20, 0}, POINT {0, 20}})
        EXPECT_EQ(first->GetPixel(outside.x, outside.y), nullptr);

    CKvBufferedImage second(u"images/face.bmp");
    EXPECT_EQ(second.GetBitmap(), first->GetBitmap());
    // The first owner goes before the second one draws, so a bitmap freed along with its first
    // image would show up as wrong pixels.
    first.reset();
    Canvas canvas(30, 30);
    // Zero width and height mean the picture's own size.
    second.Draw(canvas.Dc(), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(canvas.Pixel(7, 9), Face(7, 9));

    // The other formats go through the same constructor; the last name has neither folder nor
    // extension.
    for (const WCHAR* name : {u"images/small.gif", u"images/small.jpg", u"images/app.ico",
             u"images/bench64.png", u"text_cursor"}) {
        SCOPED_TRACE(WideToUtf8(name));
        EXPECT_TRUE(CKvBufferedImage(name).IsLoaded());
    }
    BITMAP description {};
    second.GetBitmapInfo(&description);
    EXPECT_EQ(description.bmWidth, 20);
    // Sized from bmWidthBytes, not from width times pixel size, because bitmap rows can carry
    // padding. GetBits returns the number of bytes it copied.
    std::vector<std::uint8_t> bits(std::size_t(description.bmWidthBytes) * 20);
    EXPECT_EQ(second.GetBits(LONG(bits.size()), bits.data()), LONG(bits.size()));
    // Starts at 7 so that the zero seen afterwards proves GetBits clears the buffer even when
    // there is no bitmap to read.
    std::uint8_t none = 7;
    EXPECT_EQ(CKvBufferedImage(u"images/missing.bmp").GetBits(1, &none), 0);
    EXPECT_EQ(none, 0);

    CKvBufferedImage gif(u"images/small.gif");
    EXPECT_EQ(gif.GetWidth(), 4);
    EXPECT_EQ(gif.GetHeight(), 2);
    CKvBufferedImage jpeg(u"images/small.jpg");
    EXPECT_EQ(jpeg.GetWidth(), 16);
    EXPECT_EQ(jpeg.GetHeight(), 8);
}

TEST(BufferedImage, PartsMarginsAndScaling)
{
    TestSkin skin;
    // Height -1 means the full height, here 20. The width stays 16 although only columns 10 to 19
    // exist, so the last drawn column is 9, showing picture column 19.
    CKvBufferedImage part(u"images/face.bmp", 10, 0, 16, -1);
    EXPECT_EQ(part.GetOrigin().x, 10);
    EXPECT_EQ(part.GetPartSize().cx, 16);
    EXPECT_EQ(part.GetPartSize().cy, 20);
    Canvas canvas(30, 30);
    part.Draw(canvas.Dc(), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(canvas.Pixel(0, 5), Face(10, 5));
    EXPECT_EQ(canvas.Pixel(9, 19), Face(19, 19));

    HBITMAP bitmap = nullptr;
    SIZE size {0, 0};
    // Margins are cut from both sides: 20 - 2 * 2 = 16 wide and 20 - 2 * 3 = 14 high.
    ASSERT_TRUE(GetBmpCache()->GetBitmap(u"images/face.bmp", 2, 3, &bitmap, &size));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 14);
    // The margins are part of the cache key, so a margined bitmap never stands in for the plain
    // one of the same name.
    EXPECT_EQ(GetBmpCache()->FindBitmap(u"images/face.bmp_2_3_-1_-1"), bitmap);

    // A reloaded image with margins, and a deep copy of it, show the margined pixels.
    CKvBufferedImage margined(u"images/face.bmp");
    // The third element of each array carries the margin, 2 across and 3 down. The reload
    // therefore has to find the very bitmap cached above.
    const INT first[3] = {0, 0, 2};
    const INT second[3] = {0, 0, 3};
    margined.Reload(first, second, true);
    ASSERT_EQ(margined.GetBitmap(), bitmap);
    std::unique_ptr<CKvImage> copy(margined.Clone());
    Canvas original(20, 20);
    Canvas copied(20, 20);
    margined.Draw(original.Dc(), 0, 0, 0, 0, 0, 0);
    copy->Draw(copied.Dc(), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(copied.Pixels(), original.Pixels());
    // The top-left pixel comes from (2, 3), the first one inside the margins. Column 16 is just
    // past the reduced width and stays white.
    EXPECT_EQ(copied.Pixel(0, 0), Face(2, 3));
    EXPECT_EQ(copied.Pixel(16, 0), kWhite);

    struct DpiCase {
        int dpi;
        INT width;
    };
    // The scale does not follow the resolution smoothly: 120 dots per inch keeps 20 pixels where a
    // plain ratio would give 25, while 192 doubles them to 40.
    for (const DpiCase c : {DpiCase {96, 20}, DpiCase {120, 20}, DpiCase {192, 40}}) {
        SCOPED_TRACE(c.dpi);
        UseDotsPerInch(c.dpi);
        CKvBufferedImage image(u"images/face.bmp");
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.width);
    }
    // Drawn at 192 dots per inch, each pixel covers two by two.
    Canvas large(50, 50);
    // The loop leaves 192 dots per inch in force, and this image is constructed under it.
    CKvBufferedImage image(u"images/face.bmp");
    image.Draw(large.Dc(), 0, 0, 0, 0, 0, 0);
    // Picture pixel (7, 4) covers columns 14 and 15 and rows 8 and 9; (15, 8) checks the second
    // column of that block.
    EXPECT_EQ(large.Pixel(2 * 7 + 1, 2 * 4), Face(7, 4));
    EXPECT_EQ(large.Pixel(39, 39), Face(19, 19));
    EXPECT_EQ(large.Pixel(40, 40), kWhite);
}

// The text is either a colour after a hash sign or a position whose pixel supplies the colour.
// Text that gives neither leaves the image without a transparent colour.
TEST(BufferedImage, TransparentColourByText)
{
    TestSkin skin;
    struct Case {
        const WCHAR* text;
        bool set;
        COLORREF colour;
    };
    // "4x2" picks RGB(48, 24, 128). The refused positions lie left of, right of and below the 20
    // by 20 picture; 20 is already outside because the last row is 19.
    const Case cases[] = {
        {u"0x0", true, kMagenta},
        {u"#FF00FF", true, kMagenta},
        {u"4x2", true, Face(4, 2)},
        {u"-1x3", false, 0},
        {u"25x3", false, 0},
        {u"3x20", false, 0},
        {u"x", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        CKvBufferedImage image(u"images/face.bmp");
        image.SetTransparentByText(c.text);
        if (!c.set) {
            EXPECT_EQ(image.GetTransparentColor(), nullptr);
            continue;
        }
        ASSERT_NE(image.GetTransparentColor(), nullptr);
        EXPECT_EQ(image.GetTransparentColor()->GetColor(), c.colour);
    }
    CKvBufferedImage image(u"images/face.bmp");
    image.SetTransparentByText(nullptr);
    EXPECT_EQ(image.GetTransparentColor(), nullptr);
}

// A picture that cannot be read gives an image of size zero whose drawing calls do nothing, leaves
// no cache entry and is reported once.
TEST(BufferedImage, BadImagesFailCleanlyAndAreNotCached)
{
    TestSkin skin;
    DiagnosticLines diagnostics;
    const std::vector<std::u16string> names = {u"images/missing.bmp", u"images/corrupt.bmp",
        u"images/truncated.bmp", u"images/corrupt.gif", u"images/truncated.gif",
        u"images/corrupt.jpg", u"images/truncated.jpg", u"images/corrupt.ico",
        u"images/truncated.ico", u"images/corrupt.png", u"images/truncated.png"};
    Canvas canvas(20, 20);
    for (const std::u16string& name : names) {
        SCOPED_TRACE(WideToUtf8(name));
        // The second attempt shows that the failure was not cached as a bitmap, and that it adds
        // no second diagnostic: 22 loads must leave 11 lines.
        for (int attempt = 0; attempt < 2; ++attempt) {
            CKvBufferedImage image(name.c_str());
            EXPECT_FALSE(image.IsLoaded());
            EXPECT_EQ(image.GetWidth(), 0);
            EXPECT_EQ(image.GetHeight(), 0);
            EXPECT_EQ(image.GetPixel(0, 0), nullptr);
            image.Draw(canvas.Dc(), 0, 0, 0, 0, 0, 0);
            image.DrawTiled(canvas.Dc(), 0, 0, 20, 20, true, nullptr);
            EXPECT_EQ(GetBmpCache()->FindBitmap(name.c_str()), nullptr);
        }
    }
    for (const COLORREF pixel : canvas.Pixels())
        ASSERT_EQ(pixel, kWhite);
    // One line per image, naming it.
    ASSERT_EQ(DiagnosticLines::Lines().size(), names.size());
    // Lines come in the order of the loads, so index i belongs to name i.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_NE(DiagnosticLines::Lines()[i].find(WideToUtf8(names[i])), std::string::npos);

    // Margins of half the picture or more leave nothing, and nothing is cached.
    HBITMAP bitmap = nullptr;
    // Starts at 1 by 1 so that the zero checked below must have been written by the failing calls.
    SIZE size {1, 1};
    // Twice 10 uses up all 20 columns exactly; twice 12 in the next call exceeds the 20 rows. Both
    // count as nothing left.
    EXPECT_FALSE(GetBmpCache()->GetBitmap(u"images/face.bmp", 10, 0, &bitmap, &size));
    EXPECT_FALSE(GetBmpCache()->GetBitmap(u"images/face.bmp", 0, 12, &bitmap, &size));
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(GetBmpCache()->FindBitmap(u"images/face.bmp_10_0_-1_-1"), nullptr);

    // An overlong name is cut to the key's size, never written past it.
    const std::u16string overlong(600, u'n');
    EXPECT_FALSE(CKvBufferedImage(overlong.c_str()).IsLoaded());
    EXPECT_FALSE(GetBmpCache()->GetBitmap(overlong.c_str(), 1, 2, &bitmap, &size));

    // A failure is tried again: without a skin nothing loads, with it the same name does.
    GetBmpCache()->SetSkinSource(false);
    // This test has not loaded small.gif before, so no cached copy can hide the missing source.
    // The same holds for small.jpg below, which has to be a real load.
    EXPECT_FALSE(CKvBufferedImage(u"images/small.gif").IsLoaded());
    GetBmpCache()->SetSkinSource(true);
    EXPECT_TRUE(CKvBufferedImage(u"images/small.gif").IsLoaded());
    // After start-up each load has a buffer of its own.
    GetBmpCache()->SetFreeAfterLoad(true);
    EXPECT_TRUE(CKvBufferedImage(u"images/small.jpg").IsLoaded());
}

// Builds its own container in a temporary folder, with one well-formed bitmap too large to be read
// whole, and wires up the loader by hand as TestSkin does.
TEST(BufferedImage, PicturesBeyondTheReadLimitAreCutAndFail)
{
    testsupport::TempDir temp;
    DibSource dib;
    dib.width = 1001;
    dib.height = 1000;
    dib.bitCount = 24;
    // A row is 1001 * 3 = 3003 bytes, padded to 3004 because BMP rows end on a multiple of four.
    dib.rows.assign(std::size_t(3004) * 1000, 0x40);
    const std::vector<std::uint8_t> large = BuildBmp(dib);
    // Guards the premise: if the limit were raised above this file's size, the test would stop
    // here and not fail for an unclear reason further down.
    ASSERT_GT(large.size(), std::size_t(CKvBmpCache::kReadLimit));
    const std::u16string container = skinfixture::BuildContainer(
        temp, "large", {{"large.bmp", std::string(large.begin(), large.end()), nullptr}});
    CKvDirMBXLoader loader(temp.WideFile("").c_str(), container.c_str());
    CKvAppSI script;
    CKvAppSI::Set(&script);
    script.SetSkinLoader(&loader);
    GetBmpCache()->SetSkinSource(true);
    DiagnosticLines diagnostics;
    EXPECT_FALSE(CKvBufferedImage(u"large.bmp").IsLoaded());
    ASSERT_EQ(DiagnosticLines::Lines().size(), 1u);
    // The wording matters: it tells a picture cut at the limit from one that is merely damaged.
    EXPECT_NE(DiagnosticLines::Lines()[0].find("read limit"), std::string::npos);
    // The loader and the script are locals, so the global pointers to them are cleared before they
    // go out of scope.
    script.SetSkinLoader(nullptr);
    CKvAppSI::Set(nullptr);
}

// A 24-bit BMP in which each row byte is the same, which makes every pixel a grey. The row length
// is rounded up to four bytes: width 5 needs 15 and gets 16.
std::vector<std::uint8_t> SolidBmp(int width, int height, std::uint8_t value)
{
    DibSource dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = 24;
    dib.rows.assign(std::size_t((width * 3 + 3) / 4 * 4) * std::size_t(height), value);
    return BuildBmp(dib);
}

// Pictures made from memory stay cached after their images are gone, but only up to a byte budget;
// those still held by an image must survive.
TEST(BufferedImage, PicturesFromMemoryStayUnderTheirBudget)
{
    const std::vector<std::uint8_t> bytes = SolidBmp(512, 512, 0x20);
    auto held = CKvBufferedImage::CreateFromMemory(nullptr, bytes);
    ASSERT_TRUE(held->IsLoaded());
    auto named = CKvBufferedImage::CreateFromMemory(u"entry-1", bytes);
    // The same name returns the cached bitmap, while the null name used above gives a picture no
    // key to be found by.
    EXPECT_EQ(
        CKvBufferedImage::CreateFromMemory(u"entry-1", bytes)->GetBitmap(), named->GetBitmap());
    // Counted after the two held pictures exist, so the allowance below covers only what the loop
    // adds.
    const std::size_t objects = CountGdiObjects();
    // Each image is a temporary that dies at the end of its statement, so its picture is no longer
    // held and may be dropped. At 32 bits each takes 512 * 512 * 4 bytes, 1 MiB, so 40 MiB pass
    // through in all.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(CKvBufferedImage::CreateFromMemory(nullptr, bytes)->IsLoaded());
    EXPECT_LE(GetBmpCache()->MemoryBytes(), CKvBmpCache::kMemoryBudget);
    // The budget divided by 1 MiB per picture is the most bitmaps that may remain. This catches
    // handles that leak even when the byte count looks right.
    EXPECT_LE(CountGdiObjects(), objects + CKvBmpCache::kMemoryBudget / (512 * 512 * 4));
    // Pictures that images hold are never dropped.
    BITMAP description {};
    // GetObjectW returns 0 for a deleted handle, so a nonzero result shows that the bitmap is
    // still alive.
    EXPECT_NE(GetObjectW(held->GetBitmap(), sizeof(description), &description), 0);
    EXPECT_NE(GetObjectW(named->GetBitmap(), sizeof(description), &description), 0);

    // The first 100 bytes hold next to nothing of the 786,432 bytes of pixels.
    const std::vector<std::uint8_t> damaged(bytes.begin(), bytes.begin() + 100);
    DiagnosticLines diagnostics;
    EXPECT_FALSE(CKvBufferedImage::CreateFromMemory(u"broken", damaged)->IsLoaded());
    EXPECT_EQ(GetBmpCache()->FindBitmap(u"broken"), nullptr);
    EXPECT_EQ(DiagnosticLines::Lines().size(), 1u);
}

// A checkerboard of two colours, so every pixel under a transparent one shows which it was.
void Checkerboard(Canvas& canvas)
{
    // Squares are 3 by 3: (0, 0) is dark grey and (3, 0) is green.
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            SetPixel(canvas.Handle(), x, y, (x / 3 + y / 3) % 2 ? RGB(0, 200, 0) : RGB(40, 40, 40));
}

// GDI's own TransparentBlt supplies the expected pixels, and the image's drawing has to match them
// over the whole canvas, background included.
TEST(ImageDrawing, TransparentMaskPathMatchesAColourKeyBlit)
{
    TestSkin skin;
    CKvBufferedImage image(u"images/face.bmp");
    image.SetTransparentByText(u"0x0");
    // Some more magenta, so the key covers more than one pixel.
    Canvas expected(30, 30);
    Checkerboard(expected);
    {
        const HDC source = CreateCompatibleDC(nullptr);
        const HGDIOBJ previous = SelectObject(source, image.GetBitmap());
        TransparentBlt(expected.Handle(), 5, 4, 20, 20, source, 0, 0, 20, 20, kMagenta);
        // The bitmap belongs to the image and can be selected into only one memory DC at a time,
        // so it is released here before the image draws it again.
        SelectObject(source, previous);
        DeleteDC(source);
    }
    Canvas masked(30, 30);
    Checkerboard(masked);
    image.Draw(masked.Dc(), 5, 4, 0, 0, 0, 0);
    EXPECT_EQ(masked.Pixels(), expected.Pixels());
    EXPECT_EQ(masked.Pixel(5, 4), expected.Pixel(5, 4));
    // The key pixel lands on (5, 4), where the board is dark grey: 5 / 3 + 4 / 3 is 2, an even
    // sum.
    EXPECT_NE(masked.Pixel(5, 4), kMagenta);

    // On a system that binds TransparentBlt the one-blit path gives the same pixels.
    SystemVersionSet(VER_PLATFORM_WIN32_NT, 5, 0);
    Canvas bound(30, 30);
    Checkerboard(bound);
    image.Draw(bound.Dc(), 5, 4, 0, 0, 0, 0);
    EXPECT_EQ(bound.Pixels(), expected.Pixels());
}

TEST(ImageDrawing, OpaqueInvertedClippedAndStretched)
{
    TestSkin skin;
    CKvBufferedImage image(u"images/face.bmp");
    Canvas canvas(50, 50, kWhite);
    image.SetInverted(true);
    image.Draw(canvas.Dc(), 0, 0, 0, 0, 0, 0);
    // Inversion flips all 24 colour bits: RGB(36, 36, 128) becomes RGB(219, 219, 127).
    EXPECT_EQ(canvas.Pixel(3, 3), Face(3, 3) ^ 0xFFFFFF);
    image.SetInverted(false);

    canvas.Fill(kWhite);
    image.Draw(canvas.Dc(), 0, 0, 10, 20, 0, 0); // narrower, not taller: a clip
    EXPECT_EQ(canvas.Pixel(9, 19), Face(9, 19));
    EXPECT_EQ(canvas.Pixel(10, 5), kWhite);

    canvas.Fill(kWhite);
    image.Draw(canvas.Dc(), 0, 0, 40, 40, 0, 0); // stretched to the size given
    // Doubling puts picture pixel (6, 9) on columns 12 and 13 and rows 18 and 19.
    EXPECT_EQ(canvas.Pixel(2 * 6, 2 * 9 + 1), Face(6, 9));
    EXPECT_EQ(canvas.Pixel(40, 0), kWhite);
}

// The fifth argument of DrawTiled changes how the tiles are produced, not what is seen, so both
// settings must agree pixel for pixel.
TEST(ImageDrawing, TilingWithAndWithoutCopiesGivesTheSamePixels)
{
    TestSkin skin;
    struct Case {
        const char* name;
        bool transparent;
        bool background;
    };
    const Case cases[] = {{"opaque", false, false}, {"transparent over a background", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKvBufferedImage image(u"images/face.bmp", 0, 0, 7, 5);
        if (c.transparent)
            image.SetTransparentByText(u"#FF00FF");
        CKvColor* background = c.background ? GetColorRGB(0, 0, 90) : nullptr;
        Canvas tiles(70, 50, kWhite);
        Canvas copies(70, 50, kWhite);
        // The four numbers are edges, not a position and a size: tiles fill columns 3 to 65 and
        // rows 2 to 46. With 7 by 5 tiles that is exactly nine each way, and column 66 and row 47
        // stay white.
        image.DrawTiled(tiles.Dc(), 3, 2, 66, 47, false, background);
        image.DrawTiled(copies.Dc(), 3, 2, 66, 47, true, background);
        EXPECT_EQ(copies.Pixels(), tiles.Pixels());
        // One tile across and one down from the start, then offset (1, 2) within the tile, so
        // repetition is checked in both directions.
        EXPECT_EQ(tiles.Pixel(3 + 7 + 1, 2 + 5 + 2), Face(1, 2));
        EXPECT_EQ(tiles.Pixel(2, 2), kWhite);
        EXPECT_EQ(tiles.Pixel(66, 20), kWhite);
        EXPECT_EQ(tiles.Pixel(20, 47), kWhite);
        // Each tile starts with the magenta pixel, which shows the background colour once magenta
        // is the key.
        EXPECT_EQ(tiles.Pixel(3, 2), c.transparent ? RGB(0, 0, 90) : kMagenta);
    }
}

TEST(ImageRegions, BitmapRegionsAtEveryDepth)
{
    // A bitmap whose key pixels form a known pattern.
    constexpr int kWidth = 9;
    constexpr int kHeight = 5;
    // Row 0 has keys at columns 0, 3, 6 and 8, row 1 at 1, 4, 7 and 8. The rows differ, so a
    // region built upside down fails, and the key in the last column makes each run end before the
    // right edge.
    const auto isKey = [](int x, int y) { return (x + 2 * y) % 3 == 0 || x == kWidth - 1; };
    const HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    DeleteDC(screen);
    const HDC painter = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(painter, bitmap);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            SetPixel(
                painter, x, y, isKey(x, y) ? kMagenta : (x % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255)));
    // GetDIBits needs a bitmap that is not selected into a DC, so it is taken out before the loop
    // reads it.
    SelectObject(painter, previous);
    DeleteDC(painter);

    struct Depth {
        const char* name;
        WORD bitCount;
        DWORD compression;
        std::vector<DWORD> masks;
    };
    const Depth depths[] = {{"8", 8, BI_RGB, {}}, {"16 5-5-5", 16, BI_RGB, {}},
        {"16 5-6-5", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}}, {"24", 24, BI_RGB, {}},
        {"32", 32, BI_RGB, {}}};
    for (const Depth& depth : depths) {
        SCOPED_TRACE(depth.name);
        // Room for the header and 256 palette entries, which GetDIBits fills in at 8 bits. The
        // deeper formats use less of it.
        std::vector<std::uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = kWidth;
        // A positive height means the rows are stored bottom up, so the region code has to turn
        // them over to match the top-down y used in the checks.
        info->bmiHeader.biHeight = kHeight;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = depth.bitCount;
        info->bmiHeader.biCompression = depth.compression;
        // BI_BITFIELDS expects its three masks directly behind the header, where the palette would
        // otherwise be. The other depths have no masks and skip the loop.
        for (std::size_t i = 0; i < depth.masks.size(); ++i)
            std::memcpy(infoBytes.data() + sizeof(BITMAPINFOHEADER) + 4 * i, &depth.masks[i], 4);
        // Rows are padded to 32 bits: 9 pixels at 24 bits are 216 bits, which round up to 7 words
        // or 28 bytes; at 8 bits they take 12.
        const std::size_t stride = ((kWidth * depth.bitCount + 31) / 32) * 4;
        std::vector<std::uint8_t> bits(stride * kHeight);
        const HDC display = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_GT(GetDIBits(display, bitmap, 0, kHeight, bits.data(), info, DIB_RGB_COLORS), 0);
        DeleteDC(display);
        const HRGN region = RegionFromDib(*info, bits, kMagenta);
        ASSERT_NE(region, nullptr);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(PtInRegion(region, x, y) != FALSE, !isKey(x, y)) << x << "," << y;
        DeleteObject(region);
    }
    DeleteObject(bitmap);
    // Rows shorter than the header says are refused.
    BITMAPINFO info {};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 32;
    // Four pixels of 32 bits need 16 bytes a row and 64 in all; 20 covers little more than one
    // row.
    const std::vector<std::uint8_t> shortRows(20);
    EXPECT_EQ(RegionFromDib(info, shortRows, 0), nullptr);
}

TEST(ImageRegions, ImageRegionsAndIconsFromSkinImages)
{
    TestSkin skin;
    CKvBufferedImage image(u"images/face.bmp");
    image.SetTransparentByText(u"0x0");
    // The region leaves out pixels of the transparent colour, and the caller has to delete it.
    const HRGN region = CKvGUIUtils::CreateImageRgn(&image);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 1, 0));
    EXPECT_TRUE(PtInRegion(region, 19, 19));
    EXPECT_FALSE(PtInRegion(region, 20, 19));
    DeleteObject(region);
    // With origin (1, 1) the region is shifted so that its point (0, 0) stands for picture pixel
    // (1, 1).
    CKvBufferedImage part(u"images/face.bmp", 1, 1, 5, 5);
    const HRGN moved = CKvGUIUtils::CreateImageRgn(&part);
    EXPECT_TRUE(PtInRegion(moved, -1, -1) == FALSE); // the key pixel, moved with the origin
    EXPECT_TRUE(PtInRegion(moved, 0, 0));
    DeleteObject(moved);
    EXPECT_EQ(CKvGUIUtils::CreateImageRgn(nullptr), nullptr);

    struct IconCase {
        const WCHAR* name;
        bool isIcon;
        int width;
        int height;
    };
    for (const IconCase c :
        {IconCase {u"images/face.bmp", true, 20, 20}, IconCase {u"text_cursor", false, 8, 16}}) {
        SCOPED_TRACE(WideToUtf8(c.name));
        // The -1 arguments ask for defaults: the result takes the picture's own size, and a cursor
        // gets its hotspot at (0, 0).
        const HICON icon = CKvGUIUtils::CreateIconFromImage(c.name, c.isIcon, -1, -1, -1, -1);
        ASSERT_NE(icon, nullptr);
        const IconImage* made = GetIconImage(icon);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->isIcon, c.isIcon);
        EXPECT_EQ(made->width, c.width);
        EXPECT_EQ(made->height, c.height);
        if (!c.isIcon) {
            EXPECT_EQ(made->hotspot.x, 0);
            EXPECT_EQ(made->hotspot.y, 0);
        }
        EXPECT_EQ(made->argb[0] >> 24, 0u); // the top-left colour is transparent
        EXPECT_EQ(made->argb[3] >> 24, 0xFFu); // column 3: opaque in both images
        // The icon belongs to the caller, so each round destroys its own.
        DestroyIcon(icon);
    }
    EXPECT_EQ(
        CKvGUIUtils::CreateIconFromImage(u"images/missing.bmp", true, -1, -1, -1, -1), nullptr);
}

TEST(ImageIcon, OwnsItsImageAndDeepCopiesIt)
{
    TestSkin skin;
    CKvImageIcon icon(u"images/face.bmp");
    EXPECT_TRUE(icon.IsValid());
    EXPECT_EQ(std::u16string(icon.GetName()), u"images/face.bmp");
    icon.SetBackground(GetColorRGB(0, 0, 90));
    std::unique_ptr<CKvCloneable> copy(icon.Clone());
    auto* copied = dynamic_cast<CKvImageIcon*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->GetImage(), icon.GetImage());
    // The copy has an image object of its own, yet both refer to one bitmap handle, so copying an
    // icon does not duplicate pixels.
    EXPECT_EQ(copied->GetImage()->GetBitmap(), icon.GetImage()->GetBitmap());
    Canvas canvas(30, 30);
    copied->Paint(canvas.Dc(), 2, 2, 0, 0, 0, 0);
    // Painted at (2, 2), canvas pixel (6, 6) shows picture pixel (4, 4). It is opaque, so the
    // background colour does not show through.
    EXPECT_EQ(canvas.Pixel(2 + 4, 2 + 4), Face(4, 4));
    EXPECT_FALSE(CKvImageIcon(u"images/missing.bmp").IsValid());
}

} // namespace
