/*
 * Turns one compound reading into a list of distinct forms, cutting the word where the segment
 * lengths packed in the reading end. At each cut, the segment's kind decides whether the stretches
 * ending there are analysed as words of their own, whether what follows the cut is given a
 * citation ending, or both. Either way the text goes through Output, which drops repeats and keeps
 * the caller's buffer a valid list after every addition.
 */
#include "engine/search/CompoundPartForms.h"

#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphContext.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kSegments = 4;
constexpr int kKindRest = 0;
constexpr int kKindRestInClass5 = 1;
constexpr int kKindPieces = 2;
constexpr int kKindBoth = 3;

struct Output {
    char* out;
    std::size_t size;
    int* values;
    std::size_t used = 0;
    int count = 0;

    void Add(const char* form, int value)
    {
        // An empty form would read as the end of the list and hide what is added after it.
        if (!*form)
            return;
        for (const char* p = out; *p; p += std::strlen(p) + 1)
            if (std::strcmp(p, form) == 0)
                return; // a form already in the output is withdrawn
        const std::size_t length = std::strlen(form);
        // Two bytes beyond the form: its own NUL and the empty string that ends the list. A form
        // that does not fit is skipped, but a shorter one may still be added later.
        if (used + length + 2 > size)
            return;
        std::memcpy(out + used, form, length + 1);
        used += length + 1;
        out[used] = 0;
        // `values` comes without a size. A form takes at least two bytes, so 512 bytes hold at
        // most 255 forms, and as many values.
        if (values)
            values[count] = value;
        ++count;
    }
};

void ApplyCase(const MorphContext& context, char* text)
{
    if (context.letterCase == kMorphCaseCapitals)
        TextUpperInPlace(text, kUpperWholeText);
    else if (context.letterCase == kMorphCaseFirst)
        TextUpperInPlace(text, kUpperFirstChar);
}

} // namespace

int CompoundPartForms(MorphContext& context, const MorphWork& work, int candidate, char* out,
    std::size_t size, int* values)
{
    if (!out || size < 2)
        return 0;
    // From here on, an early return leaves an empty list.
    out[0] = 0;
    out[1] = 0;
    if (!context.morphology || candidate < 0 || candidate >= work.candidateCount)
        return 0;
    MorphologyFile& file = *context.morphology;
    const LemmaCandidate& reading = work.candidates[static_cast<std::size_t>(candidate)];
    if (reading.form < 0 || reading.form >= work.formCount)
        return 0;
    // The rest of a compound reading inflects in its second part: its stem end and number.
    const FormAnalysis& last = work.forms[static_cast<std::size_t>(
        reading.secondForm >= 0 && reading.secondForm < work.formCount ? reading.secondForm
                                                                       : reading.form)];
    const std::size_t analysed = reading.secondForm >= 0 ? last.stemEnd : reading.length;
    const std::uint32_t number = last.lemmaNumber;
    const int wordClass = WordClassOf(file, number, last.tags[0]);
    Output output {out, std::min(size, kCompoundOutputBytes), values};
    std::size_t boundaries[kSegments + 1] = {0};
    std::size_t end = 0;
    for (std::size_t s = 0; s < kSegments; ++s) {
        // Lowest byte first: five bits of length, then two of kind. 0x65 is a segment of 5 codes
        // with kind 3.
        const std::uint32_t segment = (reading.segmentation >> (8 * s)) & 0xFF;
        const std::size_t length = segment & 0x1F;
        const int kind = static_cast<int>((segment >> 5) & 0x3);
        if (length == 0)
            break;
        end = std::min(end + length, kMaxWordCodes);
        if (kind == kKindPieces || kind == kKindBoth) {
            // With lengths 3 and 4, the second segment tries codes 0 to 6 and then 3 to 6.
            for (std::size_t b = 0; b <= s; ++b) {
                MorphWork piece;
                piece.options = work.options;
                const std::size_t from = boundaries[b];
                if (end > from && end - from < kMorphWordBytes)
                    std::memcpy(piece.word.data(), work.word.data() + from, end - from);
                const int count = AnalyseWord(piece, file);
                for (int c = 0; c < count; ++c) {
                    char text[kCompoundOutputBytes];
                    const int made
                        = MakeCitationForm(file, piece, c, kCitationClass12, text, sizeof text);
                    if (made > 0)
                        output.Add(text, made);
                }
            }
        }
        const bool rest = kind == kKindRest || kind == kKindBoth
            || (kind == kKindRestInClass5 && wordClass == 5);
        // Nothing is left to inflect once the cut reaches the analysed length.
        if (rest && analysed > end) {
            std::uint8_t codes[kMorphWordBytes] = {};
            std::size_t length2 = std::min(analysed - end, kMaxWordCodes);
            std::memcpy(codes, work.word.data() + end, length2);
            AppendCitationEnding(file, codes, length2, number, wordClass);
            char text[kCompoundOutputBytes];
            const std::size_t made = CodesToCasedText(file, codes, length2, text, sizeof text,
                context.letterCase == kMorphCaseAsClass ? last.classFlags : 0);
            // Done before Add, so that repeats are compared in their final case.
            ApplyCase(context, text);
            output.Add(text, static_cast<int>(made));
        }
        boundaries[s + 1] = end;
    }
    return output.count;
}
