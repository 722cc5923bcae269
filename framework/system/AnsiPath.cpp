/*
 * Converts narrow text to UTF-16 in two passes, the first only for the size.
 */
#include "framework/system/AnsiPath.h"

#include "platform/base/CodePage.h"

std::u16string WideFromAnsi(const char* text)
{
    if (!text)
        return {};
    // Length -1 counts the terminator too: "abc" gives 4, and the final resize cuts it to 3.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (units <= 0)
        return {};
    std::u16string wide(static_cast<std::size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), units);
    wide.resize(static_cast<std::size_t>(units - 1));
    return wide;
}
