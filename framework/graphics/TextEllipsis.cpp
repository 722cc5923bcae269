/*
 * Shortens a text to a pixel width by measuring candidates in the font selected in the DC, so that
 * font must be selected before the call. The middle cut drops one unit per try, while the end cut
 * halves its search range.
 */
#include "framework/graphics/TextEllipsis.h"

#include "platform/text/Text.h"

namespace {

int Width(HDC dc, std::u16string_view text)
{
    SIZE size {0, 0};
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
    return size.cx;
}

} // namespace

std::u16string ShortenInMiddle(HDC dc, std::u16string_view text, int width)
{
    std::u16string shown(text);
    if (Width(dc, shown) <= width)
        return shown;
    std::u16string_view head = text.substr(0, text.size() / 2);
    std::u16string_view tail = text.substr(text.size() / 2);
    bool fromHead = true;
    while (!head.empty() || !tail.empty()) {
        // The halves take turns, and an empty one passes its turn to the other. "abcdef" is tried
        // as "ab...def", "ab...ef", then "a...ef".
        if ((fromHead && !head.empty()) || tail.empty())
            head.remove_suffix(1);
        else
            tail.remove_prefix(1);
        fromHead = !fromHead;
        shown.assign(head);
        shown += u"...";
        shown += tail;
        if (Width(dc, shown) <= width)
            break;
    }
    return shown;
}

std::u16string ShortenAtEnd(HDC dc, std::u16string_view text, int width)
{
    if (Width(dc, text) <= width)
        return std::u16string(text);
    const auto shortened = [text](std::size_t keep) {
        std::u16string_view start = text.substr(0, keep);
        while (!start.empty() && start.back() == u' ')
            start.remove_suffix(1);
        std::u16string shown(start);
        shown += u"...";
        return shown;
    };
    // The widths grow with the units kept: the longest start that fits, by halving.
    std::size_t fits = 0;
    // The whole text is already known to be too wide, so it serves as the upper bound. With 8
    // units the first try keeps 4, the next 6 or 2; if none fits, fits stays 0 and "..." alone is
    // returned.
    std::size_t tooLong = text.size();
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        if (Width(dc, shortened(middle)) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return shortened(fits);
}
