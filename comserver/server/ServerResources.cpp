#include "comserver/server/ServerResources.h"

#include "platform/module/Module.h"
#include "platform/win/Resources.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr std::uint32_t kInk = 0xFF203060;
constexpr std::uint32_t kPaper = 0xFFFFFFFF;
constexpr std::uint32_t kOutline = 0xFF000000;
constexpr std::uint32_t kClear = 0x00000000;

// Pixels of `width` x `height`, rows from the top, as 0xAARRGGBB.
struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;

    Picture(int w, int h, std::uint32_t fill)
        : width(w), height(h), pixels(std::size_t(w * h), fill)
    {
    }
    void Dot(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[std::size_t(y * width + x)] = colour;
    }
    void Fill(int left, int top, int right, int bottom, std::uint32_t colour)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Dot(x, y, colour);
    }
};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The 40-byte header and the 32-bit rows, bottom row first; `rows` doubles the height for an
// icon's image, whose mask follows.
void PutDib(std::vector<std::uint8_t>& out, const Picture& picture, int rows)
{
    Put32(out, 40);
    Put32(out, std::uint32_t(picture.width));
    Put32(out, std::uint32_t(rows));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0); // BI_RGB
    Put32(out, std::uint32_t(picture.width * picture.height * 4));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x)
            Put32(out, picture.pixels[std::size_t(y * picture.width + x)]);
}

std::vector<std::uint8_t> BitmapFile(const Picture& picture)
{
    std::vector<std::uint8_t> file {'B', 'M'};
    Put32(file, std::uint32_t(14 + 40 + picture.width * picture.height * 4));
    Put32(file, 0);
    Put32(file, 14 + 40);
    PutDib(file, picture, picture.height);
    return file;
}

// A cursor file of one 32-bit image with its mask (set where the image is clear).
std::vector<std::uint8_t> CursorFile(const Picture& picture, int hotX, int hotY)
{
    std::vector<std::uint8_t> image;
    PutDib(image, picture, 2 * picture.height);
    const int maskStride = ((picture.width + 31) / 32) * 4;
    for (int y = picture.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(std::size_t(maskStride), 0);
        for (int x = 0; x < picture.width; ++x)
            if ((picture.pixels[std::size_t(y * picture.width + x)] >> 24) == 0)
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        image.insert(image.end(), row.begin(), row.end());
    }
    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, 2); // a cursor
    Put16(file, 1);
    file.push_back(std::uint8_t(picture.width));
    file.push_back(std::uint8_t(picture.height));
    file.push_back(0);
    file.push_back(0);
    Put16(file, std::uint32_t(hotX));
    Put16(file, std::uint32_t(hotY));
    Put32(file, std::uint32_t(image.size()));
    Put32(file, 6 + 16);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// A speaker, with two sound waves when wide; dark on white (the corner is the clear colour).
Picture Speaker(bool wide)
{
    Picture picture(wide ? 22 : 14, 14, kPaper);
    picture.Fill(2, 5, 5, 9, kInk);
    for (int x = 5; x < 9; ++x)
        for (int y = 7 - (x - 4); y <= 6 + (x - 4); ++y)
            picture.Dot(x, y, kInk);
    for (int wave = 0; wide && wave < 2; ++wave)
        for (int y = 3 - 2 * wave; y < 11 + 2 * wave; ++y)
            picture.Dot(11 + 4 * wave + (y == 3 - 2 * wave || y == 10 + 2 * wave ? -1 : 0), y, kInk);
    return picture;
}

// A fork: a stem that branches.
Picture Fork()
{
    Picture picture(14, 14, kPaper);
    picture.Fill(6, 2, 7, 12, kInk);
    for (int i = 0; i < 4; ++i) {
        picture.Dot(6 - i, 6 - i, kInk);
        picture.Dot(6 + i, 6 - i, kInk);
    }
    return picture;
}

// A pointing hand: a raised finger above a palm, white with a black outline; the finger's tip is
// the hot spot.
Picture Hand()
{
    Picture picture(32, 32, kClear);
    picture.Fill(8, 1, 14, 16, kOutline);
    picture.Fill(9, 2, 13, 16, kPaper);
    picture.Fill(4, 12, 26, 28, kOutline);
    picture.Fill(5, 13, 25, 27, kPaper);
    picture.Fill(9, 12, 13, 14, kPaper);
    for (const int x : {14, 18, 22})
        picture.Fill(x, 13, x + 1, 18, kOutline);
    return picture;
}

struct Images {
    std::vector<std::uint8_t> hand = CursorFile(Hand(), 10, 1);
    std::vector<std::uint8_t> wide = BitmapFile(Speaker(true));
    std::vector<std::uint8_t> narrow = BitmapFile(Speaker(false));
    std::vector<std::uint8_t> fork = BitmapFile(Fork());
};

// Made once and kept with the library, whose mapping stays while the process runs.
const Images& TheImages()
{
    static const Images images;
    return images;
}

// An object of the library, whose address names its module.
constexpr char kAnchor = 0;

} // namespace

HINSTANCE ServerModuleHandle()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(static_cast<const void*>(&kAnchor)), &module))
        return nullptr;
    return module;
}

void RegisterServerResources(HINSTANCE module)
{
    static std::mutex mutex;
    static std::set<HINSTANCE> registered;
    std::lock_guard lock(mutex);
    if (!registered.insert(module).second)
        return;
    const Images& images = TheImages();
    RegisterResource(module, kResourceHandCursor, ResourceKind::Cursor, images.hand);
    RegisterResource(module, kResourcePronunciationWide, ResourceKind::Bitmap, images.wide);
    RegisterResource(module, kResourcePronunciationNarrow, ResourceKind::Bitmap, images.narrow);
    RegisterResource(module, kResourceMorphology, ResourceKind::Bitmap, images.fork);
}
