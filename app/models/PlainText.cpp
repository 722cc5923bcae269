#include "app/models/PlainText.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextMarkup.h"

#include <string_view>

namespace {

// A code whose mode character is this carries a tag up to kTagEnd (the header items of a line).
constexpr char16_t kTagStart = 2;
constexpr char16_t kTagEnd = 5;

} // namespace

std::u16string PlainMarkupLine(const char16_t* markup)
{
    if (!markup)
        return {};
    // The tagged codes first (the stripping below knows codes of three units only).
    const std::u16string_view source(markup);
    std::u16string untagged;
    untagged.reserve(source.size());
    for (std::size_t at = 0; at < source.size(); ++at) {
        if (source[at] == kMarkupCode && at + 2 < source.size() && source[at + 2] == kTagStart) {
            const std::size_t end = source.find(kTagEnd, at + 3);
            if (end == std::u16string_view::npos)
                break;
            at = end;
            continue;
        }
        untagged += source[at];
    }
    WCHAR* stripped = StripEntryMarkup(untagged.c_str(), nullptr);
    std::u16string plain = stripped ? stripped : u"";
    KvFree(stripped);
    return plain;
}
