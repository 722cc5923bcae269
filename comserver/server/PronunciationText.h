#pragma once
// Pronunciations as the 8-bit codes of the phonetic face: the entry window converts every
// phonetic run with these before it is measured and drawn.

#include <string>
#include <string_view>

// The code of a letter pair of the phonetic face, from 128 to 171; 0 when the table has no such
// pair.
int PronunciationPairCode(char16_t first, char16_t second);

// `text` as codes of the phonetic face, appended to `out`: a character below 256 stays; a
// backslash, "p" and two pair letters become the code of that pair; any other character is
// looked up by the letters of its "\p" escape in the engine's numbering; what the table lacks is
// dropped. A backslash and "p" without two letters after them are ordinary characters.
void PronunciationToFaceCodes(std::u16string_view text, std::u16string* out);
