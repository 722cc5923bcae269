#include "engine/morph/MorphLookup.h"

#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphTrie.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "engine/text/TextEscape.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kKeptInWord[] = "' .-&/0123456789";
constexpr std::size_t kMaxSpaces = 6;
// The letters of a query that MorphLeadEndsLookup walks the trie with at most.
constexpr std::size_t kLeadCodes = 8;

void CutAt(char* text, char at)
{
    if (char* p = std::strchr(text, at))
        *p = 0;
}

} // namespace

void MorphCutQuery(char* text)
{
    std::size_t spaces = 0;
    const char* const end = text + std::strlen(text); // the text is only cut, never moved
    for (char* p = text; *p;) {
        const TextChar ch = TextReadCharQuick(p, static_cast<std::size_t>(end - p));
        if (ch.kind == TextCharKind::Accented && p[ch.length] != ' ') {
            p += ch.length;
            continue;
        }
        if (ch.kind != TextCharKind::Byte) {
            p += ch.length;
            continue;
        }
        const unsigned char byte = ch.byte;
        if (byte == ' ' && ++spaces == kMaxSpaces) {
            *p = 0;
            return;
        }
        if (byte == '.' && p[1] == ' ' && spaces >= 2) {
            p[1] = 0;
            return;
        }
        // The character's class decides, not the byte: symbols (class '>') and separators
        // (class ';') end the word, except a separator whose value is '#'.
        const int cls = TextCharClass(byte);
        const bool letter = cls != 0 && cls != '>' && cls != ';';
        const bool keptSeparator = cls == ';' && TextCharValue(byte) == '#';
        if (!letter && !keptSeparator && !std::strchr(kKeptInWord, byte)) {
            *p = 0;
            return;
        }
        p += ch.length;
    }
}

namespace {

// The analysis options of a query's case class (TextCaseKind: 1 all capitals, 2 first capital).
std::uint32_t CaseOptions(int caseClass)
{
    return caseClass == 1 ? (kAnalyseCapitalised | kAnalyseCapitals)
        : caseClass == 2  ? kAnalyseCapitalised
                          : 0;
}

// MorphPlainQueryCodes where the running class is another than the plain letters': its small
// letters and blanks only.
int OtherAlphabetQueryCodes(const char* query, int running, std::uint8_t* out)
{
    const std::uint8_t* table = TextCharTable();
    // A class that the cut takes for no letter makes no letter of the query plain.
    const int letters = running == '>' || running == ';' ? -1 : running;
    std::size_t spaces = 0;
    std::size_t count = 0;
    const char* p = query;
    for (; *p && count < kMaxQueryChars; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        const int cls = table[kCharTableClassAt + byte];
        const int value = table[kCharTableValueAt + byte];
        // A small letter of the running class is one code, its value, and no escape (a
        // backslash is a symbol).
        if (cls == letters && value != 0 && value < kFirstCapital && byte != '\\') {
            out[count++] = static_cast<std::uint8_t>(value);
            continue;
        }
        // A blank is a separator (of no class): one code, its value; the sixth ends the word.
        if (byte != ' ' || cls != 0 || value == 0 || ++spaces == kMaxSpaces)
            return -1; // a capital, a letter of another class, or no letter (it may end the word)
        out[count++] = static_cast<std::uint8_t>(value);
    }
    if (*p)
        return -1; // the copy would cut it
    out[count] = 0;
    return 0;
}

// The plain key table gives the codes 1 to 31 to plain letters alone, a capital's marked: a
// separator's value lies above them.
static_assert(kSeparatorFirst >= kFirstCapital && kSeparatorLast < kPlainKeyFolded);

bool IsPlainLetterKey(unsigned code)
{
    return (code & ~unsigned {kPlainKeyFolded}) - 1 < kFirstCapital - 1;
}

// TextCaseKind of a text whose letters are plain letters; -1 for a mixed case (3).
int PlainLettersCase(const char* text, const std::uint8_t* plainKey)
{
    std::size_t letters = 0;
    std::size_t capitals = 0;
    bool firstIsCapital = false;
    for (const char* p = text; *p; ++p) {
        const unsigned code = plainKey[static_cast<unsigned char>(*p)];
        if (!IsPlainLetterKey(code))
            continue;
        const bool capital = (code & kPlainKeyFolded) != 0;
        if (letters++ == 0)
            firstIsCapital = capital;
        capitals += capital ? 1 : 0;
    }
    if (!firstIsCapital)
        return capitals == 0 ? 0 : -1;
    if (letters == 1)
        return 2;
    if (capitals == letters)
        return 1;
    return capitals == 1 ? 2 : -1;
}

} // namespace

int MorphPlainQueryCodes(const char* query, int alphabet, std::uint8_t* out)
{
    const int running = alphabet == 0 ? kClassPlain : alphabet;
    if (running != kClassPlain)
        return OtherAlphabetQueryCodes(query, running, out);
    // Where plain letters run, a byte's key code is in the plain key table: a small letter's
    // value, a capital's folded value (marked), a separator's value. The cut keeps letters,
    // blanks, hyphens, full stops and apostrophes.
    const std::uint8_t* plainKey = TextPlainKeyTable();
    std::size_t spaces = 0;
    unsigned folds = 0;
    std::uint8_t* to = out;
    // No fewer codes than bytes: at kMaxQueryChars codes the copy or the key cuts the rest.
    const std::uint8_t* const last = out + kMaxQueryChars;
    // A byte's code, written as a letter's whatever it is (a place the query has room for, which
    // another code or the end takes when it is none); true for a plain letter. A code that is no
    // letter but carries the fold mark (a capital of value 63, folded to 32) ends the query with
    // -1, so `folds` may take it.
    const auto take = [&](const char* at, std::uint8_t* into) {
        const unsigned code = plainKey[static_cast<unsigned char>(*at)];
        *into = static_cast<std::uint8_t>(code & ~unsigned {kPlainKeyFolded});
        folds |= code;
        return IsPlainLetterKey(code);
    };
    for (const char* p = query;; ++p) {
        // Nearly every query is plain letters with a blank or two: four letters a round while
        // four places are left, each byte read after the one before it was a letter (so never
        // past the end). The byte that is no letter is taken below.
        while (last - to >= 4) {
            if (!take(p, to))
                break;
            if (!take(p + 1, to + 1)) {
                p += 1, to += 1;
                break;
            }
            if (!take(p + 2, to + 2)) {
                p += 2, to += 2;
                break;
            }
            if (!take(p + 3, to + 3)) {
                p += 3, to += 3;
                break;
            }
            p += 4, to += 4;
        }
        if (!*p)
            break;
        if (to == last)
            return -1;
        const auto byte = static_cast<unsigned char>(*p);
        const unsigned code = plainKey[byte];
        if (IsPlainLetterKey(code)) {
            // A plain letter: one code. A capital of value 63 (folded to 32) is no letter.
            *to++ = static_cast<std::uint8_t>(code & ~unsigned {kPlainKeyFolded});
            folds |= code;
        } else if (code >= kSeparatorFirst && code <= kSeparatorLast
            && (byte == ' ' || byte == '-' || byte == '.')) {
            // A separator kept in the word: one code, its value. The sixth blank ends the word,
            // and so does a full stop before a blank once two blanks came before.
            if (byte == ' ' && ++spaces == kMaxSpaces)
                return -1;
            if (byte == '.' && p[1] == ' ' && spaces >= 2)
                return -1;
            *to++ = static_cast<std::uint8_t>(code);
        } else if (byte == '\'' && TextCharClass(byte) == kClassSymbol
            && TextCharValue(byte) != 0) {
            // An apostrophe: a symbol, its class code and its value.
            if (last - to < 2)
                return -1; // the key would be cut
            *to++ = static_cast<std::uint8_t>(kClassSymbol);
            *to++ = static_cast<std::uint8_t>(TextCharValue(byte));
        } else {
            return -1; // an escape, a digit, a letter of another class, or the word's end
        }
    }
    *to = 0;
    return (folds & kPlainKeyFolded) == 0 ? 0 : PlainLettersCase(query, plainKey);
}

bool MorphLeadEndsLookup(const char* query, MorphologyFile& file)
{
    if (!query || !file.firstCodesKnown || (file.alphabet != 0 && file.alphabet != kClassPlain))
        return false;
    // A small letter's plain key is its value, unmarked: the plain codes, the index key and the
    // byte-form pack of a mixed-case query all code it so, and AnalyseWord ends at once on a
    // first code that the first-code table leaves out.
    const std::uint8_t* plainKey = TextPlainKeyTable();
    const auto smallLetter = [plainKey](char byte) -> std::uint8_t {
        const unsigned code = plainKey[static_cast<unsigned char>(byte)];
        return IsPlainLetterKey(code) && (code & kPlainKeyFolded) == 0 ? code : 0;
    };
    // A capital's plain key is its small letter's value, marked. The plain codes and the index
    // key code an ASCII capital (one character in every encoding mode) as that value; the
    // byte-form pack of a mixed-case query puts the plain class's code before it, at which the
    // analysis ends at once when no stem or prefix begins with that code.
    const auto firstLetter = [&file, plainKey, smallLetter](char byte) -> std::uint8_t {
        const unsigned code = plainKey[static_cast<unsigned char>(byte)];
        if ((code & kPlainKeyFolded) == 0 || !IsPlainLetterKey(code))
            return smallLetter(byte);
        return static_cast<unsigned char>(byte) < 0x80 && !file.firstCodes[kClassPlain]
            ? static_cast<std::uint8_t>(code & ~unsigned {kPlainKeyFolded})
            : 0;
    };
    const std::uint8_t first = firstLetter(query[0]);
    if (first == 0)
        return false;
    if (!file.firstCodes[first])
        return true;
    // Past the first code only the plain pass may find a stem (no prefix begins there): it walks
    // the trie from the root along the word's codes, each of these letters its own value in any
    // preparation (an ASCII byte is one character in every encoding mode). A walk that leaves
    // the trie before any stem end finds nothing, whatever follows; most words leave it within
    // two or three codes.
    if (file.prefixFirstCodes[first])
        return false;
    std::uint32_t link = 0;
    for (std::size_t at = 0; at < kLeadCodes; ++at) {
        const auto byte = static_cast<unsigned char>(query[at]);
        const std::uint8_t code = at == 0 ? first : byte < 0x80 ? smallLetter(query[at]) : 0;
        if (code == 0)
            return false;
        switch (StepIntoTrie(file, link, code)) {
        case TrieStep::Left:
            return true;
        case TrieStep::StemEnd:
            return false;
        case TrieStep::On:
            break;
        }
    }
    return false;
}

int LookupWithMorphology(const char* query, MorphologyFile& file, MorphWork& work)
{
    // Most queries are plain letters, blanks, hyphens and the like: their codes are read in one
    // pass, straight into the work.
    static_assert(kMaxQueryChars + 1 <= kMorphWordBytes);
    if (query) {
        const int caseClass = MorphPlainQueryCodes(query, file.alphabet, work.word.data());
        if (caseClass >= 0) {
            work.options = CaseOptions(caseClass);
            return AnalyseWord(work, file);
        }
    }
    char text[kMaxQueryChars + 1];
    TextCopyBounded(text, query ? query : "", kMaxQueryChars, text + sizeof text);
    MorphCutQuery(text);
    int caseClass = TextCaseKind(text);
    if (caseClass == 3) {
        std::uint8_t* end = TextPack(text, work.word.data(), work.word.data() + kMorphWordBytes,
            file.alphabet | kPackByteForm);
        *end = 0;
        work.options = 0;
        const int count = AnalyseWord(work, file);
        if (count > 0) {
            work.options = kAnalyseMixedCase;
            return count;
        }
        CutAt(text, ' ');
        CutAt(text, '-');
        caseClass = TextCaseKind(text);
    }
    TextIndexKey(text, work.word.data(), kMaxWordCodes + 2, file.alphabet, nullptr);
    work.options = CaseOptions(caseClass);
    return AnalyseWord(work, file);
}

std::size_t CodesToCasedText(const MorphologyFile& file, const std::uint8_t* codes,
    std::size_t length, char* out, std::size_t size, std::uint32_t classFlags)
{
    if (size == 0)
        return 0;
    std::uint8_t coded[kMorphWordBytes + 1];
    length = std::min(length, kMaxWordCodes);
    std::memcpy(coded, codes, length);
    coded[length] = 0;
    const std::uint8_t* in = coded;
    out[0] = 0;
    TextUnpack(out, out + size, in, coded + length + 1, file.alphabet | kPackByteForm);
    if ((classFlags & kClassCapitalsEmptyEnding) != 0)
        TextUpperInPlace(out, kUpperWholeText);
    else if ((classFlags & kClassCapitalised) != 0)
        TextUpperInPlace(out, kUpperFirstChar);
    return std::strlen(out);
}

int WordClassOf(const MorphologyFile& file, std::uint32_t lemmaNumber, std::uint32_t firstTag)
{
    // The bounds are W0's entries from the second up to the first entry of a list set.
    std::size_t boundsEnd = file.wLength[0];
    for (std::size_t set = 0; set < kListSetCount; ++set)
        if (file.listSetCounts[set] != 0)
            boundsEnd = std::min<std::size_t>(boundsEnd, file.listSetStarts[set]);
    int cls = 0;
    bool aboveFound = false;
    for (std::size_t i = 1; i < boundsEnd; ++i) {
        const std::uint16_t bound = file.blockB[file.wAt[0] + i];
        if (i == 1 && bound == 0)
            return 0;
        if (bound <= lemmaNumber)
            ++cls;
        else
            aboveFound = true;
    }
    if (!aboveFound)
        cls = 0;
    const int fromTag = static_cast<int>(firstTag & kTagWordClassMask);
    if ((cls == 1 || cls == 2 || cls == 5) && fromTag != 0)
        return fromTag;
    return cls;
}
