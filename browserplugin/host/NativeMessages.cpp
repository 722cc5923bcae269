/*
 * Takes length-prefixed messages off a stream and turns each into a text and a 32-bit number.
 * ReadNativeMessage reads the four-byte header, holds the length against the bound, then reads the
 * body and passes it to ParseNativeMessage, which checks encoding, JSON and shape in that order. A
 * dropped message has been read to its last byte, so the stream stands at the next header and the
 * caller can go on.
 */
#include "browserplugin/host/NativeMessages.h"

#include "platform/base/CodePage.h"

// Must come before the include. The library then aborts where it would throw, so the code below
// tests a value's type before it reads it.
#define JSON_NOEXCEPTION 1
#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <iterator>
#include <limits>

namespace brisel {
namespace {

// Reads exactly `size` bytes; false when the stream ends first.
bool ReadExactly(std::istream& input, char* data, std::size_t size)
{
    input.read(data, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(input.gcount()) == size;
}

// Discards in pieces of at most 4,096 bytes, so a huge length costs no matching allocation: 10,000
// bytes go as 4,096, 4,096 and 1,808.
bool SkipExactly(std::istream& input, std::uint32_t size)
{
    std::array<char, 4096> scratch;
    while (size > 0) {
        const std::uint32_t step
            = size < scratch.size() ? size : static_cast<std::uint32_t>(scratch.size());
        if (!ReadExactly(input, scratch.data(), step))
            return false;
        size -= step;
    }
    return true;
}

} // namespace

const char* DropReasonText(DropReason reason)
{
    // In the order of DropReason.
    static constexpr const char* kTexts[] = {"not dropped", "too long", "not UTF-8", "not JSON",
        "not an object with a string \"text\" and a 32-bit integer \"value\""};
    // Ties the table to WrongShape as the last reason; one added after it needs this line changed
    // as well as a text.
    static_assert(std::size(kTexts) == static_cast<std::size_t>(DropReason::WrongShape) + 1);
    return kTexts[static_cast<std::size_t>(reason)];
}

DropReason ParseNativeMessage(const std::string& json, HostMessage& message)
{
    // The call returns 0 for bad bytes but also for a length of zero, so empty input skips it and
    // is reported by the parser as NotJson.
    if (!json.empty()
        && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, json.data(),
               static_cast<int>(json.size()), nullptr, 0)
            == 0)
        return DropReason::NotUtf8;
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded())
        return DropReason::NotJson;
    if (!parsed.is_object())
        return DropReason::WrongShape;
    const auto text = parsed.find("text");
    const auto value = parsed.find("value");
    if (text == parsed.end() || !text->is_string() || value == parsed.end())
        return DropReason::WrongShape;
    std::int64_t number = 0;
    // The library counts unsigned numbers as integers too, and its parser stores non-negative ones
    // as unsigned: -5 comes here, 5 goes to the next branch, and 1.0 is refused.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        number = value->get<std::int64_t>();
    } else if (value->is_number_unsigned()) {
        const auto unsignedNumber = value->get<std::uint64_t>();
        // Compared before the conversion, as 18446744073709551615 would turn into -1 and pass the
        // range check below.
        if (unsignedNumber > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return DropReason::WrongShape;
        number = static_cast<std::int64_t>(unsignedNumber);
    } else {
        return DropReason::WrongShape;
    }
    if (number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max())
        return DropReason::WrongShape;
    message.text = text->get<std::string>();
    message.value = static_cast<std::int32_t>(number);
    return DropReason::None;
}

ReadOutcome ReadNativeMessage(std::istream& input, HostMessage& message, DropReason* dropped)
{
    DropReason scratch = DropReason::None;
    DropReason& reason = dropped ? *dropped : scratch;
    reason = DropReason::None;
    char header[4];
    if (!ReadExactly(input, header, sizeof header))
        return ReadOutcome::End;
    std::uint32_t length = 0;
    std::memcpy(&length, header, sizeof length);
    // Checked before the buffer is allocated; a length of exactly 65,536 is still accepted.
    if (length > kMaxNativeMessage) {
        if (!SkipExactly(input, length))
            return ReadOutcome::End;
        reason = DropReason::TooLong;
        return ReadOutcome::Dropped;
    }
    std::string json(length, '\0');
    if (!ReadExactly(input, json.data(), length))
        return ReadOutcome::End;
    reason = ParseNativeMessage(json, message);
    return reason == DropReason::None ? ReadOutcome::Message : ReadOutcome::Dropped;
}

} // namespace brisel
