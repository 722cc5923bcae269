#include "platform/base/Utf.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <climits>

// Both directions go through the code-page conversion, so the platform has one UTF-8 decoder and
// one policy for ill-formed input. ASCII text, which is never ill-formed and keeps every
// character's value, is copied as it is (most paths and keys are ASCII).

std::u16string Utf8ToWide(std::string_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
        return std::u16string(text.begin(), text.end());
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), needed);
    return out;
}

std::string WideToUtf8(std::u16string_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
        return std::string(text.begin(), text.end());
    const int length = static_cast<int>(text.size());
    const int needed
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
    return out;
}
