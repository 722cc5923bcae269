#pragma once
// The messages a browser sends to its native programs: a 32-bit length in the machine's byte
// order, then that many bytes of UTF-8 JSON. The plug-in's extension sends
// {"text": "...", "value": n}.

#include <cstdint>
#include <istream>
#include <string>

namespace brisel {

inline constexpr std::uint32_t kMaxNativeMessage = 64 * 1024;

struct HostMessage {
    std::string text;
    std::int32_t value = 0;
};

enum class ReadOutcome {
    Message, // `message` holds the next one
    Dropped, // a message above the bound, or JSON that is not such an object: skipped, go on
    End, // the input ended (closed between messages, or cut inside one)
};

// Reads the next message from `input`, blocking as the stream does.
ReadOutcome ReadNativeMessage(std::istream& input, HostMessage& message);

// The JSON of one message; false (and `message` untouched) for anything but an object with a
// string "text" and an integer "value" that fits 32 bits.
bool ParseNativeMessage(const std::string& json, HostMessage& message);

} // namespace brisel
