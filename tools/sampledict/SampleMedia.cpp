/*
 * Makes small media files in memory by computing them, with no input files. The picture is found
 * pixel by pixel from a few coordinates and handed to the BMP builder as rows; the sound is a WAV
 * header followed by generated samples. The container builder then stores one given byte sequence
 * under a list of names, so many named items can share the same content.
 */
#include "tools/sampledict/SampleMedia.h"

#include "tools/imagebuilder/BmpBuilder.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <cstdlib>

namespace {

constexpr int kPictureWidth = 40;
constexpr int kPictureHeight = 32;
constexpr int kRoofTop = 3;
constexpr int kRoofEaves = 4; // the roof reaches this far from the picture's sides
constexpr int kWallTop = 14;
constexpr int kGroundTop = 28;
static_assert(kPictureWidth * 3 % 4 == 0, "rows of the picture need no padding");
constexpr std::uint32_t kSoundRate = 8000;
constexpr std::uint32_t kSoundSamples = 800; // a tenth of a second
constexpr std::uint32_t kSoundHalfPeriod = 10; // a 400 Hz square wave

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Append16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::uint8_t> SamplePicture()
{
    // A small drawing of a house under a sky: large enough to be seen as a picture in an entry.
    const auto colourAt = [](int x, int y) -> std::uint32_t {
        // Half the roof's width grows evenly from the ridge downwards: at y = 8 it is 5 * 16 / 11
        // = 7, so the roof covers x 13 to 27. Above the ridge the value is negative, and inRoof
        // shuts those rows out by its test on y.
        const int roofHalf = (y - kRoofTop) * (kPictureWidth / 2 - kRoofEaves) / (kWallTop - kRoofTop);
        const bool inRoof = y >= kRoofTop && y < kWallTop && std::abs(x - kPictureWidth / 2) <= roofHalf;
        const bool inWall = y >= kWallTop && y < kGroundTop && x >= 10 && x < kPictureWidth - 10;
        if (inRoof)
            return std::abs(x - kPictureWidth / 2) == roofHalf ? 0x7a2a1e : 0xb5422f;
        if (inWall) {
            if (x >= 18 && x < 22 && y >= 20)
                return 0x6b4a2b; // the door
            if ((x >= 12 && x < 16) || (x >= 24 && x < 28))
                if (y >= 17 && y < 21)
                    return 0x4f7fbf; // the windows
            if (x == 10 || x == kPictureWidth - 11)
                return 0x8c7a56;
            return 0xe8d8b0;
        }
        if (y >= kGroundTop)
            return 0x6fa85e;
        return 0xdcecf8;
    };
    DibSource dib;
    dib.width = kPictureWidth;
    dib.height = kPictureHeight; // rows bottom-up; 40 pixels of 3 bytes need no padding
    dib.bitCount = 24;
    // colourAt counts y from the top, so the loop starts with the largest y to deliver the bottom
    // row first.
    for (int y = kPictureHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const std::uint32_t colour = colourAt(x, y);
            dib.rows.push_back(std::uint8_t(colour)); // blue, green, red
            dib.rows.push_back(std::uint8_t(colour >> 8));
            dib.rows.push_back(std::uint8_t(colour >> 16));
        }
    }
    return BuildBmp(dib);
}

std::vector<std::uint8_t> SampleSound()
{
    std::vector<std::uint8_t> wave;
    AppendTag(wave, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus 800 samples of one byte. The sample count is even, so the data
    // chunk needs no pad byte.
    Append32(wave, 36 + kSoundSamples);
    AppendTag(wave, "WAVE");
    AppendTag(wave, "fmt ");
    Append32(wave, 16);
    Append16(wave, 1); // PCM
    Append16(wave, 1); // mono
    Append32(wave, kSoundRate);
    Append32(wave, kSoundRate); // bytes a second at 8 bits
    Append16(wave, 1);
    Append16(wave, 8);
    AppendTag(wave, "data");
    Append32(wave, kSoundSamples);
    // 8-bit PCM is unsigned with silence at 0x80, so the two levels swing 32 to either side.
    // Samples 0 to 9 are low and 10 to 19 high; 8000 / 20 gives the 400 Hz.
    for (std::uint32_t i = 0; i < kSoundSamples; ++i)
        wave.push_back((i / kSoundHalfPeriod) % 2 ? 0xA0 : 0x60);
    return wave;
}

Expected<std::vector<std::uint8_t>, std::string> BuildMediaContainer(
    const std::vector<std::string>& names, const std::vector<std::uint8_t>& bytes, std::uint8_t kind)
{
    std::vector<LdBuildItem> items(1); // item 0 takes no name
    // names[0] becomes item 1, names[1] item 2 and so on.
    for (const std::string& name : names) {
        LdBuildItem& item = items.emplace_back();
        item.headword = name;
        item.data = bytes;
        item.kind = kind;
    }
    LdBuildOptions options;
    options.itemsWithoutKind = 0; // every item carries its type code
    return LdBuild(items, options);
}
