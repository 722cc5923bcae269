/*
 * Orders words and makes capitals by converting UTF-16 to engine text and letting the engine's
 * hooks do the table work. A comparison installs the ignore set, builds a sort key for each word,
 * walks the keys at two levels and finally falls back on character counts. The ignore set is
 * global engine state and stays installed afterwards. Missing hooks are tolerated: comparison then
 * rests on the counts, and the capitals functions leave the text alone.
 */
#include "framework/base/TextCollation.h"

#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextEncoding.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kIgnoreSetBytes = 16;
constexpr int kLevelPrimary = 1;
constexpr int kLevelSecondary = 2;

// Reads one weight from each key per step; the first difference decides. A weight of 0 marks the
// end of a key, so a key that runs out first sorts before one with a positive weight left.
int CompareAtLevel(const std::string& a, const std::string& b, int options)
{
    const EngineHooks& hooks = GetEngineHooks();
    const char* cursorA = a.c_str();
    const char* cursorB = b.c_str();
    // Every unit moves a cursor on, so the walk ends within the longer key.
    for (std::size_t step = 0; step <= a.size() + b.size(); ++step) {
        const int weightA = hooks.nextCollationUnit(&cursorA, options);
        const int weightB = hooks.nextCollationUnit(&cursorB, options);
        if (weightA != weightB)
            return weightA < weightB ? -1 : 1;
        if (weightA == 0)
            break;
    }
    return 0;
}

} // namespace

void SetCollationIgnoreChars(const char* set)
{
    const EngineHooks& hooks = GetEngineHooks();
    if (!hooks.setCollationIgnoreChars)
        return;
    // The array is zeroed and one byte longer than strncpy may fill, so a set of 16 or more bytes
    // still ends in a terminator.
    char copy[kIgnoreSetBytes + 1] = {};
    if (set)
        std::strncpy(copy, set, kIgnoreSetBytes);
    hooks.setCollationIgnoreChars(copy);
}

INT CollateCompareNarrow(const char* a, const char* b, const char* ignoreSet)
{
    // A null text sorts before any other and two nulls are equal. These returns come before the
    // ignore set is installed, so they leave the engine's setting unchanged.
    if (!b)
        return a ? 1 : 0;
    if (!a)
        return -1;
    SetCollationIgnoreChars(ignoreSet);
    const EngineHooks& hooks = GetEngineHooks();
    if (hooks.makeSortKey && hooks.nextCollationUnit) {
        const std::string keyA = hooks.makeSortKey(a);
        const std::string keyB = hooks.makeSortKey(b);
        if (const int order = CompareAtLevel(keyA, keyB, kLevelSecondary))
            return order;
        if (const int order = CompareAtLevel(keyA, keyB, kLevelPrimary))
            return order;
    }
    // Reached on equal weights or without the key hooks. With '-' in the set, "re-do" and "redo"
    // both count 4 and compare equal.
    const INT countA = CountCharsNotInSetA(a, ignoreSet);
    const INT countB = CountCharsNotInSetA(b, ignoreSet);
    return countA < countB ? -1 : countA > countB ? 1 : 0;
}

INT CollateCompareIgnoring(const WCHAR* a, const WCHAR* b)
{
    const KvNarrowText narrowA(WideToNarrowAlloc(a, nullptr, kEncodingEngine));
    const KvNarrowText narrowB(WideToNarrowAlloc(b, nullptr, kEncodingEngine));
    char set[kIgnoreSetBytes + 1];
    WideToNarrow(kInsignificantChars, set, sizeof set, kEncodingEngine);
    return CollateCompareNarrow(narrowA.get(), narrowB.get(), set);
}

INT CountCharsNotInSetA(const char* text, const char* set)
{
    if (!text)
        return 0;
    const std::string_view chars = set ? std::string_view(set) : std::string_view();
    INT count = 0;
    for (const char* at = text; *at; ++at) {
        if (chars.find(*at) == chars.npos)
            ++count;
    }
    return count;
}

INT CountSignificantChars(const WCHAR* text)
{
    const std::u16string_view chars(kInsignificantChars);
    INT count = 0;
    for (const WCHAR unit : WideView(text)) {
        if (chars.find(unit) == chars.npos)
            ++count;
    }
    return count;
}

void TextUpperAll(char* text)
{
    const EngineHooks& hooks = GetEngineHooks();
    if (text && hooks.upperInPlace)
        hooks.upperInPlace(text);
}

void WideToUpper(WCHAR* text)
{
    const EngineHooks& hooks = GetEngineHooks();
    if (!text || !*text || !hooks.encodeChar || !hooks.toWide)
        return;
    const KvNarrowText narrow(WideToNarrowAlloc(text, nullptr, kEncodingEngine));
    if (!narrow)
        return;
    TextUpperAll(narrow.get());
    // The old length plus its terminator bounds the write back, so the result stays inside the
    // space the text already used.
    const std::size_t length = WideLength(text);
    NarrowToWide(narrow.get(), text, static_cast<INT>(length + 1), kEncodingEngine);
}
