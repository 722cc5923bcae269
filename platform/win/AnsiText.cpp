/*
 * Converts between UTF-16 and the ANSI code page with two calls each way, the first without a
 * buffer to learn the size, the second to fill the string.
 */
#include "platform/win/AnsiText.h"

#include "platform/base/CodePage.h"

std::string WideToAnsi(std::u16string_view text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(
        CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    // Clamping keeps a negative size from becoming a huge length.
    std::string out(std::size_t(std::max(0, size)), '\0');
    WideCharToMultiByte(
        CP_ACP, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::u16string AnsiToWide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::u16string out(std::size_t(std::max(0, size)), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}
