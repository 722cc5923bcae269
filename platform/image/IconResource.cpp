// The program's numbered icons, read from the icon files installed beside it.
#include "platform/gdi/Icon.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/NativeFile.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Icon files are small; a larger one is not read.
constexpr std::size_t kMaxIconFileSize = std::size_t {4} << 20;

// The folder of the program's file (UTF-8, without its last separator); empty when unknown.
std::string ProgramFolder()
{
    std::vector<WCHAR> buffer(4096);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return {};
    std::string path = WideToUtf8(std::u16string_view(buffer.data(), length));
    const std::size_t slash = path.rfind('/');
    path.resize(slash == std::string::npos ? 0 : std::max<std::size_t>(slash, 1));
    return path;
}

} // namespace

HICON LoadIconW(HINSTANCE, LPCWSTR name)
{
    const auto number = reinterpret_cast<ULONG_PTR>(name);
    if (number == 0 || number >= 0x10000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return nullptr;
    const std::optional<std::string> text
        = ReadNativeFile(folder + "/icons/" + std::to_string(number) + ".ico", kMaxIconFileSize);
    if (!text) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes(text->begin(), text->end());
    Expected<DecodedImage, ImageError> image = DecodeIco(bytes);
    if (!image) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    IconImage icon;
    icon.width = image->width;
    icon.height = image->height;
    icon.hotspot = image->hotspot;
    icon.isIcon = true;
    icon.argb.reserve(image->argb.size());
    for (std::uint32_t pixel : image->argb) {
        const std::uint32_t alpha = pixel >> 24;
        std::uint32_t premultiplied = alpha << 24;
        for (int shift = 0; shift <= 16; shift += 8)
            premultiplied |= ((((pixel >> shift) & 0xFF) * alpha + 127) / 255) << shift;
        icon.argb.push_back(premultiplied);
    }
    return CreateIconFromImage(std::move(icon));
}
