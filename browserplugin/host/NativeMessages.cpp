#include "browserplugin/host/NativeMessages.h"

#define JSON_NOEXCEPTION 1
#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <limits>

namespace brisel {
namespace {

// Reads exactly `size` bytes; false when the stream ends first.
bool ReadExactly(std::istream& input, char* data, std::size_t size)
{
    input.read(data, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(input.gcount()) == size;
}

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

bool ParseNativeMessage(const std::string& json, HostMessage& message)
{
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return false;
    const auto text = parsed.find("text");
    const auto value = parsed.find("value");
    if (text == parsed.end() || !text->is_string() || value == parsed.end())
        return false;
    std::int64_t number = 0;
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        number = value->get<std::int64_t>();
    } else if (value->is_number_unsigned()) {
        const auto unsignedNumber = value->get<std::uint64_t>();
        if (unsignedNumber > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return false;
        number = static_cast<std::int64_t>(unsignedNumber);
    } else {
        return false;
    }
    if (number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max())
        return false;
    message.text = text->get<std::string>();
    message.value = static_cast<std::int32_t>(number);
    return true;
}

ReadOutcome ReadNativeMessage(std::istream& input, HostMessage& message)
{
    char header[4];
    if (!ReadExactly(input, header, sizeof header))
        return ReadOutcome::End;
    std::uint32_t length = 0;
    std::memcpy(&length, header, sizeof length);
    if (length > kMaxNativeMessage)
        return SkipExactly(input, length) ? ReadOutcome::Dropped : ReadOutcome::End;
    std::string json(length, '\0');
    if (!ReadExactly(input, json.data(), length))
        return ReadOutcome::End;
    return ParseNativeMessage(json, message) ? ReadOutcome::Message : ReadOutcome::Dropped;
}

} // namespace brisel
