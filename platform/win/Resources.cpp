/*
 * Keeps compiled-in image bytes in one mutex-guarded list and turns them into GDI handles on
 * request. A load call goes through Find, which picks the bytes, and Decode, which turns them into
 * pixels and sets the error on failure; MakeBitmap or MakeIcon then builds the object. Nothing
 * decoded is cached, so each successful load from the list makes a new handle. Bytes are checked
 * when they are loaded, not when they are registered.
 */
#include "platform/win/Resources.h"

#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/image/Image.h"
#include "platform/win/Cursors.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {

struct Entry {
    HINSTANCE module;
    UINT id;
    ResourceKind kind;
    std::span<const std::uint8_t> bytes;
};

struct Table {
    std::mutex mutex;
    std::vector<Entry> entries;
};

Table& Resources()
{
    static Table* table = new Table;
    return *table;
}

// The lock ends with this call, and the bytes are handed out as a view. LoadImageW can thus call
// Find and then Decode, which locks the same non-recursive mutex again.
std::optional<std::span<const std::uint8_t>> Find(HINSTANCE module, LPCWSTR name, ResourceKind kind)
{
    const auto id = reinterpret_cast<ULONG_PTR>(name);
    if (id == 0 || id >= 0x10000)
        return std::nullopt; // resources are numbered
    Table& table = Resources();
    std::lock_guard lock(table.mutex);
    // The module's own resource first, so a host's of the same id never answers for a library.
    std::optional<std::span<const std::uint8_t>> program;
    for (const Entry& entry : table.entries) {
        if (entry.id != UINT(id) || entry.kind != kind)
            continue;
        if (entry.module == module)
            return entry.bytes;
        if (!entry.module && !program)
            program = entry.bytes;
    }
    return program;
}

// A 32-bit top-down DIB section holding the image's pixels with their alpha.
HBITMAP MakeBitmap(const DecodedImage& image)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    // A negative height puts the first row at the top, and rows of 32-bit pixels need no padding,
    // so the decoded pixels can be copied as one block: 32 by 32 is 4096 bytes.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits)
        std::memcpy(bits, image.argb.data(), image.argb.size() * sizeof(std::uint32_t));
    return bitmap;
}

// `width`: the size asked for, which picks the image of an icon file holding several.
std::optional<DecodedImage> Decode(HINSTANCE module, LPCWSTR name, ResourceKind kind, int width = 0)
{
    const std::optional<std::span<const std::uint8_t>> bytes = Find(module, name, kind);
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    const bool iconFile = bytes->size() >= 4 && (*bytes)[0] == 0 && (*bytes)[1] == 0
        && (*bytes)[2] == 1 && (*bytes)[3] == 0;
    // The four bytes tested above are the ICO header: a reserved zero word, then type 1 in
    // little-endian order. Such a file goes to DecodeIco when a width is given; bitmaps and
    // cursors arrive with width 0 and always take DecodeImage.
    Expected<DecodedImage, ImageError> image
        = iconFile && width > 0 ? DecodeIco(*bytes, width) : DecodeImage(*bytes);
    if (!image) {
        SetLastError(ERROR_BAD_FORMAT);
        return std::nullopt;
    }
    return std::move(*image);
}

// An icon or cursor made through CreateIconIndirect, which owns the alpha rules.
HICON MakeIcon(const DecodedImage& image, bool isIcon)
{
    const HBITMAP colour = MakeBitmap(image);
    const HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
    ICONINFO info {
        isIcon ? TRUE : FALSE, DWORD(image.hotspot.x), DWORD(image.hotspot.y), mask, colour};
    // Both bitmaps are needed to make the icon. CreateIconIndirect copies them, so they are
    // deleted here whether or not it succeeds; keeping them would leak two GDI objects per load.
    const HICON icon = colour && mask ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

} // namespace

void RegisterResource(
    HINSTANCE module, UINT id, ResourceKind kind, std::span<const std::uint8_t> bytes)
{
    Table& table = Resources();
    std::lock_guard lock(table.mutex);
    // Kind is part of the key, so an icon and a bitmap may share an id, while registering the same
    // triple again replaces the bytes.
    std::erase_if(table.entries, [&](const Entry& entry) {
        return entry.module == module && entry.id == id && entry.kind == kind;
    });
    table.entries.push_back(Entry {module, id, kind, bytes});
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name)
{
    const std::optional<DecodedImage> image = Decode(module, name, ResourceKind::Bitmap);
    return image ? MakeBitmap(*image) : nullptr;
}

HCURSOR LoadProgramCursor(HINSTANCE module, LPCWSTR name)
{
    const std::optional<DecodedImage> image = Decode(module, name, ResourceKind::Cursor);
    return image ? MakeIcon(*image, false) : nullptr;
}

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int, UINT)
{
    switch (type) {
    case IMAGE_BITMAP:
        return LoadBitmapW(module, name);
    case IMAGE_CURSOR:
        return LoadCursorW(module, name);
    case IMAGE_ICON: {
        // Asks first whether the icon is registered, so that one with bad data gives null and
        // ERROR_BAD_FORMAT instead of falling through to LoadIconW.
        if (Find(module, name, ResourceKind::Icon)) {
            const std::optional<DecodedImage> image
                = Decode(module, name, ResourceKind::Icon, width);
            return image ? MakeIcon(*image, true) : nullptr;
        }
        return LoadIconW(module, name);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}
