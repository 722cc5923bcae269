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
