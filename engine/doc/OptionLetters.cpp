/*
 * Translates between a bit mask and a setting's letters, where a letter's position in the alphabet
 * is its bit number. The conditional setter compares through the reader, so both use the same
 * rules.
 */
#include "engine/doc/OptionLetters.h"

#include "engine/doc/SettingsTable.h"

#include <cstring>
#include <string>

namespace {

inline constexpr int kMaskBits = 16;

bool IsLetterOf(const char* alphabet, int bit)
{
    return bit < static_cast<int>(std::strlen(alphabet)) && alphabet[bit] != ' ';
}

} // namespace

std::uint32_t OptGetFlags(const char* name, const char* alphabet)
{
    const char* value = DocConfigGet(name, 0);
    if (!value || !alphabet)
        return 0;
    std::uint32_t mask = 0;
    for (const char* c = value; *c; ++c) {
        if (*c == ' ')
            continue;
        const char* at = std::strchr(alphabet, *c);
        // With "RCA", the text "AR" sets bits 2 and 0, giving 5; the order of the letters does not
        // matter.
        if (at && at - alphabet < kMaskBits)
            mask |= 1u << (at - alphabet);
    }
    return mask;
}

void OptSetFlags(const char* name, const char* alphabet, std::uint32_t mask)
{
    if (!alphabet)
        return;
    std::string letters;
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if ((mask & (1u << bit)) != 0 && IsLetterOf(alphabet, bit))
            letters += alphabet[bit];
    }
    DocConfigSet(name, 0, letters.c_str());
}

bool OptSetFlagsWhenChanged(const char* name, const char* alphabet, std::uint32_t mask)
{
    if (!alphabet)
        return false;
    std::uint32_t lettered = 0;
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if (IsLetterOf(alphabet, bit))
            lettered |= 1u << bit;
    }
    // Bits without a letter could never be read back, so comparing them would rewrite the setting
    // on each call. Mask 15 over "RCA" is compared as 7.
    if (OptGetFlags(name, alphabet) == (mask & lettered))
        return false;
    OptSetFlags(name, alphabet, mask);
    return true;
}
