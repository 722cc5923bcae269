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

// Why a message was dropped.
enum class DropReason {
    None,
    TooLong, // above kMaxNativeMessage
    NotUtf8, // bytes that are not UTF-8
    NotJson, // UTF-8 that does not parse as JSON
    WrongShape, // JSON, but not an object with a string "text" and a 32-bit integer "value"
};

// The reason in words, for the diagnostic output ("too long", ...).
const char* DropReasonText(DropReason reason);

// Reads the next message from `input`, blocking as the stream does. A dropped message's reason
// goes to `dropped` when given.
ReadOutcome ReadNativeMessage(
    std::istream& input, HostMessage& message, DropReason* dropped = nullptr);

// The JSON of one message; the reason it is unusable (and `message` untouched) for anything but
// an object with a string "text" and an integer "value" that fits 32 bits, else None.
DropReason ParseNativeMessage(const std::string& json, HostMessage& message);

} // namespace brisel
