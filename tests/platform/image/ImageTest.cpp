/*
 * Feeds small image files held in memory to the decoders and checks the size, pixels, hotspot or
 * error that comes back, then does the same one layer up through pictures and icon loading.
 * FormatCases is the shared stock: it pairs files with the exact pixels they must give, and later
 * tests cut those files short, change single bytes at known offsets or damage them at random. The
 * JPEG is kept apart because its colours are only approximate. The PNG tests write with the
 * program's own encoder and read the result back, or splice false chunks into it.
 */
#include "platform/image/Image.h"
#include "platform/image/BmpFormat.h"
#include "platform/image/Picture.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/imagebuilder/BmpBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace gditest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// clang-format off
// A JPEG of 16 x 8 pixels: the left half red, the right half blue (written by libjpeg, quality 95).
const Bytes kJpeg = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02,
    0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04,
    0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06,
    0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0B, 0x08, 0x09, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x06, 0x08,
    0x0B, 0x0C, 0x0B, 0x0A, 0x0C, 0x09, 0x0A, 0x0A, 0x0A, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0A, 0x07, 0x06, 0x07, 0x0A, 0x0A, 0x0A, 0x0A,
    0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,
    0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,
    0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0xFF, 0xC0,
    0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x10, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05,
    0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21,
    0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23,
    0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17,
    0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
    0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5,
    0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1,
    0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFF, 0xC4, 0x00, 0x1F, 0x01, 0x00, 0x03,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x11, 0x00,
    0x02, 0x01, 0x02, 0x04, 0x04, 0x03, 0x04, 0x07, 0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00,
    0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15,
    0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27,
    0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6,
    0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4,
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
    0xFA, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0xF8,
    0xBE, 0xBF, 0x94, 0xCF, 0xF7, 0xF0, 0xF9, 0x0E, 0xBF, 0xEA, 0xA0, 0xFF, 0x00, 0x9A, 0xF3, 0xFF,
    0xD9, 
};

// A GIF of 4 x 2 pixels, palette black, red, green, white, with white (index 3) transparent:
// row 0 = 0 1 2 3, row 1 = 3 2 1 0 (written by giflib).
const Bytes kGif = {
    0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x04, 0x00, 0x02, 0x00, 0x91, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x03,
    0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x02, 0x05, 0x44, 0x34, 0x23,
    0x01, 0x05, 0x00, 0x3B, 
};

// An interlaced GIF of 3 x 5 pixels, palette black, red, green, blue, pixel (x, y) = (x + y) % 4;
// its rows are stored in the order 0, 4, 2, 1, 3 (written by giflib).
const Bytes kInterlacedGif = {
    0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x05, 0x00, 0x91, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    0x05, 0x00, 0x40, 0x02, 0x07, 0x44, 0x64, 0x22, 0x93, 0xC3, 0x51, 0x00, 0x00, 0x3B,
};

// clang-format on

constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
// Decoded pixels are words of the form 0xAARRGGBB, so an opaque colour has 0xFF in its top byte.
// The Canvas tests further down compare COLORREF values instead, in which red is the low byte, so
// the two sets of constants cannot be exchanged.
constexpr std::uint32_t kOpaqueGreen = 0xFF00FF00;
constexpr std::uint32_t kOpaqueBlue = 0xFF0000FF;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

// One file and the image it must decode to. The name is only for the failure trace.
struct FormatCase {
    const char* name;
    Bytes bytes;
    int width;
    int height;
    // Row by row from the top, width * height entries. Left empty for the JPEG, in tests that look
    // at nothing but its size.
    std::vector<std::uint32_t> pixels; // top-down
};

// Builds the list afresh on each call. The order matters: other tests pick entries by number (0 is
// 24 bpp, 4 is 8 bpp, 7 is RLE8, 9 is the masked icon), so a new case belongs after those, or the
// numbers have to move with it.
std::vector<FormatCase> FormatCases()
{
    // Colours here carry no alpha, yet the expected pixels are opaque, so the decoder has to
    // supply the 0xFF. Index 1 is red, 2 green and 3 white in the paletted cases below.
    const std::vector<std::uint32_t> palette {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
    std::vector<FormatCase> cases;
    // 24 bpp, bottom-up: the file's first row is the image's last.
    cases.push_back({"24 bpp",
        BuildBmp({2, 2, 24, BI_RGB, {}, {},
            {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}}),
        2, 2, {kOpaqueRed, kOpaqueGreen, kOpaqueBlue, kOpaqueWhite}});
    // The height of -1 marks rows stored from the top down. The bytes are blue, green, red and an
    // unused fourth, so 0, 0, 255, 0 is red. That fourth byte is 0 in both pixels and must not
    // make them transparent.
    cases.push_back(
        {"32 bpp top-down", BuildBmp({2, -1, 32, BI_RGB, {}, {}, {0, 0, 255, 0, 255, 0, 0, 0}}), 2,
            1, {kOpaqueRed, kOpaqueBlue}});
    // The leftmost pixel is the highest bit: 101 gives white, black, white. The three zero bytes
    // fill the row to the multiple of 4 bytes that BMP rows need.
    cases.push_back(
        {"1 bpp", BuildBmp({3, 1, 1, BI_RGB, {0x000000, 0xFFFFFF}, {}, {0b10100000, 0, 0, 0}}), 3,
            1, {kOpaqueWhite, kOpaqueBlack, kOpaqueWhite}});
    // The high half of a byte comes first, so 0x12, 0x30 reads as indexes 1, 2, 3; the last half
    // byte lies beyond the width of 3 and is ignored.
    cases.push_back({"4 bpp", BuildBmp({3, 1, 4, BI_RGB, palette, {}, {0x12, 0x30, 0, 0}}), 3, 1,
        {kOpaqueRed, kOpaqueGreen, kOpaqueWhite}});
    // One byte to a pixel: indexes 3 and 2, then two bytes of row padding.
    cases.push_back({"8 bpp", BuildBmp({2, 1, 8, BI_RGB, palette, {}, {3, 2, 0, 0}}), 2, 1,
        {kOpaqueWhite, kOpaqueGreen}});
    // Pixels are little-endian words: 0x00, 0x7C is 0x7C00, the five red bits all set, and 0x1F,
    // 0x00 is the five blue bits. A full 31 has to widen to 255; a plain shift by 3 would give 248
    // and fail the comparison.
    cases.push_back({"16 bpp 5-5-5", BuildBmp({2, 1, 16, BI_RGB, {}, {}, {0x00, 0x7C, 0x1F, 0x00}}),
        2, 1, {kOpaqueRed, kOpaqueBlue}});
    // The three masks say where the channels lie. Green has six bits here, so 0x07E0 is 63 of 63
    // and must become 255, which a decoder that assumed five bits would get wrong.
    cases.push_back({"16 bpp 5-6-5 bit fields",
        BuildBmp({2, 1, 16, BI_BITFIELDS, {}, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8, 0xE0, 0x07}}),
        2, 1, {kOpaqueRed, kOpaqueGreen}});
    // RLE8: a run of 2 of index 1, 3 literal pixels (3, 2, 1, padded to a word); end of line;
    // end of bitmap.
    cases.push_back(
        {"RLE8", BuildBmp({5, 1, 8, BI_RLE8, palette, {}, {2, 1, 0, 3, 3, 2, 1, 0, 0, 0, 0, 1}}), 5,
            1, {kOpaqueRed, kOpaqueRed, kOpaqueWhite, kOpaqueGreen, kOpaqueRed}});
    // RLE4: a run of 3 alternating 1 and 2, a literal of one pixel 3; end of bitmap.
    cases.push_back(
        {"RLE4", BuildBmp({4, 1, 4, BI_RLE4, palette, {}, {3, 0x12, 0, 3, 0x33, 0x30, 0, 1}}), 4, 1,
            {kOpaqueRed, kOpaqueGreen, kOpaqueRed, kOpaqueWhite}});
    // An 8 bpp icon (height doubled in its header) whose AND mask cuts out the second pixel.
    cases.push_back({"ICO 8 bpp with mask",
        BuildIconFile({1, 2, 1, 1, 8,
            BuildDib({2, 2, 8, BI_RGB, palette, {}, {1, 2, 0, 0, 0b01000000, 0, 0, 0}})}),
        2, 1, {kOpaqueRed, 0x00000000}});
    // The header's height of 2 stands for one colour row plus one mask row. The colour bytes 0, 0,
    // 255, 128 give 0x80FF0000: unlike in the 32 bpp bitmap above, the fourth byte counts as
    // alpha. The last four bytes are the mask row, which cuts nothing out.
    cases.push_back({"ICO 32 bpp with alpha",
        BuildIconFile(
            {1, 1, 1, 1, 32, BuildDib({1, 2, 32, BI_RGB, {}, {}, {0, 0, 255, 128, 0, 0, 0, 0}})}),
        1, 1, {0x80FF0000}});
    // A transparent pixel must come out as exactly 0, not as white with its alpha cleared.
    cases.push_back({"GIF", kGif, 4, 2,
        {kOpaqueBlack, kOpaqueRed, kOpaqueGreen, 0, 0, kOpaqueGreen, kOpaqueRed, kOpaqueBlack}});
    // One letter to a colour, so that the 15 pixels of the interlaced case can be read as rows of
    // three. Row y starts with colour y % 4: krg, rgb, gbk, bkr, krg. Rows left in their stored
    // order would put row 4 second and fail.
    const std::uint32_t k = kOpaqueBlack;
    const std::uint32_t r = kOpaqueRed;
    const std::uint32_t g = kOpaqueGreen;
    const std::uint32_t b = kOpaqueBlue;
    cases.push_back(
        {"GIF interlaced", kInterlacedGif, 3, 5, {k, r, g, r, g, b, g, b, k, b, k, r, k, r, g}});
    // The PNG is made by the encoder, so this case covers writing as well as reading. The
    // half-transparent pixel 0x80102030 has to return unchanged, which would show up any scaling
    // of the colours by alpha on the way.
    DecodedImage png;
    png.width = 2;
    png.height = 1;
    png.argb = {0x80102030, kOpaqueBlue};
    png.hasAlpha = true;
    cases.push_back({"PNG", *EncodePng(png), 2, 1, {0x80102030, kOpaqueBlue}});
    return cases;
}

// Compares every pixel exactly, which works because these formats lose nothing. A file that does
// not decode ends the test at once, since there would be no image to compare; wrong sizes or
// pixels are reported and the loop goes on.
TEST(Image, EachFormatDecodesToItsPixels)
{
    for (const FormatCase& test : FormatCases()) {
        SCOPED_TRACE(test.name);
        const Expected<DecodedImage, ImageError> image = DecodeImage(test.bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, test.width);
        EXPECT_EQ(image->height, test.height);
        EXPECT_EQ(image->argb, test.pixels);
    }
}

// JPEG is lossy, so this test asks for nearness rather than equality, and looks at two opposite
// corners, far from the edge where red meets blue.
TEST(Image, JpegDecodesCloseToItsColours)
{
    const Expected<DecodedImage, ImageError> image = DecodeImage(kJpeg);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 16);
    ASSERT_EQ(image->height, 8);
    EXPECT_FALSE(image->hasAlpha);
    // Compares blue, green and red in turn at shifts 0, 8 and 16 and leaves alpha out, so the
    // expected values can be written without it. A difference of 8 still passes: 0xF7 is near
    // 0xFF, 0xF6 is not.
    const auto near = [](std::uint32_t pixel, std::uint32_t expected) {
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    EXPECT_TRUE(near(image->argb[0], 0xFF0000)) << std::hex << image->argb[0];
    // Index 8 * 16 - 1 = 127 is the last pixel of the bottom row, inside the blue half.
    EXPECT_TRUE(near(image->argb[8 * 16 - 1], 0x0000FF)) << std::hex << image->argb[127];
}

TEST(Image, CursorsKeepTheirHotspot)
{
    // Type 2 marks a cursor. Its directory entry holds the hotspot in the two words where an icon
    // has its planes and bit count, so the 1 and 0 here are x and y. Reading them as in an icon
    // would lose the hotspot.
    const Bytes cursor = BuildIconFile(
        {2, 2, 1, 1, 0, BuildDib({2, 2, 1, BI_RGB, {0, 0xFFFFFF}, {}, {0, 0, 0, 0, 0, 0, 0, 0}})});
    const Expected<DecodedImage, ImageError> image = DecodeImage(cursor);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->hotspot.x, 1);
    EXPECT_EQ(image->hotspot.y, 0);
}

// Tries every shorter length of every file, from empty to one byte missing, so that each header,
// table and row is cut at each possible place. The decoder may refuse a cut file or decode it, but
// must not hand back an image with too few pixels.
TEST(Image, TruncatedFilesFailCleanly)
{
    std::vector<FormatCase> cases = FormatCases();
    // FormatCases leaves the JPEG out because it has no exact pixels. Only its size is needed
    // here, so the pixel list stays empty.
    cases.push_back({"JPEG", kJpeg, 16, 8, {}});
    for (const FormatCase& test : cases) {
        SCOPED_TRACE(test.name);
        for (std::size_t size = 0; size < test.bytes.size(); ++size) {
            // Copied to a vector of its own, so that a read past the cut also leaves the buffer,
            // where a memory checker can see it.
            const Bytes cut(test.bytes.begin(), test.bytes.begin() + std::ptrdiff_t(size));
            const Expected<DecodedImage, ImageError> image = DecodeImage(cut);
            // A cut inside trailing padding may still decode; it must then be the full image.
            if (image) {
                EXPECT_EQ(image->argb.size(), std::size_t(test.width) * std::size_t(test.height))
                    << "cut to " << size;
            }
        }
    }
}

// Changes one byte in a file that is otherwise valid and expects a refusal. Which error comes back
// is left open here, except for the unknown signature at the end.
TEST(Image, DamagedFilesFailCleanly)
{
    // The byte at offset `at` is replaced by `value`; `what` names the case in the failure trace.
    struct Damage {
        const char* what;
        Bytes bytes;
        std::size_t at;
        std::uint8_t value;
    };
    // The numbers are positions in FormatCases: 24 bpp, 8 bpp with a palette, RLE8, and the 8 bpp
    // icon with its mask.
    const Bytes bmp = FormatCases()[0].bytes;
    const Bytes paletted = FormatCases()[4].bytes;
    const Bytes rle = FormatCases()[7].bytes;
    const Bytes icon = FormatCases()[9].bytes;
    // The field constants count from the start of their own structure, so these bases are added to
    // reach the place in the file. Fields of the first header in a file are used without one.
    constexpr std::size_t kInfo = kBmpFileHeaderSize;
    constexpr std::size_t kRleRows = kInfo + kBmpInfoHeaderSize + 4 * 4; // after 4 colours
    constexpr std::size_t kEntry = kIcoHeaderSize;
    // Numbers in BMP and ICO files are little-endian, so +3 reaches the top byte of a 32-bit
    // field: a width of 2 becomes 0x7F000002, huge but still positive, and so not mistaken for a
    // top-down height or a negative width. A colour count of 255 asks for 1020 bytes of palette,
    // far beyond the end of that small file. In the RLE data, +3 is the length of the literal run,
    // raised from 3 to 255.
    const Damage damages[] = {
        {"pixel offset past the end", bmp, kBmpPixelOffsetField + 3, 0x7F},
        {"header size unknown", bmp, kInfo, 41},
        {"width huge", bmp, kInfo + kBmpWidthField + 3, 0x7F},
        {"height huge", bmp, kInfo + kBmpHeightField + 3, 0x7F},
        {"bit count 7", bmp, kInfo + kBmpBitCountField, 7},
        {"compression unknown", bmp, kInfo + kBmpCompressionField, 9},
        {"palette larger than the file", paletted, kInfo + kBmpColoursUsedField, 0xFF},
        {"RLE literal run longer than the data", rle, kRleRows + 3, 0xFF},
        {"RLE delta past the end", rle, rle.size() - 2, 2},
        {"icon type 3", icon, kIcoTypeField, 3},
        {"icon count past the directory", icon, kIcoCountField, 0xFF},
        {"icon image offset past the end", icon, kEntry + kIcoEntryOffsetField + 3, 0x7F},
        {"icon image size past the end", icon, kEntry + kIcoEntrySizeField + 2, 0x7F},
        {"GIF image wider than the data", kGif, 38, 0xFF},
        {"GIF without an image", kGif, 33, 0x3B},
        {"JPEG frame header broken", kJpeg, 0xA0, 0xFF},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Guards the write below: an offset gone stale after a change to the files fails the test
        // instead of writing outside the vector.
        ASSERT_LT(damage.at, damage.bytes.size());
        Bytes bytes = damage.bytes;
        bytes[damage.at] = damage.value;
        const Expected<DecodedImage, ImageError> image = DecodeImage(bytes);
        EXPECT_FALSE(image);
    }
    // Four bytes that start like none of the known formats. Here the exact error matters, as it
    // tells a file of another kind from a damaged one.
    const Bytes unknown {'X', 'Y', 'Z', 0};
    const Expected<DecodedImage, ImageError> image = DecodeImage(unknown);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), ImageError::UnknownFormat);
}

// Overwrites a few bytes at random, 100 times for each file. Either outcome is accepted, so the
// test fails only on a crash or on an image whose pixel count does not match its own size.
TEST(Image, RandomlyDamagedFilesNeverCrash)
{
    std::vector<FormatCase> cases = FormatCases();
    cases.push_back({"JPEG", kJpeg, 16, 8, {}});
    std::uint32_t seed = 12345; // fixed, so a failure repeats
    // A linear congruential generator; the unsigned arithmetic wraps at 2^32 by definition. The
    // low bits of such a generator repeat after a few steps, so they are shifted out before
    // callers take a remainder such as % 4. All files share one sequence, so a case added to the
    // list changes the damage done to those after it.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const FormatCase& test : cases) {
        SCOPED_TRACE(test.name);
        for (int round = 0; round < 100; ++round) {
            Bytes bytes = test.bytes;
            // One to four bytes are replaced. Two writes may hit the same place, or store the
            // value already there, so a round can leave the file intact.
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                bytes[next() % bytes.size()] = std::uint8_t(next());
            const Expected<DecodedImage, ImageError> image = DecodeImage(bytes);
            // Measured against the image's own width and height, not the test case's, because the
            // damage may have changed the size in the header.
            if (image) {
                EXPECT_EQ(
                    image->argb.size(), std::size_t(image->width) * std::size_t(image->height));
            }
        }
    }
}

// Loads the 24 bpp bitmap as a picture and draws it enlarged, first whole, then one quarter of it.
// HIMETRIC is hundredths of a millimetre, 2540 to the inch, so 2 pixels are 2 * 2540 / 96 = 52.9,
// rounded to 53.
TEST(Picture, SizesInHimetricAndRendersUpright)
{
    std::unique_ptr<IPicture> picture;
    ASSERT_EQ(OleLoadPicture(FormatCases()[0].bytes, &picture), S_OK);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    EXPECT_EQ(width, 53); // 2 pixels at 96 dots per inch
    EXPECT_EQ(height, 53);

    // Twice the picture's size both ways, so that each pixel becomes a block of 2 x 2. Black does
    // not occur in the picture, so a '#' is a place that was not drawn.
    Canvas canvas(4, 4);
    canvas.Fill(kBlack);
    // The source starts at the top edge (y = height) and runs down by a negative height. Starting
    // at 0 with a positive height would turn the picture upside down.
    ASSERT_EQ(picture->Render(canvas.Dc(), 0, 0, 4, 4, 0, height, width, -height, nullptr), S_OK);
    const std::vector<std::pair<COLORREF, char>> legend {
        {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}, {kWhite, '.'}, {kBlack, '#'}};
    EXPECT_EQ(canvas.Picture(legend), "rrgg\nrrgg\nbb..\nbb..\n");

    // The lower-right quarter alone (HIMETRIC counts up from the bottom edge).
    canvas.Fill(kBlack);
    // With 53 for both sizes the source starts at x = 27 and y = 26 from the bottom, and runs 26
    // right and 26 down. A pixel is about 26.5 wide, so that is the single white pixel at the
    // lower right, drawn as the 2 x 2 block at the top left.
    picture->Render(
        canvas.Dc(), 0, 0, 2, 2, width / 2 + 1, height / 2, width / 2, -height / 2, nullptr);
    EXPECT_EQ(canvas.Picture(legend), "..##\n..##\n####\n####\n");

    // The failed load must also empty the pointer, which still holds the first picture.
    EXPECT_EQ(OleLoadPicture(Bytes {'B', 'M', 0}, &picture), CTL_E_INVALIDPICTURE);
    EXPECT_EQ(picture, nullptr);
}

TEST(Picture, TransparentPixelsLeaveTheBackground)
{
    std::unique_ptr<IPicture> picture;
    ASSERT_EQ(OleLoadPicture(kGif, &picture), S_OK);
    Canvas canvas(4, 2);
    canvas.Fill(kBlue);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    // Drawn at one canvas pixel to one image pixel. The transparent ones, last in row 0 and first
    // in row 1, must show the blue fill.
    picture->Render(canvas.Dc(), 0, 0, 4, 2, 0, height, width, -height, nullptr);
    const std::vector<std::pair<COLORREF, char>> legend {
        {kBlack, '#'}, {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}};
    EXPECT_EQ(canvas.Picture(legend), "#rgb\nbgr#\n");

    // A source rounded a little past the picture's edges is still drawn blended.
    canvas.Fill(kBlue);
    // This picture is 106 x 53 HIMETRIC, so the source runs from -10 to 126 across and from 63
    // down to -10, less than a pixel too far on each side. The canvas was filled again first, or
    // the earlier drawing would satisfy the check by itself.
    picture->Render(canvas.Dc(), 0, 0, 4, 2, -10, height + 10, width + 30, -height - 20, nullptr);
    EXPECT_EQ(canvas.Picture(legend), "#rgb\nbgr#\n");
}

// Takes a surface through a file on disk and back. Its format has no alpha, so the image read must
// report none and have opaque pixels.
TEST(Png, WrittenFilesReadBack)
{
    std::unique_ptr<Surface> surface = Surface::Create(3, 2, PixelFormat::Xrgb32);
    surface->SetPixel(0, 0, 0xFF0000);
    surface->SetPixel(2, 1, 0x00FF00);
    testsupport::TempDir folder;
    const std::string path = folder.File("shot.png");
    ASSERT_TRUE(WritePngFile(*surface, path));
    std::ifstream file(path, std::ios::binary);
    // Iterators cannot be list elements of type uint8_t, so despite the braces this picks the
    // range constructor and reads the whole file.
    const Bytes bytes {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const Expected<DecodedImage, ImageError> image = DecodePng(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_FALSE(image->hasAlpha);
    EXPECT_EQ(image->argb[0], kOpaqueRed);
    // Index 5 is row 1 * width 3 + column 2, the green pixel. Index 1 was not set and must be
    // black.
    EXPECT_EQ(image->argb[5], kOpaqueGreen);
    EXPECT_EQ(image->argb[1], kOpaqueBlack);
    // The folder "missing" does not exist, and the writer has to report that instead of
    // succeeding.
    EXPECT_FALSE(WritePngFile(*surface, folder.File("missing/shot.png")));
}

// A found input: 454 bytes of JPEG claiming 65296 x 250 pixels took seconds, libjpeg filling in
// every row the data lacked. A JPEG whose data ends before its image is refused.
TEST(Jpeg, AFileThatEndsBeforeItsImageIsRefused)
{
    // Looks for the frame header by its marker 0xFF 0xC0 instead of relying on a fixed offset. The
    // bound i + 9 keeps the size fields behind the marker inside the file. Zero can mean "not
    // found" because a JPEG begins with another marker.
    Bytes bytes = kJpeg;
    std::size_t frame = 0;
    for (std::size_t i = 0; i + 9 < bytes.size() && !frame; ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
            frame = i;
    ASSERT_NE(frame, 0u);
    // The unchanged file must decode, so that the refusal below can only come from the new size.
    ASSERT_TRUE(DecodeJpeg(bytes));
    // Height and width are big-endian words at +5 and +7. Setting the high bytes turns 8 into
    // 0x0F08 and 16 into 0x0F10, about 14.8 million pixels. That has to stay below the pixel
    // limit, or the error would be TooLarge instead of Corrupt.
    bytes[frame + 5] = 0x0F; // height 3848
    bytes[frame + 7] = 0x0F; // width 3856
    const Expected<DecodedImage, ImageError> image = DecodeJpeg(bytes);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), ImageError::Corrupt);
}

// A chunk of `type` with `length` stated and `data` given (the CRC is not checked before the
// lengths are).
Bytes Chunk(const char* type, std::uint32_t length, const Bytes& data)
{
    // PNG numbers are big-endian: 300 is written as 0, 0, 1, 44. The length is taken as given and
    // not compared with the data, which lets a caller state a false one. `type` must have at least
    // four characters; just four are copied.
    Bytes chunk {std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8),
        std::uint8_t(length)};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), 4, 0);
    return chunk;
}

// Found inputs: a 297-byte file whose text chunk claimed 1,006,632,985 bytes had libpng allocate
// about 1 GB before refusing it. Chunk lengths are checked against the bytes that remain, and
// the header's size against the pixel limit, before libpng reads anything.
TEST(Png, ChunkLengthsAreCheckedBeforeLibpngSeesThem)
{
    DecodedImage small;
    small.width = 2;
    small.height = 1;
    small.argb = {kOpaqueRed, kOpaqueBlue};
    const Bytes good = *EncodePng(small);
    // 33 bytes: the signature of 8, then 12 for the chunk's length, type and CRC, then 13 of data.
    // IHDR has to be the first chunk, so this is the earliest place where another can go.
    constexpr std::size_t kAfterHeader = 8 + 12 + 13; // signature, IHDR chunk
    struct Case {
        const char* what;
        Bytes inserted;
        ImageError error;
    };
    // The claimed 300 bytes must exceed the 20 given plus what is left of the small file, or the
    // chunk would fit. The second IHDR has a true length and fails on its size alone: 65536 *
    // 65536 is 2^32, which would wrap to 0 in 32 bits and slip under a limit.
    const Case cases[] = {
        {"a text chunk claiming 1 GB", Chunk("tEXt", 1006632985u, Bytes(240, 'a')),
            ImageError::Corrupt},
        {"a compressed text chunk past the end", Chunk("zTXt", 300, Bytes(20, 'z')),
            ImageError::Corrupt},
        {"a chunk length beyond 2^31", Chunk("tEXt", 0xFFFFFFF0u, {}), ImageError::Corrupt},
        {"a second header of 65536 x 65536", Chunk("IHDR", 13, {0, 1, 0, 0, 0, 1, 0, 0, 8, 6, 0, 0, 0}),
            ImageError::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes(good.begin(), good.begin() + kAfterHeader);
        bytes.insert(bytes.end(), c.inserted.begin(), c.inserted.end());
        bytes.insert(bytes.end(), good.begin() + kAfterHeader, good.end());
        const Expected<DecodedImage, ImageError> image = DecodeImage(bytes);
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error(), c.error);
    }
    // The same file without an inserted chunk decodes, so the refusals above are due to the
    // chunks.
    const Expected<DecodedImage, ImageError> whole = DecodePng(good);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->argb, small.argb);
}

} // namespace

namespace {

// Puts an icon file named after its number into the folder, loads it by that number, and checks
// that an absent number and a text name both give null.
TEST(IconResource, NumberedIconsComeFromTheProgramsIconFolder)
{
    // The test program's own folder stands for the installed program's.
    const std::filesystem::path folder
        = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "icons";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "31007.ico";
    const Bytes icon = FormatCases()[9].bytes; // the 8 bpp icon with a mask
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before it is loaded.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(icon.data()), std::streamsize(icon.size()));
    // The number travels in the pointer argument itself, as MAKEINTRESOURCE does it; it is not an
    // address.
    const HICON loaded = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR {31007}));
    // Removed before the first assertion, so that a failure leaves no file behind to disturb the
    // next run.
    std::filesystem::remove(file);
    std::error_code error;
    // This overload reports a folder that is not empty through `error` instead of throwing.
    std::filesystem::remove(folder, error); // only when no one else keeps icons there
    ASSERT_NE(loaded, nullptr);
    // The pixels are looked at while the icon still exists; DestroyIcon comes after. The second
    // pixel is the one the mask cuts out.
    const IconImage* image = GetIconImage(loaded);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->argb[0], 0xFFFF0000u);
    EXPECT_EQ(image->argb[1], 0u);
    EXPECT_TRUE(DestroyIcon(loaded));
    EXPECT_EQ(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR {31008})), nullptr);
    EXPECT_EQ(LoadIconW(nullptr, u"named"), nullptr) << "only numbered icons";
}

} // namespace
