/*
 * Turns the texts of dictionary entries into posting lists and packs them into a container.
 * Collecting comes first: each entry is walked text by text, embedded codes are resolved, the text
 * is cut into pieces and tokens, and every word with an index key is filed under that key with its
 * place. Building then reads the finished word maps of one or two dictionaries, since the bit
 * widths depend on the largest values in them. It encodes the lists, hangs each on a headword's
 * item or on a word's own item, and passes the items to LdBuild.
 */
#include "tools/ftxwriter/FtxWriter.h"

#include "engine/dict/DictDescription.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/TemplateExpansion.h"
#include "engine/files/FtxFormat.h"
#include "engine/files/FullTextFile.h"
#include "engine/search/QueryText.h"
#include "engine/text/PackedText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

inline constexpr std::size_t kKeySize = 256;
// Texts are cut into pieces the normaliser takes whole (it writes at most 381 characters).
inline constexpr std::size_t kTextPiece = 300;
inline constexpr std::size_t kStructureParts = 4; // heading parts of an entry, at most

// Bits needed to hold `value`, at least 1 even for 0: 5 gives 3 and 8 gives 4. The loop stops at
// 32 because shifting a 32-bit value by 32 is undefined.
unsigned BitsFor(std::uint32_t value)
{
    unsigned bits = 1;
    while (bits < 32 && (value >> bits) != 0)
        ++bits;
    return bits;
}

// The width test comes first so that the shift is never made by 32 or more.
bool Fits(std::uint32_t value, unsigned bits)
{
    return bits >= 32 || (value >> bits) == 0;
}

// The index key as a byte string, usable as a map key. Capitals are reported apart from the key so
// that callers can prefer a spelling without them; an empty result means the word cannot be
// indexed.
std::string KeyOf(const std::string& word, bool& hadCapitals)
{
    std::array<std::uint8_t, kKeySize> codes {};
    int capitals = 0;
    const std::size_t length = TextIndexKey(word.c_str(), codes.data(), codes.size(), 0, &capitals);
    hadCapitals = capitals != 0;
    return std::string(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(length));
}

// A sentence-final "." is no part of a word; one inside it ("e.g.") is.
std::string_view WithoutFinalStop(std::string_view token)
{
    // "end." becomes "end", while "e.g." keeps its last stop because another one stands before it.
    // The size test leaves a lone "." alone.
    if (token.size() > 1 && token.back() == '.'
        && token.substr(0, token.size() - 1).find('.') == std::string_view::npos)
        token.remove_suffix(1);
    return token;
}

inline constexpr char kSpanStart = 0x02;
inline constexpr char kSpanEnd = 0x05;
// A blank between words (none at the start, never two).
void AppendBlank(std::string& out)
{
    if (!out.empty() && out.back() != ' ')
        out += ' ';
}

// `text` with its embedded codes taken apart: a code's letters and its end are never part of a
// word (each ends a word, as a code does on display), and a code's content is read as words or
// left out by the code's kind (kFtxCodesWithoutWords). A code that is not closed runs to the end.
void AppendReaderText(std::string_view text, std::string& out)
{
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        // A backslash and the character after it are copied as a pair, so an escaped code
        // character does not open or close a code.
        if (c == '\\' && at + 1 < text.size()) {
            out.append(text.substr(at, 2));
            at += 2;
            continue;
        }
        if (c == kSpanEnd) {
            AppendBlank(out);
            ++at;
            continue;
        }
        if (c != kSpanStart) {
            out += c;
            ++at;
            continue;
        }
        AppendBlank(out);
        if (++at >= text.size())
            break;
        const char letter = text[at++];
        // Behind the code letter may stand a list character and then a "."; both belong to the
        // code, so they are skipped before its content is measured.
        if (at < text.size() && DictListCode(letter, text[at]) >= 0)
            ++at;
        if (at < text.size() && text[at] == '.')
            ++at;
        const std::size_t end = EntrCodeContentEnd(text, at);
        // The content may hold further codes, so it goes through the same function. Content of a
        // left-out kind is dropped whole, with the codes nested in it.
        if (kFtxCodesWithoutWords.find(letter) == std::string_view::npos)
            AppendReaderText(text.substr(at, end - at), out);
        AppendBlank(out);
        // Steps over the end character if there is one; an unclosed code has its content end at
        // the end of the text, which also ends the loop.
        at = end < text.size() ? end + 1 : end;
    }
}

std::string ReaderText(const std::string& text)
{
    // Text without codes is returned unchanged, trailing blanks included; only rebuilt text loses
    // the blank that a closing code may leave at its end.
    if (text.find(kSpanStart) == std::string::npos && text.find(kSpanEnd) == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    AppendReaderText(text, out);
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The tokens of one piece of text: the words, with "_" between the halves of hyphenated ones.
std::vector<std::string> Tokens(const std::string& piece)
{
    std::array<char, kQueryWordsSize> words {};
    std::array<char, kQueryTokensSize> tokens {};
    bool hadOperators = false;
    const int count = ParseFullTextQuery(words, tokens, piece.c_str(), false, hadOperators);
    std::vector<std::string> out;
    // With a count of 0 the token list is not used: the text, if any is left, is taken from
    // `words` as one single token.
    if (count == 0) {
        if (words[0])
            out.emplace_back(words.data());
        return out;
    }
    for (const char* token = tokens.data(); *token && token < tokens.data() + tokens.size();
         token += std::strlen(token) + 1)
        out.emplace_back(token);
    return out;
}

// Cuts at the last blank within reach, so words stay whole; the blank opens the next piece. A run
// of more than 300 characters without a blank is cut in the middle.
std::vector<std::string> Pieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + kTextPiece);
        if (end < text.size()) {
            const std::size_t blank = text.rfind(' ', end);
            // A blank at `at` itself is the one the last cut was made at. Cutting there again
            // would give an empty piece and the loop would never advance.
            if (blank != std::string::npos && blank > at)
                end = blank;
        }
        pieces.push_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

// Walks the texts of one entry, numbering each word as the entry display counts it: by field
// id, heading part or sub-item, list item and word number (engine/files/FtxFormat.h).
class EntryWalker {
public:
    EntryWalker(FtxDictionaryWords& words, std::uint32_t entry)
        : m_words(words)
        , m_entry(entry)
    {
    }

    // Files one text under its place. Word positions start again at 1 for each call, so two texts
    // are told apart by part, instance, item or flags, not by position.
    void Field(const std::optional<std::string>& text, std::uint8_t part, std::uint32_t instance,
        std::uint32_t item = 0, std::uint8_t flags = 0)
    {
        if (!text)
            return;
        FtxPosting at;
        at.entry = m_entry;
        at.part = part;
        at.instance = instance;
        at.subIndex = item;
        at.position = 1;
        at.flags = flags;
        FtxAddText(m_words, *text, at);
    }

private:
    FtxDictionaryWords& m_words;
    std::uint32_t m_entry;
};

// Heading parts take their index as instance, and groups count on from kFtxSubItemInstance.
// Postings are appended in walking order, which is the order the stored lists keep.
void WalkEntry(FtxDictionaryWords& words, std::uint32_t number, const EntryDictionaryItem& item)
{
    EntryWalker walk(words, number);
    for (std::size_t p = 0; p < item.entry.parts.size() && p < kStructureParts; ++p) {
        const EntrySourcePart& part = item.entry.parts[p];
        const auto instance = static_cast<std::uint32_t>(p);
        const std::optional<std::string>& head = part.texts[0];
        // A single-word headword's own occurrence is added by the reader.
        if (head && (p > 0 || head->find(' ') != std::string::npos))
            walk.Field(*head, kFtxPartHeadword, instance);
        walk.Field(part.texts[4], kFtxPartMorphology, instance);
        walk.Field(part.texts[5], kFtxPartForm, instance);
        walk.Field(part.texts[6], kFtxPartStyle, instance);
    }
    // Raised once per group at the foot of the loop, even when a group has no text, so the number
    // follows the group's place in the entry.
    std::uint32_t instance = kFtxSubItemInstance;
    for (const EntrySourceGroup& group : item.entry.groups) {
        if (group.subPart)
            walk.Field(group.subPart->texts[0], kFtxPartHeadword, instance);
        for (int block = 0; block < 2; ++block) {
            const auto& senseBlock = group.senses[block];
            if (!senseBlock)
                continue;
            walk.Field(
                senseBlock->fields[0], block ? kFtxPartTranslation : kFtxPartSpecial1, instance);
            walk.Field(senseBlock->fields[1], block ? kFtxPartDescription2 : kFtxPartDescription,
                instance);
            for (int k = 0; k < kSubListCount; ++k) {
                const auto& list = senseBlock->subLists[k];
                if (!list)
                    continue;
                const std::uint8_t code = kFtxSubListParts[block][k];
                // Counts list items from 0, plain texts first and translations after them. All
                // pairs of one translation share its number, and the second text of a pair is told
                // from the first by kFtxHitSecondText alone.
                std::uint32_t item = 0;
                for (const std::string& text : list->texts)
                    walk.Field(text, code, instance, item++);
                for (const EntrySourceTranslation& translation : list->translations) {
                    for (const auto& [first, second] : translation.pairs) {
                        walk.Field(first, code, instance, item);
                        walk.Field(second, code, instance, item, kFtxHitSecondText);
                    }
                    ++item;
                }
            }
        }
        for (int block = 0; block < 2; ++block) {
            if (!group.relations[block])
                continue;
            // The two blocks interleave: text r of block 0 gets offset 2r and that of block 1 gets
            // 2r + 1, so text 1 of block 1 lies 3 above kFtxPartRelation.
            for (int r = 0; r < kRelationTextCount; ++r) {
                walk.Field((*group.relations[block])[static_cast<std::size_t>(r)],
                    static_cast<std::uint8_t>(kFtxPartRelation + 2 * r + block), instance);
            }
        }
        ++instance;
    }
}

struct HeadwordItems {
    std::map<std::string, std::uint32_t> byKey; // key -> the entry whose item holds the list
};

// Picks, for each key, the entry whose item will hold that word's list. Empty headwords and those
// with a blank are passed over, as is entry 0, the title.
HeadwordItems HeadwordsOf(const FtxDictionaryWords& words)
{
    HeadwordItems items;
    std::map<std::string, bool> lowerSeen;
    for (std::uint32_t n = 1; n < words.headwords.size(); ++n) {
        const std::string& head = words.headwords[n];
        if (head.empty() || head.find(' ') != std::string::npos)
            continue;
        bool capitals = false;
        const std::string key = KeyOf(head, capitals);
        if (key.empty())
            continue;
        // A key of any case finds the first homograph without capitals, so the list goes there.
        const auto found = items.byKey.find(key);
        // For "March" as entry 1 and "march" as entries 2 and 3, entry 1 is taken first, entry 2
        // replaces it as the first without capitals, and entry 3 changes nothing.
        if (found == items.byKey.end() || (!capitals && !lowerSeen[key])) {
            if (found == items.byKey.end() || !lowerSeen[key])
                items.byKey[key] = n;
            lowerSeen[key] = lowerSeen[key] || !capitals;
        }
    }
    return items;
}

} // namespace

// Packs one posting into two words, or gives nothing if a value is out of range, so a value never
// spills into the neighbouring bits.
std::optional<std::pair<std::uint32_t, std::uint32_t>> FtxEncodePosting(
    const FtxPosting& posting, const FtxWidths& widths, bool firstOfOtherDirection)
{
    std::uint32_t part = posting.part;
    std::uint32_t subIndex = posting.subIndex;
    // A part code too large for the part bits is stored in the sub-index field, with part 0 as the
    // sign of it. The posting's own sub-index is then not stored.
    if (part > kFtxPartMask) {
        subIndex = part;
        part = 0;
    }
    // Entry 0 is refused because a zero word closes a list; a real entry number keeps the first
    // word of every pair from being zero.
    if (posting.entry > kFtxEntryMask || posting.entry == 0 || posting.partClass > kFtxClassMask
        || (posting.flags & ~kFtxFlagMask) != 0 || !Fits(posting.instance, widths.instance)
        || !Fits(subIndex, widths.subIndex) || !Fits(posting.position, widths.position)
        || widths.instance + widths.subIndex + widths.position > kFtxFieldBits)
        return std::nullopt;
    std::uint32_t a = posting.entry | (part << kFtxPartShift)
        | (std::uint32_t {posting.partClass} << kFtxClassShift);
    if (firstOfOtherDirection)
        a |= kFtxOtherDirection;
    // Instance lies lowest, then sub-index, then position. With widths 4, 6 and 10, instance 2,
    // sub-index 3 and position 5 give 2 + (3 << 4) + (5 << 10) = 5170, before the flags.
    const std::uint32_t b = posting.instance | (subIndex << widths.instance)
        | (posting.position << (widths.instance + widths.subIndex))
        | (std::uint32_t {posting.flags} << kFtxFlagShift);
    return std::pair {a, b};
}

// The masks cut off a width that is too large without notice, so widths must be checked
// beforehand, as FtxBuildIndex does.
std::uint16_t FtxPackWidths(const FtxWidths& widths)
{
    return static_cast<std::uint16_t>((widths.instance & kFtxWidthMask)
        | ((widths.subIndex & kFtxWidthMask) << kFtxWidthBits)
        | ((widths.position & kFtxWidthMask) << (2 * kFtxWidthBits)));
}

bool FtxAddOccurrence(FtxDictionaryWords& words, const std::string& word, const FtxPosting& at)
{
    bool capitals = false;
    const std::string key = KeyOf(word, capitals);
    if (key.empty())
        return false;
    FtxWord& entry = words.words[key];
    // The first spelling is kept until one without capitals comes; a spelling with capitals never
    // replaces an earlier one.
    if (entry.text.empty() || !capitals)
        entry.text = word;
    entry.postings.push_back(at);
    return true;
}

// The position runs on across pieces, so cutting a long text does not restart the count. Only
// stored words move it: the tokens "well", "_", "known", "fact" get positions 1, 2 and 3 for the
// three words.
std::uint32_t FtxAddText(FtxDictionaryWords& words, const std::string& text, FtxPosting at)
{
    for (const std::string& piece : Pieces(ReaderText(text))) {
        const std::vector<std::string> tokens = Tokens(piece);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i] == "_")
                continue;
            const std::string word(WithoutFinalStop(tokens[i]));
            // `at` is reused for each token, so the hyphen flag is cleared before it is set again;
            // otherwise it would stick to all words after the first hyphenated one.
            at.flags = static_cast<std::uint8_t>((at.flags & ~kFtxHitHyphenFirst)
                | (i + 1 < tokens.size() && tokens[i + 1] == "_" ? kFtxHitHyphenFirst : 0));
            if (FtxAddOccurrence(words, word, at))
                ++at.position;
        }
    }
    return at.position;
}

FtxDictionaryWords FtxCollectWords(const std::vector<EntryDictionaryItem>& entries)
{
    FtxDictionaryWords words;
    // One more than the entries, for the title at item 0, whose headword stays empty. Entry
    // numbers can therefore index `headwords` directly.
    words.itemCount = static_cast<std::uint32_t>(entries.size() + 1);
    words.headwords.resize(words.itemCount);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        words.headwords[n + 1] = entries[n].headword;
        WalkEntry(words, static_cast<std::uint32_t>(n + 1), entries[n]);
    }
    return words;
}

Expected<FtxBuildReport, std::string> FtxBuildIndex(
    const FtxDictionaryWords& own, const FtxDictionaryWords* other, std::optional<FtxWidths> widths)
{
    FtxBuildReport report;
    if (widths) {
        report.widths = *widths;
    } else {
        std::uint32_t instance = 0;
        // Starts at the largest part code rather than 0, because FtxEncodePosting may put a part
        // code into this field.
        std::uint32_t subIndex = kFtxPartMax;
        std::uint32_t position = 0;
        // Both directions are measured together, since one set of widths serves the whole
        // container.
        for (const FtxDictionaryWords* words : {&own, other}) {
            for (const auto& [key, word] :
                words ? words->words : std::map<std::string, FtxWord> {}) {
                for (const FtxPosting& p : word.postings) {
                    instance = std::max(instance, p.instance);
                    subIndex = std::max(subIndex, p.subIndex);
                    position = std::max(position, p.position);
                }
            }
        }
        report.widths.subIndex = std::max(kFtxMinSubIndexBits, BitsFor(subIndex));
        report.widths.instance = BitsFor(instance);
        report.widths.position = BitsFor(position);
        // Too wide data keeps the sub-index and instance whole; long texts lose late positions.
        const unsigned room = kFtxFieldBits - std::min(report.widths.subIndex, 15u);
        // Sub-index is served first, up to 15 bits, then instance with at most half of the
        // remaining room, and position gets what is left. Values that still do not fit are counted
        // as left out when encoded.
        report.widths.subIndex = std::min(report.widths.subIndex, 15u);
        report.widths.instance = std::min(report.widths.instance, room / 2);
        report.widths.position = std::min(
            {report.widths.position, room - report.widths.instance, unsigned {kFtxWidthMask}});
    }
    // Applies to given widths as well as picked ones, before anything is encoded or packed.
    if (report.widths.instance > kFtxWidthMask || report.widths.subIndex > kFtxWidthMask
        || report.widths.position > kFtxWidthMask || report.widths.subIndex < kFtxMinSubIndexBits
        || report.widths.instance + report.widths.subIndex + report.widths.position > kFtxFieldBits)
        return Unexpected(std::string("bit widths do not fit the posting word"));

    const auto encodeList
        = [&](const std::vector<FtxPosting>* mine, const std::vector<FtxPosting>* theirs) {
              std::vector<std::uint8_t> bytes;
              const auto put = [&](std::uint32_t word) {
                  for (int i = 0; i < 4; ++i)
                      bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
              };
              // Stays true through the own list and turns false once a posting of the other list
              // is stored. If that list's first posting does not fit, the mark passes to the next
              // one that does.
              bool first = true;
              for (const auto* list : {mine, theirs}) {
                  const bool otherList = list == theirs;
                  for (const FtxPosting& p : list ? *list : std::vector<FtxPosting> {}) {
                      const auto pair = FtxEncodePosting(p, report.widths, otherList && first);
                      if (!pair) {
                          ++report.leftOut;
                          continue;
                      }
                      first = first && !otherList;
                      put(pair->first);
                      put(pair->second);
                      ++report.postings;
                      report.classes |= 1u << FtxPartCategory(p.part, p.partClass);
                  }
              }
              // The closing zero word is written only behind postings; a list with none stays
              // empty.
              if (!bytes.empty())
                  put(0);
              return bytes;
          };

    const HeadwordItems heads = HeadwordsOf(own);
    const std::size_t headwordItems = own.itemCount;
    std::vector<std::vector<std::uint8_t>> headwordLists(headwordItems);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> wordLists; // word i + 1
    // Walks the own words only. A word found just in `other` is stored if it is a headword here,
    // by the loop further down, and otherwise not at all.
    for (const auto& [key, word] : own.words) {
        const FtxWord* theirs = nullptr;
        if (other) {
            const auto found = other->words.find(key);
            theirs = found == other->words.end() ? nullptr : &found->second;
        }
        std::vector<std::uint8_t> bytes
            = encodeList(&word.postings, theirs ? &theirs->postings : nullptr);
        const auto head = heads.byKey.find(key);
        // A word that is also a headword gets no entry in the word index; its list is kept under
        // the headword's entry number.
        if (head != heads.byKey.end())
            headwordLists[head->second] = std::move(bytes);
        else
            wordLists.emplace_back(word.text, std::move(bytes));
    }
    // Headwords that occur nowhere else still carry the other direction's occurrences.
    if (other) {
        for (const auto& [key, entry] : heads.byKey) {
            const auto theirs = other->words.find(key);
            // Keys that occur in the own words were encoded above with both directions, so they
            // are skipped here. Encoding them again would replace the joined list and count its
            // postings twice.
            if (!own.words.contains(key) && theirs != other->words.end())
                headwordLists[entry] = encodeList(nullptr, &theirs->second.postings);
        }
    }
    // The word index maps word i to i (from 1); its list is item N + i, so item k carries the
    // key of word k and the list of headword k (k < N) or of word k - N.
    std::vector<LdBuildItem> items(
        std::max(headwordItems + wordLists.size() + 1, wordLists.size() + 1));
    // With 3 headword items and 2 words there are 6 items: 1 and 2 carry the word keys and also
    // the lists of headwords 1 and 2, item 3 has no data, and items 4 and 5 hold the lists of
    // words 1 and 2.
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k >= 1 && k <= wordLists.size())
            items[k].headword = wordLists[k - 1].first;
        if (k < headwordItems)
            items[k].data = std::move(headwordLists[k]);
        else if (k > headwordItems)
            items[k].data = std::move(wordLists[k - headwordItems - 1].second);
    }
    // The reader gives every headword id its own headword hit, which no list stores.
    if (std::any_of(own.headwords.begin(), own.headwords.end(),
            [](const std::string& head) { return !head.empty(); }))
        report.classes |= 1u << FtxPartCategory(kFtxPartHeadword, 0);
    LdBuildOptions options;
    options.postingWidths = FtxPackWidths(report.widths);
    // Must follow the last change to `report.classes`, as the value is copied into the options
    // here.
    options.classFlags = report.classes; // kFtxClassesField
    options.defaultKind = kFtxItemKind;
    // Covers every item, so all of them take the default kind.
    options.itemsWithoutKind = static_cast<std::uint32_t>(items.size());
    auto built = LdBuild(items, options);
    if (!built)
        return Unexpected(built.error());
    report.bytes = std::move(*built);
    return report;
}
