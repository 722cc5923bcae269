/*
 * Splits a coded word into stem, endings and affixes with the tables of a morphology file and
 * leaves the readings in a MorphWork. Analyser::Run makes one pass per prefix sequence, one
 * without prefixes and, where needed, one more from a restart position and retries with an infix
 * removed. RunPass collects stem matches and tests them through CheckEnding, WalkRuleList and
 * CheckStemRule, which hand the word position on in m_work.nextPosition. Tags gather in the
 * current form as rules match, and a match that holds becomes a LemmaCandidate pointing at its
 * form.
 */
#include "engine/morph/MorphAnalysis.h"

#include "engine/morph/MorphTrie.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/text/PackedText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kMaxTags = kMaxTagsWithTerminator - 1;
constexpr std::uint8_t kQuoteClass = 62; // a symbol; the apostrophe is symbol 8
constexpr std::uint8_t kQuoteSymbol = 8;

bool InSet0(const MorphologyFile& file, int role, std::uint32_t rule)
{
    return ValueInSet(file, 0, static_cast<std::size_t>(role), rule);
}

// The apostrophe takes two codes. The second is read only after the first matched, so a NUL at
// `position` ends the test there.
bool QuoteAt(const std::uint8_t* word, std::size_t position)
{
    return word[position] == kQuoteClass && word[position + 1] == kQuoteSymbol;
}

// An empty text matches at any position within the limit, and a text that would run past
// kMaxWordCodes does not match.
bool MatchesAt(
    const std::uint8_t* word, std::size_t position, const std::uint8_t* text, std::size_t length)
{
    if (position + length > kMaxWordCodes)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (word[position + i] != text[i])
            return false;
    return true;
}

// What an analysis finds and the state of its passes, cleared as it starts.
void ClearFindings(MorphWork& work)
{
    work.candidateCount = 0;
    work.formCount = 0;
    work.restartPosition = 0;
    work.passFlags = 0;
    work.infixPosition = 0;
    work.infixLength = 0;
}

class Analyser {
public:
    Analyser(MorphWork& work, MorphologyFile& file)
        : m_work(work)
        , m_file(file)
    {
    }

    int Run();

private:
    int RunPass(const std::uint8_t* sequence, std::size_t length);
    bool RunPrefix(std::uint8_t letter, std::size_t& position);
    bool CheckEnding(std::size_t position, std::uint32_t number, std::size_t depth);
    bool WalkRuleList(std::size_t start, std::size_t position, int step, std::size_t depth);
    bool CheckStemRule(std::uint32_t rule, std::size_t position, int step, bool final);
    bool ApplyInfixRule(std::uint32_t rule, std::size_t& position);
    bool CheckInfixRule(std::uint32_t rule) const;
    bool MatchTrailingEnding(std::size_t q, std::size_t& r);
    std::uint32_t MakeTag(std::uint32_t tag, int step) const;
    void AppendTags(std::size_t listStart, std::uint16_t matchedOffset, int step);
    void ExpandTagGroups(FormAnalysis& form);
    void OrderCandidates();
    // A split asked for by one rule stays pending until a later rule string passes its checks,
    // which clears both the flag and the position. While it is pending no further split is
    // started.
    bool RestartPending() const
    {
        return (m_work.passFlags & (kPassQuoteSplit | kPassOpenEndSplit)) != 0
            && m_work.restartPosition != 0;
    }

    MorphWork& m_work;
    MorphologyFile& m_file;
    FormAnalysis* m_form = nullptr;
    std::size_t m_tagCount = 0;
    EndingMatch m_match;
    std::size_t m_ending = 0; // W2 position of the ending being checked
    bool m_infixSearched = false;
};

// The passes add to the same candidate array as far as it has room, so the result joins the
// readings of the prefix sequences and of the bare word.
int Analyser::Run()
{
    ClearFindings(m_work);
    MorphListReader sequences(m_file, kListSequences);
    std::size_t sequenceLength = 0;
    while (const std::uint8_t* sequence = sequences.Next(sequenceLength))
        RunPass(sequence, sequenceLength);
    RunPass(nullptr, 0);
    bool done = false;
    // A split rule left a restart position: this further pass starts there instead of at code 0
    // and reads the second part. If it yields a candidate, the infix retries are skipped.
    if (m_work.restartPosition != 0) {
        const std::uint8_t before = m_work.candidateCount;
        RunPass(nullptr, 0);
        done = m_work.candidateCount > before;
    }
    if (!done && (m_file.options & kOptionInfixRetries) != 0) {
        // RunPrefix cuts the infix out of the word itself, so the word is put back after each
        // retry and the next search sees the original positions.
        const std::array<std::uint8_t, kMorphWordBytes> saved = m_work.word;
        for (std::uint8_t letter : {std::uint8_t('y'), std::uint8_t('z')}) {
            m_infixSearched = false;
            m_work.infixPosition = 0;
            m_work.infixLength = 0;
            bool found = false;
            // Each pass removes the next occurrence of the infix; the search moves on by the
            // infix's length (never 0), so the retries end.
            for (std::size_t retry = 0; retry < kMaxWordCodes && !found; ++retry) {
                const int result = RunPass(&letter, 1);
                m_work.word = saved;
                // Below 0 means the infix does not occur again. With 0 it was removed but gave no
                // new reading, and the next occurrence is tried if there is still no candidate at
                // all.
                if (result < 0)
                    break;
                found = m_work.candidateCount > 0;
            }
            m_work.passFlags &= static_cast<std::uint8_t>(~kPassInfixRemoved);
            if (found)
                break;
        }
    }
    if (m_work.candidateCount > 1)
        OrderCandidates();
    return m_work.candidateCount;
}

// Takes one letter of a sequence: G, N, A and P consume a prefix at `position`, while y and z cut
// an infix out of the word and leave `position` alone. False when the word has no such part.
bool Analyser::RunPrefix(std::uint8_t letter, std::size_t& position)
{
    std::size_t list = 0;
    std::uint16_t maskBit = 0;
    int slot = -1;
    switch (letter) {
    case 'G':
        list = kListPrefixG;
        maskBit = kMaskPrefixG;
        slot = 0;
        break;
    case 'N':
        list = kListPrefixN;
        maskBit = kMaskPrefixN;
        slot = 1;
        break;
    case 'A':
        list = kListPrefixA;
        maskBit = kMaskPrefixA;
        slot = 2;
        break;
    case 'P':
        list = kListPrefixP;
        break;
    case 'y':
    case 'z': {
        std::size_t length = 0;
        const std::uint8_t* infix
            = MorphListString(m_file, letter == 'y' ? kListInfix1 : kListInfix2, 0, length);
        if (!infix || length == 0)
            return false; // an empty infix counts as absent
        // After a hit at 3 with an infix of 2 codes, the next search starts at 5.
        const std::size_t from = m_infixSearched ? m_work.infixPosition + m_work.infixLength : 0;
        const std::size_t wordLength = CodedLength(m_work.word.data());
        for (std::size_t at = from; at + length <= wordLength; ++at) {
            if (!MatchesAt(m_work.word.data(), at, infix, length))
                continue;
            m_infixSearched = true;
            m_work.infixPosition = static_cast<std::uint8_t>(at);
            m_work.infixLength = static_cast<std::uint8_t>(length);
            // The tail, its NUL included, moves down over the infix. The candidate's length adds
            // infixLength back later.
            std::memmove(m_work.word.data() + at, m_work.word.data() + at + length,
                kMorphWordBytes - at - length);
            m_work.passFlags |= kPassInfixRemoved;
            m_work.mask = letter == 'y' ? kMaskInfix1 : kMaskInfix2;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
    // The first prefix in list order that matches is taken and later ones are not tried, so the
    // order of the list decides between prefixes that begin alike. For G, N and A its index is
    // kept for the rule check in CheckStemRule.
    MorphListReader prefixes(m_file, list);
    for (std::size_t i = 0;; ++i) {
        std::size_t length = 0;
        const std::uint8_t* prefix = prefixes.Next(length);
        if (!prefix)
            return false;
        if (!MatchesAt(m_work.word.data(), position, prefix, length))
            continue;
        if (slot >= 0)
            m_work.prefixNumbers[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(i);
        position += length;
        m_work.mask |= maskBit;
        return true;
    }
}

// Takes the prefixes of one sequence, finds stems from there on and turns those whose endings
// check out into candidates. Returns the number of candidates added, or -1 when an infix letter
// found nothing to remove, which tells Run to stop retrying.
int Analyser::RunPass(const std::uint8_t* sequence, std::size_t length)
{
    std::size_t position = m_work.restartPosition;
    m_work.mask = 0;
    m_work.prefixNumbers = {-1, -1, -1};
    for (std::size_t i = 0; i < length; ++i) {
        if (!RunPrefix(sequence[i], position))
            return (sequence[i] == 'y' || sequence[i] == 'z') ? -1 : 0;
    }
    if ((m_work.passFlags & kPassOpenEndSplit) != 0)
        m_work.mask |= kMaskSecondPart;
    m_work.startPosition = static_cast<std::uint8_t>(position);

    EndingMatches matches;
    CollectEndingMatches(
        m_file, m_work.word.data(), position, 0, m_work.mask, m_work.options, matches);
    const std::uint8_t before = m_work.candidateCount;
    for (std::size_t i = matches.count; i-- > 0;) {
        const EndingMatch& match = matches.items[i];
        if ((match.classFlags & kClassSecondPartOnly) != 0 && (m_work.mask & kMaskSecondPart) == 0)
            continue;
        const bool compound = (match.classFlags & kClassCompound) != 0;
        // Room is checked before anything is written.
        if (m_work.candidateCount >= kMorphCandidates
            || m_work.formCount + (compound ? 2u : 1u) > kMorphForms)
            break;
        const std::uint8_t restartBefore = m_work.restartPosition;
        // The slot is not claimed until formCount grows at the end of the loop body, so a match
        // that fails leaves it to be cleared and reused by the next one.
        FormAnalysis& form = m_work.forms[m_work.formCount];
        form = FormAnalysis {};
        m_form = &form;
        m_tagCount = 0;
        m_match = match;
        const bool ok = CheckEnding(match.stemEnd, match.lemmaNumber, 0);
        // A match that has just set a restart position covers only the first part of the word, so
        // it gives no candidate here; a later pass carries on from that position.
        if (!ok || (restartBefore == 0 && m_work.restartPosition != 0))
            continue;
        const bool secondPart = (m_work.passFlags & kPassSecondPart) != 0;
        form.stemStart = secondPart ? 0 : static_cast<std::uint8_t>(position);
        form.secondPartStart = secondPart ? static_cast<std::uint8_t>(position) : 0;
        form.stemEnd = match.stemEnd;
        form.lemmaNumber = match.lemmaNumber;
        form.classFlags = match.classFlags;
        form.mask = m_work.mask;
        form.extra = match.extra;
        if ((m_file.options & kOptionTagGroups) != 0)
            ExpandTagGroups(form);
        std::size_t analysed = form.analysedLength;
        int second = kNoForm;
        if (compound) {
            EndingMatches parts;
            // The first part's check left nextPosition behind the codes it used. The second part
            // is looked up from there under secondLink, and only the last match collected is
            // tried.
            const std::size_t partStart = m_work.nextPosition;
            CollectEndingMatches(
                m_file, m_work.word.data(), partStart, match.secondLink, 0, m_work.options, parts);
            if (parts.count == 0)
                continue;
            const EndingMatch& part = parts.items[parts.count - 1];
            FormAnalysis& partForm = m_work.forms[m_work.formCount + 1u];
            partForm = FormAnalysis {};
            m_form = &partForm;
            m_tagCount = 0;
            m_match = part;
            if (!CheckEnding(part.stemEnd, part.lemmaNumber, 0))
                continue;
            if (part.lemmaNumber == match.lemmaNumber
                && (partForm.endingNumber != form.endingNumber
                    || partForm.ruleString != form.ruleString))
                continue;
            partForm.stemStart = static_cast<std::uint8_t>(partStart);
            partForm.stemEnd = part.stemEnd;
            partForm.lemmaNumber = part.lemmaNumber;
            partForm.classFlags = part.classFlags;
            partForm.mask = m_work.mask;
            partForm.extra = part.extra;
            analysed = partForm.analysedLength;
            second = m_work.formCount + 1;
        }
        LemmaCandidate& candidate = m_work.candidates[m_work.candidateCount];
        candidate = LemmaCandidate {};
        // The candidate's text is the analysed front of the word as it now stands, without a
        // removed infix, while its length counts the infix again: 7 codes analysed plus an infix
        // of 2 give 9.
        const std::size_t cut = std::min(analysed, kMaxWordCodes);
        std::memcpy(candidate.word.data(), m_work.word.data(), cut);
        candidate.word[cut] = 0;
        candidate.length
            = static_cast<std::uint8_t>(std::min<std::size_t>(analysed + m_work.infixLength, 255));
        candidate.lemmaNumber = match.lemmaNumber;
        candidate.mask = m_work.mask;
        candidate.classFlags = match.classFlags;
        candidate.form = m_work.formCount;
        candidate.secondForm = second;
        if (second != kNoForm) {
            const std::uint32_t split = m_work.forms[static_cast<std::size_t>(second)].stemStart;
            // The low five bits hold where the second part starts, with 3 above them: a split at 4
            // gives 4 | 96 = 100.
            candidate.segmentation = (split & 0x1F) | (3u << 5);
        }
        ++m_work.candidateCount;
        m_work.formCount
            = static_cast<std::uint8_t>(m_work.formCount + (second != kNoForm ? 2 : 1));
    }
    return m_work.candidateCount - before;
}

// Tries the endings of list `number` at `position`. Each ending that matches is followed, not just
// the first: a later success overwrites the ending number of an earlier one, while their tags add
// up.
bool Analyser::CheckEnding(std::size_t position, std::uint32_t number, std::size_t depth)
{
    // Endings and rule lists call each other, so the depth limit keeps a table that refers back to
    // itself from recursing without end.
    if (depth >= kMaxRuleDepth)
        return false;
    const std::uint8_t* word = m_work.word.data();
    // Number 0 is the empty ending: the word must end right here, and a class with the capitals
    // flag also needs the capitals option.
    if (number == 0) {
        if (!IsWordEnd(word, position))
            return false;
        if ((m_match.classFlags & kClassCapitalsEmptyEnding) != 0
            && (m_work.options & kAnalyseCapitals) == 0)
            return false;
        m_form->analysedLength = static_cast<std::uint8_t>(position);
        m_work.nextPosition = static_cast<std::uint8_t>(position);
        return true;
    }
    std::uint16_t first = 0;
    if (!MorphWord(m_file, 1, number, first))
        return false;
    bool any = false;
    MorphEnding ending;
    for (std::size_t entry = first; NextEnding(m_file, entry, ending); ++entry) {
        if (!MatchesAt(word, position, ending.codes, ending.length))
            continue;
        const std::size_t length = ending.length;
        const std::uint8_t valueA = ending.valueA;
        const std::uint8_t valueB = ending.valueB;
        std::uint16_t rules = 0;
        std::uint16_t firstRule = 0;
        if (!MorphWord(m_file, 3, entry, rules))
            continue;
        // With no rule list the ending must close the word by itself; otherwise the rules have to
        // account for the codes behind it.
        const bool emptyList = !MorphWord(m_file, 4, rules, firstRule) || firstRule == 0;
        const std::size_t savedEnding = m_ending;
        // MatchTrailingEnding scans on from m_ending, and a rule may come back into CheckEnding,
        // so the outer value is put back after the walk.
        m_ending = entry;
        m_work.valueA = valueA;
        m_work.valueB = valueB;
        bool ok = false;
        if (emptyList) {
            ok = IsWordEnd(word, position + length);
            if (ok) {
                m_form->analysedLength = static_cast<std::uint8_t>(position + length);
                m_form->valueA = valueA;
                m_form->valueB = valueB;
                m_work.nextPosition = static_cast<std::uint8_t>(position + length);
            }
        } else {
            ok = WalkRuleList(rules, position + length, 0, depth + 1);
        }
        m_ending = savedEnding;
        if (ok) {
            m_form->endingNumber = static_cast<std::uint16_t>(entry);
            any = true;
        }
    }
    return any;
}

// Tries the alternatives of a rule list, each a run of entries that must match one behind the
// other, followed by the continuation list if there is one. The walk goes on after a success, so
// two alternatives that both fit leave the tags of both in the form.
bool Analyser::WalkRuleList(std::size_t start, std::size_t position, int step, std::size_t depth)
{
    if (depth >= kMaxRuleDepth)
        return false;
    std::size_t continuation = 0;
    const bool hasContinuation = ContinuationOf(m_file, start, continuation);
    bool any = false;
    std::size_t i = 0;
    std::size_t last = 0;
    bool endsList = false;
    for (std::size_t next = start; NextAlternative(m_file, next, i, last, endsList);
         next = last + 1) {
        const std::size_t savedTags = m_tagCount;
        std::size_t at = position;
        int counter = step;
        bool ok = true;
        for (std::size_t s = i; s <= last && ok; ++s, ++counter) {
            std::uint16_t stepEntry = 0;
            MorphWord(m_file, 4, s, stepEntry);
            const std::uint32_t rule = stepEntry & kRuleNumberMask;
            if ((stepEntry & kRuleEndingLevel) != 0) {
                ok = CheckEnding(at, rule, depth + 1);
            } else {
                // A rule is final only as the last of its alternative and with no continuation to
                // come; it then has to close the reading.
                ok = CheckStemRule(rule, at, counter, !hasContinuation && s == last);
            }
            at = m_work.nextPosition;
        }
        if (ok && hasContinuation)
            ok = WalkRuleList(continuation, at, counter + 1, depth + 1);
        if (!ok) {
            // Tags written by the rules of a failed alternative are dropped by going back to the
            // saved count and ending the list there.
            m_tagCount = savedTags;
            m_form->tags[m_tagCount] = 0;
        }
        any = any || ok;
        if (endsList)
            break;
    }
    return any;
}

// Checks the rule against the infix state of the pass and the infix position stored with the stem.
// A rule in neither infix role passes only with an empty mask, so a prefix that set a mask bit
// rules it out too.
bool Analyser::CheckInfixRule(std::uint32_t rule) const
{
    const std::uint32_t infixAt = InfixPositionOf(m_match.extra);
    if (InSet0(m_file, kRoleInfix1, rule)) {
        if (((m_work.mask & kMaskInfix1) != 0) != ((m_match.classFlags & 0x1) != 0))
            return false;
        return (m_work.mask & kMaskInfix1) == 0 || m_work.infixPosition == infixAt;
    }
    if (InSet0(m_file, kRoleInfix2, rule)) {
        if ((m_work.mask & kMaskInfix2) == 0)
            return false;
        return (m_work.passFlags & kPassInfixRemoved) == 0 || m_work.infixPosition == infixAt;
    }
    return m_work.mask == 0;
}

// Handles an infix that stands behind the rule string. Without bit 0x40 the mode is 0, and a rule
// that takes the infix fails if it follows. Bit 0x40 alone gives mode 2, where an infix must
// follow; with a bit of 0x30 as well it is mode 3, where it may. An accepted infix moves
// `position` past itself.
bool Analyser::ApplyInfixRule(std::uint32_t rule, std::size_t& position)
{
    const std::uint32_t flags = m_match.classFlags;
    int mode = 0;
    if ((flags & 0x40) != 0)
        mode = (flags & 0x30) != 0 ? 3 : 2;
    std::size_t length1 = 0;
    std::size_t length2 = 0;
    const std::uint8_t* infix1 = MorphListString(m_file, kListInfix1, 0, length1);
    const std::uint8_t* infix2 = MorphListString(m_file, kListInfix2, 0, length2);
    const bool follows1 = infix1 && MatchesAt(m_work.word.data(), position, infix1, length1);
    const bool follows2 = infix2 && MatchesAt(m_work.word.data(), position, infix2, length2);
    if (mode == 2 && !follows1 && !follows2)
        return false;
    const bool takes1 = InSet0(m_file, kRoleInfix1, rule);
    const bool takes2 = InSet0(m_file, kRoleInfix2, rule);
    if (!takes1 && !takes2)
        return true;
    const bool follows = (takes1 && follows1) || (takes2 && follows2);
    if (mode == 0)
        return !follows;
    if (mode == 2 && !follows)
        return false;
    if (follows) {
        if (InSet0(m_file, kRoleFlag10NoInfix, rule))
            return false;
        position += takes1 && follows1 ? length1 : length2;
        m_form->infixMoved = 1;
    }
    return true;
}

// Trailing endings stand right behind the ending they belong to, so the scan stops at the first
// entry without the flag. If there are any, one must match at `q` and close the word; if there are
// none, `r` becomes `q` and the caller tests the word end.
bool Analyser::MatchTrailingEnding(std::size_t q, std::size_t& r)
{
    bool hasTrailing = false;
    for (std::size_t entry = m_ending + 1; entry < m_file.wLength[2]; ++entry) {
        std::uint16_t w2 = 0;
        MorphWord(m_file, 2, entry, w2);
        if ((w2 & kW2Trailing) == 0)
            break;
        hasTrailing = true;
        std::size_t length = 0;
        std::size_t available = 0;
        const std::uint8_t* text = MorphEndingString(m_file, w2, length, available);
        if (text && MatchesAt(m_work.word.data(), q, text, length)
            && IsWordEnd(m_work.word.data(), q + length)) {
            r = q + length;
            return true;
        }
    }
    if (hasTrailing)
        return false;
    r = q;
    return true;
}

// Matches one rule at `position`. Class, split, prefix and infix can first exclude the rule; then
// its strings are tried in turn and the first that passes the checks wins. Success stores the
// position behind the match in nextPosition, except where the rule starts a split.
bool Analyser::CheckStemRule(std::uint32_t rule, std::size_t position, int step, bool final)
{
    if (RuleExcludedByClass(m_file, rule, m_match.classFlags))
        return false;
    if ((m_work.passFlags & kPassQuoteSplit) != 0 && !InSet0(m_file, kRoleAfterQuoteSplit, rule))
        return false;
    if ((m_work.mask & kMaskPrefixG) == 0 && InSet0(m_file, kRoleNeedsPrefixG, rule))
        return false;
    if (step == 0) {
        constexpr std::uint16_t kPrefixBits[3] = {kMaskPrefixG, kMaskPrefixN, kMaskPrefixA};
        // Set groups 1 to 3 belong to the prefixes G, N and A: the rule at step 0 must be allowed
        // by the very prefix that was taken.
        for (std::size_t p = 0; p < 3; ++p)
            if ((m_work.mask & kPrefixBits[p]) != 0 && m_work.prefixNumbers[p] >= 0
                && !ValueInSet(
                    m_file, p + 1, static_cast<std::size_t>(m_work.prefixNumbers[p]), rule))
                return false;
    }
    if ((m_file.options & kOptionInfixRetries) != 0) {
        if (!CheckInfixRule(rule))
            return false;
        if ((m_match.classFlags & 0x2) != 0 && InSet0(m_file, kRoleNotFlag2, rule))
            return false;
    }
    std::uint16_t listStart = 0;
    if (!MorphWord(m_file, 5, rule, listStart))
        return false;
    const std::uint8_t* word = m_work.word.data();
    MorphRuleText text;
    for (std::size_t at = listStart; NextRuleString(m_file, at, text); ++at) {
        if (!MatchesAt(word, position, text.codes, text.length))
            continue;
        std::size_t q = position + text.length;
        if (InSet0(m_file, kRoleQuoteSplit, rule)) {
            // The split returns at once, without tags, and leaves the rest to a restart pass. The
            // apostrophe takes two codes, so with `q` at 5 that pass starts at 7.
            if (QuoteAt(word, q) && !RestartPending()) {
                m_work.passFlags |= kPassQuoteSplit;
                m_work.restartPosition = static_cast<std::uint8_t>(q + 2);
                return true;
            }
        } else if (InSet0(m_file, kRoleOpenEndSplit, rule)) {
            if (!IsWordEnd(word, q) && !RestartPending()) {
                m_work.passFlags |= kPassOpenEndSplit;
                m_work.restartPosition = static_cast<std::uint8_t>(q);
                return true;
            }
        }
        // At most one particle is skipped: the first in the list that matches and that set group 5
        // allows for this rule.
        for (std::size_t particle = 0;; ++particle) {
            std::size_t particleLength = 0;
            const std::uint8_t* text2
                = MorphListString(m_file, kListParticles, particle, particleLength);
            if (!text2)
                break;
            if (MatchesAt(word, q, text2, particleLength)
                && ValueInSet(m_file, 5, particle, rule)) {
                q += particleLength;
                break;
            }
        }
        const std::uint16_t movedBefore = m_form->infixMoved;
        if ((m_file.options & kOptionInfixRule) != 0 && !ApplyInfixRule(rule, q)) {
            m_form->infixMoved = movedBefore;
            continue;
        }
        std::size_t r = q;
        if (final) {
            if (!MatchTrailingEnding(q, r))
                continue;
            const bool ends = IsWordEnd(word, r);
            // A compound may stop inside the word when the trie under secondLink has a branch for
            // the next code; RunPass then looks up the second part from nextPosition.
            const bool compoundGoesOn = (m_match.classFlags & kClassCompound) != 0
                && HasTrieChild(m_file, m_match.secondLink, word[r]);
            if (!ends && !compoundGoesOn)
                continue;
        }
        // This match settles a pending split: the request is cleared, and kPassSecondPart tells
        // RunPass to record the start as that of the second part.
        if (RestartPending()) {
            m_work.passFlags = kPassSecondPart;
            m_work.restartPosition = 0;
        }
        if (!m_form->hasRuleStart) {
            m_form->hasRuleStart = true;
            m_form->ruleStart = static_cast<std::uint8_t>(position);
        }
        if (final) {
            m_form->ruleEnd = static_cast<std::uint8_t>(q);
            m_form->analysedLength = static_cast<std::uint8_t>(r);
            m_form->valueA = m_work.valueA;
            m_form->valueB = m_work.valueB;
            m_form->ruleString = static_cast<std::uint16_t>(at);
        }
        // A final rule also consumes its trailing ending, so the position moves to `r`.
        m_work.nextPosition = static_cast<std::uint8_t>(final ? r : q);
        AppendTags(listStart, text.offset, step);
        return true;
    }
    return false;
}

// Adds to a tag from the file what this analysis knows. A head tag gets the low two bits of the
// step and the low four of valueA. A category tag behind prefix G has bits 10-12 replaced from the
// prefix's first set entry: low bits 5 there give 0x1400.
std::uint32_t Analyser::MakeTag(std::uint32_t tag, int step) const
{
    if ((tag & kTagKindMask) == kTagHead)
        return tag | ((static_cast<std::uint32_t>(step) & 3) << kTagStepShift)
            | ((m_work.valueA & 0xFu) << kTagValueAShift);
    if ((tag & kTagKindMask) == kTagCategory && (m_work.mask & kMaskPrefixG) != 0
        && m_work.prefixNumbers[0] >= 0) {
        tag &= ~0x1C00u;
        const std::uint16_t entry
            = FirstSetEntry(m_file, 1, static_cast<std::size_t>(m_work.prefixNumbers[0]));
        if ((entry & kSetKindMask) == 0x8000)
            tag |= (entry & 0x7u) << 10;
    }
    return tag;
}

// Several strings of one rule can have the same text but different tags. The list is walked again
// from its start and the tags of each equal string are added, up to the tag limit.
void Analyser::AppendTags(std::size_t listStart, std::uint16_t matchedOffset, int step)
{
    std::size_t matchedLength = 0;
    const std::uint8_t* matched = MorphRuleString(m_file, matchedOffset, matchedLength);
    MorphRuleText text;
    for (std::size_t at = listStart; NextRuleString(m_file, at, text); ++at) {
        if (!matched || text.length != matchedLength
            || std::memcmp(text.codes, matched, matchedLength) != 0)
            continue;
        if (at >= m_file.e.size())
            continue;
        for (std::size_t f = m_file.e[at]; f < m_file.f.size() && m_file.f[f] != 0; ++f) {
            if (m_tagCount == kMaxTags)
                break;
            m_form->tags[m_tagCount++] = MakeTag(m_file.f[f], step);
        }
    }
    m_form->tags[m_tagCount] = 0;
}

// Rewrites a tag list that has groups as one combined tag per combination of group members.
// Without a head tag whose low four bits are 0 the list is left as it is.
void Analyser::ExpandTagGroups(FormAnalysis& form)
{
    bool grouped = false;
    for (std::size_t i = 0; i < kMaxTags && form.tags[i] != 0; ++i)
        if ((form.tags[i] & kTagKindMask) == kTagHead && (form.tags[i] & 0xF) == 0)
            grouped = true;
    if (!grouped)
        return;
    // A group: the head tag that opened it (bits 6-7 its number) and the tags that joined it.
    // Group 0 is opened by a head tag of a word class, which is written out itself.
    struct Group {
        std::uint32_t head = 0;
        std::array<std::uint32_t, kMaxTagsWithTerminator> members {};
        std::size_t size = 0;
        bool open = false;
    };
    std::array<Group, 4> groups {};
    std::array<std::uint32_t, kMaxTagsWithTerminator> out {};
    std::size_t written = 0;
    auto put = [&](std::uint32_t tag) {
        if (written < kMaxTags)
            out[written++] = tag;
    };
    auto flush = [&]() {
        if (!groups[0].open)
            return;
        // `choice` counts like an odometer: 2 members in group 1 and 3 in group 2 yield 6 tags,
        // each the OR of the heads and the chosen members. When the carry passes group 1, `g`
        // reaches 0 and the combinations are used up.
        std::array<std::size_t, 4> choice {};
        for (std::size_t combinations = 0; combinations < kMaxTags; ++combinations) {
            std::uint32_t tag = groups[0].head;
            for (std::size_t g = 1; g < groups.size(); ++g)
                if (groups[g].open)
                    tag |= groups[g].head
                        | (groups[g].size != 0 ? groups[g].members[choice[g]] : 0);
            put(tag);
            std::size_t g = groups.size() - 1;
            for (; g >= 1; --g) { // the last group varies fastest
                if (!groups[g].open || groups[g].size == 0)
                    continue;
                if (++choice[g] < groups[g].size)
                    break;
                choice[g] = 0;
            }
            if (g == 0)
                return;
        }
    };
    std::size_t current = 0;
    for (std::size_t i = 0; i < kMaxTags && form.tags[i] != 0; ++i) {
        const std::uint32_t tag = form.tags[i];
        if ((tag & kTagKindMask) != kTagHead) {
            Group& group = groups[current];
            if (group.size < kMaxTags)
                group.members[group.size++] = tag;
            continue;
        }
        // MakeTag put the rule step into these bits, so the step number selects the group.
        current = (tag >> kTagStepShift) & 3;
        // A word class head closes the groups collected so far: they are written out before the
        // new head replaces them.
        if ((tag & 0xF) != 0) {
            flush();
            groups = {};
            put(tag);
            current = 0;
        }
        groups[current] = Group {};
        groups[current].head = tag;
        groups[current].open = true;
    }
    flush();
    out[written] = 0;
    form.tags = out;
}

void Analyser::OrderCandidates()
{
    auto flagsOf = [&](const LemmaCandidate& c) {
        return c.form >= 0 ? m_work.forms[static_cast<std::size_t>(c.form)].classFlags
                           : c.classFlags;
    };
    // Of two neighbours with the same lemma, the one without bit 0x40 goes first. In this single
    // pass a marked candidate can move back several places: marked A, then B and C unmarked,
    // becomes B, C, A.
    for (std::size_t i = 0; i + 1 < m_work.candidateCount; ++i) {
        LemmaCandidate& a = m_work.candidates[i];
        LemmaCandidate& b = m_work.candidates[i + 1];
        if (a.lemmaNumber == b.lemmaNumber && (flagsOf(a) & 0x40) != 0 && (flagsOf(b) & 0x40) == 0)
            std::swap(a, b);
    }
    std::size_t exclusive = 0;
    std::size_t which = 0;
    for (std::size_t i = 0; i < m_work.candidateCount; ++i)
        if ((flagsOf(m_work.candidates[i]) & kClassExclusive) != 0) {
            ++exclusive;
            which = i;
        }
    // A lone exclusive candidate displaces the others; with two or more, the list stays as it is.
    // Its form index remains valid because the forms are not moved.
    if (exclusive == 1) {
        m_work.candidates[0] = m_work.candidates[which];
        m_work.candidateCount = 1;
    }
}

} // namespace

std::size_t CodedLength(const std::uint8_t* word)
{
    std::size_t length = 0;
    while (length < kMaxWordCodes && word[length] != 0)
        ++length;
    return length;
}

// The limit itself counts as an end, and so do the codes from kWordEndCodeFirst to
// kWordEndCodeLast, so a word can end for the analysis before its NUL.
bool IsWordEnd(const std::uint8_t* word, std::size_t position)
{
    if (position >= kMaxWordCodes)
        return true;
    const std::uint8_t code = word[position];
    return code == 0 || (code >= kWordEndCodeFirst && code <= kWordEndCodeLast);
}

void MorphWorkRestart(MorphWork& work)
{
    // The word is left as it is: every analysis writes its codes and their NUL first, and
    // nothing reads past the NUL.
    ClearFindings(work);
    work.trieLink = 0;
    work.options = 0;
    work.mask = 0;
    // RunPass and the early return in AnalyseWord use -1 for no prefix taken; 0 here is just a
    // cleared field until one of them runs.
    work.prefixNumbers.fill(0);
    work.valueA = 0;
    work.valueB = 0;
    work.nextPosition = 0;
    work.startPosition = 0;
}

// Expects the word in work.word already as codes and leaves candidates and forms in `work` until
// they are cleared by the next analysis or a restart. Returns the candidate count, 0 when nothing
// fits.
int AnalyseWord(MorphWork& work, MorphologyFile& file)
{
    work.word[kMorphWordBytes - 1] = 0;
    if (file.firstCodesKnown && !file.firstCodes[work.word[0]]) {
        // No stem and no first prefix begins with the word's first code (most words of a small
        // morphology): every pass would end at that code, leaving the work as set here.
        ClearFindings(work);
        work.mask = 0;
        work.prefixNumbers = {-1, -1, -1};
        work.startPosition = 0;
        return 0;
    }
    Analyser analyser(work, file);
    return analyser.Run();
}

// Takes the word in work.word as text and turns it into codes through the file's alphabet. The
// text is copied first because the codes are written into the same array.
int AnalyseCodedWord(MorphWork& work, MorphologyFile& file)
{
    char text[kMorphWordBytes];
    std::memcpy(text, work.word.data(), kMorphWordBytes);
    text[kMorphWordBytes - 1] = 0;
    const std::size_t length
        = TextIndexKey(text, work.word.data(), kMaxWordCodes + 2, file.alphabet, nullptr);
    const int count = AnalyseWord(work, file);
    // The analysis may stop at a word end code before the NUL. If the key has 9 codes and the
    // first candidate covers 6, the result is 0, though the candidates stay in `work`.
    if (count > 0 && work.candidates[0].length < length)
        return 0;
    return count;
}
