/*
 * Reads integers and listed words from UTF-16 text. The yes-word test, the list search and the
 * content type lookup share ListItemAt, which compares whole items and reports the position of the
 * first match; the callers choose the list, the case rule and the value for a miss.
 */
#include "framework/base/TextValues.h"

#include "framework/base/KvAlloc.h"

#include <climits>
#include <string_view>

namespace {

// Leaves index untouched when nothing matches. Case folding covers only A to Z, and a word that
// contains the separator can never equal an item.
bool ListItemAt(
    std::u16string_view list, WCHAR separator, std::u16string_view word, bool foldCase, INT& index)
{
    INT position = 0;
    std::size_t start = 0;
    // A start equal to the list's size is still allowed, so "a," has a second, empty item. After
    // the last item, start becomes size + 1 and ends the loop.
    while (start <= list.size()) {
        std::size_t end = list.find(separator, start);
        if (end == list.npos)
            end = list.size();
        const std::u16string_view item = list.substr(start, end - start);
        bool equal = item.size() == word.size();
        for (std::size_t i = 0; equal && i < item.size(); ++i) {
            WCHAR a = item[i];
            WCHAR b = word[i];
            if (foldCase) {
                a = (a >= u'A' && a <= u'Z') ? WCHAR(a + 32) : a;
                b = (b >= u'A' && b <= u'Z') ? WCHAR(b + 32) : b;
            }
            equal = a == b;
        }
        if (equal) {
            index = position;
            return true;
        }
        ++position;
        start = end + 1;
    }
    return false;
}

} // namespace

INT WideToInt(const WCHAR* text)
{
    return WideToInt(WideView(text));
}

INT WideToInt(std::u16string_view view)
{
    std::size_t at = 0;
    while (at < view.size()
        && (view[at] == u' ' || view[at] == u'\t' || view[at] == u'\n' || view[at] == u'\r'))
        ++at;
    bool negative = false;
    if (at < view.size() && (view[at] == u'-' || view[at] == u'+'))
        negative = view[at++] == u'-';
    long long value = 0;
    for (; at < view.size() && view[at] >= u'0' && view[at] <= u'9'; ++at) {
        // Once the value exceeds 2147483648, further digits are skipped, so the 64-bit value
        // cannot overflow however long the number is. That limit is one above INT_MAX so that
        // "-2147483648" is still read exactly; clamping comes after the sign.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (view[at] - u'0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<INT>(value);
}

bool IsYesWord(const WCHAR* text)
{
    INT index = 0;
    return text && ListItemAt(u"1,true,yes,ok,y", u',', text, true, index);
}

INT FindListWord(const WCHAR* word, const WCHAR* list, WCHAR separator, INT defaultValue)
{
    if (!word || !list || !*list)
        return defaultValue;
    INT index = 0;
    return ListItemAt(list, separator, word, false, index) ? index : defaultValue;
}

// The whole text must be the top-level type: "text/plain" gives -1.
INT GetMimeTypeIndex(const WCHAR* type)
{
    INT index = 0;
    if (!type)
        return -1;
    return ListItemAt(
               u"text,multipart,message,application,image,audio,video", u',', type, true, index)
        ? index
        : -1;
}
