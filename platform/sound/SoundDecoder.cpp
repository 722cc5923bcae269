/*
 * Turns sound data in memory into interleaved 16-bit samples through libsndfile. DecodeSound first
 * walks the chunks of WAV and AIFF data, then lets the library read the bytes through callbacks
 * over a MemorySource and gathers the samples block by block. A failure at any step returns a
 * message and discards what was gathered, so a caller gets a complete sound or none. The resulting
 * DecodedSound converts between milliseconds and frames, a frame being one sample for each
 * channel.
 */
#include "platform/sound/SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kMinRate = 1000;
constexpr unsigned kMaxRate = 384000;
constexpr unsigned kMaxChannels = 8;
constexpr sf_count_t kFramesPerRead = 4096;

// The caller makes sure that four bytes follow `at`. The bytes 24 08 00 00 (hex) give 2084 in
// little-endian order and 604504064 in big-endian order.
std::uint32_t Load32(std::span<const std::uint8_t> bytes, std::size_t at, bool bigEndian)
{
    if (bigEndian)
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16
            | std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8
        | std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// Compares four characters without the tag's terminator; data too short to hold them answers
// false.
bool TagAt(std::span<const std::uint8_t> bytes, std::size_t at, const char* tag)
{
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// The chunked containers whose header says how many bytes of samples follow: WAV ("RIFF" ...
// "WAVE", little-endian sizes, samples in "data") and AIFF ("FORM" ... "AIFF" or "AIFC",
// big-endian sizes, samples in "SSND").
// (The names are held in the row: a table of pointers would be relocated at every start.)
struct ChunkedFormat {
    // Four characters and the terminating zero, so that a row's text also works as a C string.
    char name[5];
    char outer[5];
    char kinds[2][5];
    bool bigEndian;
    char samplesTag[5];
};
constexpr ChunkedFormat kChunkedFormats[] = {
    {"WAV", "RIFF", {"WAVE", "WAVE"}, false, "data"},
    {"AIFF", "FORM", {"AIFF", "AIFC"}, true, "SSND"},
};

// Every chunk up to the samples, and the samples themselves, must lie inside the bytes: the
// decoder would silently play a cut file as a shorter one.
Expected<bool, std::string> CheckChunks(
    std::span<const std::uint8_t> bytes, const ChunkedFormat& format)
{
    constexpr std::size_t kChunkHeader = 8;
    const std::string name = format.name;
    // The caller has matched the kind at byte 8, so at least 12 bytes exist. From here `at` never
    // passes the end, which keeps the unsigned subtractions below from wrapping.
    std::size_t at = 12; // the outer tag, the file's size, the kind
    for (;;) {
        if (bytes.size() - at < kChunkHeader)
            return Unexpected(name + " data ends before its samples");
        const std::uint64_t size = Load32(bytes, at + 4, format.bigEndian);
        // Tested before the tag, so finding the samples also means that they fit. In 44 bytes with
        // "data" at 36, nothing is left after the chunk's header and a size other than 0 is
        // refused.
        if (size > bytes.size() - at - kChunkHeader)
            return Unexpected(name + " chunk claims more bytes than the data holds");
        if (TagAt(bytes, at, format.samplesTag))
            return true;
        // Chunks are padded to even sizes.
        at += kChunkHeader + std::size_t(size) + std::size_t(size & 1);
        // The padding can step one past the end: a last chunk of 5 bytes moves on by 8 + 5 + 1
        // even when its pad byte is absent.
        if (at > bytes.size())
            return Unexpected(name + " data ends before its samples");
    }
}

// The decoder reads the sound from memory through these.
struct MemorySource {
    // A view: the caller's bytes must stay alive while the library reads.
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t SourceLength(void* user)
{
    return sf_count_t(static_cast<MemorySource*>(user)->bytes.size());
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    const sf_count_t size = sf_count_t(source->bytes.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    // Refuses a target outside the data without moving the position; the end itself is allowed.
    // With 100 bytes and a base of 90, an offset of 10 gives 100 and an offset of 11 gives -1.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base))
        return -1;
    source->position = base + offset;
    return source->position;
}

sf_count_t SourceRead(void* target, sf_count_t count, void* user)
{
    auto* source = static_cast<MemorySource*>(user);
    const sf_count_t left = sf_count_t(source->bytes.size()) - source->position;
    // Near the end the library gets what is left (100 bytes of 4096 asked for), and then 0, which
    // tells it that the data is over.
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(left, 0));
    if (taken > 0)
        std::memcpy(target, source->bytes.data() + source->position, std::size_t(taken));
    source->position += taken;
    return taken;
}

sf_count_t SourceWrite(const void*, sf_count_t, void*)
{
    // The library's table has a place for writing, but the sound is opened for reading.
    return 0;
}

sf_count_t SourceTell(void* user)
{
    return static_cast<MemorySource*>(user)->position;
}

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

std::uint64_t DecodedSound::DurationMilliseconds() const
{
    // Multiplies in 64 bits before dividing, to keep the fraction of a second: 66150 frames at
    // 44100 Hz are 1500 ms.
    return rate ? std::uint64_t(Frames()) * 1000 / rate : 0;
}

std::size_t DecodedSound::FrameAt(std::uint64_t milliseconds) const
{
    // Rounds down to a whole frame: 1 ms at 22050 Hz is frame 22. A time after the end becomes
    // Frames(), which works as the exclusive end of a range.
    const std::uint64_t frame = milliseconds * rate / 1000;
    return std::size_t(std::min<std::uint64_t>(frame, Frames()));
}

Expected<std::shared_ptr<const DecodedSound>, std::string> DecodeSound(
    std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return Unexpected(std::string("the sound data is empty"));
    // Data with neither header passes through unchecked and is left to the library to recognise.
    for (const ChunkedFormat& format : kChunkedFormats) {
        if (!TagAt(bytes, 0, format.outer)
            || !(TagAt(bytes, 8, format.kinds[0]) || TagAt(bytes, 8, format.kinds[1])))
            continue;
        if (auto checked = CheckChunks(bytes, format); !checked)
            return Unexpected(checked.error());
    }
    // The callbacks stand in the order of the structure's fields: length, seek, read, write, tell.
    SF_VIRTUAL_IO io {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};
    // Declared before `file`, so the file is closed while its source still exists.
    MemorySource source {bytes, 0};
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info {};
    const std::unique_ptr<SNDFILE, SoundFileCloser> file(
        sf_open_virtual(&io, SFM_READ, &info, &source));
    // A failed open leaves no handle to ask, so the message comes from the library's global error.
    if (!file)
        return Unexpected(
            std::string("the sound data is in no known format: ") + sf_strerror(nullptr));
    // Checked before the buffer is sized from the channels; with at most 8 of them it holds 32768
    // samples. The signed comparisons come first, so a negative value is not converted to a large
    // unsigned one.
    if (info.channels < 1 || unsigned(info.channels) > kMaxChannels
        || info.samplerate < int(kMinRate) || unsigned(info.samplerate) > kMaxRate)
        return Unexpected(std::string("the sound's channels or rate are out of range"));

    auto sound = std::make_shared<DecodedSound>();
    sound->rate = unsigned(info.samplerate);
    sound->channels = unsigned(info.channels);
    std::vector<std::int16_t> chunk(std::size_t(kFramesPerRead) * sound->channels);
    for (;;) {
        // Counts in frames and converts to 16 bits whatever the stored sample format.
        const sf_count_t frames = sf_readf_short(file.get(), chunk.data(), kFramesPerRead);
        if (frames <= 0)
            break;
        const std::size_t count = std::size_t(frames) * sound->channels;
        // Checked before the block is added, so the limit holds throughout. It counts the samples
        // of all channels, so stereo reaches it in half the time of mono.
        if (sound->samples.size() + count > kMaxDecodedSamples)
            return Unexpected(std::string("the sound is too long"));
        sound->samples.insert(sound->samples.end(), chunk.begin(), chunk.begin() + count);
    }
    // The loop ends alike at the end of the data and at an error; this tells them apart, so a
    // damaged sound is not returned as a shorter one.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return Unexpected(std::string("the sound data is damaged: ") + sf_strerror(file.get()));
    if (sound->samples.empty())
        return Unexpected(std::string("the sound holds no samples"));
    // Constant from here on, which lets a player's thread read the samples without a lock.
    return std::shared_ptr<const DecodedSound>(std::move(sound));
}
