/*
 * Answers wildcard and anagram searches over the slots of one or both directions. The pattern is
 * normalised once, and each headword is brought to the same form and then matched against it or
 * compared by its sorted letters. A pattern without wildcards goes to the word index, and one that
 * starts with plain letters scans only the headwords near them. Each slot search writes local
 * entry numbers and a closing 0, and the caller turns the numbers into entry ids. The output array
 * must have room for kPatternResultMax ids, the closing 0 included.
 */
#include "engine/search/PatternSearch.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/files/EntryRecord.h"
#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "engine/text/Collation.h"
#include "engine/text/EngineText.h"
#include "engine/text/Wildcard.h"
#include "engine/user/UserDictionary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr char kFormatCode = 0x02;
constexpr std::size_t kFormatCodeLength = 3;
constexpr std::size_t kHeadwordReadSize = 1024;

// One character of engine text with its escape, and the cursor behind it.
std::string_view NextChar(std::string_view text, std::size_t& cursor)
{
    const std::size_t start = cursor;
    TextNextCharAdvance(text, cursor);
    return text.substr(start, cursor - start);
}

// A backslash, an accent mark and a letter (not a blank).
bool IsAccentEscape(std::string_view ch)
{
    return ch.size() == 3 && ch[0] == '\\' && TextAccentCode(ch[1]) != 0 && ch[2] != ' ';
}

char FoldedLetter(unsigned char byte)
{
    char mark = 0;
    return static_cast<char>(TextToLower(TextBaseLetter(byte, mark)));
}

// How a dictionary's entries are matched: the normalised pattern, or the anagram key.
struct Matcher {
    std::uint32_t flags;
    std::string pattern;
    // Filled only for an anagram search: the sorted letters of the pattern.
    std::string key;

    // The pattern is normalised as no candidate, so that a `*` at its end stays a wildcard.
    Matcher(std::uint32_t patternFlags, std::string_view text)
        : flags(patternFlags)
        , pattern(PatternNormalize(patternFlags, text, false))
    {
        if (IsAnagram())
            key = SortLetters(pattern, flags);
    }
    bool IsAnagram() const { return (flags & kPatternAnagram) != 0; }
    bool Matches(std::string_view headword) const
    {
        const std::string candidate = PatternNormalize(flags, headword, true);
        if (!IsAnagram())
            return MatchWildcard(candidate, pattern);
        // Sorting keeps the length: a word of another length is no anagram of the key.
        if (!(flags & kPatternLetterSets) && candidate.size() != key.size())
            return false;
        return SortLetters(candidate, flags) == key;
    }
};

// The headword of entry n, from the container's cache or read once into it; null when it cannot
// be read.
const char* CachedHeadword(LdContainer& container, std::uint32_t n, std::uint32_t flags)
{
    // The container owns the text, so the pointer returned stays good until its cache is cleared
    // or rebuilt.
    std::unique_ptr<char[]>& cached = container.headwordCache[n];
    if (cached)
        return cached.get();
    char text[kHeadwordReadSize];
    const int mode = (flags & kPatternHeadingMode) ? kEntrReadHeading : kEntrReadHeadword;
    const std::size_t length = EntrHeadword(container, n, text, sizeof text, mode);
    if (length == 0)
        return nullptr;
    // When memory runs out the entry counts as unreadable and the scan goes on without it.
    cached.reset(new (std::nothrow) char[length + 1]);
    if (!cached)
        return nullptr;
    std::memcpy(cached.get(), text, length + 1);
    return cached.get();
}

// A pattern without wildcards, answered by the word index: whatever its capitals, as a typed
// lookup finds a word (the index keys are folded, and only the capitals test tells "Bank" from
// "bank"); with exact characters, each headword found is then held to the pattern as a scan
// would hold it. The index may find more ids than are left.
int PlainPatternSearch(LdContainer& container, const char* pattern, const Matcher& matcher,
    std::uint32_t* out, std::size_t limit)
{
    std::uint32_t items[kLdMaxItemsFound];
    // A negative result is taken as nothing found.
    const int found
        = std::max(0, LdFindEntry(pattern, container, kAttributeCapitals, items, nullptr));
    std::size_t kept = 0;
    char headword[kHeadwordReadSize];
    for (int i = 0; i < found && kept < limit; ++i) {
        const std::uint32_t n = items[i];
        if (matcher.flags & kPatternExact) {
            const int mode
                = (matcher.flags & kPatternHeadingMode) ? kEntrReadHeading : kEntrReadHeadword;
            if (EntrHeadword(container, n, headword, sizeof headword, mode) == 0
                || !matcher.Matches(headword))
                continue;
        }
        out[kept++] = n;
    }
    // `kept` is at most `limit`, which the caller sets one below the capacity, so the 0 has its
    // place.
    out[kept] = 0;
    return static_cast<int>(kept);
}

// Searches one slot into `out`, after `count` ids; returns the new count.
int SearchSlot(DictionarySlot& slot, int direction, int slotNumber, const std::string& pattern,
    std::uint32_t flags, std::uint32_t* out, int count)
{
    // What is left after the earlier slots. This slot's first id takes the place of the 0 that
    // closed the previous one.
    const std::size_t capacity = kPatternResultMax - static_cast<std::size_t>(count);
    int found = 0;
    if (slot.kind == kSlotData && slot.data)
        found = PatternSearchIndex(*slot.data, pattern.c_str(), flags, out + count, capacity);
    else if (slot.kind == kSlotUser && slot.user)
        found = PatternSearchUser(*slot.user, pattern.c_str(), flags, out + count, capacity);
    // Only the part just written is converted; the ids before `count` are complete already.
    for (int i = count; i < count + found; ++i)
        out[i] = EntryIdMake(direction, slotNumber, out[i]);
    return count + found;
}

int SearchDirection(DictionarySet& set, int direction, std::uint32_t slotMask,
    const std::string& pattern, std::uint32_t flags, std::uint32_t* out, int count)
{
    for (int slotNumber = 0; slotNumber < kDictSlotsPerDirection; ++slotNumber) {
        if (slotMask != 0 && !(slotMask & (1u << slotNumber)))
            continue;
        // Stops when only the place for the closing 0 is left.
        if (static_cast<std::size_t>(count) + 1 >= kPatternResultMax)
            break;
        count = SearchSlot(
            *set.Slot(direction, slotNumber), direction, slotNumber, pattern, flags, out, count);
    }
    return count;
}

} // namespace

std::string PatternNormalize(std::uint32_t flags, std::string_view text, bool candidate)
{
    text = text.substr(0, std::min(text.size(), kPatternNormalizedMax - 1));
    std::string result;
    result.reserve(text.size());
    for (std::size_t cursor = 0; cursor < text.size();) {
        const std::string_view ch = NextChar(text, cursor);
        // Separators are dropped before any folding, so "ice-cream" and "ice cream" both become
        // "icecream".
        if ((flags & kPatternNoSeparators) && (ch == "-" || ch == " "))
            continue;
        if (flags & kPatternExact)
            result += ch;
        else if (IsAccentEscape(ch))
            result += static_cast<char>(TextToLower(static_cast<unsigned char>(ch[2])));
        else if (ch.size() == 1)
            result += FoldedLetter(static_cast<unsigned char>(ch[0]));
        else
            result += ch;
    }
    if (!candidate)
        return result;
    // The `*` goes first, because it may stand behind a format code and hide it from the next
    // test.
    if (!result.empty() && result.back() == '*')
        result.pop_back();
    // Cuts the code byte and the three bytes after it. "bank", the code, three bytes and a `*`
    // make 9 bytes; without the `*` they are 8, the code is found at index 4, and "bank" is left.
    if (result.size() >= kFormatCodeLength + 1
        && result[result.size() - kFormatCodeLength - 1] == kFormatCode)
        result.resize(result.size() - kFormatCodeLength - 1);
    return result;
}

std::string SortLetters(std::string_view word, std::uint32_t flags)
{
    std::string sorted(word);
    // Sorted in place, which brings equal characters together; the loop below depends on that to
    // drop repeats by looking only at the previous character. "letter" keeps one e and one t.
    TextSortLetters(sorted.data());
    if (!(flags & kPatternLetterSets))
        return sorted;
    std::string distinct;
    std::string_view last;
    for (std::size_t cursor = 0; cursor < sorted.size();) {
        const std::string_view ch = NextChar(sorted, cursor);
        if (ch != last)
            distinct += ch;
        last = ch;
    }
    return distinct;
}

char FirstLetterKey(std::string_view word)
{
    // Leading hyphens, blanks and apostrophes are passed over. A word made of nothing else gives
    // 0, which a scan takes as having no stop letter.
    std::size_t at = word.find_first_not_of("- '");
    if (at == std::string_view::npos)
        return 0;
    std::size_t cursor = at;
    const std::string_view ch = NextChar(word, cursor);
    if (IsAccentEscape(ch))
        return static_cast<char>(TextToLower(static_cast<unsigned char>(ch[2])));
    return FoldedLetter(static_cast<unsigned char>(word[at]));
}

int PatternSearchIndex(LdContainer& container, const char* pattern, std::uint32_t flags,
    std::uint32_t* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    // One place is kept for the closing 0; a capacity of 1 therefore gives an empty list.
    const std::size_t limit = capacity - 1;
    const Matcher matcher(flags, pattern ? pattern : "");
    std::uint32_t start = 1;
    char stopLetter = 0;
    if (!matcher.IsAnagram()) {
        // An anagram can begin with any letter, so it gets neither a prefix nor a stop letter and
        // the scan covers entry 1 to the last.
        const std::size_t wild = matcher.pattern.find_first_of("*?[]");
        if (wild == std::string::npos)
            return PlainPatternSearch(container, pattern ? pattern : "", matcher, out, limit);
        // For "ba*k" the scan starts at the nearest place of "ba" and ends at the first headword
        // whose first letter is not b. A pattern that begins with a wildcard, or a prefix without
        // a place in the index, keeps the full scan.
        if (wild > 0) {
            const std::string prefix = matcher.pattern.substr(0, wild);
            std::uint32_t item = 0;
            if (LdFindNearest(prefix.c_str(), container, item) && item > 0) {
                start = item;
                stopLetter = FirstLetterKey(prefix);
            }
        }
    }
    const std::uint32_t entryCount = container.entryCount; // capped by LdOpen
    // One cache place for each entry. It is sized on the first scan, and later scans find the
    // headwords already read.
    if (container.headwordCache.size() != entryCount) {
        try {
            container.headwordCache.resize(entryCount);
        } catch (const std::bad_alloc&) {
            // An empty cache no longer matches the entry count, so the next search tries to make
            // it again.
            container.headwordCache = std::vector<std::unique_ptr<char[]>>();
            out[0] = 0;
            return 0;
        }
    }
    std::size_t count = 0;
    for (std::uint32_t n = start; n < entryCount && count < limit; ++n) {
        const char* headword = CachedHeadword(container, n, flags);
        if (!headword)
            continue;
        // Ending here, rather than skipping, relies on headwords with the same first letter
        // standing together.
        if (stopLetter != 0 && FirstLetterKey(headword) != stopLetter)
            break;
        if (matcher.Matches(headword))
            out[count++] = n;
    }
    out[count] = 0;
    return static_cast<int>(count);
}

int PatternSearchUser(const UserDictionary& dictionary, const char* pattern, std::uint32_t flags,
    std::uint32_t* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    const Matcher matcher(flags, pattern ? pattern : "");
    std::size_t count = 0;
    char headword[kHeadwordReadSize];
    // Item numbers run from 1 to ItemCount() inclusive. There is no index to narrow the scan, so a
    // plain pattern is matched item by item too.
    for (std::uint32_t number = 1; number <= dictionary.ItemCount() && count + 1 < capacity;
         ++number) {
        if (dictionary.Item(number)->flags & kUserItemDeleted)
            continue;
        UsrGetHeadword(dictionary, number, headword, sizeof headword);
        if (matcher.Matches(headword))
            out[count++] = number;
    }
    out[count] = 0;
    return static_cast<int>(count);
}

int WildAnagSearch(const PatternSearchScope& scope, std::u16string_view pattern, std::uint32_t* out,
    std::uint32_t flags)
{
    if (!out)
        return 0;
    out[0] = 0;
    DictionarySet* set = DictGetSet(scope.setIndex);
    if (!set || scope.direction < 0 || scope.direction > 1)
        return 0;
    // The fallback to the other direction needs bit 0 of the search flags and two different
    // languages.
    const bool secondAllowed = (scope.searchFlags & 1) && std::strcmp(set->lang1, set->lang2) != 0;
    const std::string text = EngineTextFromWide(pattern, kPatternTextMax);
    int count = SearchDirection(*set, scope.direction, scope.slotMask, text, flags, out, 0);
    // The other direction is searched when the caller asks for both, whatever the languages, or as
    // the fallback when the first found nothing. Its ids go behind those of the first, in the same
    // array and under the same limit.
    if ((flags & kPatternBothDirections) || (count == 0 && secondAllowed))
        count = SearchDirection(*set, 1 - scope.direction, scope.slotMask, text, flags, out, count);
    out[count] = 0;
    return count;
}
