#include "framework/system/SystemInfo.h"

#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "platform/sysinfo/Version.h"
#include "platform/sysinfo/VersionInfo.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kPathUnits = MAX_PATH;

#include "framework/system/NationalLetters.inc"

std::optional<OSVERSIONINFOW> NtVersion()
{
    OSVERSIONINFOW info {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return std::nullopt;
    return info;
}

// The four version numbers of a file, all 0 when it has none.
std::array<DWORD, 4> FileVersion(const WCHAR* path)
{
    DWORD handle = 0;
    const DWORD size = path ? GetFileVersionInfoSizeW(path, &handle) : 0;
    if (size == 0)
        return {};
    std::vector<BYTE> block(size);
    void* value = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path, handle, size, block.data())
        || !VerQueryValueW(block.data(), u"\\", &value, &length)
        || length < sizeof(VS_FIXEDFILEINFO))
        return {};
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    return {info->dwFileVersionMS >> 16, info->dwFileVersionMS & 0xFFFF,
        info->dwFileVersionLS >> 16, info->dwFileVersionLS & 0xFFFF};
}

} // namespace

bool IsWindowsNT()
{
    return NtVersion().has_value();
}

bool IsWindowsXP()
{
    const std::optional<OSVERSIONINFOW> info = NtVersion();
    return info && info->dwMajorVersion == 5 && info->dwMinorVersion == 1;
}

bool IsWindows2000()
{
    const std::optional<OSVERSIONINFOW> info = NtVersion();
    return info && info->dwMajorVersion == 5 && info->dwMinorVersion == 0;
}

const WCHAR* GetCharsetName(INT charset)
{
    static constexpr std::pair<INT, const WCHAR*> kNames[] = {
        {0, u"ANSI"},
        {1, u"Default"},
        {2, u"Symbol"},
        {77, u"Mac"},
        {128, u"Shift JIS"},
        {130, u"Johab"},
        {134, u"GB2312"},
        {136, u"Chinese Big5"},
        {161, u"Greek"},
        {162, u"Turkish"},
        {163, u"Vietnamese"},
        {177, u"Hebrew"},
        {178, u"Arabic"},
        {186, u"Baltic"},
        {204, u"Russian"},
        {222, u"Thai"},
        {238, u"East Europe"},
        {255, u"OEM"},
    };
    for (const auto& [id, name] : kNames) {
        if (id == charset)
            return name;
    }
    return u"unknown charset";
}

const char* GetCodePageLetters(INT codePage)
{
    switch (codePage) {
    case 77:
        return kNationalLettersCentralEuropean;
    case 43:
        return kNationalLettersCyrillic;
    case 25:
        return kNationalLettersBaltic;
    case 0:
        return kNationalLettersGreek;
    default:
        return kNationalLettersWestern;
    }
}

DWORD GetFileVersionPacked(const WCHAR* path)
{
    const std::array<DWORD, 4> version = FileVersion(path);
    return (version[0] & 0xFF) << 24 | (version[1] & 0xFF) << 16 | (version[2] & 0xFF) << 8
        | (version[3] & 0xFF);
}

void GetOwnVersionString(WCHAR* buffer, INT size)
{
    if (!buffer || size <= 0)
        return;
    WCHAR path[kPathUnits];
    const DWORD length = GetModuleFileNameW(nullptr, path, kPathUnits);
    const std::array<DWORD, 4> version
        = length > 0 && length < kPathUnits ? FileVersion(path) : std::array<DWORD, 4> {};
    std::u16string text;
    for (std::size_t index = 0; index < version.size(); ++index) {
        if (index > 0)
            text += u'.';
        text += Utf8ToWide(std::to_string(version[index]));
    }
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
}
