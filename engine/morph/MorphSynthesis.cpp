/*
 * Turns coded stems and lemma-ending numbers back into engine text: the citation form of an
 * analysed word, the inflected forms that carry wanted tags, and the list of citation forms for
 * the words of a query. All three rest on one walker, which follows the ending, rule and
 * continuation lists of a number depth first and hands each complete path of codes and tags to a
 * callback. The callback tests the tags against a Request, then keeps the first match or joins
 * prefix, stem and path into a form. Around the walk, stem alternations and irregular pairs swap
 * the stem and its number together. The public calls open a step budget on the shared
 * MorphologyFile, so nested calls draw on one allowance.
 */
#include "engine/morph/MorphSynthesis.h"

#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphTrie.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One place fewer than the array holds: tags are written only below this index, so the last
// element of the zeroed array stays 0 behind them.
constexpr std::size_t kMaxTags = kMaxTagsWithTerminator - 1;
constexpr std::size_t kFormTextBytes = 512;

// Codes of a stem, path or word with their length and a zero after the last one. The walker
// shortens a text by setting the length back and writing the zero again, so both must change
// together.
struct CodedText {
    std::uint8_t codes[kMorphWordBytes] {};
    std::size_t length = 0;

    // Takes a piece whole or not at all: when it does not fit, the text stays as it was and false
    // comes back, and the walker then skips that ending or string.
    bool Append(const std::uint8_t* more, std::size_t count)
    {
        // Written as a subtraction because length never exceeds kMaxWordCodes here, while length +
        // count could wrap for a huge count. A piece that fills the text exactly is still taken.
        if (count > kMaxWordCodes - length)
            return false; // text past 127 codes is cut
        std::memcpy(codes + length, more, count);
        length += count;
        codes[length] = 0;
        return true;
    }
};

// What a complete path must carry: a citation filter, or the wanted tag words.
struct Request {
    // Chooses which half of the request counts: true compares head tags with the filter value
    // under its mask, false uses the wanted words and ignores the filter.
    bool citation = false;
    std::uint32_t filterValue = 0;
    std::uint32_t filterMask = 0;
    // Word 0 holds the class and field 1 that a head tag must show, word 1 the fields of a
    // category tag. Zero in a field asks for nothing.
    std::uint32_t wanted[2] = {0, 0};
    std::uint32_t classFlags = 0;
    std::uint8_t valueA = 0; // 0: endings of every value A
    unsigned options = 0;
};

bool CategoryTagMatches(std::uint32_t tag, std::uint32_t wanted)
{
    // Compares field by field instead of the whole word, so that an unset field cannot reject a
    // tag. For a field of width 3 at position 4 the mask is 7, and a wanted word of 0x50 asks for
    // the value 5 in bits 4 to 6.
    for (const CategoryField& field : kCategoryFieldLayout) {
        if (field.word != 1)
            continue;
        const std::uint32_t mask = (1u << field.width) - 1;
        const std::uint32_t want = (wanted >> field.position) & mask;
        if (want != 0 && ((tag >> field.position) & mask) != want)
            return false;
    }
    return true;
}

// The head tag decides the word class and field 1; a category tag the fields of tag word 1. A
// field the request leaves 0 matches any value.
bool TagsMatch(const Request& request, const std::uint32_t* tags, std::size_t count)
{
    bool head = false;
    // Counts as met from the start when no category field is wanted or the options waive the
    // comparison; otherwise a path without a category tag could never match such a request.
    bool category
        = (request.wanted[1] & ~kTagKindMask) == 0 || (request.options & kGenerateAnyCategory) != 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t tag = tags[i];
        if ((tag & kTagKindMask) == kTagHead) {
            if (request.citation) {
                // One matching head tag anywhere on the path is enough, and a later one that
                // differs does not undo it.
                head = head || (tag & request.filterMask) == request.filterValue;
                continue;
            }
            std::uint32_t wantClass = request.wanted[0] & kTagWordClassMask;
            std::uint32_t tagClass = tag & kTagWordClassMask;
            // With option bit 0x20 a head tag of class 12 is compared as class 1, so a request for
            // class 1 accepts it and a request for class 12 does not.
            if ((request.options & 0x20) != 0 && tagClass == 12)
                tagClass = 1;
            const std::uint32_t wantField1 = (request.wanted[0] >> 8) & 0xF;
            if ((wantClass == 0 || (request.options & kGenerateAnyClass) != 0
                    || wantClass == tagClass)
                && (wantField1 == 0 || ((tag >> 8) & 0xF) == wantField1))
                head = true;
        } else if ((tag & kTagKindMask) == kTagCategory && !request.citation) {
            category = category || CategoryTagMatches(tag, request.wanted[1]);
        }
    }
    // A head tag is needed in every case, so a path with no tags never matches. The head and the
    // category may come from different rules of the path.
    return head && (request.citation || category);
}

// The form-path steps one synthesis call may take (the sample morphologies stay far below it
// for every word). The paths of a damaged file can branch at every one of their ten
// levels; past the budget the walk stops with what it found and the call counts as cut short.
constexpr std::uint32_t kWalkStepBudget = 20000;

// Gives the outermost synthesis call on `file` its step budget; nested calls share it.
class WalkBudgetScope {
public:
    explicit WalkBudgetScope(MorphologyFile& file)
        : m_file(file)
    {
        // Only the outermost scope fills the budget. ExpandQueryWords opens one and calls
        // MakeCitationForm for many words inside it, and all of these draw on the same 20000
        // steps.
        if (m_file.walkScopeDepth++ == 0)
            m_file.walkStepsLeft = kWalkStepBudget;
    }
    ~WalkBudgetScope()
    {
        // Looked at once, when the outermost scope closes, so a call adds at most one to the
        // counter however many of its walks found the budget empty.
        if (--m_file.walkScopeDepth == 0 && m_file.walkStepsLeft == 0)
            ++m_file.walksCutShort;
    }
    // A copy would lower the depth a second time on destruction and break the pairing with the
    // constructor.
    WalkBudgetScope(const WalkBudgetScope&) = delete;
    WalkBudgetScope& operator=(const WalkBudgetScope&) = delete;

private:
    MorphologyFile& m_file;
};

// Walks every path of a lemma-ending number (endings, rule lists, continuation lists) and hands
// each complete path to `m_complete`; a frame stack holds what is still to be walked.
class PathWalker {
public:
    using Complete = bool (*)(void* context, const CodedText& path, const std::uint32_t* tags,
        std::size_t tagCount, int prefix);

    PathWalker(MorphologyFile& file, const Request& request, Complete complete, void* context)
        : m_file(file)
        , m_request(request)
        , m_complete(complete)
        , m_context(context)
    {
    }

    // False when the walk was stopped by the completion.
    bool WalkNumber(std::uint32_t number)
    {
        // Only the frames are cleared. Path, tags, value A and prefix need no reset, because each
        // step of the walk undoes its own changes before it returns, even when it is stopped.
        m_frames.clear();
        m_frames.push_back({Frame::Ending, number, 0, 0, 0});
        return Process(0);
    }

private:
    // A piece of work still to be done on the current path. The top frame is walked next, and the
    // frames below it wait until it has added its codes.
    struct Frame {
        enum Kind { Ending, List, Steps } kind;
        std::uint32_t a; // Ending: number; List: start; Steps: first entry
        std::uint32_t b; // Steps: last entry
        // The position that rules reached from this frame write into their head tags. It starts
        // again at 0 under each ending.
        int step;
        bool final; // Steps: the last step carries the final mark
    };

    bool Process(std::size_t levels);
    bool ProcessEnding(const Frame& frame, std::size_t levels);
    bool ProcessList(const Frame& frame, std::size_t levels);
    bool ProcessSteps(const Frame& frame, std::size_t levels);
    bool TakeStrings(std::uint32_t rule, int step, const Frame& rest, bool hasRest,
        std::size_t levels, int prefix);

    MorphologyFile& m_file;
    // Held by reference and read throughout the walk, so the request must outlive the walker.
    const Request& m_request;
    Complete m_complete;
    void* m_context;
    std::vector<Frame> m_frames;
    CodedText m_path;
    std::uint32_t m_tags[kMaxTagsWithTerminator] {};
    std::size_t m_tagCount = 0;
    // Value A of the ending last taken on the path; TakeStrings puts it into the head tags that
    // follow.
    std::uint8_t m_valueA = 0;
    // Index of the G prefix chosen for the path, or -1 while there is none.
    int m_prefix = -1;
};

// Takes the top frame off, walks it with the rest of the stack as what follows, and puts it back.
// The recursion runs forward to a complete path before any caller tries its next choice. An empty
// stack means a complete path, which goes to the completion before the budget is looked at and so
// costs no step. True means go on with other paths, false ends the whole walk.
bool PathWalker::Process(std::size_t levels)
{
    if (m_frames.empty())
        return m_complete(m_context, m_path, m_tags, m_tagCount, m_prefix);
    // False therefore has two causes, a completion that has enough and a spent budget. A caller
    // that must know whether something was found has to look at its own result.
    if (m_file.walkStepsLeft == 0)
        return false; // the call's budget is spent: stop the whole walk
    --m_file.walkStepsLeft;
    if (levels >= kMaxRuleDepth || m_frames.size() > 4 * kMaxRuleDepth)
        return true; // a path deeper than the form path's levels gives no form
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    bool goOn = true;
    switch (frame.kind) {
    case Frame::Ending:
        goOn = ProcessEnding(frame, levels);
        break;
    case Frame::List:
        goOn = ProcessList(frame, levels);
        break;
    case Frame::Steps:
        goOn = ProcessSteps(frame, levels);
        break;
    }
    // Callers remove what they pushed with a plain pop_back after this returns. Without the frame
    // back in place they would drop a waiting frame that belongs to someone further out.
    m_frames.push_back(frame);
    return goOn;
}

// Tries each ending in the list of the frame's number: appends its codes, queues its rule list if
// it has one, and walks on. Number 0 has no endings and passes straight to the next waiting frame.
// A number whose list start can't be read gives no form, but the walk goes on elsewhere.
bool PathWalker::ProcessEnding(const Frame& frame, std::size_t levels)
{
    if (frame.a == 0)
        return Process(levels + 1);
    std::uint16_t first = 0;
    if (!MorphWord(m_file, 1, frame.a, first))
        return true;
    MorphEnding ending;
    for (std::size_t entry = first; NextEnding(m_file, entry, ending); ++entry) {
        // Skips an ending only when both values are set and differ. A request with value 2 takes
        // endings of value 2 and 0 and leaves out those of value 3.
        if (m_request.valueA != 0 && ending.valueA != 0 && ending.valueA != m_request.valueA
            && (m_request.options & kGenerateAnyValueA) == 0)
            continue;
        const std::size_t savedLength = m_path.length;
        const std::uint8_t savedValue = m_valueA;
        if (!m_path.Append(ending.codes, ending.length))
            continue;
        m_valueA = ending.valueA;
        std::uint16_t rules = 0;
        std::uint16_t firstRule = 0;
        bool goOn = true;
        if (MorphWord(m_file, 3, entry, rules)) {
            // An ending whose rule list can't be read or starts with 0 needs no rule: the path
            // goes on with the frames that already wait, and it is complete if there are none.
            if (!MorphWord(m_file, 4, rules, firstRule) || firstRule == 0) {
                goOn = Process(levels + 1);
            } else {
                m_frames.push_back({Frame::List, rules, 0, 0, false});
                goOn = Process(levels + 1);
                m_frames.pop_back();
            }
        }
        // Undone before goOn is tested, so the state is restored on the way out of a stopped walk
        // too.
        m_path.length = savedLength;
        m_path.codes[savedLength] = 0;
        m_valueA = savedValue;
        if (!goOn)
            return false;
    }
    return true;
}

// Walks each alternative of a rule list in turn. An alternative is a run of entries that are all
// taken one after another, and a continuation list, where there is one, follows every alternative.
bool PathWalker::ProcessList(const Frame& frame, std::size_t levels)
{
    std::size_t continuation = 0;
    const bool hasContinuation = ContinuationOf(m_file, frame.a, continuation);
    std::size_t i = 0;
    std::size_t last = 0;
    bool endsList = false;
    // An alternative covers entries i to last, so the next one is looked for right behind it. The
    // loop ends at the alternative that closes the list or when no further one is found.
    for (std::size_t next = frame.a; NextAlternative(m_file, next, i, last, endsList);
         next = last + 1) {
        const int steps = static_cast<int>(last - i) + 1;
        // Pushed before the steps so that it lies under them and is walked after them. Its step
        // number leaves a gap of one: an alternative of three entries at step 0 uses 0, 1 and 2,
        // and the continuation starts at 0 + 3 + 1 = 4.
        if (hasContinuation)
            m_frames.push_back({Frame::List, static_cast<std::uint32_t>(continuation), 0,
                frame.step + steps + 1, false});
        m_frames.push_back({Frame::Steps, static_cast<std::uint32_t>(i),
            static_cast<std::uint32_t>(last), frame.step, !hasContinuation});
        const bool goOn = Process(levels + 1);
        m_frames.pop_back();
        if (hasContinuation)
            m_frames.pop_back();
        if (!goOn)
            return false;
        if (endsList)
            break;
    }
    return true;
}

// Walks the first entry of the run and leaves the others as a waiting frame. An entry names either
// a further ending number or a rule. An unreadable or zero entry gives no form.
bool PathWalker::ProcessSteps(const Frame& frame, std::size_t levels)
{
    std::uint16_t entry = 0;
    if (!MorphWord(m_file, 4, frame.a, entry) || entry == 0)
        return true;
    const bool hasRest = frame.a < frame.b;
    const Frame rest {Frame::Steps, frame.a + 1, frame.b, frame.step + 1, frame.final};
    const std::uint32_t rule = entry & kRuleNumberMask;
    // The entry's number is a lemma-ending number here. The rest of the run is pushed first, so it
    // waits until that ending and its own rules are done. The level is not raised, since
    // ProcessEnding does that.
    if ((entry & kRuleEndingLevel) != 0) {
        if (hasRest)
            m_frames.push_back(rest);
        m_frames.push_back({Frame::Ending, rule, 0, 0, false});
        const bool goOn = Process(levels);
        m_frames.pop_back();
        if (hasRest)
            m_frames.pop_back();
        return goOn;
    }
    if (RuleExcludedByClass(m_file, rule, m_request.classFlags))
        return true;
    // A rule in this set has no form without a G prefix, so the pass that keeps the path's prefix
    // as it is gets left out.
    const bool needsG = ValueInSet(m_file, 0, kRoleNeedsPrefixG, rule);
    if (!needsG && !TakeStrings(rule, frame.step, rest, hasRest, levels, m_prefix))
        return false;
    // A path takes at most one G prefix. Once one is chosen, later rules don't offer the prefixes
    // again, which would otherwise multiply the paths at each rule.
    if ((m_request.classFlags & 0x4) == 0 || m_prefix >= 0)
        return true;
    // A class that takes G prefixes: every admitted prefix gives the forms again.
    for (std::size_t g = 0;; ++g) {
        std::size_t length = 0;
        if (!MorphListString(m_file, kListPrefixG, g, length))
            break;
        // The second value set pairs prefixes with rules; a prefix not listed for this rule is
        // passed over, and the loop still goes on to the end of the prefix list.
        if (!ValueInSet(m_file, 1, g, rule))
            continue;
        if (!TakeStrings(rule, frame.step, rest, hasRest, levels, static_cast<int>(g)))
            return false;
    }
    return true;
}

// Appends each string of a rule in turn with the tags that belong to it, then walks the rest of
// the run or the next waiting frame. The prefix only has an index here; its codes are put in front
// when the form is built.
bool PathWalker::TakeStrings(
    std::uint32_t rule, int step, const Frame& rest, bool hasRest, std::size_t levels, int prefix)
{
    std::uint16_t listStart = 0;
    if (!MorphWord(m_file, 5, rule, listStart))
        return true;
    const int savedPrefix = m_prefix;
    m_prefix = prefix;
    bool goOn = true;
    MorphRuleText text;
    for (std::size_t at = listStart; goOn && NextRuleString(m_file, at, text); ++at) {
        if (at >= m_file.e.size())
            continue;
        const std::size_t savedLength = m_path.length;
        const std::size_t savedTags = m_tagCount;
        if (!m_path.Append(text.codes, text.length))
            continue;
        // The string's tags are a run in F that ends at a zero. They are added behind those of
        // earlier rules, so tags[0] of a complete path comes from the first string that had any.
        for (std::size_t f = m_file.e[at];
             f < m_file.f.size() && m_file.f[f] != 0 && m_tagCount < kMaxTags; ++f) {
            std::uint32_t tag = m_file.f[f];
            // A head tag also records where on the path it was met: the low two bits of the step
            // and the low four of value A. Step 4, from a continuation after three entries, is
            // therefore stored as 0.
            if ((tag & kTagKindMask) == kTagHead)
                tag |= ((static_cast<std::uint32_t>(step) & 3) << kTagStepShift)
                    | ((m_valueA & 0xFu) << kTagValueAShift);
            m_tags[m_tagCount++] = tag;
        }
        if (hasRest)
            m_frames.push_back(rest);
        goOn = Process(levels);
        if (hasRest)
            m_frames.pop_back();
        // Length and tag count go back together, so the next string starts from the path as it was
        // before this rule.
        m_path.length = savedLength;
        m_path.codes[savedLength] = 0;
        m_tagCount = savedTags;
    }
    m_prefix = savedPrefix;
    return goOn;
}

// --- Stem alternation and irregular pairs ------------------------------------------------------

// The related lemma-ending number of `number` through L0 (0: none).
std::uint32_t RelatedNumber(const MorphologyFile& file, std::uint32_t number)
{
    if (number >= file.l0.size())
        return 0;
    // The high half of an L0 entry is a distance back, the low half an offset into G0. For number
    // 12 an entry of 0x00020340 gives distance 2 and so number 10. A distance above the number
    // would wrap, and counts as none.
    const std::uint32_t distance = file.l0[number] >> 16;
    return distance != 0 && distance <= number ? number - distance : 0;
}

// Pattern number `index` of the G0 list of `number`, or null at the list's end.
const std::uint8_t* Pattern(
    const MorphologyFile& file, std::uint32_t number, std::size_t index, std::size_t& length)
{
    if (number >= file.l0.size())
        return nullptr;
    std::size_t at = file.l0[number] & 0xFFFF;
    // Patterns lie one after another, each closed by a zero, and the end mark in place of a
    // pattern's first code closes the list. Finding pattern 2 means stepping over 0 and 1. A
    // pattern with no zero before the table's end gives null.
    for (std::size_t i = 0; at < file.g0.size() && file.g0[at] != kPatternListEnd; ++i) {
        const void* nul = std::memchr(file.g0.data() + at, 0, file.g0.size() - at);
        if (!nul)
            return nullptr;
        const std::size_t patternLength = static_cast<std::size_t>(
            static_cast<const std::uint8_t*>(nul) - (file.g0.data() + at));
        if (i == index) {
            length = patternLength;
            return file.g0.data() + at;
        }
        at += patternLength + 1;
    }
    return nullptr;
}

// Rewrites the end of `stem` from the patterns of `from` to those of `to` (the two lists walked
// in parallel, '!' matching any code and carried over); kept only when the result ends at an
// information cell of `to`.
bool ApplyAlternation(MorphologyFile& file, CodedText& stem, std::uint32_t from, std::uint32_t to)
{
    // The pattern index ties the two lists together: pattern i of the one number is replaced by
    // pattern i of the other. The walk ends with the shorter list, and 64 pairs are the limit.
    for (std::size_t i = 0; i < 64; ++i) {
        std::size_t fromLength = 0;
        std::size_t toLength = 0;
        const std::uint8_t* fromPattern = Pattern(file, from, i, fromLength);
        const std::uint8_t* toPattern = Pattern(file, to, i, toLength);
        if (!fromPattern || !toPattern)
            return false;
        if (fromLength > stem.length)
            continue;
        const std::uint8_t* tail = stem.codes + stem.length - fromLength;
        std::uint8_t wild = 0;
        bool matches = true;
        for (std::size_t k = 0; k < fromLength && matches; ++k) {
            // Remembers the code under the wildcard for the new ending. With the stem 7 1 9, the
            // patterns "1 !" and "5 !" match the tail 1 9, keep 9, and give 7 5 9.
            if (fromPattern[k] == kAlternationWildcardCode)
                wild = tail[k];
            else
                matches = fromPattern[k] == tail[k];
        }
        if (!matches)
            continue;
        CodedText changed;
        changed.Append(stem.codes, stem.length - fromLength);
        bool fits = true;
        for (std::size_t k = 0; k < toLength && fits; ++k) {
            const std::uint8_t code
                = toPattern[k] == kAlternationWildcardCode ? wild : toPattern[k];
            fits = changed.Append(&code, 1);
        }
        // A matching tail is not enough, since a pattern may fit by chance; the new stem must also
        // exist in the trie with the number `to`. If not, the next pair is tried, and the caller's
        // stem stays untouched until one passes.
        if (fits && HasLemmaClass(file, changed.codes, changed.length, to)) {
            stem = changed;
            return true;
        }
    }
    return false;
}

// The word and number of L1 entry `index`.
bool PairEntry(
    const MorphologyFile& file, std::size_t index, CodedText& word, std::uint32_t& number)
{
    if (index >= file.l1.size())
        return false;
    // An L1 entry has the number in its high half and an offset into G1 in its low half, where the
    // word's codes run up to a zero.
    number = file.l1[index] >> 16;
    const std::size_t at = file.l1[index] & 0xFFFF;
    if (at >= file.g1.size())
        return false;
    const void* nul = std::memchr(file.g1.data() + at, 0, file.g1.size() - at);
    if (!nul)
        return false;
    word = CodedText {};
    return word.Append(file.g1.data() + at,
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (file.g1.data() + at)));
}

bool SameWord(const CodedText& a, const CodedText& b)
{
    return a.length == b.length && std::memcmp(a.codes, b.codes, a.length) == 0;
}

// Mode 1: a paired form (odd entry) becomes its base form (the even entry before it).
bool IrregularToBase(const MorphologyFile& file, CodedText& word, std::uint32_t& number)
{
    // Entries 2p and 2p + 1 form a pair, so an odd last entry is left out: 7 entries make 3 pairs.
    // The smaller of the stated count and the real table size keeps the index in range.
    const std::size_t pairs = std::min<std::size_t>(file.l1Count, file.l1.size()) / 2;
    for (std::size_t p = 0; p < pairs; ++p) {
        CodedText paired;
        std::uint32_t pairedNumber = 0;
        // Word and number must both agree, as the same codes can occur with another number. The
        // first pair that fits and has a readable base wins.
        if (!PairEntry(file, 2 * p + 1, paired, pairedNumber) || pairedNumber != number
            || !SameWord(paired, word))
            continue;
        CodedText base;
        std::uint32_t baseNumber = 0;
        if (PairEntry(file, 2 * p, base, baseNumber)) {
            word = base;
            number = baseNumber;
            return true;
        }
    }
    return false;
}

// Gives the value and the mask that a head tag must meet to mark the citation form of a word
// class. The default mask 0x30F compares the class in bits 0 to 3 and the bits 8 and 9; some
// classes compare other bits, and class 7 looks at bits 10 and 11 alone.
std::uint32_t CitationFilterValue(const MorphologyFile& file, int wordClass, std::uint32_t& mask)
{
    mask = 0x30F;
    std::uint32_t value = 0;
    if (wordClass == 2 || wordClass == 6) {
        mask = 0x1F0F;
        // The mapped value goes to bits 10 to 12, so a mapped 3 becomes 0xC00. It holds only if
        // the table below has no entry for the class.
        value = (static_cast<std::uint32_t>(MapCategoryValue(file, 'B', 1, 1)) & 7) << 10;
    } else if (wordClass == 5) {
        mask = 0xEF0F;
    } else if (wordClass == 7) {
        mask = 0xC00;
    }
    // F begins with a table of citation pairs closed by a zero: the first word names the class in
    // its low 4 bits, the second is the filter value. The first entry for the class replaces the
    // value set above.
    for (std::size_t i = 0; i + 1 < file.f.size() && file.f[i] != 0; i += kCitationPairWords)
        if (static_cast<int>(file.f[i] & kTagWordClassMask) == wordClass) {
            value = file.f[i + 1] & 0xFFFF;
            break;
        }
    return value;
}

struct CitationSearch {
    CodedText found;
    bool any = false;
};

bool TakeFirstPath(void* context, const CodedText& path, const std::uint32_t*, std::size_t, int)
{
    auto* search = static_cast<CitationSearch*>(context);
    // Copied, because the walker shortens its own path again on the way out. Returning false then
    // ends the walk, so the first match in file order is the result.
    search->found = path;
    search->any = true;
    return false;
}

bool SearchCitation(
    MorphologyFile& file, std::uint32_t number, const Request& request, CodedText& out)
{
    CitationSearch search;
    // The walker takes a plain function pointer, so the lambda can capture nothing; the result and
    // the request travel together through the context pointer.
    auto complete = [](void* context, const CodedText& path, const std::uint32_t* tags,
                        std::size_t count, int prefix) {
        auto* pair = static_cast<std::pair<CitationSearch*, const Request*>*>(context);
        if (prefix >= 0 || !TagsMatch(*pair->second, tags, count))
            return true;
        return TakeFirstPath(pair->first, path, tags, count, prefix);
    };
    std::pair<CitationSearch*, const Request*> context {&search, &request};
    PathWalker walker(file, request, complete, &context);
    // The walk's result is not used, since false could also mean a spent budget. Only `any` tells
    // whether a path was found, and `out` is left alone otherwise.
    walker.WalkNumber(number);
    if (search.any)
        out = search.found;
    return search.any;
}

// The first ending of the number's list and the first string of its first rule.
bool FirstEndingAndString(const MorphologyFile& file, std::uint32_t number, CodedText& out)
{
    std::uint16_t first = 0;
    std::uint16_t w2 = 0;
    std::uint16_t rules = 0;
    std::uint16_t entry = 0;
    std::uint16_t strings = 0;
    std::uint16_t offset = 0;
    std::size_t length = 0;
    std::size_t available = 0;
    // Follows the first choice at every level without testing tags. It fails only when there is no
    // ending; a missing rule, or a first entry that leads to another ending, still leaves the
    // ending alone as the result.
    if (!MorphWord(file, 1, number, first) || !MorphWord(file, 2, first, w2) || w2 == 0)
        return false;
    const std::uint8_t* ending = MorphEndingString(file, w2, length, available);
    if (!ending || !out.Append(ending, length))
        return false;
    if (MorphWord(file, 3, first, rules) && MorphWord(file, 4, rules, entry) && entry != 0
        && (entry & kRuleEndingLevel) == 0 && MorphWord(file, 5, entry & kRuleNumberMask, strings)
        && MorphWord(file, 6, strings, offset) && offset != 0) {
        if (const std::uint8_t* text = MorphRuleString(file, offset, length))
            out.Append(text, length);
    }
    return true;
}

// Appends the ending that makes a stem its citation form, trying ever looser ways: the number's
// own paths, the related number with an altered stem, another value of field 1, then the first
// ending of the list. Number 0 leaves the stem as it is and counts as success.
bool AppendCitationEndingTo(
    MorphologyFile& file, CodedText& stem, std::uint32_t number, int wordClass)
{
    if (number == 0)
        return true;
    Request request;
    request.citation = true;
    request.filterValue = CitationFilterValue(file, wordClass, request.filterMask);
    CodedText path;
    if (SearchCitation(file, number, request, path))
        return stem.Append(path.codes, path.length);
    const std::uint32_t related = RelatedNumber(file, number);
    // Worked on as a copy: if the related number has no citation path either, the later attempts
    // must start from the stem that belongs to `number`.
    CodedText changed = stem;
    if (related != 0 && ApplyAlternation(file, changed, number, related)
        && SearchCitation(file, related, request, path)) {
        stem = changed;
        return stem.Append(path.codes, path.length);
    }
    // One more search with the first value of field 1's map in bits 8-9; then the first ending.
    const std::uint32_t position
        = static_cast<std::uint32_t>(MapCategoryValue(file, 'B', 1, 1)) & 3;
    if (position != 0) {
        // Replaces only bits 8 and 9 of the filter. With a value of 0x102 and a position of 2 the
        // new value is 0x202, so the class in the low bits is still compared.
        request.filterValue = (request.filterValue & ~0x300u) | (position << 8);
        if (SearchCitation(file, number, request, path))
            return stem.Append(path.codes, path.length);
    }
    CodedText fallback;
    return FirstEndingAndString(file, number, fallback)
        && stem.Append(fallback.codes, fallback.length);
}

// --- Generation --------------------------------------------------------------------------------

struct Emitter {
    MorphologyFile* file = nullptr;
    const CodedText* stem = nullptr;
    std::uint32_t classFlags = 0;
    unsigned options = 0;
    char* out = nullptr;
    std::size_t size = 0;
    // Bytes taken by forms and their zeros, without the extra zero that closes the list. The next
    // form starts on that closing zero, also when it comes from another stem.
    std::size_t used = 0;
    // Counts accepted forms, including those handed to the callback or left out of the buffer for
    // lack of room.
    int count = 0;
    const Request* request = nullptr;
};

// Completion for generation: tests the path's tags, joins prefix, stem and path, and hands the
// cased text to the file's callback or, without one, to the output list. A path that does not
// match, or a form that grows too long, is passed over uncounted and the walk goes on.
bool EmitForm(
    void* context, const CodedText& path, const std::uint32_t* tags, std::size_t count, int prefix)
{
    auto* emitter = static_cast<Emitter*>(context);
    if (!TagsMatch(*emitter->request, tags, count))
        return true;
    CodedText form;
    if (prefix >= 0) {
        std::size_t length = 0;
        if (const std::uint8_t* text = MorphListString(
                *emitter->file, kListPrefixG, static_cast<std::size_t>(prefix), length))
            form.Append(text, length);
    }
    if (!form.Append(emitter->stem->codes, emitter->stem->length)
        || !form.Append(path.codes, path.length))
        return true;
    char text[kFormTextBytes];
    const std::size_t length = CodesToCasedText(
        *emitter->file, form.codes, form.length, text, sizeof text, emitter->classFlags);
    ++emitter->count;
    const std::uint32_t firstTag = count > 0 ? tags[0] : 0;
    if (emitter->file->formCallback) {
        // Two bytes beyond the text are needed, its own zero and the one that closes the list.
        // With 10 bytes, "abcd" brings `used` to 5, and "efg" still fits, as 5 + 3 + 2 is 10. A
        // form without room is skipped, and a shorter one after it may still be written.
        emitter->file->formCallback(text, firstTag, emitter->file->formCallbackValue);
    } else if (emitter->out && emitter->used + length + 2 <= emitter->size) {
        std::memcpy(emitter->out + emitter->used, text, length + 1);
        emitter->used += length + 1;
        emitter->out[emitter->used] = 0;
    }
    return (emitter->options & kGenerateFirstOnly) == 0;
}

int GenerateFrom(
    MorphologyFile& file, const CodedText& stem, std::uint32_t number, Emitter& emitter)
{
    const int before = emitter.count;
    if (number == 0) {
        static constexpr std::uint32_t kNoTags[1] = {0};
        Request any;
        Emitter plain = emitter;
        plain.request = &any;
        plain.stem = &stem;
        CodedText empty;
        EmitForm(&plain, empty, kNoTags, 0, -1);
        emitter.count = plain.count;
        emitter.used = plain.used;
        return emitter.count - before;
    }
    // Points at the caller's stem, which may be a local of one loop round, so the pointer is good
    // for this walk only and is set anew for each stem.
    emitter.stem = &stem;
    PathWalker walker(file, *emitter.request, EmitForm, &emitter);
    walker.WalkNumber(number);
    return emitter.count - before;
}

// Every form of a lemma from any of its stems: the base of a stem alternation or irregular pair,
// the stems that alternate with n + 1, n + 2, ..., and the paired forms of the base.
void GenerateAll(MorphologyFile& file, CodedText stem, std::uint32_t number, Emitter& emitter)
{
    // Start from the base of a stem alternation or of an irregular pair.
    const std::uint32_t related = RelatedNumber(file, number);
    // Stem and number must change together, because the number's endings fit only its own stem.
    // The stem is a copy, so the caller can start a second run from the original.
    if (related != 0 && ApplyAlternation(file, stem, number, related))
        number = related;
    IrregularToBase(file, stem, number);
    GenerateFrom(file, stem, number, emitter);
    // The alternating stems that follow the base number (n + 1, n + 2, ... up to L0's end).
    for (std::uint32_t next = number + 1; next < file.l0.size(); ++next) {
        // Numbers that belong to a base follow it directly, so the first one without a relation
        // ends the group. With base 10 and distances 1, 2 and 0 at 11, 12 and 13, the loop handles
        // 11 and 12.
        if (RelatedNumber(file, next) == 0)
            break;
        // Each alternation starts from the base stem again, not from the one made in the round
        // before.
        CodedText changed = stem;
        if (!ApplyAlternation(file, changed, number, next))
            break;
        GenerateFrom(file, changed, next, emitter);
    }
    // The paired forms of an irregular base.
    const std::size_t pairs = std::min<std::size_t>(file.l1Count, file.l1.size()) / 2;
    for (std::size_t p = 0; p < pairs; ++p) {
        CodedText base;
        CodedText paired;
        std::uint32_t baseNumber = 0;
        std::uint32_t pairedNumber = 0;
        // No break after a match: one base may have several paired forms, and each is generated
        // with its own number.
        if (PairEntry(file, 2 * p, base, baseNumber) && baseNumber == number && SameWord(base, stem)
            && PairEntry(file, 2 * p + 1, paired, pairedNumber))
            GenerateFrom(file, paired, pairedNumber, emitter);
    }
}

} // namespace

bool AppendCitationEnding(MorphologyFile& file, std::uint8_t* codes, std::size_t& length,
    std::uint32_t lemmaNumber, int wordClass)
{
    const WalkBudgetScope budget(file);
    CodedText stem;
    if (!stem.Append(codes, std::min(length, kMaxWordCodes)))
        return false;
    const bool ok = AppendCitationEndingTo(file, stem, lemmaNumber, wordClass);
    // Written back even on failure, with the stem as far as it got. The buffer must have room for
    // kMaxWordCodes + 1 bytes, whatever length came in.
    std::memcpy(codes, stem.codes, stem.length + 1);
    length = stem.length;
    return ok;
}

// Rebuilds one candidate's citation form from the analysed word: cuts out the stem, swaps it for
// its base where that applies, adds the citation ending, then puts back what the analysis had set
// aside. Returns the text's length, or -1 for a candidate or stem range that can't be used.
int MakeCitationForm(MorphologyFile& file, MorphWork& work, int candidate, unsigned options,
    char* out, std::size_t size)
{
    const WalkBudgetScope budget(file);
    if (candidate < 0 || candidate >= work.candidateCount || size == 0)
        return -1;
    const LemmaCandidate& c = work.candidates[static_cast<std::size_t>(candidate)];
    if (c.form < 0 || c.form >= work.formCount)
        return -1;
    FormAnalysis& form = work.forms[static_cast<std::size_t>(c.form)];
    int wordClass = WordClassOf(file, form.lemmaNumber, form.tags[0]);
    const int tagClass = static_cast<int>(form.tags[0] & kTagWordClassMask);
    // With a first tag of 0 the class comes from the number alone. The options below choose this
    // class over the one that the form's tag gives.
    const int numberClass = WordClassOf(file, form.lemmaNumber, 0);
    if (((options & kCitationClass12) != 0 && tagClass == 12)
        || ((options & kCitationClass4) != 0 && numberClass == 4)
        || ((options & kCitationClass5) != 0 && numberClass == 5)
        || ((options & kCitationClass6) != 0 && tagClass == 6))
        wordClass = numberClass;

    std::size_t start
        = form.stemStart == 0 && form.secondPartStart != 0 ? form.secondPartStart : form.stemStart;
    std::size_t firstNLength = 0;
    const std::uint8_t* firstN = MorphListString(file, kListPrefixN, 0, firstNLength);
    // Moves the start back so that the prefix stays part of the stem. With a prefix of 2 codes and
    // a start at 2, the stem begins at 0; the length test keeps the start from going below zero.
    if ((options & kCitationKeepPrefixN) != 0 && (form.mask & kMaskPrefixN) != 0
        && firstNLength <= start)
        start -= firstNLength;
    CodedText stem;
    if (form.stemEnd < start || !stem.Append(work.word.data() + start, form.stemEnd - start))
        return -1;
    std::uint32_t number = form.lemmaNumber;
    const bool beginsWithN = !firstN
        || (firstNLength <= stem.length && std::memcmp(stem.codes, firstN, firstNLength) == 0);
    // The stem changes apply unless an N prefix stays in front of the stem.
    const bool keepsPrefix
        = (options & kCitationKeepPrefixN) != 0 && (form.mask & kMaskPrefixN) != 0;
    if (!keepsPrefix && beginsWithN) {
        const std::uint32_t related = RelatedNumber(file, number);
        if (related != 0 && ApplyAlternation(file, stem, number, related))
            number = related;
        // This marks the form inside the caller's work, so the call changes its input and the mark
        // stays for whoever reads the analysis next.
        if (IrregularToBase(file, stem, number))
            form.mask |= kMaskIrregular;
    }
    // The result is ignored on purpose of the flow: a stem for which no ending is found still goes
    // on as it stands.
    AppendCitationEndingTo(file, stem, number, wordClass);
    if (form.infixMoved != 0) {
        std::size_t length = 0;
        if (const std::uint8_t* infix = MorphListString(file, kListInfix1, 0, length))
            stem.Append(infix, length);
    }
    // Codes that were analysed but lie behind the last rule belong to the word and are carried
    // over. With a rule end of 5 and an analysed length of 7, codes 5 and 6 are added.
    if (form.analysedLength > form.ruleEnd && form.ruleEnd != 0)
        stem.Append(work.word.data() + form.ruleEnd, form.analysedLength - form.ruleEnd);
    // The second part of a compound gets a citation ending of its own, by its own number and
    // class, before it is joined to the first. The case of the whole follows the first part's
    // class flags.
    if (c.secondForm >= 0 && c.secondForm < work.formCount) {
        const FormAnalysis& part = work.forms[static_cast<std::size_t>(c.secondForm)];
        CodedText second;
        if (part.stemEnd >= part.stemStart
            && second.Append(work.word.data() + part.stemStart, part.stemEnd - part.stemStart)) {
            AppendCitationEndingTo(
                file, second, part.lemmaNumber, WordClassOf(file, part.lemmaNumber, part.tags[0]));
            stem.Append(second.codes, second.length);
        }
    }
    return static_cast<int>(
        CodesToCasedText(file, stem.codes, stem.length, out, size, form.classFlags));
}

int GenerateForms(MorphologyFile& file, const std::uint8_t* stemCodes, std::size_t stemLength,
    const FormAnalysis& form, const std::uint32_t wanted[2], char* out, std::size_t size)
{
    const WalkBudgetScope budget(file);
    // Empties the list first, so a call that returns 0 leaves no old text to be read.
    if (out && size > 0)
        out[0] = 0;
    CodedText stem;
    if (!stem.Append(stemCodes, std::min(stemLength, kMaxWordCodes)))
        return 0;
    Request request;
    request.wanted[0] = wanted[0];
    request.wanted[1] = wanted[1];
    request.classFlags = form.classFlags;
    request.valueA = form.valueA;
    request.options = kGenerateAlternations;
    Emitter emitter;
    emitter.file = &file;
    emitter.classFlags = form.classFlags;
    emitter.options = request.options;
    emitter.out = out;
    emitter.size = out ? std::min(size, kFormListBytes) : 0;
    emitter.request = &request;

    GenerateAll(file, stem, form.lemmaNumber, emitter);
    // Word class 3 without a form is asked again without comparing category values.
    if (emitter.count == 0 && (wanted[0] & kTagWordClassMask) == 3) {
        // The emitter points at this request, so the changed option reaches EmitForm in the second
        // run without further setup. Nothing was written in the first run, so the list still
        // starts at the front.
        request.options |= kGenerateAnyCategory;
        GenerateAll(file, stem, form.lemmaNumber, emitter);
    }
    return emitter.count;
}

int GenerateCandidateForms(MorphologyFile& file, const MorphWork& work, int candidate,
    const std::uint32_t wanted[2], char* out, std::size_t size)
{
    if (out && size > 0)
        out[0] = 0;
    if (candidate < 0 || candidate >= work.candidateCount)
        return 0;
    const LemmaCandidate& c = work.candidates[static_cast<std::size_t>(candidate)];
    // A compound inflects in its second part: the stem runs up to the second part's stem end.
    const int formIndex = c.secondForm >= 0 ? c.secondForm : c.form;
    if (formIndex < 0 || formIndex >= work.formCount)
        return 0;
    const FormAnalysis& form = work.forms[static_cast<std::size_t>(formIndex)];
    const FormAnalysis& first = work.forms[static_cast<std::size_t>(c.form)];
    const std::size_t start = first.stemStart == 0 && first.secondPartStart != 0
        ? first.secondPartStart
        : first.stemStart;
    if (form.stemEnd < start)
        return 0;
    // The stem runs from the first part's start to the inflected part's stem end. For a compound
    // with starts at 0 and 4 and a second stem end of 9, all 9 codes are passed, and only the
    // second part's number chooses endings.
    return GenerateForms(
        file, work.word.data() + start, form.stemEnd - start, form, wanted, out, size);
}

int ExpandQueryWords(MorphologyFile& file, const char* query, char* out, std::size_t size)
{
    MorphWork work;
    return ExpandQueryWords(file, query, out, size, work);
}

// Writes the citation forms of each blank-separated word as a list of zero-terminated entries
// closed by one more zero, and returns how many were written. A word without an analysis is
// entered as it stands. Work is passed in so that a caller can reuse it.
int ExpandQueryWords(
    MorphologyFile& file, const char* query, char* out, std::size_t size, MorphWork& work)
{
    const WalkBudgetScope budget(file);
    if (!out || size < 2)
        return 0;
    out[0] = 0;
    std::size_t used = 0;
    int entries = 0;
    bool keepNext = false;
    const char* p = query ? query : "";
    for (std::size_t word = 0; word < kMaxQueryWords && *p; ++word) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (end == p)
            break;
        char text[kMaxQueryChars + 1];
        TextCopyBounded(text, p, static_cast<std::size_t>(end - p), text + sizeof text);
        p = end;
        // Marks where this word's entries begin. Duplicates are looked for from here on only, so
        // the same form may appear again for another word of the query.
        const std::size_t wordStart = used;
        auto add = [&](const char* entry) {
            if (entries == static_cast<int>(kMaxExpansionEntries))
                return;
            // Relies on the zero at out[used] after the last entry: before the word's first entry
            // the loop meets it at once and ends.
            for (const char* e = out + wordStart; *e; e += std::strlen(e) + 1)
                if (std::strcmp(e, entry) == 0)
                    return; // the same entry for the same word is left out
            const std::size_t length = std::strlen(entry);
            // An entry without room is dropped whole and not counted, unlike a form in EmitForm,
            // so the result equals the entries in the buffer.
            if (used + length + 2 > size)
                return;
            std::memcpy(out + used, entry, length + 1);
            used += length + 1;
            out[used] = 0;
            ++entries;
        };
        // The work is shared by all words, so it is restarted before each lookup; candidates of
        // the word before must not be taken for this one's.
        MorphWorkRestart(work);
        // A word that follows one of class 7 is not looked up and so ends in the branch for words
        // without analysis. The flag is cleared right after, so it reaches one word only.
        const int count = keepNext ? 0 : LookupWithMorphology(text, file, work);
        keepNext = false;
        if (count == 0) {
            add(text);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            char citation[kMorphWordBytes * 4];
            // Both -1 and an empty text are left out, so a word whose candidates all fail adds no
            // entry.
            if (MakeCitationForm(file, work, i, kCitationKeepPrefixN | kCitationCategory, citation,
                    sizeof citation)
                > 0)
                add(citation);
        }
        const LemmaCandidate& onlyOne = work.candidates[0];
        // Only an unambiguous analysis counts: with two or more candidates the next word is looked
        // up as usual, even if one of them has class 7.
        if (count == 1 && onlyOne.form >= 0
            && WordClassOf(file, onlyOne.lemmaNumber,
                   work.forms[static_cast<std::size_t>(onlyOne.form)].tags[0])
                == 7)
            keepNext = true;
    }
    return entries;
}
