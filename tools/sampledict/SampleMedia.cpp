#include "tools/sampledict/SampleMedia.h"

#include "tools/imagebuilder/BmpBuilder.h"
#include "tools/ldbuilder/LdBuilder.h"

namespace {

constexpr int kPictureSide = 8;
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
    DibSource dib;
    dib.width = kPictureSide;
    dib.height = kPictureSide;
    dib.bitCount = 24;
    for (int y = 0; y < kPictureSide; ++y) {
        for (int x = 0; x < kPictureSide; ++x) {
            const bool light = (x / 2 + y / 2) % 2 == 0;
            dib.rows.push_back(light ? 0xE0 : 0x40); // blue, green, red
            dib.rows.push_back(light ? 0xC0 : 0x80);
            dib.rows.push_back(light ? 0x20 : 0x10);
        }
    }
    return BuildBmp(dib);
}

std::vector<std::uint8_t> SampleSound()
{
    std::vector<std::uint8_t> wave;
    AppendTag(wave, "RIFF");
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
    for (std::uint32_t i = 0; i < kSoundSamples; ++i)
        wave.push_back((i / kSoundHalfPeriod) % 2 ? 0xA0 : 0x60);
    return wave;
}

Expected<std::vector<std::uint8_t>, std::string> BuildMediaContainer(
    const std::vector<std::string>& names, const std::vector<std::uint8_t>& bytes, std::uint8_t kind)
{
    std::vector<LdBuildItem> items(1); // item 0 takes no name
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
