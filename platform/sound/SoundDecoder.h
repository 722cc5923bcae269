#pragma once
// Sound data decoded from memory into 16-bit interleaved samples, the form both backends play.
// The bytes are untrusted (a dictionary's sound item): a WAV or AIFF whose chunks claim more bytes
// than there are is refused before the decoder sees it, and everything the decoder refuses, stops
// on, or decodes to nothing is refused too. (Stream formats such as MP3 have no such count: a cut
// one plays as far as it goes.)

#include "platform/base/Expected.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct DecodedSound {
    unsigned rate = 0; // frames a second
    unsigned channels = 0;
    std::vector<std::int16_t> samples; // interleaved, channels per frame

    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
    std::uint64_t DurationMilliseconds() const;
    // The frame at `milliseconds`, at most Frames().
    std::size_t FrameAt(std::uint64_t milliseconds) const;
};

// A decoded sound holds at most this many samples (about six minutes of 48 kHz stereo).
inline constexpr std::size_t kMaxDecodedSamples = std::size_t(32) << 20;

Expected<std::shared_ptr<const DecodedSound>, std::string> DecodeSound(
    std::span<const std::uint8_t> bytes);
