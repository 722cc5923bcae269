/*
 * Carries text to and from the clipboard in global memory blocks. On the way out, each non-empty
 * text is copied into its own block and cached in one data source, which then goes onto the
 * clipboard. On the way in, the two formats are read independently: each block is copied with its
 * size as the limit, freed, and returned as a new UTF-16 text.
 */
#include "framework/system/Clipboard.h"

#include "framework/base/KvAlloc.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/OleDataObject.h"
#include "platform/mfc/OleDataSource.h"
#include "platform/shell/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The units of a block up to its first terminator or its end, whichever comes first.
template <typename Char> std::basic_string<Char> BlockText(HGLOBAL block)
{
    std::basic_string<Char> text;
    // The division drops an odd trailing byte, so a 7-byte block of UTF-16 is searched over 3
    // units. Without a terminator among them, std::find returns the end and the whole range is
    // taken.
    const SIZE_T units = GlobalSize(block) / sizeof(Char);
    if (const auto* data = static_cast<const Char*>(GlobalLock(block))) {
        text.assign(data, std::find(data, data + units, Char {0}));
        GlobalUnlock(block);
    }
    return text;
}

// Whether another program (or we) put the format itself on the clipboard, not one made from the
// other text format.
bool HasOwnFormat(UINT format)
{
    const FormatSet contents = ClipboardContents();
    return std::any_of(contents.Data().begin(), contents.Data().end(),
        [format](const FormatData& data) { return data.format == format; });
}

} // namespace

HANDLE GlobalAllocWideText(INT length, const WCHAR* text)
{
    // A null text counts as empty whatever the length. A length of 0 or more is used as given, so
    // the caller must have that many readable units. "ab" with -1 gives 2 units and a request for
    // 6 bytes.
    const std::size_t units = !text ? 0
        : length < 0                ? WideLength(text)
                                    : static_cast<std::size_t>(length);
    const HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, (units + 1) * sizeof(WCHAR));
    auto* data = block ? static_cast<WCHAR*>(GlobalLock(block)) : nullptr;
    if (!data)
        return block;
    if (units > 0)
        std::memcpy(data, text, units * sizeof(WCHAR));
    data[units] = 0;
    GlobalUnlock(block);
    return block;
}

HANDLE GlobalAllocAnsiText(const char* text)
{
    const std::size_t bytes = text ? std::strlen(text) : 0;
    const HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, bytes + 1);
    auto* data = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!data)
        return block;
    if (bytes > 0)
        std::memcpy(data, text, bytes);
    data[bytes] = 0;
    GlobalUnlock(block);
    return block;
}

void SetClipboardText(const char* ansi, const WCHAR* wide, INT length)
{
    COleDataSource source;
    if (ansi && *ansi)
        source.CacheGlobalData(CF_TEXT, GlobalAllocAnsiText(ansi));
    if (wide && *wide && length != 0)
        source.CacheGlobalData(CF_UNICODETEXT, GlobalAllocWideText(length, wide));
    source.SetClipboard();
}

void GetClipboardText(WCHAR** fromAnsi, WCHAR** wide)
{
    // Both results are cleared first, so a clipboard that cannot be attached leaves nullptr in
    // them.
    if (fromAnsi)
        *fromAnsi = nullptr;
    if (wide)
        *wide = nullptr;
    COleDataObject data;
    if (!data.AttachClipboard())
        return;
    if (wide && HasOwnFormat(CF_UNICODETEXT)) {
        if (const HGLOBAL block = data.GetGlobalData(CF_UNICODETEXT)) {
            *wide = KvDuplicateWide(BlockText<char16_t>(block));
            GlobalFree(block);
        }
    }
    if (fromAnsi && HasOwnFormat(CF_TEXT)) {
        if (const HGLOBAL block = data.GetGlobalData(CF_TEXT)) {
            const std::string text = BlockText<char>(block);
            GlobalFree(block);
            // One unit per byte is enough room for the converted text. An empty text skips the
            // call because MultiByteToWideChar fails on a length of 0; a failed conversion ends as
            // an empty text.
            std::u16string converted(text.size(), u'\0');
            const int units = text.empty()
                ? 0
                : MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                    converted.data(), static_cast<int>(converted.size()));
            converted.resize(static_cast<std::size_t>(std::max(units, 0)));
            *fromAnsi = KvDuplicateWide(converted);
        }
    }
}
