/*
 * Provides small ASCII-based replacements for the engine's text functions, handed out together by
 * Hooks(). EncodeChar and ToWide convert between wide text and a narrow form with backslash
 * escapes, and UpperInPlace works on that narrow form. For collation, SetIgnore stores the
 * characters that SortKey drops, and NextUnit turns a text into weights one by one.
 */
#include "tests/framework/base/FakeEngine.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace fakeengine {
namespace {

// Shared by all users of the hooks; it keeps its value until the next SetIgnore, as Hooks() does
// not clear it.
std::string g_ignoreSet;

char* EncodeChar(char* out, WCHAR ch, char* end)
{
    char scratch[8];
    int length;
    if (ch == u'\\')
        length = std::snprintf(scratch, sizeof scratch, "\\\\");
    else if (ch < 128)
        length = std::snprintf(scratch, sizeof scratch, "%c", static_cast<char>(ch));
    else
        length = std::snprintf(scratch, sizeof scratch, "\\u%04x", static_cast<unsigned>(ch));
    // Copying stops at end, and no terminator is written.
    for (int i = 0; i < length && out < end; ++i)
        *out++ = scratch[i];
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void ToWide(const char* in, WCHAR* out, WCHAR* end)
{
    if (out >= end)
        return;
    // One unit stays reserved for the terminator.
    while (*in && out + 1 < end) {
        if (in[0] == '\\' && in[1] == '\\') {
            *out++ = u'\\';
            in += 2;
            continue;
        }
        if (in[0] == '\\' && in[1] == 'u') {
            unsigned value = 0;
            int digits = 0;
            // Takes up to four hex digits and stops early at the text's end, since HexValue gives
            // -1 for the zero byte. For 00e9 the value is 14 * 16 + 9 = 233.
            for (; digits < 4 && HexValue(in[2 + digits]) >= 0; ++digits)
                value = value * 16 + static_cast<unsigned>(HexValue(in[2 + digits]));
            in += 2 + digits;
            // A zero value is dropped, as it would end the wide text early.
            if (value != 0)
                *out++ = static_cast<WCHAR>(value);
            continue;
        }
        *out++ = static_cast<unsigned char>(*in++);
    }
    *out = 0;
}

void UpperInPlace(char* text)
{
    for (; *text; ++text) {
        // The character after a backslash is skipped, so the u of an escape stays small and ToWide
        // still recognises it. Its hex digits may become capitals, which HexValue accepts.
        if (*text == '\\' && text[1]) {
            ++text;
            continue;
        }
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 32);
    }
}

void SetIgnore(const char* set)
{
    g_ignoreSet.assign(set, strnlen(set, 16));
}

std::string SortKey(const char* word)
{
    std::string key;
    for (; *word; ++word) {
        if (*word != '.' && g_ignoreSet.find(*word) == std::string::npos)
            key += *word;
    }
    return key;
}

int NextUnit(const char** cursor, int options)
{
    const char c = **cursor;
    if (!c)
        return 0;
    ++*cursor;
    const bool capital = c >= 'A' && c <= 'Z';
    const int small = capital ? c + 32 : c;
    // Multiplying by 4 leaves room below the letter for the case bit: a gives 388, A gives 389
    // with option bit 2 set and 388 without, and b gives 392.
    return small * 4 + ((options & 2) && capital ? 1 : 0);
}

} // namespace

EngineHooks Hooks()
{
    EngineHooks hooks;
    hooks.encodeChar = EncodeChar;
    hooks.toWide = ToWide;
    hooks.upperInPlace = UpperInPlace;
    hooks.setCollationIgnoreChars = SetIgnore;
    hooks.makeSortKey = SortKey;
    hooks.nextCollationUnit = NextUnit;
    return hooks;
}

} // namespace fakeengine
