/*
 * Creates small bitmaps and checks their bytes, row strides and reported sizes, then converts them
 * to and from device-independent formats. Pixels are set or read through Canvas, which pairs a
 * bitmap with the DC it is selected into, while raw memory is checked through its Bits pointer or
 * a caller's buffer. Two layouts run through the tests: DIB rows are padded to 4 bytes and run
 * bottom-up unless the height is negative, while CreateBitmap rows are padded to 2 bytes and run
 * top-down. Expected bytes are written out by hand, so they depend on both the padding and the row
 * order.
 */
#include "platform/gdi/Gdi.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace gditest;

namespace {

// Fields not set here stay zero, including biSizeImage and biClrUsed. A negative height asks for
// top-down rows. The returned BITMAPINFO has room for a single colour entry, so callers that need
// masks or a palette copy it into larger storage.
BITMAPINFO Header(int width, int height, int bitCount, DWORD compression = BI_RGB)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bitCount);
    info.bmiHeader.biCompression = compression;
    return info;
}

TEST(Bitmap, DibSectionRowsAreBottomUpAndAligned)
{
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        Canvas canvas(3, 2, bits);
        canvas.Fill(kBlack);
        canvas.Set(0, 0, RGB(1, 2, 3)); // top-left pixel: the start of the last row in memory
        const int stride = bits == 24 ? 12 : 12; // 3 * 3 = 9 padded to 12; 3 * 4 = 12
        const auto* bytes = static_cast<const std::uint8_t*>(canvas.Bits());
        // Channels are stored blue, green, red, so RGB(1, 2, 3) reads back as 3, 2, 1.
        EXPECT_EQ(bytes[stride + 0], 3);
        EXPECT_EQ(bytes[stride + 1], 2);
        EXPECT_EQ(bytes[stride + 2], 1);
        BITMAP description{};
        ASSERT_EQ(GetObjectW(canvas.Bitmap(), sizeof(BITMAP), &description), int(sizeof(BITMAP)));
        EXPECT_EQ(description.bmWidth, 3);
        EXPECT_EQ(description.bmHeight, 2);
        EXPECT_EQ(description.bmBitsPixel, bits);
        EXPECT_EQ(description.bmWidthBytes, stride);
        EXPECT_EQ(description.bmBits, canvas.Bits());
    }
    // A refused depth must return null and also leave the bits pointer null.
    BITMAPINFO unsupported = Header(2, 2, 16);
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, &unsupported, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    // 2^20 by 2^20 pixels at 4 bytes each is 2^42 bytes, which does not fit in 32 bits. A size
    // computed in 32 bits would wrap to 0 and look acceptable.
    BITMAPINFO huge = Header(1 << 20, 1 << 20, 32);
    EXPECT_EQ(CreateDIBSection(nullptr, &huge, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(Bitmap, CompatibleBitmapsFollowTheDcFormat)
{
    const HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAP description{};
    const HBITMAP colour = CreateCompatibleBitmap(screen, 5, 3);
    GetObjectW(colour, sizeof(description), &description);
    EXPECT_EQ(description.bmBitsPixel, 32);
    // 5 pixels at 4 bytes each make 20, already a multiple of 4.
    EXPECT_EQ(description.bmWidthBytes, 20);
    // A fresh memory DC holds a monochrome bitmap, so its compatible bitmaps are monochrome.
    const HBITMAP mono = CreateCompatibleBitmap(memory, 17, 2);
    // 17 one-bit pixels need 3 bytes, which are padded to 4.
    GetObjectW(mono, sizeof(description), &description);
    EXPECT_EQ(description.bmBitsPixel, 1);
    EXPECT_EQ(description.bmWidthBytes, 4);
    // With a null buffer the call writes nothing and returns the size a caller has to provide.
    EXPECT_EQ(GetObjectW(mono, 0, nullptr), int(sizeof(BITMAP)));
    DeleteObject(colour);
    DeleteObject(mono);
    DeleteDC(memory);
    DeleteDC(screen);
}

TEST(Bitmap, BitmapBitsRoundTripMonochromeRows)
{
    // 10 pixels wide: 2 bytes a row.
    const std::uint8_t rows[] = {0b10110000, 0b01000000, 0b00000001, 0b11000000};
    // The highest bit of a byte is the leftmost pixel. The second row, 00000001 11000000,
    // therefore sets pixels 7, 8 and 9.
    const HBITMAP bitmap = CreateBitmap(10, 2, 1, 1, rows);
    std::uint8_t out[4] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof(out), out), 4);
    EXPECT_EQ(out[0], 0b10110000);
    EXPECT_EQ(out[1], 0b01000000);
    EXPECT_EQ(out[2], 0b00000001);
    EXPECT_EQ(out[3], 0b11000000);
    // A 3-byte buffer holds one complete 2-byte row, so the half row is dropped and 2 is returned.
    EXPECT_EQ(GetBitmapBits(bitmap, 3, out), 2) << "only whole rows";
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 0), kBlack);
    // Pixel 9 is the second-highest bit of the row's second byte, 11000000, so it is set and reads
    // white.
    EXPECT_EQ(GetPixel(dc, 9, 1), kWhite);
    // The bitmap has to leave the DC before DeleteObject, which refuses a bitmap that is still
    // selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(Bitmap, GetDIBitsConvertsToTheAskedFormat)
{
    Canvas canvas(2, 2);
    canvas.Set(0, 0, RGB(255, 0, 0));
    canvas.Set(1, 0, RGB(0, 255, 0));
    canvas.Set(0, 1, RGB(0, 0, 255));
    canvas.Set(1, 1, RGB(255, 255, 255));
    const HDC dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    // Readable only through the DC that holds it.
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(GetDIBits(dc, canvas.Bitmap(), 0, 2, nullptr, &query, DIB_RGB_COLORS), 0);
    const HDC holder = canvas.Dc();

    // With null bits and a zero biBitCount the call fills in the header with the bitmap's own
    // format and copies no pixels. The image size is 2 rows of 2 * 4 bytes, 16 in all.
    ASSERT_NE(GetDIBits(holder, canvas.Bitmap(), 0, 2, nullptr, &query, DIB_RGB_COLORS), 0);
    EXPECT_EQ(query.bmiHeader.biBitCount, 32);
    EXPECT_EQ(query.bmiHeader.biWidth, 2);
    EXPECT_EQ(query.bmiHeader.biSizeImage, 16u);

    struct Case {
        int bitCount;
        DWORD compression;
        std::vector<std::uint8_t> bottomRow; // blue, white (the image's lower row comes first)
    };
    // The 24-bit row is 6 bytes of pixels plus 2 of padding. Plain 16-bit uses 5 bits a channel,
    // so white is 0x7FFF, stored low byte first as FF 7F. With the 5-6-5 masks white is 0xFFFF.
    const Case cases[] = {
        {24, BI_RGB, {255, 0, 0, 255, 255, 255, 0, 0}},
        {32, BI_RGB, {255, 0, 0, 0, 255, 255, 255, 0}},
        {16, BI_RGB, {0x1F, 0x00, 0xFF, 0x7F}},
        {16, BI_BITFIELDS, {0x1F, 0x00, 0xFF, 0xFF}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.bitCount << "/" << test.compression);
        // The call may write masks or up to 256 colours after the header, well past the one entry
        // BITMAPINFO declares.
        std::vector<std::uint8_t> storage(sizeof(BITMAPINFO) + 256 * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
        *info = Header(2, 2, test.bitCount, test.compression);
        if (test.compression == BI_BITFIELDS) {
            // The masks go in the order red, green, blue, in the space where a colour table would
            // otherwise start.
            const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
            std::memcpy(info->bmiColors, masks, sizeof(masks));
        }
        // Two rows of at most 8 bytes, the 32-bit case. The 0xEE fill shows bytes the call leaves
        // unwritten, so the zero padding expected at 24 bits must really be stored.
        std::vector<std::uint8_t> bits(2 * 8, 0xEE);
        ASSERT_EQ(GetDIBits(holder, canvas.Bitmap(), 0, 2, bits.data(), info, DIB_RGB_COLORS), 2);
        for (std::size_t i = 0; i < test.bottomRow.size(); ++i)
            EXPECT_EQ(bits[i], test.bottomRow[i]) << i;
    }

    // 8 bpp: indices into the reported colour table.
    std::vector<std::uint8_t> storage(sizeof(BITMAPINFO) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    *info = Header(2, -2, 8); // top-down
    // Each row is 2 index bytes padded to 4. Being top-down, index 0 is the red top-left pixel and
    // index 4 + 1 = 5 is the white bottom-right one.
    std::uint8_t indices[8] = {};
    ASSERT_EQ(GetDIBits(holder, canvas.Bitmap(), 0, 2, indices, info, DIB_RGB_COLORS), 2);
    const RGBQUAD first = info->bmiColors[indices[0]];
    EXPECT_EQ(first.rgbRed, 255);
    EXPECT_EQ(first.rgbGreen, 0);
    EXPECT_EQ(first.rgbBlue, 0);
    const RGBQUAD last = info->bmiColors[indices[5]];
    EXPECT_EQ(last.rgbRed, 255);
    EXPECT_EQ(last.rgbGreen, 255);
    DeleteDC(dc);
}

TEST(Bitmap, SetDIBitsAndStretchDIBitsReadPalettedRows)
{
    std::vector<std::uint8_t> storage(sizeof(BITMAPINFO) + 2 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    *info = Header(4, 2, 1);
    info->bmiColors[0] = RGBQUAD{0, 0, 255, 0}; // red
    // bmiColors is declared with one element, so the second entry is reached through a pointer
    // into the extra storage. RGBQUAD lists blue first, which makes {255, 0, 0, 0} blue.
    reinterpret_cast<RGBQUAD*>(info->bmiColors)[1] = RGBQUAD{255, 0, 0, 0}; // blue
    // Four pixels use the high half of one byte, and 3 bytes pad the row. 1010 picks blue, red,
    // blue, red for the lower row.
    const std::uint8_t rows[8] = {0b10100000, 0, 0, 0, 0b01010000, 0, 0, 0}; // bottom row first
    Canvas canvas(4, 2);
    EXPECT_EQ(SetDIBits(canvas.Dc(), canvas.Bitmap(), 0, 2, rows, info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(canvas.Picture({{kRed, 'r'}, {kBlue, 'b'}}), "rbrb\nbrbr\n");

    // Doubling the width repeats each source pixel twice, so rbrb becomes rrbbrrbb.
    Canvas stretched(8, 2);
    EXPECT_EQ(StretchDIBits(stretched.Dc(), 0, 0, 8, 2, 0, 0, 4, 2, rows, info, DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    EXPECT_EQ(stretched.Picture({{kRed, 'r'}, {kBlue, 'b'}}), "rrbbrrbb\nbbrrbbrr\n");
}

TEST(Bitmap, DimensionIsKeptApartFromTheSize)
{
    const HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    // Starting at -1 proves that the zero read back was written by the call.
    SIZE dimension{-1, -1};
    EXPECT_TRUE(GetBitmapDimensionEx(bitmap, &dimension));
    EXPECT_EQ(dimension.cx, 0);
    EXPECT_TRUE(SetBitmapDimensionEx(bitmap, 40, 50, &dimension));
    // The setter hands back the previous dimension, so this second call returns the 40 by 50
    // stored by the first.
    EXPECT_TRUE(SetBitmapDimensionEx(bitmap, 60, 70, &dimension));
    EXPECT_EQ(dimension.cx, 40);
    EXPECT_EQ(dimension.cy, 50);
    BITMAP description{};
    GetObjectW(bitmap, sizeof(description), &description);
    EXPECT_EQ(description.bmWidth, 4);
    DeleteObject(bitmap);
}

} // namespace
