#include "engine/text/Wildcard.h"

#include "engine/text/TextEscape.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr char kStar = '*';
constexpr char kAnyChar = '?';
constexpr char kSetOpen = '[';
constexpr char kSetClose = ']';
constexpr char kSetNegate = '!';
constexpr char kSetRange = '-';
constexpr char kLiteral = '|';

// How the word is walked: by characters with their escapes, or by bytes.
using CharEnd = std::size_t (*)(std::string_view word, std::size_t position);

std::size_t EngineCharEnd(std::string_view word, std::size_t position)
{
    std::size_t cursor = position;
    TextNextCharAdvance(word, cursor);
    return cursor;
}

std::size_t ByteEnd(std::string_view word, std::size_t position)
{
    return position < word.size() ? position + 1 : position;
}

// The end of the set that opens at `open` (the position of its closing "]"), or npos when the set
// is not closed, in which case the "[" is a plain byte.
std::size_t SetClose(std::string_view pattern, std::size_t open)
{
    std::size_t at = open + 1;
    if (at < pattern.size() && pattern[at] == kSetNegate)
        ++at;
    while (at < pattern.size()) {
        if (pattern[at] == kSetClose)
            return at;
        at += pattern[at] == kLiteral ? 2 : 1;
    }
    return std::string_view::npos;
}

// One member of a set: a byte, escaped or not. Moves `at` behind it.
signed char SetMember(std::string_view pattern, std::size_t& at, std::size_t close)
{
    if (pattern[at] == kLiteral && at + 1 < close)
        ++at;
    return static_cast<signed char>(pattern[at++]);
}

// Tests `byte` against the set between `open` and `close`.
bool InSet(std::string_view pattern, std::size_t open, std::size_t close, char byte)
{
    std::size_t at = open + 1;
    bool negated = false;
    if (pattern[at] == kSetNegate) {
        negated = true;
        ++at;
    }
    const auto value = static_cast<signed char>(byte);
    bool found = false;
    while (at < close && !found) {
        const signed char low = SetMember(pattern, at, close);
        signed char high = low;
        if (at + 1 < close && pattern[at] == kSetRange) { // a "-" just before "]" is plain
            ++at;
            high = SetMember(pattern, at, close);
        }
        found = low <= value && value <= high;
    }
    return found != negated;
}

// Pattern items between stars: each is "?", a set, or a literal byte.
enum class ItemKind { AnyChar, Set, Literal };

struct Item {
    ItemKind kind;
    std::size_t begin; // for a set: the "["; for a literal: the byte itself
    std::size_t close; // for a set: its "]"
};

Item ReadItem(std::string_view pattern, std::size_t at)
{
    if (pattern[at] == kAnyChar)
        return {ItemKind::AnyChar, at, at};
    if (pattern[at] == kSetOpen) {
        const std::size_t close = SetClose(pattern, at);
        if (close != std::string_view::npos)
            return {ItemKind::Set, at, close};
    }
    if (pattern[at] == kLiteral && at + 1 < pattern.size())
        return {ItemKind::Literal, at + 1, at + 1};
    return {ItemKind::Literal, at, at};
}

std::size_t ItemEnd(const Item& item)
{
    return item.kind == ItemKind::Set ? item.close + 1 : item.begin + 1;
}

class Matcher {
public:
    Matcher(std::string_view word, std::string_view pattern, CharEnd charEnd)
        : m_word(word)
        , m_pattern(pattern)
        , m_charEnd(charEnd)
    {
    }

    bool Run();

private:
    struct Segment {
        std::size_t patternBegin; // first item after the star run
        std::size_t patternEnd; // next star or the pattern's end
    };

    // Matches the segment's items from word position `at`; on success moves `at` behind them.
    bool MatchSegment(const Segment& segment, std::size_t& at) const;
    bool StartsAt(const Segment& segment, std::size_t at) const;
    void SplitPattern();

    std::string_view m_word;
    std::string_view m_pattern;
    CharEnd m_charEnd;
    std::vector<Segment> m_segments; // [0] before the first star, [s] after star run s
};

void Matcher::SplitPattern()
{
    std::size_t at = 0;
    std::size_t begin = 0;
    while (at < m_pattern.size()) {
        if (m_pattern[at] == kStar) {
            m_segments.push_back({begin, at});
            while (at < m_pattern.size() && m_pattern[at] == kStar)
                ++at;
            begin = at;
            continue;
        }
        at = ItemEnd(ReadItem(m_pattern, at));
    }
    m_segments.push_back({begin, m_pattern.size()});
}

bool Matcher::MatchSegment(const Segment& segment, std::size_t& at) const
{
    std::size_t item = segment.patternBegin;
    while (item < segment.patternEnd) {
        const Item current = ReadItem(m_pattern, item);
        if (at >= m_word.size())
            return false;
        switch (current.kind) {
        case ItemKind::AnyChar:
            at = m_charEnd(m_word, at);
            break;
        case ItemKind::Set:
            if (!InSet(m_pattern, current.begin, current.close, m_word[at]))
                return false;
            ++at;
            break;
        case ItemKind::Literal:
            if (m_word[at] != m_pattern[current.begin])
                return false;
            ++at;
            break;
        }
        item = ItemEnd(current);
    }
    return true;
}

// Whether a star may hand over to `segment` at word position `at`: before a literal only where
// that byte stands; before "?" or a set everywhere, the end included; an empty last segment only
// at the end of the word.
bool Matcher::StartsAt(const Segment& segment, std::size_t at) const
{
    if (segment.patternBegin == segment.patternEnd)
        return at == m_word.size();
    const Item first = ReadItem(m_pattern, segment.patternBegin);
    if (first.kind != ItemKind::Literal)
        return true;
    return at < m_word.size() && m_word[at] == m_pattern[first.begin];
}

bool Matcher::Run()
{
    SplitPattern();
    std::size_t at = 0;
    if (!MatchSegment(m_segments[0], at))
        return false;
    const std::size_t starRuns = m_segments.size() - 1;
    if (starRuns == 0)
        return at == m_word.size();

    // A star run entered at some word position tries its segment at that position and at every
    // character boundary after it. Once a position has been walked for a star run, every later
    // entry that reaches it would repeat the same tries, which all failed, so the walk stops there.
    // This turns the backtracking search into a reachability walk over (star run, position) pairs.
    const std::size_t width = m_word.size() + 1;
    std::vector<bool> walked(starRuns * width, false);
    struct Entry {
        std::size_t starRun; // 1-based: the segment that follows it has the same number
        std::size_t position;
    };
    std::vector<Entry> pending {{1, at}};
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        const Segment& segment = m_segments[entry.starRun];
        const bool isLast = entry.starRun == starRuns;
        std::size_t position = entry.position;
        while (true) {
            const std::size_t cell = (entry.starRun - 1) * width + position;
            if (walked[cell])
                break;
            walked[cell] = true;
            std::size_t after = position;
            if (StartsAt(segment, position) && MatchSegment(segment, after)) {
                if (isLast) {
                    if (after == m_word.size())
                        return true;
                } else {
                    pending.push_back({entry.starRun + 1, after});
                }
            }
            if (position >= m_word.size())
                break;
            position = m_charEnd(m_word, position);
        }
    }
    return false;
}

} // namespace

char TextNextCharAdvance(std::string_view text, std::size_t& cursor)
{
    if (cursor >= text.size())
        return 0;
    const char byte = text[cursor];
    const TextChar read = TextReadChar(text.data() + cursor, text.size() - cursor);
    cursor += std::max<std::size_t>(read.length, 1); // an embedded zero byte is one byte
    return byte;
}

bool MatchWildcard(std::string_view word, std::string_view pattern)
{
    return Matcher(word, pattern, EngineCharEnd).Run();
}

bool MatchFileMask(std::string_view name, std::string_view mask)
{
    return Matcher(name, mask, ByteEnd).Run();
}
