/*
 * Tests UTF-16 text for a prefix, suffix or line break and replaces characters, substrings and
 * line ends. Rewriting that cannot lengthen the text works directly in the caller's buffer.
 * LfToCrLfInPlace can lengthen it and so needs the buffer's size, while ReplaceAll leaves its
 * source alone and delivers a new copy.
 */
#include "framework/base/TextRewriting.h"

#include "framework/base/KvAlloc.h"

#include <cstring>
#include <string>
#include <string_view>

// False when either pointer is null; an empty prefix matches any text.
bool StartsWith(const WCHAR* text, const WCHAR* prefix)
{
    return text && prefix && std::u16string_view(text).starts_with(prefix);
}

bool EndsWith(const WCHAR* text, const WCHAR* suffix)
{
    return text && suffix && std::u16string_view(text).ends_with(suffix);
}

INT ReplaceChar(WCHAR* text, WCHAR from, WCHAR to)
{
    INT count = 0;
    for (WCHAR* at = text; at && *at; ++at) {
        if (*at == from) {
            *at = to;
            ++count;
        }
    }
    return count;
}

// Pairs the two sets by position, and find characters beyond the end of the replace set take its
// last character: with "abc" and "xy", 'a' becomes 'x' while 'b' and 'c' become 'y'. An empty
// replace set has no last character, so the text is then left as it is.
INT TranslateChars(WCHAR* text, const WCHAR* findSet, const WCHAR* replaceSet)
{
    const std::u16string_view find = WideView(findSet);
    const std::u16string_view replace = WideView(replaceSet);
    if (!text || find.empty() || replace.empty())
        return 0;
    INT count = 0;
    for (WCHAR* at = text; *at; ++at) {
        const std::size_t position = find.find(*at);
        if (position == find.npos)
            continue;
        *at = position < replace.size() ? replace[position] : replace.back();
        ++count;
    }
    return count;
}

INT ReplaceAll(const WCHAR* text, const WCHAR* what, const WCHAR* with, WCHAR** out)
{
    if (out)
        *out = nullptr;
    const std::u16string_view source = WideView(text);
    const std::u16string_view pattern = WideView(what);
    // An empty pattern would be found at the same place for ever, so the text is copied unchanged
    // and 0 returned. A null text leaves nullptr in out.
    if (!text || pattern.empty()) {
        if (out && text)
            *out = KvDuplicateWide(source);
        return 0;
    }
    std::u16string result;
    INT count = 0;
    std::size_t start = 0;
    // Matches do not overlap and inserted text is not searched: replacing "aa" by "b" in "aaa"
    // gives "ba" and a count of 1.
    for (std::size_t found; (found = source.find(pattern, start)) != source.npos;
         start = found + pattern.size()) {
        result.append(source.substr(start, found - start));
        result.append(WideView(with));
        ++count;
    }
    result.append(source.substr(start));
    if (out)
        *out = KvDuplicateWide(result);
    return count;
}

// A negative count searches up to the terminator; otherwise the search ends at whichever comes
// first. For "ab\r\n" the result is text + 2, the start of the pair.
const WCHAR* FindLineBreak(const WCHAR* text, INT count)
{
    if (!text)
        return nullptr;
    for (INT index = 0; (count < 0 || index < count) && text[index]; ++index) {
        if (text[index] == u'\n')
            return index > 0 && text[index - 1] == u'\r' ? text + index - 1 : text + index;
        if (text[index] == u'\r')
            return text + index;
    }
    return nullptr;
}

void NormalizeNewlines(WCHAR* text)
{
    if (!text)
        return;
    // The write position never passes the read position, because each step writes one unit and
    // reads one or two: "a\r\nb\rc" becomes "a\nb\nc".
    WCHAR* out = text;
    for (const WCHAR* in = text; *in; ++in) {
        if (*in == u'\r') {
            *out++ = u'\n';
            if (in[1] == u'\n')
                ++in;
        } else {
            *out++ = *in;
        }
    }
    *out = 0;
}

void CrToLf(WCHAR* text)
{
    ReplaceChar(text, u'\r', u'\n');
}

void LfToCrLfInPlace(WCHAR* buffer, INT size)
{
    if (!buffer || size <= 0)
        return;
    // Built apart from the buffer, since each added '\r' would otherwise overwrite units not yet
    // read.
    std::u16string result;
    for (const WCHAR* in = buffer; *in; ++in) {
        if (*in == u'\n')
            result += u'\r';
        result += *in;
    }
    // The size includes the terminator. "a\nb" grows to four units: with size 4 it is cut to
    // "a\r\n", and with size 3 the cut leaves "a\r", which becomes "a".
    if (result.size() >= static_cast<std::size_t>(size)) {
        result.resize(static_cast<std::size_t>(size) - 1);
        if (!result.empty() && result.back() == u'\r')
            result.pop_back(); // a line end is kept whole or not at all
    }
    std::memcpy(buffer, result.data(), result.size() * sizeof(WCHAR));
    buffer[result.size()] = 0;
}
