// A language-string file ("LL") from untrusted bytes: its title, every text of the first numbers
// in each table and group, the two-part texts and their variants.
#include "engine/files/LanguageStrings.h"
#include "fuzz/FuzzSupport.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes = fuzzsupport::SealedCopy({data, size});
    std::array<char16_t, 1024> out {};
    LanguageTitleFromBytes(out, bytes);
    LanguageStrings record;
    if (LoadLanguageBytes(record, bytes) == 0) {
        std::array<char, 512> narrow {};
        for (int number = 0; number < 64; ++number) {
            TextLngGetText(out, record, number);
            TextLngGetExtraText(out, record, number);
            TextLngGetTextPart(out, record, number, 1);
            TextLngGetTextPart(out, record, number, 2);
            TextLngGetVariant(narrow, record, number, 'a', kVariantLowerFirst);
            TextLngGetVariant(narrow, record, number, 0, 0);
        }
        for (int group = 0; group < 8; ++group)
            TextLngGetGroupTexts(out, record, group);
    }
    TextLngFree(record);
    return 0;
}
