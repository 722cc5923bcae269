#include "comserver/server/PronunciationText.h"

#include "engine/text/EngineText.h"

#include <cstring>

namespace {

// The pairs in the order of their codes from 128; "??" keeps the place of a code no text uses.
constexpr char kPairs[] = "agewivoguvavcvevelexouovBechvhhinhohRcxcorye????iwekTtXoLiajasae??"
                          "esisos??oe??ucudueusJq";
constexpr int kFirstCode = 128;
constexpr int kPairCount = (sizeof kPairs - 1) / 2;
static_assert(kFirstCode + kPairCount - 1 == 171);

bool IsPairLetter(char16_t c)
{
    return c > 0 && c < 128 && std::memchr(kTextPairLetters, int(c), sizeof kTextPairLetters - 1);
}

} // namespace

int PronunciationPairCode(char16_t first, char16_t second)
{
    if (!IsPairLetter(first) || !IsPairLetter(second))
        return 0;
    for (int i = 0; i < kPairCount; ++i)
        if (char16_t(kPairs[2 * i]) == first && char16_t(kPairs[2 * i + 1]) == second)
            return kFirstCode + i;
    return 0;
}

void PronunciationToFaceCodes(std::u16string_view text, std::u16string* out)
{
    if (!out)
        return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\' && i + 3 < text.size() && text[i + 1] == u'p' && IsPairLetter(text[i + 2])
            && IsPairLetter(text[i + 3])) {
            if (const int code = PronunciationPairCode(text[i + 2], text[i + 3]))
                out->push_back(char16_t(code));
            i += 3;
            continue;
        }
        if (c < 256) {
            out->push_back(c);
            continue;
        }
        // The character's "\p" escape in the engine's numbering: 256 + 64 x the position of the
        // first letter + the position of the second.
        const std::size_t number = std::size_t(c) - 256;
        const std::size_t letters = sizeof kTextPairLetters - 1;
        if (number / 64 >= letters || number % 64 >= letters)
            continue;
        if (const int code = PronunciationPairCode(
                char16_t(kTextPairLetters[number / 64]), char16_t(kTextPairLetters[number % 64])))
            out->push_back(char16_t(code));
    }
}
