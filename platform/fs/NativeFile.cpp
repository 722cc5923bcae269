/*
 * Reads and writes whole files through system calls, and splits text into fields and numbers.
 * Failures come back as nullopt or false, never as partial data. The fields are views into the
 * caller's text, which must outlive them.
 */
#include "platform/fs/NativeFile.h"

#include "platform/base/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

std::optional<std::string> ReadNativeFile(const std::string& path, std::size_t limit)
{
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        // Checked before the append, so a file of exactly `limit` bytes still passes.
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteNativeFile(const std::string& path, std::string_view bytes)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.Valid())
        return false;
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd.Get(), bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        // write may take fewer bytes than offered; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return fd.Close() == 0;
}

std::vector<std::string_view> TextFields(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    std::vector<std::string_view> fields;
    for (std::size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
        // The last field may have no blank after it, and min turns that npos into the text's end:
        // in "a bc" the second field runs from 2 to 4.
        const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
        fields.push_back(text.substr(at, end - at));
        at = text.find_first_not_of(kBlanks, end);
    }
    return fields;
}

template <typename Number> std::optional<Number> FieldNumber(std::string_view field)
{
    Number value {};
    const char* end = field.data() + field.size();
    // "12kB" stops at 'k', short of `end`; a number too large for the type shows in `error`.
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The template's body is only in this file, so another number type needs its own line here to
// link.
template std::optional<long long> FieldNumber<long long>(std::string_view);
template std::optional<unsigned long long> FieldNumber<unsigned long long>(std::string_view);
template std::optional<std::uint32_t> FieldNumber<std::uint32_t>(std::string_view);
