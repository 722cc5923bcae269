/*
 * Turns container entry codes and MIME texts into a ContentType. A code is first looked up as a
 * MIME text, which is then split at its first slash: the left part becomes the type number, and
 * the right part goes through the subtype setter, which can still override that number.
 */
#include "framework/base/ContentType.h"

#include "framework/base/TextCopies.h"
#include "framework/base/TextValues.h"

#include <string>

namespace {

struct CodeMime {
    std::uint8_t code;
    const WCHAR* mime;
};

constexpr CodeMime kCodeMimes[] = {
    {kEntryTypeCss, u"text/css"},
    {kEntryTypeWav, u"audio/wav"},
    {kEntryTypeMp3, u"audio/mp3"},
    {kEntryTypeOgg, u"audio/ogg"},
    {kEntryTypeBmp, u"image/bmp"},
    {kEntryTypeGif, u"image/gif"},
    {kEntryTypeJpg, u"image/jpg"},
};

} // namespace

const WCHAR* MimeTypeOfCode(INT code)
{
    for (const CodeMime& entry : kCodeMimes) {
        if (entry.code == code)
            return entry.mime;
    }
    return nullptr;
}

void SetContentType(ContentType* type, const WCHAR* mime)
{
    if (!type)
        return;
    const std::u16string_view text = WideView(mime);
    const std::size_t slash = text.find(u'/');
    if (!mime || slash == text.npos) {
        type->typeNumber = kContentTypeNone;
        type->subtype.reset();
        return;
    }
    const std::u16string topLevel(text.substr(0, slash));
    // The + 1 makes a list position 1-based: "audio", sixth in the list, gives 6.
    type->typeNumber = GetMimeTypeIndex(topLevel.c_str()) + 1;
    const std::u16string subtype(text.substr(slash + 1));
    // Must follow the line that sets the number, because "ogg" replaces it: "application/ogg" ends
    // as 6, not 4.
    SetContentSubtype(type, subtype.c_str());
}

void SetContentSubtype(ContentType* type, const WCHAR* subtype)
{
    if (!type)
        return;
    type->subtype.reset(DuplicateWide(subtype));
    if (WideView(subtype) == u"ogg")
        type->typeNumber = kContentTypeAudio;
}

void SetContentTypeFromCode(ContentType* type, INT code)
{
    SetContentType(type, MimeTypeOfCode(code));
}
