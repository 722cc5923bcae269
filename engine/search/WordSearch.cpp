#include "engine/search/WordSearch.h"

#include "engine/dict/DictionarySet.h"
#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/IdList.h"
#include "engine/search/QueryText.h"
#include "engine/search/UserSlots.h"
#include "engine/search/WordVariants.h"
#include "engine/text/EngineText.h"
#include "engine/text/TextSelection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

inline constexpr std::size_t kQueryEngineMax = 254;

struct OptionBit {
    std::uint32_t searchFlag;
    std::uint32_t findOption;
};
// Each search option admits the index terminals of one attribute bit (engine/files/LdFormat.h).
constexpr std::array<OptionBit, 5> kOptionMap {{
    {kSearchAdmitsMatched1, kAttributeMatched1},
    {kSearchAdmitsExclusive, kAttributeExclusive},
    {kSearchTypedInput, kAttributeCapitals},
    {kSearchAdmitsMatched2, kAttributeMatched2},
    {kSearchPhonetic, kAttributePhonetic},
}};
inline constexpr std::uint32_t kVariantFlags
    = kSearchAdmitsMatched1 | kSearchAdmitsExclusive | kSearchTypedInput;
inline constexpr std::uint32_t kVariantCapitalsOption = 0x20; // attribute bit 5, never tested
inline constexpr int kVariantWithoutFullText = 3;

// The find options that the variant flags give. Each flag of the map gives an option bit of its
// own, so a variant's options are the word's among these (and the variant capitals bit).
constexpr std::uint32_t kVariantFindOptions = [] {
    std::uint32_t options = 0;
    std::uint32_t seen = 0;
    for (const OptionBit& bit : kOptionMap) {
        if ((seen & bit.findOption) != 0)
            return ~std::uint32_t {0}; // two flags sharing a bit: caught below
        seen |= bit.findOption;
        if ((bit.searchFlag & kVariantFlags) != 0)
            options |= bit.findOption;
    }
    return options;
}();
static_assert(kVariantFindOptions != ~std::uint32_t {0});
static_assert((kVariantFindOptions & kVariantCapitalsOption) == 0);

// The options of a word's variants from the word's options and the search flags.
std::uint32_t VariantOptionsOf(std::uint32_t wordOptions, std::uint32_t searchFlags)
{
    const std::uint32_t capitals
        = (searchFlags & kSearchVariantCapitals) != 0 ? kVariantCapitalsOption : 0;
    return (wordOptions & kVariantFindOptions) | capitals;
}

// The index lookups of one query. The word search and then the full-text evaluation look the
// same words up (a one-word query: every slot, every variant, twice); while a query runs, a
// text's index key and variants are made once. The containers' answers are not kept: only a
// one-word query asks a headword index twice for the same text, and keeping every answer of
// every query to spare those walks cost more than the walks (the phrases' and the full-text
// word indexes' answers are asked again only for a word the query repeats).

// One text's lookups: its index key, built once for every container of the same key class,
// and its variants.
struct TextLookups {
    // A text's key is built at its first lookup; from then on its group in a container is
    // known before any call: a part of a dictionary whose index holds no key that begins as the
    // text's does (group 0) is passed over, any other walked from its group. kKeyNotBuilt: not
    // built for the container's key class yet.
    static constexpr std::uint32_t kKeyNotBuilt = ~std::uint32_t {0};
    std::uint32_t GroupIn(const LdContainer& container) const
    {
        return key.initialClass == container.initialKeyClass ? LdKeyGroup(key, container)
                                                             : kKeyNotBuilt;
    }
    // As made: no key, no variants.
    void Reset()
    {
        key.length = 0;
        key.hadCapitals = 0;
        key.initialClass = -1;
        variants = {};
        variantsSet = {};
    }

    LdKey key;
    // The text's variants in each direction once made, for the set they were made for (null:
    // none made yet in this query); null variants for a set: the text is its own only form.
    std::array<const WordVariants*, 2> variants {};
    std::array<const DictionarySet*, 2> variantsSet {};
};

// A word's variants (its citation forms through the morphology), which the word search and the
// full-text evaluation ask for the same words too: kept for the query, found through the word's
// lookups.
struct FoundVariants {
    WordVariants variants;
};

// A slot that takes part in a search, with what its lookups read.
struct SlotStep {
    LdContainer* data = nullptr; // kind '*': the dictionary container (open)
    LdContainer* fullText = nullptr; // its full-text word index; null when it has none
    std::uint32_t entryCount = 0; // the first number of the full-text word index's ids
    int number = 0;
    char kind = 0;
};

// The slots of one direction that a search over every slot walks, for one direction and slot
// mask: the slots that take part, in slot order, in groups of one dictionary each (a dictionary
// written as several parts is searched as one). They hold while the set's slots stay as they
// were: an opened set's are kept from query to query, made again once its slots change.
struct SlotGroups {
    const DictionarySet* set = nullptr;
    std::uint64_t opening = 0; // the set's; 0: a set never opened, whose groups last one query
    std::uint64_t slotChanges = 0; // the set's when they were made
    int direction = 0;
    std::uint32_t slotMask = 0;
    int count = 0;
    std::array<int, kDictSlotsPerDirection> ends {}; // group i: steps ends[i - 1] to ends[i]
    std::array<SlotStep, kDictSlotsPerDirection> steps {};
};

} // namespace

// The tables of one query. Each kept item sits on a block of its own, so that references handed
// out stay valid while others are added; a table's items from its count on are room left by an
// earlier query, taken again (and filled anew) before a block is made.
struct QueryTables {
    struct KeptText {
        std::string text;
        TextLookups lookups;
    };
    // Tables longer than this after a query are let go, not kept for the next.
    static constexpr std::size_t kKeptMax = 64;

    std::vector<std::unique_ptr<KeptText>> texts;
    std::size_t textCount = 0;
    std::vector<std::unique_ptr<FoundVariants>> variants;
    std::size_t variantCount = 0;
    std::vector<std::unique_ptr<SlotGroups>> groups;
    std::size_t groupCount = 0;
    // The morphology's work for the variants' analyses: made once, not cleared for each.
    KeptMorphWork morphWork;
    // The word of the last one-slot search outside a query, as engine text, with its index key:
    // a caller that tries the slots one by one for a word converts it and builds its key once.
    struct OneSlotWord {
        std::u16string word;
        std::string text;
        TextLookups lookups; // its key alone
    };
    OneSlotWord oneSlotWord;

    // The most slot groups kept for later queries (a context searches one set or two, with a
    // slot mask or two).
    static constexpr std::size_t kGroupsKeptMax = 8;

    // Empties the tables but for the slot groups of opened sets; false when they grew too long
    // to keep.
    bool Empty()
    {
        textCount = 0;
        variantCount = 0;
        KeepOpenedSetsGroups();
        return texts.size() <= kKeptMax && variants.size() <= kKeptMax && groups.size() <= kKeptMax;
    }
    // Moves the groups of opened sets to the front; those of sets never opened are let go (such
    // a set's slots may change without a count), and all of them when there are too many.
    void KeepOpenedSetsGroups()
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < groupCount; ++i) {
            if (groups[i]->opening != 0)
                std::swap(groups[kept++], groups[i]);
        }
        groupCount = kept <= kGroupsKeptMax ? kept : 0;
    }
    // The next item of a table of blocks: one left by an earlier query, or a new one.
    template <typename Item>
    static Item& Next(std::vector<std::unique_ptr<Item>>& table, std::size_t& count)
    {
        if (count == table.size())
            table.push_back(std::make_unique<Item>());
        return *table[count++];
    }
};

KeptQueryTables::KeptQueryTables() = default;
KeptQueryTables::KeptQueryTables(const KeptQueryTables&) { }
KeptQueryTables& KeptQueryTables::operator=(const KeptQueryTables&)
{
    return *this;
}
KeptQueryTables::~KeptQueryTables() = default;

namespace {

class QueryLookups {
public:
    // Room made at a query's first use of each table: a query of a few words fills them
    // without growing them step by step.
    static constexpr std::size_t kHeldSearches = 16;

    // The outermost query of a thread runs in the tables `context` kept from its last query.
    explicit QueryLookups(DictContext& context)
        : m_outer(s_current)
    {
        if (s_current)
            return;
        s_current = this;
        m_kept = &context.queryTables;
        m_tables = std::move(m_kept->tables);
        if (!m_tables)
            m_tables = std::make_unique<QueryTables>();
    }
    ~QueryLookups()
    {
        if (s_current != this)
            return;
        s_current = m_outer;
        if (m_tables->Empty() && !m_kept->tables)
            m_kept->tables = std::move(m_tables);
    }
    QueryLookups(const QueryLookups&) = delete;
    QueryLookups& operator=(const QueryLookups&) = delete;

    // The running query's lookups of a text; null when no query runs.
    static TextLookups* Text(std::string_view text)
    {
        QueryLookups* current = s_current;
        if (!current)
            return nullptr;
        QueryTables& tables = *current->m_tables;
        // A query looks a few texts up (its words and their variants): a list searched from
        // the newest, which is the one asked again most often, beats hashing each text.
        for (std::size_t i = tables.textCount; i-- > 0;) {
            QueryTables::KeptText& kept = *tables.texts[i];
            if (kept.text == text)
                return &kept.lookups;
        }
        if (tables.texts.empty())
            tables.texts.reserve(kHeldSearches);
        QueryTables::KeptText& kept = QueryTables::Next(tables.texts, tables.textCount);
        kept.text = text;
        kept.lookups.Reset();
        return &kept.lookups;
    }

    static bool Running()
    {
        return s_current != nullptr;
    }

    // The slot groups of a direction for a slot mask, kept by the running query or an earlier
    // one (a query runs); `stale` is set to groups of the same set, direction and mask made
    // before the set's slots changed, null when there are none.
    static const SlotGroups* Groups(
        const DictionarySet& set, int direction, std::uint32_t mask, SlotGroups*& stale)
    {
        stale = nullptr;
        const QueryTables& tables = *s_current->m_tables;
        for (std::size_t i = 0; i < tables.groupCount; ++i) {
            SlotGroups& groups = *tables.groups[i];
            if (groups.set != &set || groups.opening != set.opening
                || groups.direction != direction || groups.slotMask != mask)
                continue;
            if (groups.slotChanges == set.slotChanges)
                return &groups;
            stale = &groups;
        }
        return nullptr;
    }
    // A new item of the running query's slot groups, for the caller to fill (a query runs).
    static SlotGroups& NewGroups()
    {
        QueryTables& tables = *s_current->m_tables;
        return QueryTables::Next(tables.groups, tables.groupCount);
    }

    // The variants of a word (a phrase's when it holds a blank; `length` bytes) in a direction
    // (0 or 1), whose lookups are `lookups`: the running query's kept ones, made and kept when it
    // has none (a query runs). Null for a word that is its own only form (WordIsItsOwnForm):
    // nearly every word, whose one variant is not copied and compared with the word.
    static const WordVariants* Variants(DictionarySet& set, int direction, const char* word,
        std::size_t length, TextLookups& lookups)
    {
        const auto at = static_cast<std::size_t>(direction);
        if (lookups.variantsSet[at] == &set)
            return lookups.variants[at];
        QueryTables& tables = *s_current->m_tables;
        if (!tables.morphWork)
            tables.morphWork = MakeMorphWork();
        lookups.variantsSet[at] = &set;
        lookups.variants[at] = nullptr;
        if (WordIsItsOwnForm(set, direction, word, length, *tables.morphWork))
            return nullptr;
        if (tables.variants.empty())
            tables.variants.reserve(kHeldSearches);
        FoundVariants& found = QueryTables::Next(tables.variants, tables.variantCount);
        found.variants.count = 0;
        lookups.variants[at] = &found.variants;
        if (std::memchr(word, ' ', length))
            VariantsOfPhrase(found.variants, set, direction, word, tables.morphWork.get());
        else
            VariantsOfWordWithReadings(
                found.variants, set, direction, word, tables.morphWork.get());
        return &found.variants;
    }

private:
    // The engine is also linked into modules that programs load at run time: the initial-exec
    // model keeps this one pointer in the thread's static block, where the loader reserves room
    // for such modules, instead of a block made on first use (which the leak checker of our
    // sanitizer builds misreads).
    [[gnu::tls_model("initial-exec")]] static thread_local QueryLookups* s_current;
    QueryLookups* m_outer;
    KeptQueryTables* m_kept = nullptr; // the outermost query's: where its tables go back
    std::unique_ptr<QueryTables> m_tables; // the outermost query's
};

[[gnu::tls_model("initial-exec")]] thread_local QueryLookups* QueryLookups::s_current = nullptr;

DictionarySet* SetOf(const DictContext& context)
{
    return DictGetSet(context.setIndex);
}

bool SlotTakesPart(const DictContext& context, DictionarySlot* slot, int number)
{
    if (!slot || !slot->kind)
        return false;
    if (context.slotMask != 0 && (context.slotMask & (1u << number)) == 0)
        return false;
    return slot->kind == kSlotData ? slot->data != nullptr : slot->kind == kSlotUser;
}

// Slot `number` of a direction (both checked by the caller) as a search step; false when it does
// not take part.
bool StepOf(const DictContext& context, DictionarySet& set, int direction, int number,
    SlotStep& step)
{
    DictionarySlot* slot = &set.slots[direction * kDictSlotsPerDirection + number];
    if (!SlotTakesPart(context, slot, number))
        return false;
    step = {slot->data.get(), slot->fullText.get(), slot->entryCount, number, slot->kind};
    return true;
}

// A text a search looks up in the slots: the word or one of its variants, with its lookups in
// the running query (null when none runs). No member initialisers: a slots search's table of
// texts is set only as far as it is used, not cleared first.
struct SlotText {
    const char* text;
    TextLookups* lookups;
    bool fullTextToo; // false: a variant never looked up in the full-text word index
};

// FindInContainer of a text that the container's index may hold; `group` is its key's group
// there, TextLookups::kKeyNotBuilt when its key is not built for the container yet.
[[gnu::noinline]] int FindInIndex(LdContainer& container, int direction, int slot,
    std::uint32_t options, const SlotText& word, std::vector<std::uint32_t>& out,
    std::size_t limit, std::uint32_t numberOffset, std::uint32_t group)
{
    std::array<std::uint32_t, kLdMaxItemsFound> items;
    int count = 0;
    if (!word.lookups)
        count = LdFindEntry(word.text, container, options, items, nullptr);
    else if (group == TextLookups::kKeyNotBuilt)
        count = LdFindEntry(word.text, word.lookups->key, container, options, items, nullptr);
    else
        count = LdFindEntryInGroup(word.lookups->key, group, container, options, items);
    if (count <= 0)
        return 0;
    const auto found = std::span<const std::uint32_t>(items).first(static_cast<std::size_t>(count));
    if (out.capacity() < out.size() + found.size()) // room at once, not item by item
        out.reserve(std::max(out.size() + found.size(), std::max<std::size_t>(16, 2 * out.size())));
    // IdListAppend of each id, written out: a call an id cost as much as the search.
    for (const std::uint32_t item : found) {
        const std::uint32_t id = EntryIdMake(direction, slot, item + numberOffset);
        if (id == 0 || out.size() >= limit)
            continue;
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    }
    return static_cast<int>(found.size());
}

// The ids of one text (not null) in a dictionary container.
inline int FindInContainer(LdContainer& container, int direction, int slot,
    std::uint32_t options, const SlotText& word, std::vector<std::uint32_t>& out,
    std::size_t limit, std::uint32_t numberOffset)
{
    const std::uint32_t group
        = word.lookups ? word.lookups->GroupIn(container) : TextLookups::kKeyNotBuilt;
    if (group == 0)
        return 0;
    return FindInIndex(container, direction, slot, options, word, out, limit, numberOffset, group);
}

// SlotFindWord of one text.
int FindInSlot(char kind, DictionarySet& set, LdContainer* container, int direction, int slot,
    std::uint32_t options, const SlotText& word, std::vector<std::uint32_t>& out,
    std::size_t limit, std::uint32_t numberOffset)
{
    if (!word.text)
        return 0;
    if (kind == kSlotUser) {
        const std::uint32_t item = UsrSlotFindItem(set, direction, slot, word.text);
        if (item == 0)
            return 0;
        IdListAppend(out, EntryIdMake(direction, slot, item), limit);
        return 1;
    }
    if (kind != kSlotData || !container)
        return 0;
    return FindInContainer(*container, direction, slot, options, word, out, limit, numberOffset);
}

// What one slots search looks up: the word (first) and its variants, with the options of each.
struct SlotSearch {
    std::array<SlotText, kMaxVariants + 1> texts; // the first `count` set
    int count = 0;
    std::uint32_t wordOptions = 0;
    std::uint32_t variantOptions = 0;
};

// One text in one slot: its dictionary data or user dictionary and, when that finds nothing and
// `fullTextToo`, the slot's full-text word index (its ids after the dictionary's entries). Inline
// in the slots search: a call a step cost a tenth of a word list's bookkeeping.
[[gnu::always_inline]] inline void LookUpInStep(DictionarySet& set, int direction,
    const SlotStep& step, const SlotText& text, std::uint32_t options, bool fullTextToo,
    std::vector<std::uint32_t>& out, std::size_t limit)
{
    const int found = step.kind == kSlotData
        ? FindInContainer(*step.data, direction, step.number, options, text, out, limit, 0)
        : FindInSlot(step.kind, set, nullptr, direction, step.number, options, text, out, limit, 0);
    if (found == 0 && fullTextToo && step.fullText)
        FindInContainer(*step.fullText, direction, step.number, options, text, out, limit,
            step.entryCount);
}

// Works the slot groups of a direction out for the context's slot mask.
void MakeGroups(const DictContext& context, DictionarySet& set, int direction, SlotGroups& own)
{
    own.set = &set;
    own.opening = set.opening;
    own.slotChanges = set.slotChanges;
    own.direction = direction;
    own.slotMask = context.slotMask;
    own.count = 0;
    int steps = 0;
    const DictionarySlot* slots = &set.slots[direction * kDictSlotsPerDirection];
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        if (!slots[slot].kind)
            continue; // an empty slot: nothing to search, no parts after it
        const int last = DictLastPartSlot(slots, slot);
        const int first = steps;
        for (int part = slot; part <= last; ++part) {
            if (StepOf(context, set, direction, part, own.steps[static_cast<std::size_t>(steps)]))
                ++steps;
        }
        if (steps > first)
            own.ends[static_cast<std::size_t>(own.count++)] = steps;
        slot = last;
    }
}

// The slot groups of a direction for the context's slot mask, kept by the running query or an
// earlier one (a query runs).
const SlotGroups& GroupsOf(const DictContext& context, DictionarySet& set, int direction)
{
    SlotGroups* stale = nullptr;
    if (const SlotGroups* kept = QueryLookups::Groups(set, direction, context.slotMask, stale))
        return *kept;
    SlotGroups& own = stale ? *stale : QueryLookups::NewGroups();
    MakeGroups(context, set, direction, own);
    return own;
}

// The word and its variants in the steps of one slot, or of the parts of one dictionary, which
// are searched as one dictionary: the word in every part, then its variants in every part, so the
// entries of the word itself come first.
int SearchSteps(const DictContext& context, DictionarySet& set, int direction,
    std::span<const SlotStep> steps, const SlotSearch& search, std::vector<std::uint32_t>& out,
    std::size_t limit)
{
    const std::size_t before = out.size();
    const bool fullText = (context.searchFlags & kSearchFullTextIndex) != 0;
    for (const SlotStep& step : steps)
        LookUpInStep(set, direction, step, search.texts[0], search.wordOptions, fullText, out, limit);
    if (search.count > 1) {
        for (const SlotStep& step : steps) {
            for (int i = 1; i < search.count; ++i) {
                const SlotText& text = search.texts[static_cast<std::size_t>(i)];
                LookUpInStep(set, direction, step, text, search.variantOptions,
                    fullText && text.fullTextToo, out, limit);
            }
        }
    }
    return static_cast<int>(out.size() - before);
}

int OtherDirection(int direction)
{
    return direction ? 0 : 1;
}

// True when the query is typed with single blanks and none at either end (nearly every one):
// TypedWords would give it unchanged.
bool TypedAsIs(std::string_view query)
{
    return query.find('\t') == std::string_view::npos
        && query.find("  ") == std::string_view::npos
        && (query.empty() || (query.front() != ' ' && query.back() != ' '));
}

// The query as typed with its blanks and tabs made single blanks and cut off at both ends.
std::string TypedWords(std::string_view query)
{
    if (TypedAsIs(query))
        return std::string(query);
    // Written in place into room for the whole query, which it never passes.
    std::string out(query.size(), '\0');
    std::size_t length = 0;
    for (const char c : query) {
        if (c == ' ' || c == '\t') {
            if (length > 0 && out[length - 1] != ' ')
                out[length++] = ' ';
        } else {
            out[length++] = c;
        }
    }
    if (length > 0 && out[length - 1] == ' ')
        --length;
    out.resize(length);
    return out;
}

} // namespace

std::uint32_t FindOptionsOfSearchFlags(std::uint32_t searchFlags)
{
    // Each bit of the map in turn, written out: a loop over it cost more than a lookup's glue.
    static_assert(kOptionMap.size() == 5);
    const auto option = [searchFlags](const OptionBit& bit) {
        return (searchFlags & bit.searchFlag) != 0 ? bit.findOption : 0u;
    };
    return option(kOptionMap[0]) | option(kOptionMap[1]) | option(kOptionMap[2])
        | option(kOptionMap[3]) | option(kOptionMap[4]);
}

std::uint32_t VariantOptionsOfSearchFlags(std::uint32_t searchFlags)
{
    return VariantOptionsOf(FindOptionsOfSearchFlags(searchFlags), searchFlags);
}

int SlotFindWord(char kind, DictionarySet& set, LdContainer* container, int direction, int slot,
    std::uint32_t options, const char* word, std::vector<std::uint32_t>& out, std::size_t limit,
    std::uint32_t numberOffset)
{
    if (!word)
        return 0;
    const SlotText text {word, kind == kSlotData ? QueryLookups::Text(word) : nullptr, true};
    return FindInSlot(
        kind, set, container, direction, slot, options, text, out, limit, numberOffset);
}

namespace {

// `word` is `wordView`'s text, NUL-terminated.
int FindInSlots(DictContext& context, DictionarySet* set, int mode, int direction, int startSlot,
    const char* word, std::string_view wordView, std::vector<std::uint32_t>& out,
    std::size_t limit)
{
    // Outside a query the lookups are kept for this search alone: each text's index key is
    // still built once for all the slots.
    std::optional<QueryLookups> own;
    if (!QueryLookups::Running())
        own.emplace(context);
    TextLookups* wordLookups = QueryLookups::Text(wordView);
    const bool morphology = (context.searchFlags & kSearchMorphology) != 0;
    const WordVariants* variants = morphology
        ? QueryLookups::Variants(*set, direction, word, wordView.size(), *wordLookups)
        : nullptr;
    SlotSearch search;
    search.wordOptions = FindOptionsOfSearchFlags(context.searchFlags);
    search.variantOptions = VariantOptionsOf(search.wordOptions, context.searchFlags);
    search.texts[0] = {word, wordLookups, true};
    search.count = 1;
    // A variant that is the word itself, looked up with the word's options, finds in each slot
    // what the word found there (its full-text lookup being no wider than the word's), and those
    // ids are in the list already: most words are their own citation form.
    const bool sameOptions = search.wordOptions == search.variantOptions;
    if (morphology && !variants) {
        // The word is its only variant (kind 1).
        if (!sameOptions)
            search.texts[static_cast<std::size_t>(search.count++)] = {word, wordLookups, true};
    }
    for (int i = 0; variants && i < variants->count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const std::string& text = variants->texts[at];
        if (sameOptions && text == wordView)
            continue;
        search.texts[static_cast<std::size_t>(search.count++)] = {
            text.c_str(), QueryLookups::Text(text), variants->kinds[at] != kVariantWithoutFullText};
    }
    const std::size_t before = out.size();
    const auto searchAll = [&](bool stopAtFirst) {
        // The direction was checked by the caller.
        const SlotGroups& groups = GroupsOf(context, *set, direction);
        const std::span<const SlotStep> steps(groups.steps);
        int from = 0;
        for (int i = 0; i < groups.count; ++i) {
            const int to = groups.ends[static_cast<std::size_t>(i)];
            const auto group = steps.subspan(
                static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
            from = to;
            if (SearchSteps(context, *set, direction, group, search, out, limit) > 0 && stopAtFirst)
                return;
        }
    };
    const auto searchOne = [&](int slot) {
        SlotStep step;
        if (!StepOf(context, *set, direction, slot, step))
            return 0;
        return SearchSteps(context, *set, direction, std::span(&step, 1), search, out, limit);
    };
    switch (mode) {
    case kSlotsAll:
        searchAll(false);
        break;
    case kSlotsFirst:
        if (startSlot == 0)
            searchOne(0);
        break;
    case kSlotsStart:
        searchOne(startSlot);
        break;
    case kSlotsStartThenAll:
        if (searchOne(startSlot) == 0)
            searchAll(true);
        break;
    default:
        break;
    }
    return static_cast<int>(out.size() - before);
}

} // namespace

int SlotsFindWord(DictContext& context, int mode, int direction, int startSlot, const char* word,
    std::vector<std::uint32_t>& out, std::size_t limit)
{
    DictionarySet* set = SetOf(context);
    if (!set || !word || !*word || direction < 0 || direction > 1 || startSlot < 0
        || startSlot >= kDictSlotsPerDirection)
        return 0;
    const std::string_view wordView(word);
    if (wordView.size() > kSearchWordMax)
        return 0;
    return FindInSlots(context, set, mode, direction, startSlot, word, wordView, out, limit);
}

int DictSearchWord(
    DictContext& context, std::u16string_view query, int mode, std::vector<std::uint32_t>& out)
{
    return DictSearchEngineText(context, EngineTextFromWide(query, kQueryEngineMax), mode, out);
}

int DictSearchEngineText(
    DictContext& context, const std::string& query, int mode, std::vector<std::uint32_t>& out)
{
    out.clear();
    context.hadOperators = false;
    const QueryLookups lookups(context);
    DictionarySet* set = SetOf(context);
    if (!set)
        return 0;
    const bool twoLanguages = std::strcmp(set->lang1, set->lang2) != 0;
    const bool both = (context.searchFlags & kSearchBothDirections) != 0 && twoLanguages;
    const bool fullTextPossible = (context.searchFlags & kSearchFullText) != 0
        && (set->flags[kFlagGroupLoaded][0] & kCapFullText) != 0;
    const std::string text = TextCutWhole(query, kQueryEngineMax);
    // Left unset: the parse ends both with two zeros, and nothing reads past them.
    std::array<char, kQueryWordsSize> words;
    std::array<char, kQueryTokensSize> tokens;
    bool hadOperators = false;
    const bool operatorsAllowed
        = (context.contextFlags & kContextOperatorsAllowed) != 0 && fullTextPossible;
    const int tokenCount
        = ParseFullTextQuery(words, tokens, text.c_str(), operatorsAllowed, hadOperators);

    const int current = context.direction ? 1 : 0;
    const int other = OtherDirection(current);
    std::vector<std::uint32_t> currentIds;
    std::vector<std::uint32_t> otherIds;
    int hits = 0;
    if (hadOperators) {
        hits = FtxEvaluate(*set, both, context, tokens);
        FtxSortHits(context);
    } else {
        // A headword may hold characters that the normaliser drops ("Duh!", "do, be"): the
        // query as it was typed finds it first.
        // Nearly every query is typed as it is: the query itself, not a copy.
        std::string typedCopy;
        const bool asIs = TypedAsIs(text);
        if (!asIs)
            typedCopy = TypedWords(text);
        const std::string& typed = asIs ? text : typedCopy;
        const bool typedToo = !typed.empty() && typed != words.data();
        const auto find = [&](int direction, std::vector<std::uint32_t>& ids) {
            if (typedToo)
                SlotsFindWord(context, mode & 0xF, direction, 0, typed.c_str(), ids);
            SlotsFindWord(context, mode & 0xF, direction, 0, words.data(), ids);
        };
        find(current, currentIds);
        if (both)
            find(other, otherIds);
    }
    if (tokenCount > 1 && (mode & kSearchEachWord)) {
        SearchEachWord(context, mode & 0xF, current, tokens.data(), currentIds, currentIds.size());
        if (both)
            SearchEachWord(context, mode & 0xF, other, tokens.data(), otherIds, otherIds.size());
    }
    // Only ids of the other direction move the user there; a plain miss keeps the direction.
    // Each list holds an id once, no zero and at most kWordSearchIds ids (all were appended up
    // to that limit, each once), so the first merged into the empty result would be copied
    // whole: it becomes the result.
    if (currentIds.empty() && !otherIds.empty()) {
        out.swap(otherIds);
        context.direction = static_cast<std::uint8_t>(other);
    } else {
        out.swap(currentIds);
        IdListMerge(out, otherIds, kWordSearchIds);
    }
    if (fullTextPossible && !hadOperators && words[0]) {
        // A plain query marks its words in the entries shown; a malformed one just marks nothing.
        // One word is its own token list: the words end with two zeros. Either list is passed
        // up to its empty token, which ends it (a deferred evaluation keeps a copy).
        const std::span<const char> list = tokenCount > 0
            ? std::span<const char>(tokens.data(), QueryTokensLength(tokens))
            : std::span<const char>(words.data(), std::strlen(words.data()) + 2);
        // The marks of the entries found are worked out now, the rest when it is read.
        hits = (mode & kSearchDeferFullText) ? FtxDeferEvaluation(*set, both, context, list, out)
                                             : -1;
        if (hits < 0) {
            hits = FtxEvaluate(*set, both, context, list);
            context.fullTextError = kFtxErrorNone;
            FtxSortHits(context);
        }
    }
    context.hadOperators = hadOperators;
    return static_cast<int>(out.size()) + (hits > 0 ? 1 : 0);
}

int DictSearchWordAtWith(DictContext& context, std::u16string_view text, std::size_t position,
    int wordsBefore, int wordsAfter, std::vector<std::uint32_t>& out)
{
    std::array<char16_t, kWordAtTextMax + 1> word {};
    const std::size_t length
        = TextFindWordAt(word.data(), word.size(), text, position, wordsBefore, wordsAfter);
    return DictSearchWord(context, std::u16string_view(word.data(), length), 0, out);
}

int DictSearchWordAt(DictContext& context, std::u16string_view text, std::size_t position,
    std::vector<std::uint32_t>& out)
{
    constexpr std::array<std::array<int, 2>, 5> kWays {{{1, 1}, {2, 0}, {0, 1}, {1, 0}, {0, 0}}};
    for (const auto& way : kWays) {
        const int found = DictSearchWordAtWith(context, text, position, way[0], way[1], out);
        if (found > 0)
            return found;
    }
    return 0;
}

namespace {

// The search of a slot that holds a dictionary, apart from SlotSearchOne so that the slots
// that hold nothing (most of them, asked for one by one) cost no more than the test.
[[gnu::noinline]] int SearchFilledSlot(DictContext& context, DictionarySet& set,
    DictionarySlot& target, std::u16string_view word, int direction, int slot,
    std::vector<std::uint32_t>& out)
{
    if (QueryLookups::Running() || target.kind != kSlotData) {
        const std::string text = EngineTextFromWide(word, kSearchWordMax);
        return SlotFindWord(target.kind, set, target.data.get(), direction, slot, 0,
            text.c_str(), out, kWordSearchIds, 0);
    }
    // The text and the key depend on the word alone (the key also on the part's initial key
    // class, which LdFindEntry and GroupIn check): kept for the next part asked for the word.
    if (!context.queryTables.tables)
        context.queryTables.tables = std::make_unique<QueryTables>();
    QueryTables::OneSlotWord& last = context.queryTables.tables->oneSlotWord;
    if (last.word.size() != word.size()
        || (!word.empty()
            && std::memcmp(last.word.data(), word.data(), word.size() * sizeof(char16_t)) != 0)) {
        last.word = word;
        last.text = EngineTextFromWide(word, kSearchWordMax);
        last.lookups.key.initialClass = -1;
    }
    const SlotText text {last.text.c_str(), &last.lookups, true};
    return FindInSlot(target.kind, set, target.data.get(), direction, slot, 0, text, out,
        kWordSearchIds, 0);
}

} // namespace

int SlotSearchOne(DictContext& context, std::u16string_view word, int direction, int slot,
    std::vector<std::uint32_t>& out)
{
    DictionarySet* set = SetOf(context);
    DictionarySlot* target = set ? set->Slot(direction, slot) : nullptr;
    if (!target || !target->kind)
        return 0;
    return SearchFilledSlot(context, *set, *target, word, direction, slot, out);
}

int SearchEachWord(DictContext& context, int mode, int direction, const char* tokens,
    std::vector<std::uint32_t>& out, std::size_t held)
{
    held = std::min(held, out.size());
    std::vector<std::uint32_t> found;
    for (const char* token = tokens; token && *token; token += std::strlen(token) + 1) {
        int distance = 0;
        const char op = FtxNextOperator(token, distance);
        if (std::strchr("+-&|@()", op))
            continue;
        SlotsFindWord(context, mode, direction, 0, token, found);
    }
    for (const std::uint32_t id : found) {
        bool slotHeld = false;
        for (std::size_t i = 0; i < held && !slotHeld; ++i)
            slotHeld = EntryIdDecode(out[i]).slot == EntryIdDecode(id).slot;
        if (!slotHeld)
            IdListAppend(out, id, kWordSearchIds);
    }
    return static_cast<int>(out.size());
}

int SearchListText(DictContext& context, const char* separators, int mode, int direction, int slot,
    std::uint32_t searchFlags, std::u16string_view text, std::vector<std::uint32_t>& out)
{
    DictionarySet* set = SetOf(context);
    if (!set || !separators || std::strlen(separators) < 2)
        return 0;
    const char16_t nameSeparator = static_cast<unsigned char>(separators[0]);
    const auto endsItem = [separators](char16_t c) {
        return c == static_cast<unsigned char>(separators[1])
            || (c < 128 && c != 0 && std::strchr(separators + 2, static_cast<char>(c)));
    };
    const std::uint32_t savedFlags = context.searchFlags;
    context.searchFlags = searchFlags;
    int defaultDirection = direction;
    int defaultSlot = slot;
    std::size_t at = 0;
    while (at < text.size() && out.size() < kListTextIds) {
        std::u16string word;
        std::u16string name;
        bool inName = false;
        for (; at < text.size() && !endsItem(text[at]); ++at) {
            char16_t c = text[at];
            if (c == u'\r')
                continue;
            if (c == u'\\' && at + 1 < text.size()
                && (text[at + 1] == nameSeparator || endsItem(text[at + 1])))
                c = text[++at];
            else if (c == nameSeparator && !inName) {
                inName = true;
                continue;
            }
            (inName ? name : word) += c;
        }
        ++at; // the item end
        const std::string wordText = EngineTextFromWide(word, kListWordMax);
        const std::string nameText = EngineTextFromWide(name, kListWordMax);
        int itemDirection = defaultDirection;
        int itemSlot = defaultSlot;
        if (!nameText.empty() && wordText.empty()) {
            DictFindSlotByName(*set, nameText.c_str(), defaultDirection, defaultSlot);
            continue;
        }
        if (wordText.empty())
            continue;
        if (!nameText.empty() && mode == kSlotsStartThenAll)
            DictFindSlotByName(*set, nameText.c_str(), itemDirection, itemSlot);
        if (mode == kSlotsStart && !nameText.empty()) {
            const DictionarySlot* defaultEntry = set->Slot(defaultDirection, defaultSlot);
            if (!defaultEntry || nameText != defaultEntry->name)
                continue;
        }
        SlotsFindWord(context, mode, itemDirection, itemSlot, wordText.c_str(), out, kListTextIds);
    }
    context.searchFlags = savedFlags;
    return static_cast<int>(out.size());
}

bool DictFindSlotByName(const DictionarySet& set, const char* name, int& direction, int& slot)
{
    for (int d = 0; d < 2 && name; ++d) {
        for (int s = 0; s < kDictSlotsPerDirection; ++s) {
            const DictionarySlot& candidate = set.slots[d * kDictSlotsPerDirection + s];
            if (candidate.kind && std::strcmp(candidate.name, name) == 0) {
                direction = d;
                slot = s;
                return true;
            }
        }
    }
    direction = 0;
    slot = 0;
    return false;
}

std::uint32_t DictFindFlaggedSlot(const DictionarySet& set, std::uint16_t mask)
{
    for (int d = 0; d < 2; ++d) {
        for (int s = 0; s < kDictSlotsPerDirection; ++s) {
            const DictionarySlot& candidate = set.slots[d * kDictSlotsPerDirection + s];
            if (candidate.kind == kSlotData && candidate.data && (candidate.headerFlags & mask))
                return EntryIdMake(d, s, 1);
        }
    }
    return 0;
}

void DictListSlotIds(const DictContext& context, std::vector<std::uint32_t>& out)
{
    out.clear();
    DictionarySet* set = SetOf(context);
    if (!set)
        return;
    const int direction = context.direction ? 1 : 0;
    const DictionarySlot* slots = set->Slot(direction, 0);
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        // The parts of a dictionary are one dictionary: its first loaded part stands for it.
        const int last = DictLastPartSlot(slots, slot);
        for (int part = slot; part <= last; ++part) {
            const DictionarySlot& entry = slots[part];
            const bool loaded
                = entry.kind && (entry.kind != kSlotData || entry.data != nullptr);
            if (loaded && entry.kind != kSlotUserRelations) {
                out.push_back(EntryIdMake(direction, part, kEntryDictionaryItself));
                break;
            }
        }
        slot = last;
    }
}
