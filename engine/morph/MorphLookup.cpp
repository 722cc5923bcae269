#include "engine/morph/MorphLookup.h"

#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "engine/text/TextEscape.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kKeptInWord[] = "' .-&/0123456789";
constexpr std::size_t kMaxSpaces = 6;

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

bool MorphPlainQueryCodes(const char* query, int alphabet, std::uint8_t* out)
{
    const std::uint8_t* table = TextCharTable();
    const int running = alphabet == 0 ? kClassPlain : alphabet;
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
            return false; // a capital, a letter of another class, or no letter (it may end the word)
        out[count++] = static_cast<std::uint8_t>(value);
    }
    if (*p)
        return false; // the copy would cut it
    out[count] = 0;
    return true;
}

static_assert(kMaxQueryChars + 1 <= kMorphWordBytes);

int LookupWithMorphology(const char* query, MorphologyFile& file, MorphWork& work)
{
    // Most queries are small letters: their codes are their bytes' values, read in one pass.
    std::uint8_t codes[kMaxQueryChars + 1];
    if (query && MorphPlainQueryCodes(query, file.alphabet, codes)) {
        std::memcpy(work.word.data(), codes, std::strlen(reinterpret_cast<const char*>(codes)) + 1);
        work.options = 0;
        return AnalyseWord(work, file);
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
        caseClass = TextCaseKind(text);
        CutAt(text, '-');
        caseClass = TextCaseKind(text);
    }
    TextIndexKey(text, work.word.data(), kMaxWordCodes + 2, file.alphabet, nullptr);
    work.options = caseClass == 1 ? (kAnalyseCapitalised | kAnalyseCapitals)
        : caseClass == 2          ? kAnalyseCapitalised
                                  : 0;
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
