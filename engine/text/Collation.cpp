/*
 * Turns engine text into sortable weights and headwords into sort keys, under language rules held
 * in one shared State(). Setting a language copies its record and swaps in a whole rule set.
 * TextNextCollationUnit then weighs text unit by unit, trying digraphs first, then the alphabet
 * order, then letters with their accents or scripts, while TextMakeSortKey builds a key from the
 * record's flags and byte sets. Packed codes take a separate path, TextCodeWeight and
 * TextCompareCodes, whose weights do not depend on that state. Weights made under different rules
 * do not compare, so the language has to be set first.
 */
#include "engine/text/Collation.h"

#include "engine/EngineReset.h"
#include "engine/text/AccentTable.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "engine/text/TextEscape.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Weights. A plain byte b weighs (b - 31) * 128, so "a" weighs 8448 and a blank 128; the low seven
// bits leave room for accents (2k + 2) and the capitals option (+1).
constexpr int kWeightStep = 128;
constexpr int kByteWeightOffset = 31;
constexpr int kDigraphStep = 32;
// Shared by the characters that have no order of their own. It is 112 x 128, which puts them
// behind "z" at 11648.
constexpr int kEscapeWeight = 14336;
constexpr int kScriptEscapeOffset = 4096;
// Lies above "z" (11648). Pairs step by 2 from here, so these weights stay even and the capitals
// option can add its 1 without meeting the next pair.
constexpr int kAfterZBase = 23298;
constexpr int kScriptOrderBase = 97;
constexpr int kAlphabetCapitalRaise = 90;
constexpr int kCodeUnicodeWeight = 32640;
constexpr int kCodeSymbolOffset = 8;
constexpr int kCodeLetterOffset = 65;
constexpr int kCodeAccentBase = 39;

constexpr int kLetterCodeLimit = 63; // letter codes run below it
// A digraph list above this length is dropped whole, while the other lists are cut to their
// limits. A cut could turn the rule "zzs>z2" into "zzs>z", which still parses but with rank 1.
constexpr std::size_t kMaxDigraphChars = 95;
constexpr std::size_t kMaxMarks = 31;
constexpr std::size_t kMaxExceptions = 63;
constexpr std::size_t kMaxAfterZ = 31;
constexpr std::size_t kSetSize = 16;

constexpr char kQuoteStandIn = '*';
constexpr char kVowelsPair[] = "?V";
constexpr char kVowels[] = "aeiouy";
constexpr char kToDiaeresisMark = '.';
constexpr char kDiaeresisMark = ':';
constexpr char kDotMark = '.';

// The table of these has to be sorted by character, since ScriptOrderValue searches it by halving.
struct LetterOrder {
    char16_t character;
    std::uint8_t value;
};
#include "engine/text/CollationOrders.inc"

// The alphabetical order value of a small Greek, Cyrillic or further letter; -1 when it has none.
int ScriptOrderValue(int accent, int smallLetter)
{
    const char16_t character = TextRepertoireChar(smallLetter, accent);
    const auto* found = std::lower_bound(std::begin(kLetterOrders), std::end(kLetterOrders),
        character, [](const LetterOrder& order, char16_t c) { return order.character < c; });
    // A search that misses stops at the next larger character or at the end, so the entry found
    // must be compared again.
    if (character == 0 || found == std::end(kLetterOrders) || found->character != character)
        return -1;
    return found->value;
}

TextChar ReadCharAt(std::string_view text, std::size_t position)
{
    return TextReadChar(text.data() + position, text.size() - position);
}

// The position behind the character at `position`; an embedded zero byte counts as one byte.
std::size_t CharEnd(std::string_view text, std::size_t position)
{
    if (position >= text.size())
        return position;
    // The step is at least 1, so the loops that walk a text with this function always move on.
    return position + std::max<std::size_t>(ReadCharAt(text, position).length, 1);
}

std::string Utf8ToEngineText(std::string_view utf8)
{
    const std::string input(utf8); // the decoder reads up to a terminating zero
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so this size holds the text and
    // a zero. The zero fill is what ends the loop below.
    std::u16string wide(input.size() + 1, u'\0');
    TextUtf8ToWide(input.c_str(), wide.data(), wide.data() + wide.size());
    std::string text;
    char escape[16];
    for (const char16_t ch : wide) {
        if (ch == 0)
            break;
        const char* end = TextEncodeChar(escape, ch, escape + sizeof escape);
        text.append(escape, static_cast<std::size_t>(end - escape));
    }
    return text;
}

// With "cs>c", "cs" weighs 8704 + 32 = 8736: behind every accented "c" of a short mark list and
// before "d" at 8832. Ranks 1 to 3 stay below the next letter, since 3 x 32 = 96 is less than 128.
struct Digraph {
    std::string letters; // small letters
    char target; // the letter it sorts with
    int rank; // multiples of kDigraphStep added to the target's weight
};

struct RuleSet {
    std::vector<Digraph> digraphs;
    std::string marks; // empty: every mark of the accent alphabet, in its order
    std::string exceptions; // pairs of mark and letter
    std::string afterZ; // pairs of mark and letter
    bool turkish = false;
};

struct CollationState {
    CollationSettings settings {};
    RuleSet rules;
};

RuleSet MakeRules(std::string_view digraphs, std::string_view marks, std::string_view exceptions,
    std::string_view afterZ, bool turkish);

// The rules every installation starts from.
RuleSet DefaultRules()
{
    return MakeRules("", "", "?V,c", "", false);
}

CollationState& State()
{
    // Built at the first call, so it can be used while other static objects are still being set
    // up.
    static CollationState state {CollationSettings {}, DefaultRules()};
    return state;
}

void ResetCollation()
{
    // Settings and rules are replaced together, so no language rules outlive the record they came
    // from.
    State() = CollationState {CollationSettings {}, DefaultRules()};
}

const bool kResetRegistered = [] {
    EngineRegisterReset(&ResetCollation);
    return true;
}();

// The bytes of one of the record's 16-byte sets, up to its first zero.
std::string_view SetView(const char (&set)[kSetSize])
{
    // A set that fills all 16 bytes has no zero, and the search then ends at the array's end.
    return {set, static_cast<std::size_t>(std::find(set, set + kSetSize, '\0') - set)};
}

bool LanguageIs(const CollationSettings& record, std::string_view code)
{
    return record.languageCode[0] == code[0] && record.languageCode[1] == code[1];
}

bool LanguageIn(const CollationSettings& record, std::string_view list)
{
    // Entries are two letters and a comma, hence the step of 3; the comma behind the last one may
    // be missing.
    for (std::size_t at = 0; at + 2 <= list.size(); at += 3) {
        if (LanguageIs(record, list.substr(at, 2)))
            return true;
    }
    return false;
}

// Rule strings write the double quote as "*", so "*o" is the pair of a double quote mark and "o".
// A real "*" therefore cannot be used as a mark.
std::string QuotesRestored(std::string_view text, std::size_t capacity)
{
    std::string result(text.substr(0, capacity));
    std::replace(result.begin(), result.end(), kQuoteStandIn, '"');
    return result;
}

// Reads rules parted by commas: "cs>c" gives rank 1, "ccs>c2" rank 2, and "y=i" rank 0, so that
// "y" weighs the same as "i".
std::vector<Digraph> ParseDigraphs(std::string_view text)
{
    std::vector<Digraph> digraphs;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view rule = text.substr(at, comma - at);
        at = comma + 1;
        const std::size_t sign = rule.find_first_of(">=");
        // A rule without letters before the sign or a target behind it is passed over. So
        // `letters` is never empty, and a match in TextNextCollationUnit always moves the cursor.
        if (sign == 0 || sign == std::string_view::npos || sign + 1 >= rule.size())
            continue;
        Digraph digraph {std::string(rule.substr(0, sign)), rule[sign + 1], 0};
        if (rule[sign] == '>') {
            digraph.rank = 1;
            if (sign + 2 < rule.size() && rule[sign + 2] >= '0' && rule[sign + 2] <= '9')
                digraph.rank = rule[sign + 2] - '0';
        }
        // DigraphAt folds only the text it compares, so the rule's letters have to be small
        // already.
        for (char& letter : digraph.letters)
            letter = FoldEngineChar(letter);
        digraphs.push_back(std::move(digraph));
    }
    return digraphs;
}

int ByteWeight(std::uint8_t byte)
{
    if (byte < 32)
        return byte; // control bytes sort before the blank
    return (byte - kByteWeightOffset) * kWeightStep;
}

// The weight of a (small) byte by its place in the alphabet order, or 0 when it is not there.
int AlphabetOrderWeight(char smallByte)
{
    const std::string_view order = SetView(State().settings.alphabetOrder);
    const std::size_t place = order.find(smallByte);
    if (place == std::string_view::npos)
        return 0;
    const std::size_t capitalA = order.find('A');
    const bool raised = capitalA != std::string_view::npos && place > capitalA;
    // The 1 added to the place keeps 0 free for "not listed". With the order "bAc", "b" weighs 1 x
    // 128 = 128 and "c" weighs (2 + 1 + 90) x 128 = 11904. Letters listed behind "A" thus sort
    // after "z" at 11648, and those before it sort ahead of the unlisted letters.
    return (static_cast<int>(place) + 1 + (raised ? kAlphabetCapitalRaise : 0)) * kWeightStep;
}

// A plain letter by its small letter: its place in the alphabet order, or its character.
int PlainLetterWeight(char smallLetter)
{
    const int ordered = AlphabetOrderWeight(smallLetter);
    return ordered != 0 ? ordered : ByteWeight(static_cast<std::uint8_t>(smallLetter));
}

bool IsVowel(char letter)
{
    return std::string_view(kVowels).find(letter) != std::string_view::npos;
}

// Applies the accent exceptions to (mark, letter): the mark may be dropped (0) or changed.
char MarkAfterExceptions(char mark, char letter)
{
    const std::string& exceptions = State().rules.exceptions;
    // The first pair that applies decides, so the order of pairs matters. In "'a'e'i'o'u.o.u" the
    // pair "'o" drops that mark before ".o" is reached.
    for (std::size_t at = 0; at + 1 < exceptions.size(); at += 2) {
        const char pairMark = exceptions[at];
        const char pairLetter = exceptions[at + 1];
        // The pair "?V" stands for any mark on any of the six vowels, not for a mark "?" on a
        // letter "V".
        if (pairMark == kVowelsPair[0] && pairLetter == kVowelsPair[1]) {
            if (IsVowel(letter))
                return 0;
            continue;
        }
        // The mark of the character is not compared here: a pair ".o" or ".u" turns whatever mark
        // is still left on that letter into ":".
        if (pairMark == kToDiaeresisMark && pairLetter == letter
            && (letter == 'o' || letter == 'u'))
            return kDiaeresisMark;
        if (pairMark == mark && pairLetter == letter)
            return 0;
    }
    return mark;
}

// An accented letter (accent code 40-51) by its small letter.
int AccentedLetterWeight(int accent, char smallLetter, unsigned options)
{
    const RuleSet& rules = State().rules;
    char mark = TextAccentMark(accent);
    if (options & kWeighApplyExceptions)
        mark = MarkAfterExceptions(mark, smallLetter);
    const int base = PlainLetterWeight(smallLetter);
    if (mark == 0)
        return base;
    // With after-z pairs the mark order is not used. A listed pair gets its own place and any
    // other accented letter weighs as its plain letter. For "@a_o*a", the pair "@a" weighs 23298,
    // "_o" 23300 and "*a" 23302.
    if (!rules.afterZ.empty()) {
        for (std::size_t at = 0; at + 1 < rules.afterZ.size(); at += 2) {
            if (rules.afterZ[at] == mark && rules.afterZ[at + 1] == smallLetter)
                return static_cast<int>(at) + kAfterZBase; // at == 2k for the pair at place k
        }
        return base;
    }
    const std::size_t place = rules.marks.empty()
        ? static_cast<std::size_t>(TextAccentCode(mark) - kAccentFirst)
        : rules.marks.find(mark);
    // A mark missing from the rule set's list makes no difference to the order, so the letter
    // counts as plain.
    if (place == std::string::npos)
        return base;
    // With the marks ",:" a "c" under "," weighs 8704 + 2 = 8706 and under ":" 8708. The value
    // added is even and starts at 2, which leaves 1 for a capital.
    return base + 2 * static_cast<int>(place) + 2;
}

// The weight of the character (accent class, letter code), before the capitals option.
int LetterWeight(int accent, int letter, unsigned options)
{
    // Code 0 and codes from 63 on name no letter, so they are turned away before the capital
    // offset is taken off.
    if (letter <= 0 || letter >= kLetterCodeLimit)
        return kEscapeWeight;
    // Capitals weigh as their small letters here; CharacterWeight tells them apart when asked to.
    const int small = letter >= kFirstCapital ? letter - kCapitalOffset : letter;
    if (accent == kClassPlain)
        return PlainLetterWeight(TextLetterChar(small));
    if (accent == kAccentGreek || accent == kAccentCyrillic || accent == kAccentFurther) {
        const int order = ScriptOrderValue(accent, small);
        return order < 0 ? kEscapeWeight : (order + kScriptOrderBase) * kWeightStep;
    }
    if (accent >= kAccentFirst && accent <= kAccentLigature)
        return AccentedLetterWeight(accent, TextLetterChar(small), options);
    return kEscapeWeight;
}

bool IsLetterClass(int accent)
{
    return accent == kClassPlain || (accent >= kAccentFirst && accent <= kAccentFurther);
}

// Weighs one (accent, letter) character, the Turkish exchange and the capitals option included.
int CharacterWeight(int accent, int letter, unsigned options)
{
    if (accent == kClassSymbol) {
        const char symbol = TextSymbolChar(letter);
        return symbol != 0 ? ByteWeight(static_cast<std::uint8_t>(symbol)) : kEscapeWeight;
    }
    // Under Turkish rules a plain capital "I" weighs as an "i" with the "." mark and a dotted one
    // as a plain "i". Only the accent is exchanged, so the letter is still a capital for the
    // option below.
    if (State().rules.turkish && letter == TextLetterCode('I')) {
        if (accent == kClassPlain)
            accent = TextAccentCode(kDotMark);
        else if (accent == TextAccentCode(kDotMark))
            accent = kClassPlain;
    }
    int weight = LetterWeight(accent, letter, options);
    // Adds 1 to an even weight, so a capital comes directly behind its small letter and before the
    // next accent.
    if ((options & kWeighCapitals) && IsLetterClass(accent) && letter >= kFirstCapital
        && letter < kLetterCodeLimit)
        weight += 1;
    return weight;
}

// These scripts sort by their code values one apart: U+0531 weighs 1329 + 4096 = 5425, before "a"
// at 8448, and U+AC00 weighs 44032 + 4096 = 48128, far behind "z". Other values share one weight
// and compare equal.
int UnicodeEscapeWeight(std::uint32_t value)
{
    const bool scriptWeighed = (value >= 0x0531 && value <= 0x058F) || // Armenian
        (value >= 0x0600 && value <= 0x06FF) || // Arabic
        (value >= 0xAC00 && value <= 0xD7A3); // Hangul
    return scriptWeighed ? static_cast<int>(value) + kScriptEscapeOffset : kEscapeWeight;
}

// A digraph rule that matches at `at` (letters compared folded), or null.
const Digraph* DigraphAt(std::string_view text, std::size_t at)
{
    // The first rule that matches wins, not the longest, so a rule whose letters begin those of a
    // longer one has to stand behind it.
    for (const Digraph& digraph : State().rules.digraphs) {
        // `at` must not be past the end of the text, or this subtraction wraps round;
        // TextNextCollationUnit checks that first.
        if (text.size() - at < digraph.letters.size())
            continue;
        bool matches = true;
        for (std::size_t i = 0; i < digraph.letters.size() && matches; ++i)
            matches = FoldEngineChar(text[at + i]) == digraph.letters[i];
        if (matches)
            return &digraph;
    }
    return nullptr;
}

// The sign names of keys.
struct SignName {
    std::string_view name;
    std::string_view key;
};
constexpr SignName kSignNames[] = {
    {"ae", "ae"},
    {"oe", "oe"},
    {"cent", "c+1"},
    {"copyright", "c+2"},
    {"degree", "c+0"},
    {"ellipsis", ""},
    {"mu", "mu+0"},
    {"pi", "pi+0"},
    {"pound", "l+0"},
    {"registered", "r+0"},
    {"@", "a+0"},
    {"$", "s+0"},
};

constexpr std::string_view kUnitWords[] = {
    "0",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "ten",
    "eleven",
    "twelve",
    "thirteen",
    "fourteen",
    "fifteen",
    "sixteen",
    "seventeen",
    "eighteen",
    "nineteen",
};
constexpr std::string_view kTensWords[] = {
    "twenty",
    "thirty",
    "forty",
    "fifty",
    "sixty",
    "seventy",
    "eighty",
    "ninety",
};

// Writes into a caller's [out, end) buffer, keeping room for the terminating zero; a piece that
// does not fit whole is not written and closes the writer, so a key is cut between characters.
class KeyWriter {
public:
    KeyWriter(char* out, char* end)
        : m_out(out)
        , m_end(end)
    {
    }

    bool Put(std::string_view piece)
    {
        // One byte is held back for the zero, so a buffer of 4 takes 3 characters. Once a piece
        // has failed, shorter ones are refused too, since writing them would leave a gap in the
        // key.
        if (m_full || m_out == m_end
            || static_cast<std::size_t>(m_end - m_out) - 1 < piece.size()) {
            m_full = true;
            return false;
        }
        m_out = std::copy(piece.begin(), piece.end(), m_out);
        return true;
    }
    bool Put(char byte) { return Put(std::string_view(&byte, 1)); }
    bool IsFull() const { return m_full; }

    // Terminates and returns the position of the zero (`out` itself when the buffer is empty).
    char* Finish()
    {
        // Put never uses the last byte, so the zero fits unless the buffer was empty from the
        // start.
        if (m_out != m_end)
            *m_out = '\0';
        return m_out;
    }

private:
    char* m_out;
    char* m_end;
    bool m_full = false;
};

// Takes 0 to 99 and writes nothing for other numbers. From 20 on the unit is always written: 42
// gives "forty two" and 40 gives "forty 0".
void PutNumberWords(KeyWriter& writer, int n)
{
    if (n < 0 || n > 99)
        return;
    if (n < 20) {
        writer.Put(kUnitWords[n]);
        return;
    }
    writer.Put(kTensWords[n / 10 - 2]);
    writer.Put(' ');
    writer.Put(kUnitWords[n % 10]);
}

// A name that is not in the table writes nothing, which looks the same to the caller as the empty
// key of "ellipsis".
void PutSignKey(KeyWriter& writer, std::string_view name)
{
    for (const SignName& sign : kSignNames) {
        if (sign.name == name) {
            writer.Put(sign.key);
            return;
        }
    }
}

// A ligature is spelled out as its letter and partner letter, written whole or not at all.
void PutLigature(KeyWriter& writer, char letter)
{
    const char pair[] = {letter, TextLigaturePartner(letter)};
    // Both letters go in as one piece, since the writer could otherwise close between them.
    writer.Put(std::string_view(pair, 2));
}

bool InSet(std::string_view set, char byte)
{
    return set.find(byte) != std::string_view::npos;
}

bool IsDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// Builds the key text of a headword (steps 1-4), before it is cut.
void BuildKey(KeyWriter& writer, std::string_view text)
{
    const CollationSettings& settings = State().settings;
    const std::uint32_t flags = settings.flags;
    // The start is limited to the text's length, because substr throws for a position behind the
    // end.
    std::size_t at = std::min<std::size_t>(settings.skipLeading, text.size());
    const std::string_view startSet = SetView(settings.startSet);
    if (!startSet.empty()) {
        // Moves on to the first byte of the start set; when none occurs, the start stays where the
        // skipped bytes ended.
        const std::size_t start = text.find_first_of(startSet, at);
        if (start != std::string_view::npos)
            at = start;
    }

    // Only a sign at the very start is replaced. "<s.pound>" gives "l+0" and the text goes on
    // behind the ">"; an unknown name drops out of the key together with its tag.
    if (flags & kCollateSignNames) {
        const std::string_view rest = text.substr(at);
        if (!rest.empty() && (rest[0] == '$' || rest[0] == '@')) {
            PutSignKey(writer, rest.substr(0, 1));
            ++at;
        } else if (rest.starts_with("<s")) {
            std::size_t nameBegin = at + 2;
            if (nameBegin < text.size() && text[nameBegin] == '.')
                ++nameBegin;
            std::size_t close = text.find('>', nameBegin);
            if (close == std::string_view::npos)
                close = text.size();
            PutSignKey(writer, text.substr(nameBegin, close - nameBegin));
            at = std::min(close + 1, text.size());
        }
    }

    // Comes after the sign step, so a number directly behind a leading "$" is spelled out too. At
    // most two digits are taken: "1984" writes "nineteen" and leaves "84" to the loop below.
    if ((flags & kCollateSpellNumbers) && at < text.size() && IsDigit(text[at])) {
        int n = text[at++] - '0';
        if (at < text.size() && IsDigit(text[at]))
            n = n * 10 + (text[at++] - '0');
        PutNumberWords(writer, n);
    }

    const bool nordic = (flags & kCollateNordic) != 0;
    const std::string_view skipSet = SetView(settings.skipSet);
    const std::string_view stopSet = SetView(settings.stopSet);
    const std::string_view tagSet = SetView(settings.tagSet);
    while (at < text.size() && !writer.IsFull()) {
        const char byte = text[at];
        // The stop set is tested before the skip set, so a byte that is in both ends the key.
        if (byte == '\0' || byte == '\n' || InSet(stopSet, byte))
            break;
        std::size_t next = CharEnd(text, at);
        // An escape is copied whole and passes by the skip set and tag rules below, which look at
        // single bytes. A 3-byte escape with "@" in the middle is a ligature and is spelled out,
        // unless the Nordic flag keeps it as one character.
        if (next - at > 1) { // an escape
            char letter = 0;
            if (!nordic && next - at == 3 && text[at + 1] == '@' && (letter = text[at + 2]) != 0
                && TextLigaturePartner(letter) != 0) {
                PutLigature(writer, letter);
            } else {
                writer.Put(text.substr(at, next - at));
            }
            at = next;
            continue;
        }
        // Drops a bracket opened by "(*" and the blanks behind it wherever it stands: "(*to) go"
        // gives "go". Without a ")" the rest of the text is dropped.
        if ((flags & kCollateSkipStarPrefix) && text.substr(at).starts_with("(*")) {
            const std::size_t close = text.find(')', at);
            at = close == std::string_view::npos ? text.size() : close + 1;
            while (at < text.size() && text[at] == ' ')
                ++at;
            continue;
        }
        const auto code = static_cast<std::uint8_t>(byte);
        if (!nordic && TextCharClass(code) == kAccentLigature) {
            const char letter = TextLetterChar(TextCharValue(code));
            if (TextLigaturePartner(letter) != 0) {
                PutLigature(writer, letter);
                at = next;
                continue;
            }
        }
        // Tested before the hyphen rule, so a "-" in the skip set vanishes instead of becoming a
        // blank.
        if (InSet(skipSet, byte)) {
            at = next;
            continue;
        }
        if (flags & kCollateHyphensAndTags) {
            if (byte == '-') {
                writer.Put(' ');
                at = next;
                continue;
            }
            if (byte == '<') {
                // The tag leaves a "#" in its place, except "<G>", which leaves nothing.
                if (!text.substr(at).starts_with("<G>"))
                    writer.Put('#');
                ++at;
                const char tagLetter = at < text.size() ? text[at] : '\0';
                if (at < text.size())
                    ++at;
                if (at < text.size() && text[at] == '.')
                    ++at;
                // The letters of a tag in the tag set are left out, while those of other tags go
                // into the key: "<i.abc>" gives "#" when "i" is in the set and "#abc" when it is
                // not. Stopping on the ">" lets the branch below drop it.
                if (tagLetter != '\0' && InSet(tagSet, tagLetter)) {
                    const std::size_t close = text.find('>', at);
                    at = close == std::string_view::npos ? text.size() : close;
                }
                continue;
            }
            if (byte == '>') {
                at = next;
                continue;
            }
        }
        writer.Put(byte);
        at = next;
    }
}

// The length of the key before its first "^" followed by a digit or its first "<E", walking by
// characters so that an escape is never cut.
std::size_t CutKeyLength(std::string_view key)
{
    std::size_t at = 0;
    while (at < key.size()) {
        const std::string_view rest = key.substr(at);
        // "bank^1" is cut to "bank", while a "^" at the end or before a letter stays in the key.
        if ((rest.size() >= 2 && rest[0] == '^' && IsDigit(rest[1])) || rest.starts_with("<E"))
            return at;
        at = CharEnd(key, at);
    }
    return key.size();
}

// Letter code 1 weighs (1 + 65) x 128 = 8448, the weight of "a" in plain text. Accent codes 40 to
// 51 add 2 to 24, in the order of the codes and whatever marks the language rules list.
int CodeLetterWeight(int accent, int letter)
{
    const int small = letter >= kFirstCapital ? letter - kCapitalOffset : letter;
    if (accent == kAccentGreek || accent == kAccentCyrillic || accent == kAccentFurther) {
        const int order = ScriptOrderValue(accent, small);
        return order < 0 ? kCodeUnicodeWeight : (order + kScriptOrderBase) * kWeightStep;
    }
    if (accent == kClassPlain)
        return (small + kCodeLetterOffset) * kWeightStep;
    if (accent >= kAccentFirst && accent <= kAccentLigature)
        return (small + kCodeLetterOffset) * kWeightStep + 2 * (accent - kCodeAccentBase);
    return kCodeUnicodeWeight;
}

RuleSet MakeRules(std::string_view digraphs, std::string_view marks, std::string_view exceptions,
    std::string_view afterZ, bool turkish)
{
    RuleSet rules;
    // The Hungarian list, the longest one set below, has 85 bytes and so stays within the limit of
    // 95.
    if (digraphs.size() <= kMaxDigraphChars)
        rules.digraphs = ParseDigraphs(QuotesRestored(digraphs, kMaxDigraphChars));
    rules.marks = QuotesRestored(marks, kMaxMarks);
    rules.exceptions = QuotesRestored(exceptions, kMaxExceptions);
    rules.afterZ = QuotesRestored(afterZ, kMaxAfterZ);
    rules.turkish = turkish;
    return rules;
}

} // namespace

void TextSetFoldRules(std::string_view digraphs, std::string_view marks,
    std::string_view exceptions, std::string_view afterZ, bool turkish)
{
    // The settings stay as they are, so flags and byte sets of the last record still apply to the
    // new rules.
    State().rules = MakeRules(digraphs, marks, exceptions, afterZ, turkish);
}

void TextSetLanguageRules(const CollationSettings& record)
{
    CollationState& state = State();
    // The flags added below go into this copy, and the caller's record is not changed.
    state.settings = record;
    CollationSettings& settings = state.settings;
    // The flags are only added to. One already set in the record has its effect for any language,
    // including its rule set further down.
    if (LanguageIn(settings, "cz,sk,"))
        settings.flags |= kCollateCzechSlovak;
    if (LanguageIn(settings, "pl,"))
        settings.flags |= kCollatePolish;
    if (LanguageIn(settings, "no,se,fi,dk,"))
        settings.flags |= kCollateNordic;

    // Each step that applies replaces the whole rule set of the steps before it.
    TextSetFoldRules("", "", "?V,c", "", false);
    // Clearing the exceptions makes accents on vowels and on "c" count, which the default "?V,c"
    // would drop.
    if (settings.flags & kCollatePolish)
        TextSetFoldRules("", "", "", "", false);
    if (LanguageIs(settings, "al"))
        TextSetFoldRules("dh>d,gj>g,ll>l,nj>n,rr>r,sh>s,th>t,xh>x,zh>z", ",:", "", "", false);
    if (LanguageIs(settings, "hu"))
        TextSetFoldRules("cs>c,ccs>c2,ddz>d2,gy>g,ggy>g2,ly>l,lly>l2,ny>n,nny>n2,ssz>s2,ty>t,"
                         "tty>t2,zs>z,zzs>z2",
            "", "'a'e'i'o'u.o.u", "", false);
    if (LanguageIs(settings, "ro"))
        TextSetFoldRules("", "+^,", "", "", false);
    if (LanguageIs(settings, "lt"))
        TextSetFoldRules("y=i", "", ",a,e.e,i,u-u", "", false);
    if (LanguageIs(settings, "lv"))
        TextSetFoldRules("y=i", "", "-a-e-i-o-u", "", false);
    if (LanguageIs(settings, "tr"))
        TextSetFoldRules("", "", "", "", true);
    if (LanguageIs(settings, "vn"))
        TextSetFoldRules("", "+^:_", "", "", false);
    if (LanguageIn(settings, "hr,sr,"))
        TextSetFoldRules("lj>l,nj>n", "*'_", "", "", false);
    // The flag steps come last, so they win over a language step: a "hu" record with the Nordic
    // flag gets the Nordic rules. When both flags are set, the Czech and Slovak rules remain.
    if (settings.flags & kCollateNordic)
        TextSetFoldRules("", "", "", "@a_o*a:a:o", false);
    if (settings.flags & kCollateCzechSlovak)
        TextSetFoldRules("ch>h", "", "'a`a*d'e*e'i'l*l*n'o'r*t'u*u'y", "", false);
}

// Returns the weight of the unit at `cursor` and moves the cursor behind it; 0 means the end of
// the text or a zero byte. Accent exceptions are applied only when the options ask for them.
int TextNextCollationUnit(std::string_view text, std::size_t& cursor, unsigned options)
{
    if (cursor >= text.size() || text[cursor] == '\0')
        return 0;
    // Digraphs have to be tried before single characters. Under "ch>h" the text "ch" weighs 9344 +
    // 32 = 9376, between "h" and "i" at 9472, where reading "c" first would sort it under "c".
    if (const Digraph* digraph = DigraphAt(text, cursor)) {
        // Only the first letter decides whether a digraph counts as capital: "Ch" does and "cH"
        // does not.
        const bool capital = FoldEngineChar(text[cursor]) != text[cursor];
        cursor += digraph->letters.size();
        // Options are 0 because the target comes from the rule; the capital of the text is added
        // separately below.
        const int target = CharacterWeight(kClassPlain, TextLetterCode(digraph->target), 0);
        return target + kDigraphStep * digraph->rank
            + ((options & kWeighCapitals) && capital ? 1 : 0);
    }
    const TextChar read = ReadCharAt(text, cursor);
    cursor = CharEnd(text, cursor);
    switch (read.kind) {
    case TextCharKind::End:
    case TextCharKind::Byte: {
        const int accent = TextCharClass(read.byte);
        if (!IsLetterClass(accent))
            return ByteWeight(read.byte);
        // A letter of the code page listed in the alphabet order weighs by its place there.
        const char folded = FoldEngineChar(static_cast<char>(read.byte));
        if (const int ordered = AlphabetOrderWeight(folded); ordered != 0) {
            const bool capital = folded != static_cast<char>(read.byte);
            return ordered + ((options & kWeighCapitals) && capital ? 1 : 0);
        }
        return CharacterWeight(accent, TextCharValue(read.byte), options);
    }
    case TextCharKind::Backslash:
        return ByteWeight('\\');
    case TextCharKind::Unicode:
        return UnicodeEscapeWeight(read.value);
    case TextCharKind::Accented:
        return CharacterWeight(read.accent, read.letter, options);
    case TextCharKind::Pair:
        break;
    }
    // A Pair has no weight of its own and shares the one of unknown characters.
    return kEscapeWeight;
}

// The result points at the closing zero, so a caller can write on from there. For a number outside
// 0 to 99 it equals `out`.
char* TextNumberWords(char* out, char* end, int n)
{
    KeyWriter writer(out, end);
    PutNumberWords(writer, n);
    return writer.Finish();
}

char* TextSignKey(char* out, char* end, std::string_view name)
{
    KeyWriter writer(out, end);
    PutSignKey(writer, name);
    return writer.Finish();
}

// Builds the key in the caller's buffer and returns the position of its closing zero. A key that
// does not fit is cut between characters, without any sign to the caller.
char* TextMakeSortKey(char* out, char* end, std::string_view headword)
{
    // Declared outside the block because `headword` is only a view and goes on pointing into this
    // string.
    std::string converted;
    if (State().settings.flags & kCollateUtf8) {
        converted = Utf8ToEngineText(headword);
        headword = converted;
    }
    KeyWriter writer(out, end);
    BuildKey(writer, headword);
    char* keyEnd = writer.Finish();
    // Either the key is empty, and already terminated, or the buffer has no room at all, in which
    // case the write below would land outside it.
    if (keyEnd == out)
        return keyEnd;
    // The cut looks at the finished key, so a "^" that the skip set removed no longer cuts
    // anything.
    const std::size_t length
        = CutKeyLength(std::string_view(out, static_cast<std::size_t>(keyEnd - out)));
    out[length] = '\0';
    return out + length;
}

// Reads one weighed character from packed codes. The cursor carries the current class from call to
// call, so the codes have to be read in order from the start.
int TextCodeWeight(CodeCursor& cursor, unsigned options)
{
    const std::span<const std::uint8_t> codes = cursor.codes;
    while (cursor.position < codes.size()) {
        const int code = codes[cursor.position++];
        if (code == kCodeEnd || code == kCodeEmptyFirst || code == kCodeEmptyLast) {
            // Moving to the end makes further calls return 0 too, even when more bytes follow the
            // end code.
            cursor.position = codes.size();
            return 0;
        }
        // Separators weigh one step more than (code - 32) x 128: a blank weighing 0 would read
        // as the end of the codes, and "a b" would compare equal to "a c". Every separator
        // still weighs less than any symbol or letter, so the order is the same.
        if (code >= kSeparatorFirst && code <= kSeparatorLast)
            return (code - kSeparatorFirst + 1) * kWeightStep;
        if (code == kCodeUnicode) {
            // The four bytes behind the code are skipped, not weighed: all such characters compare
            // equal. The limit keeps the position inside codes that break off early.
            cursor.position = std::min(cursor.position + 4, codes.size());
            return kCodeUnicodeWeight;
        }
        int accent = cursor.currentClass;
        int letter = code;
        // A class code applies to the one letter behind it, unless kCodeSetClass follows; then the
        // class stays in force for the letters after it.
        if (code >= kAccentFirst) {
            if (cursor.position >= codes.size())
                return 0;
            accent = code;
            letter = codes[cursor.position++];
            if (letter == kCodeEnd) { // the text ends inside a class code, as when it is unpacked
                cursor.position = codes.size();
                return 0;
            }
            if (letter == kCodeSetClass) { // a class change writes nothing
                cursor.currentClass = static_cast<std::uint8_t>(accent);
                continue;
            }
            // A numbered character has one more byte, which has to be stepped over or it would be
            // read as the next letter.
            if (accent == kClassNumbered)
                cursor.position = std::min(cursor.position + 1, codes.size());
        }
        // Symbols have no capitals, so they leave before the letter rules.
        if (accent == kClassSymbol)
            return (letter + kCodeSymbolOffset) * kWeightStep;
        int weight = CodeLetterWeight(accent, letter);
        if ((options & kWeighCapitals) && letter >= kFirstCapital && IsLetterClass(accent))
            weight += 1;
        return weight;
    }
    return 0;
}

// Negative, 0 or positive as `a` sorts before, with or behind `b`. A text that is the beginning of
// the other sorts first, since its end weighs 0.
int TextCompareCodes(
    std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, bool withCase)
{
    // The first pass goes through both texts without regard to capitals, and only a full tie
    // starts the second. So "Ab" sorts behind "aa", because the second letters decide before the
    // capital is looked at.
    for (const unsigned options : {0u, kWeighCapitals}) {
        if (options == kWeighCapitals && !withCase)
            break;
        // Each pass needs fresh cursors, since the pass before leaves position and current class
        // at the end.
        CodeCursor left {a};
        CodeCursor right {b};
        while (true) {
            const int leftWeight = TextCodeWeight(left, options);
            const int rightWeight = TextCodeWeight(right, options);
            if (leftWeight != rightWeight)
                return leftWeight - rightWeight;
            // Both weights are equal here, so a 0 means that both texts have ended together.
            if (leftWeight == 0)
                break;
        }
    }
    return 0;
}

// Sorts the characters of a zero-terminated text in place by weight, moving each escape as a
// whole.
void TextSortLetters(char* text)
{
    if (!text)
        return;
    const std::string_view whole(text);
    struct Letter {
        std::size_t begin;
        std::size_t end;
        int weight;
    };
    std::vector<Letter> letters;
    for (std::size_t at = 0; at < whole.size();) {
        const std::size_t next = CharEnd(whole, at);
        // Weighing each character alone keeps digraphs of several letters from matching, while a
        // rule for one letter such as "y=i" still applies.
        const std::string_view one = whole.substr(at, next - at);
        std::size_t cursor = 0;
        letters.push_back({at, next, TextNextCollationUnit(one, cursor, 1)});
        at = next;
    }
    // Characters of equal weight keep their order, so the result is the same on every run.
    std::stable_sort(letters.begin(), letters.end(),
        [](const Letter& x, const Letter& y) { return x.weight < y.weight; });
    std::string sorted;
    sorted.reserve(whole.size());
    for (const Letter& letter : letters)
        sorted.append(whole.substr(letter.begin, letter.end - letter.begin));
    // `whole` is a view of the same bytes, so the result is collected first and copied back at the
    // end. It has exactly as many bytes as before, and the closing zero stays in place.
    std::copy(sorted.begin(), sorted.end(), text);
}

char FoldEngineChar(char byte)
{
    // The cast keeps bytes above 127 from turning negative where char is signed.
    return static_cast<char>(TextToLower(static_cast<unsigned char>(byte)));
}
