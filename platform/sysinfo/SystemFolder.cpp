/*
 * Copies a fixed path of 8 units, so a size below 9 or a null buffer gets the answer 9.
 */
#include "platform/sysinfo/SystemFolder.h"

#include <algorithm>
#include <string_view>

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    constexpr std::u16string_view folder = u"/usr/lib";
    if (!buffer || size <= folder.size())
        return static_cast<UINT>(folder.size() + 1);
    std::copy(folder.begin(), folder.end(), buffer);
    buffer[folder.size()] = 0;
    return static_cast<UINT>(folder.size());
}
