#include "engine/search/FullTextQuery.h"

#include "engine/dict/DictionarySet.h"
#include "engine/files/FtxFormat.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextIndex.h"
#include "engine/search/QueryText.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

const std::array<FtxPartName, 22> FtxPartNames {{
    {"entr", 0},
    {"tran", 1},
    {"desc", 2},
    {"note", 3},
    {"user", 4},
    {"col1", 5},
    {"col2", 6},
    {"smp1", 7},
    {"smp2", 8},
    {"spec", 9},
    {"thes", 10},
    {"link", 11},
    {"morf", 16},
    {"form", 17},
    {"styl", 18},
    {"emp1", 24},
    {"emp2", 25},
    {"emp3", 26},
    {"emp4", 27},
    {"emp5", 28},
    {"emp6", 29},
    {"emp7", 30},
}};

namespace {

inline constexpr std::size_t kRestrictionBuffer = 2 * (kQueryEngineTextMax + 2);

struct Token {
    std::string_view text;
    char op = 0;
    int distance = 0;
};

bool IsBinary(char op)
{
    switch (op) {
    case '+':
    case '-':
    case '&':
    case '|':
    case 'N':
    case '_':
        return true;
    default:
        return false;
    }
}

// A token list: a query's few tokens in place, more in a list of their own.
class TokenList {
public:
    TokenList() = default;
    TokenList(const TokenList&) = delete;
    TokenList& operator=(const TokenList&) = delete;
    void push_back(const Token& token)
    {
        if (m_count < m_few.size() && m_many.empty()) {
            m_few[m_count++] = token;
            return;
        }
        if (m_many.empty())
            m_many.assign(m_few.begin(), m_few.end());
        m_many.push_back(token);
        ++m_count;
    }
    // Only ever shrinks the list.
    void resize(std::size_t count)
    {
        m_count = count;
        if (!m_many.empty())
            m_many.resize(count);
    }
    std::size_t size() const { return m_count; }
    Token& operator[](std::size_t i) { return Data()[i]; }
    const Token& operator[](std::size_t i) const { return Data()[i]; }
    operator std::span<const Token>() const { return {Data(), m_count}; }

private:
    Token* Data() { return m_many.empty() ? m_few.data() : m_many.data(); }
    const Token* Data() const { return m_many.empty() ? m_few.data() : m_many.data(); }
    std::array<Token, 16> m_few;
    std::vector<Token> m_many;
    std::size_t m_count = 0;
};

// Appends the tokens of a token list (ended by an empty token).
void TokensOf(std::span<const char> list, TokenList& tokens)
{
    std::size_t at = 0;
    while (at < list.size() && list[at] != 0) {
        const char* start = list.data() + at;
        const std::size_t length = strnlen(start, list.size() - at);
        if (at + length == list.size())
            break; // an unterminated token is no token
        Token token;
        token.text = std::string_view(start, length);
        token.op = FtxNextOperator(start, token.distance); // the token ends at its zero
        tokens.push_back(token);
        at += length + 1;
    }
}

// Drops binary operators that lack an operand (a stop word took it, or it stands at an edge)
// and checks what the evaluator relies on: paired parentheses, "@" between a word or ")" and a
// part name, no empty group, at least one word.
int CheckTokens(TokenList& tokens)
{
    // Kept in place: what is kept never passes the token looked at.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token token = tokens[i];
        if (IsBinary(token.op)) {
            const bool leftOk
                = kept > 0 && (tokens[kept - 1].op == '$' || tokens[kept - 1].op == ')');
            const bool rightOk
                = i + 1 < tokens.size() && (tokens[i + 1].op == '$' || tokens[i + 1].op == '(');
            if (!leftOk || !rightOk)
                continue;
        }
        tokens[kept++] = token;
    }
    tokens.resize(kept);
    int depth = 0;
    int words = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const char op = tokens[i].op;
        if (op == '(') {
            ++depth;
            if (i + 1 < tokens.size() && tokens[i + 1].op == ')')
                return kFtxErrorEmptyGroup;
        } else if (op == ')' && --depth < 0) {
            return kFtxErrorParentheses;
        } else if (op == '@') {
            const bool before = i > 0 && (tokens[i - 1].op == '$' || tokens[i - 1].op == ')');
            if (!before || i + 1 == tokens.size() || tokens[i + 1].op != '$')
                return kFtxErrorPartName;
            ++i; // the part name is no word to search
        } else if (op == '$') {
            ++words;
        }
    }
    if (depth != 0)
        return kFtxErrorParentheses;
    return words == 0 ? kFtxErrorNoWord : kFtxErrorNone;
}

using WordLists = FtxWordLists;

struct Evaluation {
    DictContext& context;
    int direction;
    std::span<const Token> tokens;
    std::size_t at = 0;
    // The hits of the words, by token, when they were read ahead (see ReadConjunction).
    std::vector<std::optional<std::vector<FtxHit>>> readAhead;
    // Sorted entry ids: only the hits of these entries are read (null: all).
    const std::vector<std::uint32_t>* entries = nullptr;
    // Without `entries`: a conjunction's words keep only the hits of the entries up to this id
    // (see ConjunctionHitsUpTo).
    std::uint32_t last = UINT32_MAX;
    // The words' lists in this direction when they were looked up already (null: looked up here).
    const WordLists* lists = nullptr;
    // By token (a bit each): a common word that ReadConjunction left to be read where the
    // evaluation joins it, only in the entries of what it is joined to (see ReadBeside).
    std::uint64_t beside = 0;
    // The lists ReadConjunction looked up itself, kept for the words read later.
    WordLists looked {};

    char Op() const { return at < tokens.size() ? tokens[at].op : 0; }
};

// Restores a value on every exit.
template <typename T> class Restore {
public:
    explicit Restore(T& value)
        : m_value(value)
        , m_saved(value)
    {
    }
    ~Restore() { m_value = m_saved; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_value;
    T m_saved;
};

// Finds entry ids in sorted `entries`, for ids asked mostly in ascending order (those of a hit
// list, or of a few runs of one): each search goes on from where the one before stopped, and an
// id below that place is looked up from the start again.
class EntryCursor {
public:
    explicit EntryCursor(std::span<const std::uint32_t> entries)
        : m_entries(entries)
    {
    }
    // The place of `entry` in the entries; their size when they lack it.
    std::size_t Find(std::uint32_t entry)
    {
        const std::size_t size = m_entries.size();
        if (m_at > 0 && entry <= m_entries[m_at - 1]) {
            m_at = static_cast<std::size_t>(
                std::lower_bound(m_entries.begin(), m_entries.begin() + m_at, entry)
                - m_entries.begin());
        }
        while (m_at < size && m_entries[m_at] < entry)
            ++m_at;
        return m_at < size && m_entries[m_at] == entry ? m_at : size;
    }
    bool Holds(std::uint32_t entry) { return Find(entry) != m_entries.size(); }

private:
    std::span<const std::uint32_t> m_entries;
    std::size_t m_at = 0;
};

// Keeps of sorted `entries` those that `hits` (in any order) name; `named` is work storage.
void KeepEntriesNamed(std::vector<std::uint32_t>& entries, const FtxHits& hits,
    std::vector<std::uint8_t>& named)
{
    named.assign(entries.size(), 0);
    EntryCursor cursor(entries);
    for (const FtxHit& hit : hits) {
        const std::size_t at = cursor.Find(hit.entry);
        if (at < entries.size())
            named[at] = 1;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (named[i])
            entries[kept++] = entries[i];
    }
    entries.resize(kept);
}

// The storage of one of the context's work lists (DictContext::ftxWork), lent emptied to `list`
// while a step of the evaluation runs and given back when the step ends, unless it grew past
// 1 KiB: the lists together keep a few KiB beyond a query at most. A step that runs within
// another finds the list lent already and makes its own.
inline constexpr std::size_t kKeptWorkBytes = 1024;
template <typename T> class Lent {
public:
    Lent(std::vector<T>& home, std::vector<T>& list)
        : m_home(home)
        , m_list(list)
    {
        m_list.swap(m_home);
        m_list.clear();
    }
    ~Lent()
    {
        if (m_list.capacity() * sizeof(T) <= kKeptWorkBytes) {
            m_list.clear();
            m_list.swap(m_home);
        }
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

private:
    std::vector<T>& m_home;
    std::vector<T>& m_list;
};

// The context's spot set (DictContext::ftxWork), lent while a read runs as Lent lends a list:
// given back when it was never made room for more spots than a work list's bytes hold.
inline constexpr std::size_t kKeptSpots = kKeptWorkBytes / (2 * sizeof(FtxSpot));
class LentSpots {
public:
    explicit LentSpots(FtxWorkLists& work)
        : m_work(work)
        , m_spots(std::move(work.spots))
    {
        work.spots = FtxSpots {};
    }
    ~LentSpots()
    {
        if (m_widest <= kKeptSpots)
            m_work.spots = std::move(m_spots);
    }
    LentSpots(const LentSpots&) = delete;
    LentSpots& operator=(const LentSpots&) = delete;
    // Empties the set, with room for `count` spots (FtxSpots::Reset).
    void Reset(std::size_t count)
    {
        m_widest = std::max(m_widest, count);
        m_spots.Reset(count);
    }
    FtxSpots& operator*() { return m_spots; }

private:
    FtxWorkLists& m_work;
    FtxSpots m_spots;
    std::size_t m_widest = 0;
};

// Spare hit lists (DictContext::ftxWork): the storage of the lists an evaluation drops, taken by
// the lists it makes next (the hits a word reads, what an operator writes), so that a query of a
// few words over a few entries makes none. Only a few lists of a work list's bytes are kept.
inline constexpr std::size_t kKeptHitLists = 8;

// A spare list, emptied; a list without storage when there is none.
FtxHits TakeHitList(FtxWorkLists& work)
{
    if (work.hitLists.empty())
        return {};
    FtxHits list = std::move(work.hitLists.back());
    work.hitLists.pop_back();
    return list;
}

// Keeps the storage of a list that is not read again among the spare ones, when there is room.
void GiveHitList(FtxWorkLists& work, FtxHits&& list)
{
    const std::size_t capacity = list.capacity();
    if (capacity == 0 || capacity * sizeof(FtxHit) > kKeptWorkBytes
        || work.hitLists.size() >= kKeptHitLists)
        return;
    if (work.hitLists.capacity() == 0)
        work.hitLists.reserve(kKeptHitLists);
    list.clear();
    work.hitLists.push_back(std::move(list));
}

// `joined`, made of `hits` and `right`, takes the place of `hits`; their storage is kept among
// the spare lists.
void Replace(FtxWorkLists& work, FtxHits& hits, FtxHits&& right, FtxHits&& joined)
{
    GiveHitList(work, std::move(right));
    GiveHitList(work, std::move(hits));
    hits = std::move(joined);
}

void SortHits(FtxHits& hits, unsigned options)
{
    FtxStableSortHits(hits.begin(), hits.end(), options);
}

FtxHits FtxParseExpression(Evaluation& e);

// The part restriction that follows the primary at the cursor, if any.
void FtxPartLookahead(Evaluation& e)
{
    std::size_t next = e.at + 1;
    if (e.Op() == '(') {
        while (next < e.tokens.size() && e.tokens[next].op != ')')
            ++next;
        ++next;
    }
    if (next + 1 < e.tokens.size() && e.tokens[next].op == '@')
        e.context.partMask = 1u << FtxPartNameCategory(e.tokens[next + 1].text);
}

// The ids whose posting lists hold a word's hits: its headwords and its full-text index words.
// `word` is a token's text, which its zero ends.
// `ids` is emptied first, its storage kept.
void WordListIds(Evaluation& e, std::string_view word, std::vector<std::uint32_t>& ids)
{
    ids.clear();
    Restore<std::uint32_t> flags(e.context.searchFlags);
    e.context.searchFlags |= kSearchFullTextIndex;
    SlotsFindWord(e.context, kSlotsAll, e.direction, 0, word.data(), ids, kFtxIdsPerWord);
}

std::vector<std::uint32_t> WordListIds(Evaluation& e, std::string_view word)
{
    std::vector<std::uint32_t> ids;
    WordListIds(e, word, ids);
    return ids;
}

// The context's word lists of one direction (DictContext::ftxWork), lent to `lists` while a
// lookup's evaluation runs as Lent lends a list: given back when the ids they hold room for fit
// in a few work lists' bytes.
class LentWordLists {
public:
    LentWordLists(WordLists& home, WordLists& lists)
        : m_home(home)
        , m_lists(lists)
    {
        m_lists.ids.swap(m_home.ids);
        m_lists.bytes.swap(m_home.bytes);
    }
    ~LentWordLists()
    {
        std::size_t bytes = m_lists.ids.capacity() * sizeof(std::vector<std::uint32_t>)
            + m_lists.bytes.capacity() * sizeof(std::size_t);
        for (const std::vector<std::uint32_t>& ids : m_lists.ids)
            bytes += ids.capacity() * sizeof(std::uint32_t);
        if (bytes <= kKeptWordListBytes) {
            m_lists.ids.swap(m_home.ids);
            m_lists.bytes.swap(m_home.bytes);
        }
    }
    LentWordLists(const LentWordLists&) = delete;
    LentWordLists& operator=(const LentWordLists&) = delete;

private:
    // The lists of a query of a few words, each of a few hundred ids.
    static constexpr std::size_t kKeptWordListBytes = 8 * kKeptWorkBytes;
    WordLists& m_home;
    WordLists& m_lists;
};

// The hits of a word's lists, sorted by entry and within an entry by part.
FtxHits ReadWordHits(DictionarySet& set, Evaluation& e, std::span<const std::uint32_t> ids,
    const std::vector<std::uint32_t>* entries = nullptr, const FtxSpots* spots = nullptr)
{
    FtxHits hits = FtxReadHits(
        set, e.context, ids, entries, spots, UINT32_MAX, 0, TakeHitList(e.context.ftxWork));
    SortHits(hits, kFtxSortParts);
    return hits;
}

FtxHits FindWordHits(Evaluation& e, std::string_view word)
{
    if (e.at < e.readAhead.size() && e.readAhead[e.at])
        return std::move(*e.readAhead[e.at]);
    DictionarySet* set = DictGetSet(e.context.setIndex);
    if (!set)
        return {};
    if (e.lists)
        return ReadWordHits(*set, e, e.lists->ids[e.at], e.entries);
    return ReadWordHits(*set, e, WordListIds(e, word), e.entries);
}

// The spots where the hits of the word at token `word` can count in its phrase, from the hits
// of the phrase's words read already; false when they tell nothing. The k-th word of a phrase
// (k > 1) is joined to what the words before it kept, at 1 to k - 1 positions after one of
// their hits, so a hit of it elsewhere is never kept and makes no hit before it kept; the first
// word's hits are kept only with a hit of the second word one position after them.
bool PhraseSpots(const Evaluation& e, std::size_t word, std::size_t wordPairs, std::size_t entries,
    LentSpots& lent)
{
    FtxSpots& spots = *lent;
    const auto read = [&e](std::size_t token) {
        return token < e.tokens.size() && e.tokens[token].op == '$' && e.readAhead[token];
    };
    std::size_t first = word;
    while (first > 0 && e.tokens[first - 1].op == '$')
        --first;
    const std::size_t step = word - first + 1;
    const auto add = [&spots](const FtxHit& hit, int from, int to) {
        for (int position = hit.position + from; position <= hit.position + to; ++position) {
            if (position >= INT16_MIN && position <= INT16_MAX)
                spots.Add(FtxSpotOf(hit, static_cast<std::int16_t>(position)));
        }
    };
    // Only worth it beside the few hits of a rare word, or beside hits far fewer than the
    // pairs of the word's lists and few an entry of the `entries` read: spots cost more to
    // gather than they spare otherwise.
    constexpr std::size_t kMostHits = 256;
    constexpr std::size_t kPairsASpot = 16;
    constexpr std::size_t kSpotsAnEntry = 32;
    const auto worth = [wordPairs, entries](std::size_t hits, std::size_t spread) {
        return hits <= kMostHits
            || (hits * spread <= wordPairs / kPairsASpot
                && hits * spread <= entries * kSpotsAnEntry);
    };
    if (step > 1) {
        std::size_t hits = 0;
        for (std::size_t token = first; token < word; ++token) {
            if (!read(token))
                return false;
            hits += e.readAhead[token]->size();
        }
        if (!worth(hits, step - 1))
            return false;
        lent.Reset(hits * (step - 1));
        for (std::size_t token = first; token < word; ++token) {
            for (const FtxHit& hit : *e.readAhead[token])
                add(hit, 1, static_cast<int>(step) - 1);
        }
    } else if (read(word + 1) && worth(e.readAhead[word + 1]->size(), 1)) {
        lent.Reset(e.readAhead[word + 1]->size());
        for (const FtxHit& hit : *e.readAhead[word + 1])
            add(hit, -1, -1);
    } else {
        return false;
    }
    return true;
}

// Where the runs of a hit list in entry order start, past its first one (EntriesOf finds them
// as it goes): a few, or not known when there are more.
struct HitRuns {
    std::array<std::size_t, 16> starts {};
    std::size_t count = 0;
    bool known = true;
    void Add(std::size_t start)
    {
        if (count < starts.size())
            starts[count++] = start;
        else
            known = false;
    }
};

// The entries `hits` name, sorted and each once, and with `runs` where the hits' runs in entry
// order start. Hit lists come sorted by entry (direction first, and the direction is the id's
// top bit) or as read, in a few runs in entry order (a posting list's runs, a headword hit
// before them): each run's entries are merged into those of the runs before it as it ends.
void EntriesOf(const FtxHits& hits, std::vector<std::uint32_t>& entries, HitRuns* runs = nullptr)
{
    entries.clear();
    std::size_t run = 0; // where the run read now starts in `entries`
    std::uint32_t before = 0; // the hit before's entry (no hit stands in entry 0)
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const std::uint32_t entry = hits[i].entry;
        if (entry <= before) {
            if (entry == before)
                continue;
            std::inplace_merge(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(run),
                entries.end());
            run = entries.size();
            if (runs)
                runs->Add(i);
        }
        entries.push_back(entry);
        before = entry;
    }
    if (run > 0) {
        std::inplace_merge(
            entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(run), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
}

// Keeps of `hits` those of the sorted `entries`, for hits in a few runs in entry order (as
// FtxReadHits gives them; `runs` tells where they start, when known): within a run each entry's
// hits are found by doubling steps from the entry before, so few entries pass most hits by
// unseen. The hits kept stay in their order.
void KeepHitsOfRuns(
    FtxHits& hits, std::span<const std::uint32_t> entries, const HitRuns* runs = nullptr)
{
    const auto below = [](const FtxHit& hit, std::uint32_t entry) { return hit.entry < entry; };
    const bool known = runs && runs->known;
    std::size_t kept = 0;
    std::size_t run = 0;
    for (std::size_t first = 0; first < hits.size(); ++run) {
        std::size_t end = first + 1;
        if (known) {
            end = run < runs->count ? runs->starts[run] : hits.size();
        } else {
            while (end < hits.size() && hits[end].entry >= hits[end - 1].entry)
                ++end;
        }
        const std::uint32_t lastEntry = hits[end - 1].entry;
        std::size_t at = first;
        for (auto next = std::lower_bound(entries.begin(), entries.end(), hits[first].entry);
            next != entries.end() && *next <= lastEntry; ++next) {
            std::size_t step = 1;
            std::size_t low = at;
            while (at + step < end && hits[at + step].entry < *next) {
                low = at + step;
                step *= 2;
            }
            const std::size_t high = std::min(at + step, end);
            at = static_cast<std::size_t>(
                std::lower_bound(hits.begin() + static_cast<std::ptrdiff_t>(low),
                    hits.begin() + static_cast<std::ptrdiff_t>(high), *next, below)
                - hits.begin());
            for (; at < end && hits[at].entry == *next; ++at)
                hits[kept++] = hits[at];
        }
        first = end;
    }
    hits.resize(kept);
}

// The posting bytes from which a word no neighbour places is read beside what it is joined to.
inline constexpr std::size_t kBesideBytes = 64 * 1024;
// Only words among a query's first tokens are (Evaluation::beside).
inline constexpr std::size_t kBesideTokens = 64;

// A query whose words must all stand in an entry for it to be a hit: words joined by phrases
// and by the operators "+", "&", "N" and "_", without groups or part names. Its hits can only
// lie in the entries that hold every word, so the words are read from the one with the
// shortest posting lists on, each keeping only the entries that all words read so far share,
// and reading stops when none is left. Within the kept entries every list is whole, and each
// operator drops an entry that a side lacks, so the evaluation over these lists gives what it
// gives over the whole lists. Within a phrase a word read after its neighbours keeps only the
// hits that stand where the phrase can join them (PhraseSpots): the hits of a common word
// beside a rare one are never sorted nor joined. False when the query is of another shape or
// has one word.
bool ReadConjunction(Evaluation& e, bool& none)
{
    none = false;
    std::size_t words = 0;
    for (const Token& token : e.tokens) {
        switch (token.op) {
        case '$':
            ++words;
            break;
        case '+':
        case '&':
        case 'N':
        case '_':
            break;
        default:
            return false;
        }
    }
    DictionarySet* set = DictGetSet(e.context.setIndex);
    if (words < 2 || !set)
        return false;
    if (!e.lists) {
        WordLists& looked = e.looked;
        looked.ids.resize(e.tokens.size());
        looked.bytes.resize(e.tokens.size());
        for (std::size_t i = 0; i < e.tokens.size(); ++i) {
            if (e.tokens[i].op != '$')
                continue;
            looked.ids[i] = WordListIds(e, e.tokens[i].text);
            looked.bytes[i] = FtxPostingBytes(*set, looked.ids[i]);
        }
        e.lists = &looked;
    }
    const WordLists& lists = *e.lists;
    const std::vector<std::vector<std::uint32_t>>& ids = lists.ids;
    FtxWorkLists& work = e.context.ftxWork;
    std::vector<std::pair<std::size_t, std::size_t>> order; // (bytes, token)
    const Lent lentOrder(work.order, order);
    for (std::size_t i = 0; i < e.tokens.size(); ++i) {
        if (e.tokens[i].op == '$')
            order.emplace_back(lists.bytes[i], i);
    }
    // A query's few words by their bytes, equal ones in token order: an insertion sort.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::pair<std::size_t, std::size_t> word = order[i];
        std::size_t j = i;
        for (; j > 0 && word < order[j - 1]; --j)
            order[j] = order[j - 1];
        order[j] = word;
    }
    e.readAhead.assign(e.tokens.size(), std::nullopt);
    e.beside = 0;
    std::vector<std::uint32_t> shared;
    const Lent lentShared(work.shared, shared);
    std::vector<std::uint8_t> named;
    const Lent lentNamed(work.named, named);
    LentSpots spots(work);
    HitRuns firstRuns; // of the first word's hits
    // The token read just before, when its hits were read in all the entries asked for.
    std::size_t readWhole = SIZE_MAX;
    // Each word's hits name just the entries shared when they were read, all of them (a read
    // or a turn again looks only in those); from the last turn that dropped an entry on, the
    // words' hits name the entries all words share.
    std::size_t settled = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t token = order[k].second;
        // Over a few chosen entries the words' hits there are few: the spots cost more to gather
        // and test than the hits they would drop cost to keep, sort and join.
        const bool placed = k > 0 && !e.entries
            && PhraseSpots(e, token, order[k].first / 8, shared.size(), spots);
        // A long list that no neighbour's hits place is read where the evaluation joins it, in
        // the entries of what it is joined to: a common word beside words of many hits (each
        // of them hundreds of times an entry, such as a list of tests that name each other)
        // keeps only its few hits beside the joined ones, never built, sorted nor joined whole.
        // The first word has nothing before it to be joined to. (Over a few chosen entries the
        // word's hits there are few: it is read with the others.)
        if (!e.entries && k > 0 && !placed && token > 0 && token < kBesideTokens
            && order[k].first >= kBesideBytes) {
            e.beside |= std::uint64_t {1} << token;
            readWhole = SIZE_MAX;
            continue;
        }
        // A word the query repeats has the same lists, so its turns are read one after the
        // other: the hits of a turn read in entries that hold all of `shared` serve the next,
        // in the order a read of them gives.
        const std::size_t again = !placed && readWhole != SIZE_MAX
                && order[k - 1].first == order[k].first
                && e.tokens[readWhole].text == e.tokens[token].text
            ? readWhole
            : SIZE_MAX;
        // The first word of a query that begins with a hyphenated pair keeps only its hits that
        // begin one: the pair's join keeps no other hit of it and no hit in an entry without
        // such a hit, and every join after it keeps only the entries that its left side holds.
        // (Its hits no longer serve a repeated turn of the word.)
        const bool pairFirst = token == 0 && e.tokens.size() > 1 && e.tokens[1].op == '_';
        const std::uint8_t flags = pairFirst ? kFtxHitHyphenFirst : 0;
        FtxHits hits = TakeHitList(work);
        if (again != SIZE_MAX) {
            FtxAppendHitsOf(*e.readAhead[again], shared, hits);
        } else if (k == 0) {
            // Left in the order read, as the words after it are: the entries they name are
            // sorted instead (EntriesOf), and the hits are sorted once the entries that hold
            // every word are known; mostly only a few of them are left by then. The first
            // word's lists are read only as far as they name entries up to `last`.
            hits = FtxReadHits(*set, e.context, ids[token], e.entries, nullptr,
                e.entries ? UINT32_MAX : e.last, flags, std::move(hits));
        } else {
            // Only in the entries shared so far, and left in the order read: sorted once the
            // entries that hold every word are known, a stable sort of the hits kept gives what
            // sorting all and keeping them gives.
            hits = FtxReadHits(*set, e.context, ids[token], &shared, placed ? &*spots : nullptr,
                UINT32_MAX, flags, std::move(hits));
        }
        if (pairFirst && again != SIZE_MAX) {
            std::erase_if(
                hits, [](const FtxHit& hit) { return (hit.flags & kFtxHitHyphenFirst) == 0; });
        }
        readWhole = placed || pairFirst ? SIZE_MAX : token;
        const std::size_t before = shared.size();
        if (k == 0)
            EntriesOf(hits, shared, &firstRuns);
        else
            KeepEntriesNamed(shared, hits, named);
        if (k > 0 && shared.size() < before)
            settled = k;
        e.readAhead[token] = std::move(hits);
        if (shared.empty()) {
            none = true;
            return true;
        }
    }
    // Only the entries that hold every word can keep a hit: the joins need not walk the other
    // hits of a common word. Every word's hits are in the order read; the stable sort of the
    // hits kept gives what keeping them from the sorted list gives.
    for (std::size_t k = 0; k < order.size(); ++k) {
        std::optional<FtxHits>& hits = e.readAhead[order[k].second];
        if (!hits)
            continue;
        if (k < settled)
            KeepHitsOfRuns(*hits, shared, k == 0 ? &firstRuns : nullptr);
        SortHits(*hits, kFtxSortParts);
    }
    return true;
}

FtxHits FtxParsePrimary(Evaluation& e)
{
    Restore<std::uint32_t> mask(e.context.partMask);
    FtxPartLookahead(e);
    FtxHits hits;
    if (e.Op() == '(') {
        ++e.at;
        hits = FtxParseExpression(e);
        if (e.Op() == ')')
            ++e.at;
    } else if (e.Op() == '$') {
        hits = FindWordHits(e, e.tokens[e.at].text);
        ++e.at;
    }
    if (e.Op() == '@')
        e.at = std::min(e.at + 2, e.tokens.size());
    return hits;
}

// Whether the word at the cursor waits to be read beside what it is joined to.
bool ReadsBeside(const Evaluation& e)
{
    return e.Op() == '$' && e.at < kBesideTokens && (e.beside >> e.at & 1) != 0;
}

// The hits of the word at the cursor that a join with `left` can keep, read only in the entries
// of `left` (every join keeps only the entries both sides hold, entry by entry) and, when `from`
// and `to` are given, only where one of the `left` hits (those that start a hyphenated word when
// `hyphenated`) stands `from` to `to` positions before (0 left out): a join of nearby words
// keeps no other hit of its right side, and a hit it does not keep keeps no hit of the left.
FtxHits ReadBeside(Evaluation& e, const FtxHits& left, std::optional<std::pair<int, int>> near,
    bool hyphenated = false)
{
    const std::size_t token = e.at++;
    DictionarySet* set = DictGetSet(e.context.setIndex);
    if (!set || left.empty())
        return {};
    std::vector<std::uint32_t> entries;
    const Lent lentEntries(e.context.ftxWork.entries, entries);
    EntriesOf(left, entries);
    LentSpots lent(e.context.ftxWork);
    FtxSpots& spots = *lent;
    if (near) {
        const auto [from, to] = *near;
        // Room for the spots of the hits that place any: beside a hyphenated word only the few
        // hits that begin a hyphenated pair do, and a table sized for every hit of a common word
        // is megabytes of fresh pages to fill.
        const std::size_t placing = hyphenated
            ? static_cast<std::size_t>(std::count_if(left.begin(), left.end(),
                [](const FtxHit& hit) { return (hit.flags & kFtxHitHyphenFirst) != 0; }))
            : left.size();
        lent.Reset(placing * static_cast<std::size_t>(to - from + 1));
        for (const FtxHit& hit : left) {
            if (hyphenated && (hit.flags & kFtxHitHyphenFirst) == 0)
                continue;
            for (int position = hit.position + from; position <= hit.position + to; ++position) {
                if (position != hit.position && position >= INT16_MIN && position <= INT16_MAX)
                    spots.Add(FtxSpotOf(hit, static_cast<std::int16_t>(position)));
            }
        }
        if (spots.Size() == 0)
            return {};
    }
    return ReadWordHits(*set, e, e.lists->ids[token], &entries, near ? &spots : nullptr);
}

// A phrase; `left` and `op` (with `distance`) are what it is joined to when an operator
// precedes it, for a first word read beside them.
FtxHits FtxParsePhrase(Evaluation& e, const FtxHits* left = nullptr, char op = 0, int distance = 0)
{
    FtxHits hits;
    if (left && ReadsBeside(e)) {
        // Alone in its phrase, the word is joined to `left` itself: by position too.
        const bool alone = e.at + 1 >= e.tokens.size()
            || (e.tokens[e.at + 1].op != '$' && e.tokens[e.at + 1].op != '(');
        std::optional<std::pair<int, int>> near;
        if (alone && op == '_')
            near = std::pair {1, distance};
        else if (alone && op == 'N')
            near = std::pair {-distance, distance};
        hits = ReadBeside(e, *left, near, op == '_');
    } else {
        hits = FtxParsePrimary(e);
    }
    FtxWorkLists& work = e.context.ftxWork;
    for (int k = 1; e.Op() == '$' || e.Op() == '('; ++k) {
        FtxHits right = ReadsBeside(e) ? ReadBeside(e, hits, std::pair {1, k}) : FtxParsePrimary(e);
        FtxHits joined = FtxHitsNear(hits, right, k, false, false, TakeHitList(work));
        Replace(work, hits, std::move(right), std::move(joined));
    }
    return hits;
}

FtxHits FtxParseExpression(Evaluation& e)
{
    FtxHits hits = FtxParsePhrase(e);
    int distance = kFtxDefaultDistance;
    while (e.at < e.tokens.size() && e.Op() != ')') {
        const char op = e.Op();
        if (!IsBinary(op))
            break; // the checked token lists never get here; an unchecked one just ends
        if (op == 'N')
            distance = e.tokens[e.at].distance;
        ++e.at;
        FtxHits right = FtxParsePhrase(e, &hits, op, distance);
        FtxWorkLists& work = e.context.ftxWork;
        FtxHits joined = FtxCombine(hits, right, op, distance, TakeHitList(work));
        Replace(work, hits, std::move(right), std::move(joined));
    }
    return hits;
}

bool SamePartInstance(const FtxHit& a, const FtxHit& b)
{
    return a.instance == b.instance && a.part == b.part && a.subIndex == b.subIndex
        && (a.flags & kFtxHitSecondText) == (b.flags & kFtxHitSecondText);
}

// Marks of the hits of one entry: those of a few hits on the stack.
class KeepMarks {
public:
    std::span<std::uint8_t> Assign(std::size_t count, bool value)
    {
        std::uint8_t* marks = m_few.data();
        if (count > m_few.size()) {
            m_many.assign(count, value);
            return m_many;
        }
        std::fill_n(marks, count, static_cast<std::uint8_t>(value));
        return {marks, count};
    }

private:
    std::array<std::uint8_t, 256> m_few;
    std::vector<std::uint8_t> m_many;
};

// Walks both lists entry by entry; `qualify` marks the hits of one entry that are written.
template <typename Qualify>
FtxHits MergeByEntry(
    const FtxHits& left, const FtxHits& right, bool keepLeftAlone, Qualify qualify, FtxHits out)
{
    out.clear();
    // Each hit is written once at most; the room of a short list's hits at once (a long list's
    // grows as it goes, so a join that keeps few hits of common words holds no room for all).
    out.reserve(std::min<std::size_t>(left.size() + right.size(), 1024));
    std::size_t l = 0;
    std::size_t r = 0;
    KeepMarks leftMarks; // bytes: assigned entry by entry, unlike packed bits
    KeepMarks rightMarks;
    while (l < left.size()) {
        const std::uint32_t entry = left[l].entry;
        std::size_t lEnd = l;
        while (lEnd < left.size() && left[lEnd].entry == entry)
            ++lEnd;
        while (r < right.size() && right[r].entry < entry)
            ++r;
        std::size_t rEnd = r;
        while (rEnd < right.size() && right[rEnd].entry == entry)
            ++rEnd;
        const std::span<const FtxHit> lefts(left.data() + l, lEnd - l);
        const std::span<const FtxHit> rights(right.data() + r, rEnd - r);
        const std::span<std::uint8_t> leftKeep
            = leftMarks.Assign(lefts.size(), keepLeftAlone && rights.empty());
        const std::span<std::uint8_t> rightKeep = rightMarks.Assign(rights.size(), false);
        if (!rights.empty())
            qualify(lefts, rights, leftKeep, rightKeep);
        for (std::size_t i = 0; i < lefts.size(); ++i) {
            if (leftKeep[i])
                out.push_back(lefts[i]);
        }
        for (std::size_t i = 0; i < rights.size(); ++i) {
            if (rightKeep[i])
                out.push_back(rights[i]);
        }
        l = lEnd;
        r = rEnd;
    }
    return out;
}

// One direction's evaluation of a checked token list, over the hits of `entries` only when given
// (the operators join hits entry by entry, so that gives the whole evaluation's hits of those
// entries).
FtxHits EvaluateDirection(DictContext& context, int direction, std::span<const Token> list,
    const std::vector<std::uint32_t>* entries, const WordLists* lists = nullptr)
{
    Evaluation e {context, direction, list, 0, {}, entries};
    const Lent lentReadAhead(context.ftxWork.readAhead, e.readAhead);
    e.lists = lists;
    bool none = false;
    FtxHits hits;
    if (!ReadConjunction(e, none) || !none)
        hits = FtxParseExpression(e);
    // The hits read ahead and never joined (all of them when no entry holds every word).
    for (std::optional<FtxHits>& left : e.readAhead) {
        if (left)
            GiveHitList(context.ftxWork, std::move(*left));
    }
    return hits;
}

// The hits of a query that ReadConjunction reads (its hits lie only in the entries that hold
// every word) in the entries up to `last`, as the whole evaluation gives them: the entries
// are those of its rarest word's hits up to there, and the other words are read only in them.
// Nothing when the query is of another shape.
std::optional<FtxHits> ConjunctionHitsUpTo(DictContext& context, int direction,
    std::span<const Token> list, std::uint32_t last, const WordLists* lists)
{
    Evaluation e {context, direction, list, 0, {}, nullptr};
    const Lent lentReadAhead(context.ftxWork.readAhead, e.readAhead);
    e.last = last;
    e.lists = lists;
    bool none = false;
    if (!ReadConjunction(e, none))
        return std::nullopt;
    if (none)
        return FtxHits {};
    return FtxParseExpression(e);
}

} // namespace

int FtxPartNameCategory(std::string_view name)
{
    for (const FtxPartName& part : FtxPartNames) {
        if (name == part.name)
            return part.category;
    }
    return 0;
}

namespace {

// FtxCompareHits, inline for the sorts.
inline bool HitLess(const FtxHit& a, const FtxHit& b, unsigned options)
{
    const std::uint32_t aDirection = a.entry >> 31;
    const std::uint32_t bDirection = b.entry >> 31;
    if (aDirection != bDirection)
        return (options & kFtxSortDirectionOne) ? aDirection > bDirection : aDirection < bDirection;
    if (a.entry != b.entry)
        return a.entry < b.entry;
    if ((options & kFtxSortParts) == 0)
        return false;
    if (a.part != b.part)
        return a.part < b.part;
    if (a.instance != b.instance)
        return a.instance < b.instance;
    return a.subIndex < b.subIndex;
}

// HitLess's order of entries as one number: the entry id with its direction bit turned over when
// direction 1 comes first.
inline std::uint32_t EntryKey(const FtxHit& hit, std::uint32_t flip)
{
    return hit.entry ^ flip;
}

// HitLess's order of the hits of one entry (with kFtxSortParts) as one number: part, instance
// (signed) and sub-index.
inline std::uint32_t PartKey(const FtxHit& hit)
{
    return std::uint32_t {hit.part} << 24
        | std::uint32_t {static_cast<std::uint16_t>(hit.instance ^ INT16_MIN)} << 8 | hit.subIndex;
}

} // namespace

bool FtxCompareHits(const FtxHit& a, const FtxHit& b, unsigned options)
{
    return HitLess(a, b, options);
}

void FtxKeepHitsOf(FtxHits& hits, std::span<const std::uint32_t> entries, bool inEntryOrder)
{
    if (inEntryOrder) {
        const HitRuns oneRun; // no start past the first: the whole list is one run
        KeepHitsOfRuns(hits, entries, &oneRun);
        return;
    }
    std::size_t kept = 0;
    EntryCursor cursor(entries);
    for (const FtxHit& hit : hits) {
        if (cursor.Holds(hit.entry))
            hits[kept++] = hit;
    }
    hits.resize(kept);
}

void FtxAppendHitsOf(
    std::span<const FtxHit> hits, std::span<const std::uint32_t> entries, FtxHits& out)
{
    EntryCursor cursor(entries);
    for (const FtxHit& hit : hits) {
        if (cursor.Holds(hit.entry))
            out.push_back(hit);
    }
}

void FtxStableSortHits(FtxHits::iterator begin, FtxHits::iterator end, unsigned options)
{
    // In two steps, which give what one stable sort by the whole key gives: the hits merged by
    // entry alone (equal entries keep their order), then each entry's hits sorted by part,
    // instance and sub-index. Hit lists are made of a few runs in entry order (a posting list
    // names its entries in order), while the parts within an entry are seldom in order: by
    // entry, the runs are few and long.
    const std::uint32_t flip = (options & kFtxSortDirectionOne) ? 0x80000000u : 0;
    const auto byEntry = [flip](const FtxHit& a, const FtxHit& b) {
        return EntryKey(a, flip) < EntryKey(b, flip);
    };
    // The runs that are in entry order already; a list in entry order (most are) is one run and
    // needs no bounds kept.
    const std::size_t count = static_cast<std::size_t>(end - begin);
    FtxHit* const hits = count ? &*begin : nullptr;
    std::size_t firstBreak = 1;
    while (firstBreak < count && !byEntry(hits[firstBreak], hits[firstBreak - 1]))
        ++firstBreak;
    if (firstBreak < count) {
        std::vector<std::size_t> bounds {0, firstBreak};
        for (std::size_t i = firstBreak + 1; i < count; ++i) {
            if (byEntry(hits[i], hits[i - 1]))
                bounds.push_back(i);
        }
        bounds.push_back(count);
        // Neighbouring runs merged pass by pass, back and forth between the list itself and one
        // work list (the longest lists are those of common words: a second copy would be the
        // peak of a lookup's memory); a merge keeps equal hits in their order. The work list's
        // storage is written before it is read: it is not cleared first. Each pass keeps every
        // other bound, in place.
        const std::unique_ptr<std::byte[]> work
            = std::make_unique_for_overwrite<std::byte[]>(count * sizeof(FtxHit));
        FtxHit* from = hits;
        FtxHit* to = reinterpret_cast<FtxHit*>(work.get());
        while (bounds.size() > 2) {
            std::size_t merged = 1;
            for (std::size_t k = 0; k + 1 < bounds.size(); k += 2) {
                if (k + 2 < bounds.size()) {
                    std::merge(from + bounds[k], from + bounds[k + 1], from + bounds[k + 1],
                        from + bounds[k + 2], to + bounds[k], byEntry);
                    bounds[merged++] = bounds[k + 2];
                } else {
                    std::copy(from + bounds[k], from + bounds[k + 1], to + bounds[k]);
                    bounds[merged++] = bounds[k + 1];
                }
            }
            std::swap(from, to);
            bounds.resize(merged);
        }
        if (from != hits)
            std::copy(from, from + count, hits);
    }
    if ((options & kFtxSortParts) == 0)
        return;
    // Each entry's hits by part, instance and sub-index: an insertion sort, which keeps equal
    // hits in their order, over the few hits of an entry, and a stable sort over many.
    // Hits of one entry only.
    const auto less = [](const FtxHit& a, const FtxHit& b) { return PartKey(a) < PartKey(b); };
    for (std::size_t first = 0; first < count;) {
        std::size_t last = first + 1;
        bool ordered = true;
        while (last < count && hits[last].entry == hits[first].entry) {
            ordered = ordered && !less(hits[last], hits[last - 1]);
            ++last;
        }
        if (!ordered) {
            if (last - first <= 32) {
                for (std::size_t i = first + 1; i < last; ++i) {
                    const FtxHit hit = hits[i];
                    std::size_t j = i;
                    for (; j > first && less(hit, hits[j - 1]); --j)
                        hits[j] = hits[j - 1];
                    hits[j] = hit;
                }
            } else {
                std::stable_sort(hits + first, hits + last, less);
            }
        }
        first = last;
    }
}

FtxHits FtxHitsBoth(
    const FtxHits& left, const FtxHits& right, bool samePartInstance, FtxHits storage)
{
    return MergeByEntry(left, right, false,
        [samePartInstance](auto lefts, auto rights, auto& leftKeep, auto& rightKeep) {
            for (std::size_t i = 0; i < lefts.size(); ++i) {
                for (std::size_t j = 0; j < rights.size(); ++j) {
                    if (samePartInstance
                        && (!SamePartInstance(lefts[i], rights[j])
                            || lefts[i].position == rights[j].position))
                        continue;
                    leftKeep[i] = true;
                    rightKeep[j] = true;
                }
            }
        },
        std::move(storage));
}

FtxHits FtxHitsExcept(const FtxHits& left, const FtxHits& right, FtxHits storage)
{
    return MergeByEntry(
        left, right, true,
        [](auto lefts, auto rights, auto& leftKeep, auto&) {
            for (std::size_t i = 0; i < lefts.size(); ++i) {
                leftKeep[i] = std::none_of(rights.begin(), rights.end(), [&](const FtxHit& hit) {
                    return SamePartInstance(lefts[i], hit) && lefts[i].position != hit.position;
                });
            }
        },
        std::move(storage));
}

FtxHits FtxHitsUnion(const FtxHits& left, const FtxHits& right, FtxHits storage)
{
    FtxHits out(left);
    out.insert(out.end(), right.begin(), right.end());
    SortHits(out, kFtxSortParts);
    const auto same = [](const FtxHit& a, const FtxHit& b) {
        return a.entry == b.entry && a.instance == b.instance && a.position == b.position
            && a.part == b.part && a.partClass == b.partClass && a.subIndex == b.subIndex
            && a.flags == b.flags;
    };
    // Equal records need not be neighbours after a sort that ignores positions.
    FtxHits unique = std::move(storage);
    unique.clear();
    for (std::size_t i = 0; i < out.size(); ++i) {
        bool seen = false;
        for (std::size_t j = i; j-- > 0 && out[j].entry == out[i].entry && !seen;)
            seen = same(out[j], out[i]);
        if (!seen)
            unique.push_back(out[i]);
    }
    return unique;
}

FtxHits FtxHitsNear(const FtxHits& left, const FtxHits& right, int distance, bool eitherOrder,
    bool hyphenated, FtxHits storage)
{
    return MergeByEntry(
        left, right, false, [&](auto lefts, auto rights, auto& leftKeep, auto& rightKeep) {
            for (std::size_t i = 0; i < lefts.size(); ++i) {
                if (hyphenated && (lefts[i].flags & kFtxHitHyphenFirst) == 0)
                    continue;
                for (std::size_t j = 0; j < rights.size(); ++j) {
                    if (!SamePartInstance(lefts[i], rights[j]))
                        continue;
                    const int after = rights[j].position - lefts[i].position;
                    const bool near = (after >= 1 && after <= distance)
                        || (eitherOrder && -after >= 1 && -after <= distance);
                    if (near) {
                        leftKeep[i] = true;
                        rightKeep[j] = true;
                    }
                }
            }
        },
        std::move(storage));
}

FtxHits FtxCombine(
    const FtxHits& left, const FtxHits& right, char op, int distance, FtxHits storage)
{
    switch (op) {
    case '&':
        return FtxHitsBoth(left, right, false, std::move(storage));
    case '+':
        return FtxHitsBoth(left, right, true, std::move(storage));
    case '-':
        return FtxHitsExcept(left, right, std::move(storage));
    case '|':
        return FtxHitsUnion(left, right, std::move(storage));
    case 'N':
        return FtxHitsNear(left, right, distance, true, false, std::move(storage));
    case '_':
        return FtxHitsNear(left, right, distance, false, true, std::move(storage));
    default:
        return FtxHitsNear(left, right, distance, false, false, std::move(storage));
    }
}

namespace {

// `first` and then `second` as the context's hit list, ended by a zero entry: in `first`'s
// storage when it has room, else in that of the list the context held when it has, else in
// `first`'s grown. The storage left over is kept among the spare lists. Returns the number of
// hits.
int KeepHitList(DictContext& context, FtxHits&& first, FtxHits&& second)
{
    const std::size_t size = first.size() + second.size() + 1;
    FtxHits& owned = context.ownedHits;
    if (first.capacity() < size && owned.capacity() >= size) {
        owned.assign(first.begin(), first.end());
        GiveHitList(context.ftxWork, std::move(first));
    } else {
        first.reserve(size);
        GiveHitList(context.ftxWork, std::move(owned));
        owned = std::move(first);
    }
    owned.insert(owned.end(), second.begin(), second.end());
    GiveHitList(context.ftxWork, std::move(second));
    const int count = static_cast<int>(owned.size());
    owned.push_back(FtxHit {});
    context.hits = owned.data();
    return count;
}

// The rest of an evaluation whose current direction gave `first`: the other direction's hits
// (only when the first leave them room), the direction, the cut at the capacity, the list kept
// in the context; `otherBound` bounds the other direction's hits (0: it has none). Returns the
// number of hits.
int KeepEvaluation(DictContext& context, DictionarySet& set, bool bothDirections,
    std::span<const Token> list, FtxHits first, const WordLists* otherLists = nullptr,
    std::size_t otherBound = SIZE_MAX)
{
    const std::size_t capacity = context.hitCapacity - 1;
    const int current = context.direction ? 1 : 0;
    FtxHits second;
    if (bothDirections && std::strcmp(set.lang1, set.lang2) != 0 && first.size() < capacity
        && otherBound != 0)
        second = EvaluateDirection(context, 1 - current, list, nullptr, otherLists);
    if (first.empty() && !second.empty())
        context.direction = static_cast<std::uint8_t>(1 - current);
    first.resize(std::min(first.size(), capacity));
    second.resize(std::min(second.size(), capacity - first.size()));
    return KeepHitList(context, std::move(first), std::move(second));
}

} // namespace

int FtxEvaluate(
    DictionarySet& set, bool bothDirections, DictContext& context, std::span<const char> tokens)
{
    context.pendingHits = nullptr;
    context.ownedHits.clear();
    context.hits = nullptr;
    context.fullTextError = kFtxErrorNone;
    if (context.hitCapacity == 0)
        context.hitCapacity = kFtxDefaultHitCapacity;
    TokenList list;
    TokensOf(tokens, list);
    context.fullTextError = CheckTokens(list);
    if (context.fullTextError != kFtxErrorNone) {
        context.ownedHits.push_back(FtxHit {});
        context.hits = context.ownedHits.data();
        return 0;
    }
    const int current = context.direction ? 1 : 0;
    FtxHits first = EvaluateDirection(context, current, list, nullptr);
    return KeepEvaluation(context, set, bothDirections, list, std::move(first));
}

int FtxSortHits(DictContext& context, int* count)
{
    int distinct = 0;
    if (!context.ownedHits.empty() && context.hits == context.ownedHits.data()) {
        const auto end = context.ownedHits.end() - 1; // the closing record stays last
        const unsigned options = kFtxSortParts | (context.direction ? kFtxSortDirectionOne : 0);
        FtxStableSortHits(context.ownedHits.begin(), end, options);
        for (auto it = context.ownedHits.begin(); it != end; ++it) {
            if (it == context.ownedHits.begin() || it->entry != (it - 1)->entry)
                ++distinct;
        }
    }
    context.hitCount = distinct;
    if (count)
        *count = distinct;
    return distinct;
}

char* FtxAppendRestriction(
    char* out, char* end, std::u16string_view text, const char* partName, bool preceded)
{
    if (!out || !end || out >= end || text.empty() || !partName)
        return out;
    const bool group = text.find_first_of(u"+ &|") != std::u16string_view::npos;
    const std::size_t frame = (preceded ? 1 : 0) + (group ? 2 : 0) + 1 + std::strlen(partName) + 1;
    const std::size_t room = static_cast<std::size_t>(end - out);
    if (room <= frame)
        return out;
    const std::string converted = EngineTextFromWide(text, room - frame);
    std::string written;
    if (preceded)
        written += '&';
    if (group)
        written += '(';
    written += converted;
    if (group)
        written += ')';
    written += '@';
    written += partName;
    std::memcpy(out, written.c_str(), written.size() + 1);
    return out + written.size();
}

int FtxSearch(DictContext& context, unsigned options, std::u16string_view query,
    std::u16string_view morphology, std::u16string_view style, std::span<const std::uint32_t> found)
{
    Restore<std::uint32_t> flags(context.searchFlags);
    context.searchFlags = options | kFtxSearchFlagsAdded;
    context.ownedHits.clear();
    context.hits = nullptr;
    context.hitCount = 0;
    context.fullTextError = kFtxErrorNone;
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set)
        return 0;
    std::array<char, kRestrictionBuffer> text {};
    const std::string converted = EngineTextFromWide(query, kQueryEngineTextMax);
    std::memcpy(text.data(), converted.c_str(), converted.size() + 1);
    char* end = text.data() + converted.size();
    end = FtxAppendRestriction(
        end, text.data() + text.size(), morphology, "morf", end != text.data());
    end = FtxAppendRestriction(end, text.data() + text.size(), style, "styl", end != text.data());

    std::array<char, kQueryWordsSize> words {};
    std::array<char, kQueryTokensSize> tokens {};
    bool hadOperators = false;
    const int count = ParseFullTextQuery(words, tokens, text.data(), true, hadOperators);
    context.hadOperators = hadOperators;
    const bool literal
        = std::strchr(words.data(), ' ') == nullptr || std::strchr(words.data(), '&') != nullptr;
    if (count == 0 && literal) {
        // One plain word, or a literal of the shape "A & A", is its own token list; words made
        // only of stop words leave no token.
        tokens = {};
        const std::size_t length = strnlen(words.data(), words.size());
        std::memcpy(tokens.data(), words.data(), std::min(length, tokens.size() - 2));
    }
    const bool both = (options & kFtxOptionBothDirections) != 0;
    // Deferred only for a plain query without restrictions, as a lookup defers its own.
    int hits = found.empty() || hadOperators || !morphology.empty() || !style.empty()
        ? -1
        : FtxDeferEvaluation(*set, both, context, tokens, found);
    if (hits < 0) {
        context.pendingHits = nullptr;
        hits = FtxEvaluate(*set, both, context, tokens);
        FtxSortHits(context);
    }
    return hits > 0 ? 1 : 0;
}

int FtxFindRelations(DictContext& context, std::uint32_t id)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set || (context.searchFlags & kSearchFullText) == 0
        || (set->flags[kFlagGroupLoaded][0] & kCapFullText) == 0)
        return 1;
    if (context.hitCapacity == 0)
        context.hitCapacity = kFtxDefaultHitCapacity;
    context.pendingHits = nullptr;
    const std::uint32_t one[] = {id};
    context.ownedHits = FtxReadHits(*set, context, one);
    context.ownedHits.resize(std::min(context.ownedHits.size(), context.hitCapacity - 1));
    const bool any = !context.ownedHits.empty();
    context.ownedHits.push_back(FtxHit {});
    context.hits = context.ownedHits.data();
    FtxSortHits(context);
    return any ? 2 : 1;
}

namespace {

// While a deferred query is worked out, the context holds the search state it was made with;
// the caller's state comes back afterwards.
class DeferredState {
public:
    explicit DeferredState(DictContext& context)
        : m_context(context)
        , m_direction(context.direction)
        , m_searchFlags(context.searchFlags)
        , m_partMask(context.partMask)
        , m_slotMask(context.slotMask)
    {
        const FtxDeferredQuery& query = context.deferred;
        context.direction = query.direction;
        context.searchFlags = query.searchFlags;
        context.partMask = query.partMask;
        context.slotMask = query.slotMask;
    }
    ~DeferredState()
    {
        m_context.direction = m_direction;
        m_context.searchFlags = m_searchFlags;
        m_context.partMask = m_partMask;
        m_context.slotMask = m_slotMask;
    }
    DeferredState(const DeferredState&) = delete;
    DeferredState& operator=(const DeferredState&) = delete;

private:
    DictContext& m_context;
    std::uint8_t m_direction;
    std::uint32_t m_searchFlags;
    std::uint32_t m_partMask;
    std::uint32_t m_slotMask;
};

// True while the context's hits are the deferred query's (whoever sets `hits` otherwise ends it).
bool HitsPending(const DictContext& context)
{
    return context.pendingHits && context.hits && context.hits == context.deferred.list;
}

// True while the set the deferred query ran on is still open (not closed, nor another opened
// under its index since): only then can the rest of its hits be worked out.
bool SameOpening(const DictContext& context)
{
    const DictionarySet* set = DictGetSet(context.setIndex);
    return set && set->opening == context.deferred.setOpening;
}

// The deferred query's hits of `entries` in its directions, in the order FtxSortHits gives them.
FtxHits DeferredHitsOf(DictContext& context, const std::vector<std::uint32_t>& entries)
{
    TokenList list;
    TokensOf(context.deferred.tokens, list);
    if (CheckTokens(list) != kFtxErrorNone)
        return {};
    const DeferredState state(context);
    const int current = context.direction ? 1 : 0;
    FtxHits hits = EvaluateDirection(context, current, list, &entries);
    if (context.deferred.bothDirections) {
        const FtxHits second = EvaluateDirection(context, 1 - current, list, &entries);
        hits.insert(hits.end(), second.begin(), second.end());
    }
    SortHits(hits, kFtxSortParts | (current ? kFtxSortDirectionOne : 0));
    return hits;
}

// The deferred query's whole evaluation into the context (in its search state): the current
// direction's whole hits, when they were worked out already (always kept for a capacity-bound
// list once they are), are only joined by the other direction's.
void KeepDeferredEvaluation(DictContext& context, DictionarySet& set)
{
    FtxDeferredQuery& query = context.deferred;
    if (!query.capacityBound && query.first.empty()) {
        FtxEvaluate(set, query.bothDirections, context, query.tokens);
        return;
    }
    TokenList list;
    TokensOf(query.tokens, list);
    CheckTokens(list);
    context.pendingHits = nullptr;
    // Left unevaluated when its hits of the entries found told what the lookup needed.
    if (query.first.empty())
        query.first = EvaluateDirection(context, context.direction ? 1 : 0, list, nullptr);
    KeepEvaluation(context, set, query.bothDirections, list, query.first);
}

// The deferred query's whole list, worked out aside: the context keeps its pending hits and
// count.
std::vector<FtxHit> DeferredWholeHits(DictContext& context)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set)
        return {FtxHit {}};
    std::vector<FtxHit> kept;
    kept.swap(context.ownedHits); // the pending list's storage, and so `hits`, stays as it is
    const FtxHit* hits = context.hits;
    const PendingHits* pending = context.pendingHits;
    const int hitCount = context.hitCount;
    const int error = context.fullTextError;
    {
        const DeferredState state(context);
        KeepDeferredEvaluation(context, *set);
        FtxSortHits(context);
    }
    std::vector<FtxHit> whole;
    whole.swap(context.ownedHits);
    context.ownedHits.swap(kept);
    context.hits = hits;
    context.pendingHits = pending;
    context.hitCount = hitCount;
    context.fullTextError = error;
    return whole;
}

// An upper bound of the hits a phrase (a list of words alone, two or more) gives in a direction
// whose word lists are `lists`, far below their pairs beside a common word; SIZE_MAX for another
// list. The phrase joins its k-th word (k from 1) to the hits kept of the words before it, keeping
// of each side only the hits 1 to k places apart from one of the other's, and what a join drops
// never comes back: a word keeps its hits only in reach of the hits of the words before it and of
// every word after it. A list names a place (entry, part instance, position) once, as the index
// writer writes it, and its headword's own hit beside it: a word has at most two hits a list at
// one place.
std::size_t PhraseHitsBound(std::span<const Token> list, const WordLists& lists)
{
    const auto isWord = [](const Token& token) { return token.op == '$'; };
    if (list.size() < 2 || !std::all_of(list.begin(), list.end(), isWord))
        return SIZE_MAX;
    const auto pairs = [&lists](std::size_t word) {
        return lists.bytes[word] / (2 * sizeof(std::uint32_t)) + lists.ids[word].size();
    };
    std::size_t kept = 0; // by the words before
    for (std::size_t word = 0; word < list.size(); ++word) {
        const std::size_t atOnePlace = 2 * lists.ids[word].size();
        std::size_t most = pairs(word);
        if (word > 0)
            most = std::min(most, atOnePlace * word * kept);
        for (std::size_t after = word + 1; after < list.size(); ++after)
            most = std::min(most, atOnePlace * after * pairs(after));
        kept += most;
    }
    return kept;
}

class DeferredHits final : public PendingHits {
public:
    const FtxHit* EntryHits(const LookupContext& lookup, std::uint32_t entry) const override
    {
        // Only a DictContext defers (FtxDeferEvaluation), and the document's contexts are never
        // const objects: the entry's hits are a cache of the context.
        DictContext& context = const_cast<DictContext&>(static_cast<const DictContext&>(lookup));
        if (!HitsPending(context))
            return context.hits;
        FtxDeferredQuery& query = context.deferred;
        query.entryHits.clear();
        if (std::binary_search(query.entries.begin(), query.entries.end(), entry)) {
            for (const FtxHit* hit = context.hits; hit->entry; ++hit) {
                if (hit->entry == entry)
                    query.entryHits.push_back(*hit);
            }
        } else if (SameOpening(context) && entry && query.capacityBound) {
            if (query.whole.empty())
                query.whole = DeferredWholeHits(context);
            for (const FtxHit* hit = query.whole.data(); hit->entry; ++hit) {
                if (hit->entry == entry)
                    query.entryHits.push_back(*hit);
            }
        } else if (SameOpening(context) && entry) {
            query.entryHits = DeferredHitsOf(context, {entry});
        }
        query.entryHits.push_back(FtxHit {});
        return query.entryHits.data();
    }

    void Complete(LookupContext& lookup) const override
    {
        FtxCompleteHits(static_cast<DictContext&>(lookup));
    }
};

const DeferredHits kDeferredHits;

} // namespace

int FtxDeferEvaluation(DictionarySet& set, bool bothDirections, DictContext& context,
    std::span<const char> tokens, std::span<const std::uint32_t> found)
{
    if (context.hitCapacity == 0)
        context.hitCapacity = kFtxDefaultHitCapacity;
    TokenList list;
    TokensOf(tokens, list);
    if (CheckTokens(list) != kFtxErrorNone)
        return -1;
    // In the storage of the entries of the query deferred before: every way out of here ends
    // that query (the list kept anew, or -1, on which the caller evaluates the list at once).
    std::vector<std::uint32_t> entries;
    entries.swap(context.deferred.entries);
    entries.clear();
    entries.reserve(found.size());
    for (const std::uint32_t id : found) {
        if (id != 0 && !EntryIdDecode(id).special)
            entries.push_back(id);
    }
    if (entries.empty())
        return -1;
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    const bool both = bothDirections && std::strcmp(set.lang1, set.lang2) != 0;
    const int current = context.direction ? 1 : 0;
    // The whole evaluation cuts its hits at the capacity, which only the whole list can tell; but
    // every hit comes from a posting list read (a headword's own hit included), and no operator
    // writes a hit twice, so lists that hold fewer hits than the capacity are never cut (a
    // phrase's far fewer: PhraseHitsBound).
    std::size_t bounds[2] = {0, 0}; // the current direction's evaluation, the other's
    WordLists lists[2];
    const LentWordLists lentOwn(context.ftxWork.words[0], lists[0]);
    const LentWordLists lentOther(context.ftxWork.words[1], lists[1]);
    Evaluation e {context, current, list, 0, {}, nullptr}; // WordListIds asks its direction
    for (int k = 0; k < (both ? 2 : 1); ++k) {
        e.direction = k == 0 ? current : 1 - current;
        // The id lists past the query's tokens are kept, emptied, for a longer query to fill
        // without making them again; only the first list.size() are read.
        if (lists[k].ids.size() < list.size())
            lists[k].ids.resize(list.size());
        lists[k].bytes.assign(list.size(), 0);
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::vector<std::uint32_t>& ids = lists[k].ids[i];
            ids.clear();
            if (list[i].op != '$')
                continue;
            WordListIds(e, list[i].text, ids);
            lists[k].bytes[i] = FtxPostingBytes(set, ids);
            bounds[k] += lists[k].bytes[i] / (2 * sizeof(std::uint32_t)) + ids.size();
        }
        bounds[k] = std::min(bounds[k], PhraseHitsBound(list, lists[k]));
    }
    const WordLists* ownLists = &lists[0];
    const WordLists* otherLists = both ? &lists[1] : nullptr;
    // A direction's evaluation over `within` (null: all entries). Its bound is 0 only when no
    // word has a list there, or a word of a phrase has none (which every hit of the phrase
    // needs beside it): then it gives no hit, and is not worked out.
    const auto evaluate = [&](int k, const std::vector<std::uint32_t>* within) {
        return bounds[k] == 0 ? FtxHits {}
                              : EvaluateDirection(context, k == 0 ? current : 1 - current, list,
                                  within, k == 0 ? ownLists : otherLists);
    };
    const bool capacityBound = bounds[0] + bounds[1] >= context.hitCapacity;
    const std::size_t room = context.hitCapacity - 1;
    FtxHits first;
    FtxHits second; // the other direction's hits of the entries found
    FtxHits whole; // a capacity-bound list: the current direction's whole hits
    bool wholeKnown = false;
    const auto evaluateWhole = [&] {
        if (!wholeKnown)
            whole = evaluate(0, nullptr);
        wholeKnown = true;
    };
    // The whole evaluation at once (as FtxEvaluate and FtxSortHits make it), with the word lists
    // looked up already.
    const auto now = [&] {
        evaluateWhole();
        context.pendingHits = nullptr;
        context.fullTextError = kFtxErrorNone;
        const int count = KeepEvaluation(context, set, bothDirections, list, std::move(whole),
            otherLists, both ? bounds[1] : SIZE_MAX);
        FtxSortHits(context);
        return count;
    };
    if (capacityBound) {
        // The cut depends on the whole list, but the current direction's hits come first. When
        // their bound leaves room for them all they are never cut: the hits of the entries found
        // among them are those of the whole evaluation, and when there are any, the current
        // direction has hits (its direction stays). Otherwise they are worked out whole, and the
        // other direction's are left pending when what they may keep is known for the entries
        // found.
        if (!both)
            return now();
        second = evaluate(1, &entries);
        const std::uint32_t shown = *std::find_if(found.begin(), found.end(),
            [](std::uint32_t id) { return id != 0 && !EntryIdDecode(id).special; });
        std::size_t secondBound = 0;
        if (!second.empty()) {
            std::vector<std::uint32_t> wordIds; // the other direction's ids of every word
            for (std::size_t i = 0; i < list.size(); ++i)
                wordIds.insert(wordIds.end(), lists[1].ids[i].begin(), lists[1].ids[i].end());
            secondBound = FtxHitsUpToBound(set, wordIds, shown);
        }
        // The posting lists' bound counts every pair of a common word; a query whose hits lie
        // only in the entries that hold every word has its hits up to the entry shown counted
        // over those entries alone, when the other direction's hits of the entry shown depend
        // on it and the hits of the entries found up to it leave room after `before` hits.
        const bool secondShown = std::any_of(second.begin(), second.end(),
            [shown](const FtxHit& hit) { return hit.entry == shown; });
        const std::size_t secondLeast = static_cast<std::size_t>(std::count_if(second.begin(),
            second.end(), [shown](const FtxHit& hit) { return hit.entry <= shown; }));
        bool counted = false;
        const auto count = [&](std::size_t before) {
            if (counted || !secondShown || before + secondLeast > room)
                return;
            counted = true;
            if (const std::optional<FtxHits> upTo
                = ConjunctionHitsUpTo(context, 1 - current, list, shown, otherLists))
                secondBound = std::min(secondBound, upTo->size());
        };
        if (bounds[0] < room && bounds[0] + secondBound > room)
            count(bounds[0]);
        // At least the current direction's hit count; the bound serves when it leaves room for
        // the other direction's hits up to the entry shown as well.
        std::size_t firstCount = bounds[0];
        if (bounds[0] < room && (second.empty() || bounds[0] + secondBound <= room))
            first = evaluate(0, &entries);
        if (first.empty()) {
            evaluateWhole();
            if (whole.empty() || whole.size() >= room)
                return now(); // the direction may change, or the list is whole already
            // The entries found that the current direction's hits name.
            FtxAppendHitsOf(whole, entries, first);
            firstCount = whole.size();
        }
        if (firstCount + secondBound > room)
            count(firstCount);
        // The other direction's hits of an entry stay whole when its hits up to that entry fit
        // in the room left; an entry it has no hits of is known in any case.
        const bool fits = !second.empty() && firstCount + secondBound <= room;
        const auto known = [&](std::uint32_t id) {
            return (fits && id <= shown)
                || std::none_of(second.begin(), second.end(),
                    [id](const FtxHit& hit) { return hit.entry == id; });
        };
        if (!known(shown))
            return now();
        std::erase_if(entries, [&](std::uint32_t id) { return !known(id); });
        FtxKeepHitsOf(first, entries);
        FtxKeepHitsOf(second, entries);
        if (first.empty() && second.empty())
            return now();
    } else {
        // Without a hit among the entries found, whether the direction has any (and so whether
        // the other takes over) needs its whole evaluation. When it has some, the direction
        // stays and the list is not cut: the other direction's hits of the entries found are
        // all the marks there, and its whole evaluation waits until the list is read. Those hits
        // are needed at once even for the entries of the current direction: a posting list also
        // names the entries of its counterpart dictionary in the other direction, so the other
        // direction's lists mark the entry shown as well (on FreeDict three typed lookups in
        // four), and a cut of the other direction's hits takes those marks away again.
        first = evaluate(0, &entries);
        if (first.empty()) {
            evaluateWhole();
            if (whole.empty())
                return now();
        }
        if (both)
            second = evaluate(1, &entries);
    }
    context.pendingHits = nullptr;
    context.fullTextError = kFtxErrorNone;
    // The list has hits, though perhaps none among the entries found: counted at least once.
    const int count = std::max(KeepHitList(context, std::move(first), std::move(second)), 1);
    context.hitCount = std::max(FtxSortHits(context), 1);
    FtxDeferredQuery& query = context.deferred;
    query.list = context.hits;
    query.bothDirections = both;
    query.direction = context.direction;
    query.searchFlags = context.searchFlags;
    query.partMask = context.partMask;
    query.slotMask = context.slotMask;
    query.setOpening = set.opening;
    query.tokens.assign(tokens.begin(), tokens.end());
    query.entries = std::move(entries);
    query.entryHits.clear();
    query.capacityBound = capacityBound;
    query.first = std::move(whole);
    query.whole.clear();
    context.pendingHits = &kDeferredHits;
    return count;
}

void FtxCompleteHits(DictContext& context)
{
    if (!HitsPending(context)) {
        context.pendingHits = nullptr;
        return;
    }
    {
        const DeferredState state(context);
        DictionarySet* set = DictGetSet(context.setIndex);
        if (set && set->opening == context.deferred.setOpening && !context.deferred.whole.empty()) {
            context.ownedHits = std::move(context.deferred.whole);
            context.hits = context.ownedHits.data();
        } else if (set && set->opening == context.deferred.setOpening) {
            KeepDeferredEvaluation(context, *set);
        } else {
            context.ownedHits.assign(1, FtxHit {});
            context.hits = context.ownedHits.data();
        }
        context.pendingHits = nullptr;
        context.fullTextError = kFtxErrorNone;
        FtxSortHits(context);
    }
    context.deferred = FtxDeferredQuery {};
}
