/*
 * Draws from one small Canvas to another and compares the resulting pixels with values worked out
 * by hand or by a second drawing route. The tests cover raster operations, conversion between
 * monochrome and colour, stretching, colour keys, alpha blending and clipping. In the monochrome
 * conversions the text and background colours of a DC decide the result, so they must be set
 * before the blit. The three-blit mask test combines several of these rules, and a change to
 * sampling or colour conversion can break it as well as the narrower test.
 */
#include "platform/gdi/Gdi.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

using namespace gditest;

namespace {

// The three colours have mixed bits in each channel, so wrong operators tend to show. A COLORREF
// holds red in its low byte, which makes this one 0xF03412.
constexpr COLORREF kSource = RGB(0x12, 0x34, 0xF0);
constexpr COLORREF kDest = RGB(0xA5, 0x0F, 0x3C);
constexpr COLORREF kPattern = RGB(0x0F, 0xF0, 0x99);

struct RopCase {
    const char* name;
    DWORD rop;
    COLORREF expected;
};

TEST(Blit, EveryRopGivesTheBitwiseResult)
{
    const COLORREF s = kSource;
    const COLORREF d = kDest;
    const COLORREF p = kPattern;
    // In the green channel, source 0x34 and destination 0x0F give 0x3B for SRCINVERT, 0x04 for
    // SRCAND and 0x3F for SRCPAINT. Complementing also sets the unused top byte, so those results
    // are masked to 24 bits to match a pixel that is read back.
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCAND", SRCAND, s & d},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCERASE", SRCERASE, s & ~d & 0xFFFFFF},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s & 0xFFFFFF},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d) & 0xFFFFFF},
        {"MERGECOPY", MERGECOPY, p & s},
        {"MERGEPAINT", MERGEPAINT, (~s | d) & 0xFFFFFF},
        {"PATCOPY", PATCOPY, p},
        {"PATINVERT", PATINVERT, p ^ d},
        {"DSTINVERT", DSTINVERT, ~d & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
    };
    Canvas source(3, 2);
    source.Fill(kSource);
    const HBRUSH brush = CreateSolidBrush(kPattern);
    for (const RopCase& test : cases) {
        SCOPED_TRACE(test.name);
        Canvas dest(4, 3);
        dest.Fill(kWhite);
        // Right and bottom are exclusive, so this covers the 3 by 2 pixels the blit will hit.
        // Column 0 and row 0 stay white and reveal any drawing outside it.
        const RECT inside {1, 1, 4, 3};
        const HBRUSH fill = CreateSolidBrush(kDest);
        FillRect(dest.Dc(), &inside, fill);
        DeleteObject(fill);
        // Operations that use a pattern take it from the brush selected in the destination DC. The
        // old brush goes back after the blit, so the shared one is free to be deleted after the
        // loop.
        const HGDIOBJ old = SelectObject(dest.Dc(), brush);
        ASSERT_TRUE(BitBlt(dest.Dc(), 1, 1, 3, 2, source.Dc(), 0, 0, test.rop));
        SelectObject(dest.Dc(), old);
        // The first and last pixels of the target area, which catch a blit that is shifted or one
        // pixel short.
        EXPECT_EQ(dest.At(1, 1), test.expected);
        EXPECT_EQ(dest.At(3, 2), test.expected);
        EXPECT_EQ(dest.At(0, 0), kWhite) << "outside the blit";
        EXPECT_EQ(dest.At(0, 2), kWhite) << "outside the blit";
    }
    DeleteObject(brush);
}

TEST(Blit, TwentyFourBitDestinationsGiveTheSamePixels)
{
    Canvas source(2, 2);
    source.Fill(kSource);
    // The source keeps its default format in both passes, so one pass has to combine pixels of
    // different sizes. The expected colour is RGB(0xB7, 0x3B, 0xCC) either way.
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        Canvas dest(2, 2, bits);
        dest.Fill(kDest);
        BitBlt(dest.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, SRCINVERT);
        EXPECT_EQ(dest.At(1, 1), kSource ^ kDest);
    }
}

TEST(Blit, ColourToMonochromeMarksTheSourceBackgroundColour)
{
    Canvas colour(3, 1);
    colour.Set(0, 0, kMagenta);
    colour.Set(1, 0, kRed);
    colour.Set(2, 0, kWhite);
    // The comparison colour comes from the source DC, not from the monochrome destination.
    SetBkColor(colour.Dc(), kMagenta);
    Canvas mono(3, 1, 1);
    mono.Fill(kBlack);
    BitBlt(mono.Dc(), 0, 0, 3, 1, colour.Dc(), 0, 0, SRCCOPY);
    // Only the background colour becomes 1 (white); white itself becomes 0.
    EXPECT_EQ(mono.Picture(Legend()), ".##\n");
}

TEST(Blit, MonochromeToColourTakesTheDestinationColours)
{
    Canvas mono(4, 1, 1);
    mono.Fill(kBlack);
    mono.Set(1, 0, kWhite);
    mono.Set(3, 0, kWhite);
    Canvas colour(4, 1);
    // Monochrome 0 bits take the destination's text colour and 1 bits its background colour, so
    // the pixels 0, 1, 0, 1 become red, blue, red, blue.
    SetTextColor(colour.Dc(), kRed);
    SetBkColor(colour.Dc(), kBlue);
    // The source DC's colours play no part.
    SetTextColor(mono.Dc(), kGreen);
    SetBkColor(mono.Dc(), kMagenta);
    BitBlt(colour.Dc(), 0, 0, 4, 1, mono.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(colour.Picture({{kRed, 'r'}, {kBlue, 'b'}}), "rbrb\n");

    // Through SRCAND the converted colours combine bitwise with the destination.
    colour.Fill(RGB(0x3C, 0xFF, 0x0F));
    // Black text and a white background turn the bitmap into an AND mask: 0 bits clear the
    // destination and 1 bits leave it as it was.
    SetTextColor(colour.Dc(), kBlack);
    SetBkColor(colour.Dc(), kWhite);
    BitBlt(colour.Dc(), 0, 0, 4, 1, mono.Dc(), 0, 0, SRCAND);
    EXPECT_EQ(colour.At(0, 0), kBlack);
    EXPECT_EQ(colour.At(1, 0), RGB(0x3C, 0xFF, 0x0F));
}

TEST(Blit, ThreeBlitMaskPathEqualsAColourKeyBlit)
{
    // An image with a magenta key over a checkerboard, drawn both ways: at its own size, and
    // stretched as image drawing does at 192 dots per inch (mask and image blits all stretched).
    constexpr int kSize = 6;
    // The largest channel value is 5 * 40 = 200, which fits a byte.
    Canvas image(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            image.Set(x, y, (x + y) % 3 == 0 ? kMagenta : RGB(x * 40, y * 40, 100));
    for (int scale : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const int drawn = kSize * scale;
        const auto checkerboard = [drawn](Canvas& canvas) {
            for (int y = 0; y < drawn; ++y)
                for (int x = 0; x < drawn; ++x)
                    canvas.Set(x, y, (x + y) % 2 ? RGB(200, 200, 0) : RGB(0, 90, 200));
        };

        Canvas direct(drawn, drawn);
        checkerboard(direct);
        ASSERT_TRUE(TransparentBlt(
            direct.Dc(), 0, 0, drawn, drawn, image.Dc(), 0, 0, kSize, kSize, kMagenta));

        Canvas masked(drawn, drawn);
        checkerboard(masked);
        Canvas mask(drawn, drawn, 1);
        // Key pixels match this background and become 1 in the mask, and the image's other pixels
        // become 0.
        SetBkColor(image.Dc(), kMagenta);
        StretchBlt(mask.Dc(), 0, 0, drawn, drawn, image.Dc(), 0, 0, kSize, kSize, SRCCOPY);
        // These colours must be in place before the SRCAND step, where key pixels have to expand
        // to all ones and the others to all zeros.
        SetBkColor(masked.Dc(), kWhite);
        SetTextColor(masked.Dc(), kBlack);
        const HDC dest = masked.Dc();
        // The order matters. XOR leaves d ^ i, the AND keeps that at key pixels and clears the
        // rest to 0, and the second XOR gives d ^ i ^ i = d at key pixels and 0 ^ i = i elsewhere.
        // Image and mask must be sampled at the same positions, or the edges of the key would show
        // wrong colours.
        StretchBlt(dest, 0, 0, drawn, drawn, image.Dc(), 0, 0, kSize, kSize, SRCINVERT);
        StretchBlt(dest, 0, 0, drawn, drawn, mask.Dc(), 0, 0, drawn, drawn, SRCAND);
        StretchBlt(dest, 0, 0, drawn, drawn, image.Dc(), 0, 0, kSize, kSize, SRCINVERT);

        for (int y = 0; y < drawn; ++y)
            for (int x = 0; x < drawn; ++x)
                EXPECT_EQ(masked.At(x, y), direct.At(x, y)) << x << "," << y;
        EXPECT_EQ(direct.At(0, 0), RGB(0, 90, 200)) << "the key leaves the checkerboard";
        // At either scale this column samples image pixel (1, 0), whose coordinate sum of 1 is not
        // a multiple of 3, so it is not the key.
        EXPECT_EQ(direct.At(scale, 0), RGB(40, 0, 100)) << "other pixels are the image's";
    }
}

TEST(Blit, StretchPicksNearestPixelsAndMirrors)
{
    Canvas source(2, 2);
    source.Set(0, 0, kRed);
    source.Set(1, 0, kGreen);
    source.Set(0, 1, kBlue);
    source.Set(1, 1, kWhite);
    const std::vector<std::pair<COLORREF, char>> legend {
        {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}, {kWhite, '.'}, {kBlack, '#'}};

    Canvas grown(4, 4);
    // Each destination centre is mapped back to the source: column 1 gives 1.5 * 2 / 4 = 0.75,
    // pixel 0, and column 2 gives 1.25, pixel 1.
    ASSERT_TRUE(StretchBlt(grown.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(grown.Picture(legend), "rrgg\nrrgg\nbb..\nbb..\n");

    Canvas mirrored(4, 2);
    // A negative width runs leftwards from column 3 and covers columns 3 to 0, so the source's
    // left column lands on the right.
    ASSERT_TRUE(StretchBlt(mirrored.Dc(), 3, 0, -4, 2, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(mirrored.Picture(legend), "ggrr\n..bb\n");

    Canvas shrunk(1, 1);
    Canvas big(4, 4);
    big.Fill(kBlack);
    big.Set(2, 2, kRed);
    // The centre of the single pixel maps to 0.5 * 4 = 2 on both axes, so source pixel (2, 2) is
    // chosen. There is no averaging with the black around it.
    StretchBlt(shrunk.Dc(), 0, 0, 1, 1, big.Dc(), 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(shrunk.At(0, 0), kRed) << "the sample at the destination pixel's centre";
}

TEST(Blit, TransparentBlitStretchesAndSkipsTheKey)
{
    Canvas source(2, 1);
    source.Set(0, 0, kMagenta);
    source.Set(1, 0, kRed);
    Canvas dest(4, 1);
    dest.Fill(kBlue);
    // Destination columns 0 and 1 sample the key and stay blue, and columns 2 and 3 sample red.
    ASSERT_TRUE(TransparentBlt(dest.Dc(), 0, 0, 4, 1, source.Dc(), 0, 0, 2, 1, kMagenta));
    EXPECT_EQ(dest.Picture({{kBlue, 'b'}, {kRed, 'r'}}), "bbrr\n");
}

TEST(Blit, AlphaBlendWithConstantAndPerPixelAlpha)
{
    Canvas source(1, 1);
    source.Fill(kBlack);
    Canvas dest(1, 1);
    dest.Fill(kWhite);
    // A constant alpha of 128 leaves 255 - 128 = 127 parts of the white destination, and the black
    // source adds nothing.
    ASSERT_TRUE(AlphaBlend(
        dest.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 1, 1, BLENDFUNCTION {AC_SRC_OVER, 0, 128, 0}));
    EXPECT_EQ(dest.At(0, 0), RGB(127, 127, 127));

    // Premultiplied (alpha 128, red 64) over white.
    auto* bits = static_cast<std::uint8_t*>(source.Bits());
    bits[0] = 0;
    bits[1] = 0;
    bits[2] = 64;
    bits[3] = 128;
    dest.Fill(kWhite);
    // Premultiplied red is added as it stands: 64 + 127 = 191. Scaling it by alpha again would
    // give about 32 + 127 = 159.
    ASSERT_TRUE(AlphaBlend(dest.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 1, 1,
        BLENDFUNCTION {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    EXPECT_EQ(dest.At(0, 0), RGB(64 + 127, 127, 127));

    EXPECT_FALSE(AlphaBlend(
        dest.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 2, 2, BLENDFUNCTION {AC_SRC_OVER, 0, 255, 0}))
        << "a source rectangle outside the source fails";
}

TEST(Blit, ClippingAndViewportOriginsMoveAndLimitDrawing)
{
    Canvas source(4, 4);
    source.Fill(kRed);
    Canvas dest(6, 4);
    dest.Fill(kWhite);
    SetViewportOrgEx(dest.Dc(), 1, 1, nullptr);
    IntersectClipRect(dest.Dc(), 0, 0, 2, 2); // device (1,1)-(3,3)
    SetViewportOrgEx(dest.Dc(), 2, 0, nullptr); // the clip stays on the device
    // Logical x -2 plus the origin 2 starts at device column 0. The source could fill columns 0 to
    // 3, but the clip lets only columns 1 and 2 of rows 1 and 2 through.
    BitBlt(dest.Dc(), -2, 0, 6, 4, source.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dest.Picture(Legend({{kRed, 'r'}})), "......\n.rr...\n.rr...\n......\n");

    RECT box;
    // The box is reported relative to the current origin (2, 0), so device columns 1 to 3 become
    // -1 to 1 while the rows stay 1 to 3.
    EXPECT_EQ(GetClipBox(dest.Dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, -1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 1);
    EXPECT_EQ(box.bottom, 3);
}

TEST(Blit, SourceOutsideItsBitmapLeavesTheDestination)
{
    Canvas source(2, 2);
    source.Fill(kRed);
    Canvas dest(4, 1);
    dest.Fill(kWhite);
    // Destination columns 0 to 3 read source columns -1 to 2. Columns -1 and 2 do not exist, so
    // the outer pixels keep their white.
    BitBlt(dest.Dc(), 0, 0, 4, 1, source.Dc(), -1, 0, SRCCOPY);
    EXPECT_EQ(dest.Picture(Legend({{kRed, 'r'}})), ".rr.\n");
}

TEST(Blit, OverlappingCopiesWithinOneBitmap)
{
    Canvas canvas(1, 4);
    canvas.Set(0, 0, kRed);
    canvas.Set(0, 1, kGreen);
    canvas.Set(0, 2, kBlue);
    canvas.Set(0, 3, kWhite);
    // Rows 0 to 2 move down by one over themselves. A plain top-down copy would read rows it had
    // already overwritten and give red in all four, so the source must be read as it was before
    // the blit.
    BitBlt(canvas.Dc(), 0, 1, 1, 3, canvas.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Picture({{kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}}), "r\nr\ng\nb\n");
}

TEST(Blit, PixelsOutsideTheClipReadInvalid)
{
    Canvas canvas(2, 2);
    canvas.Fill(kWhite);
    IntersectClipRect(canvas.Dc(), 0, 0, 1, 1);
    // CLR_INVALID covers both kinds of miss: (1, 1) is in the bitmap but clipped away, while
    // column 5 below lies outside the bitmap itself.
    EXPECT_EQ(GetPixel(canvas.Dc(), 1, 1), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.Dc(), 1, 1, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.Dc(), 5, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.Dc(), 0, 0, kRed), kRed);
    // The refused SetPixel must not have changed the pixel.
    EXPECT_EQ(canvas.At(1, 1), kWhite);
}

} // namespace
