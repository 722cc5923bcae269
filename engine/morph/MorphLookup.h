#pragma once
// Morphology-aware lookup: a query in engine text becomes the coded word of the analysis, with
// the analysis options chosen by the query's letter case; coded words go back to engine text in
// the case that their class asks for.

#include <cstddef>
#include <cstdint>

struct MorphologyFile;
struct MorphWork;

inline constexpr std::size_t kMaxQueryChars = 127;

// Analyses `query` (engine text); returns the candidate count (0 to 8) left in `work`.
int LookupWithMorphology(const char* query, MorphologyFile& file, MorphWork& work);

// True when LookupWithMorphology would find nothing for `query` by its first letters alone (where
// plain letters run): a small plain letter (or an ASCII capital, taken as its small letter) at
// which no stem and no prefix of `file` begins, or such a letter and small ASCII letters after it
// whose walk of the trie leaves it with no stem ending on the way, the first beginning no prefix
// either. Every preparation of the query codes each such letter as its small letter's value (a
// capital in a mixed-case query aside, at whose class code the analysis ends), so no pass of the
// analysis finds a stem. Spares the coding of the rest and the analysis.
bool MorphLeadEndsLookup(const char* query, MorphologyFile& file);

// Cuts a query (engine text) where the analysed word ends: at a character that is not a letter
// (apostrophes, blanks, ".-&/" and digits aside), at the sixth blank, or after a full stop and
// blank once two blanks came before.
void MorphCutQuery(char* text);

// The coded word of a query that the preparation (copy, cut, case class, index key) takes whole
// and whose case class is not mixed, made in one pass: letters of `alphabet`'s class, fewer than
// six blanks and, where plain letters run, capitals, hyphens, apostrophes and full stops (but one
// before a blank once two blanks came before). It is written to `out` (at least kMaxQueryChars + 1
// bytes) with a zero after it, and its case class (TextCaseKind: 0, 1 or 2) is returned. -1 for
// any other query (`out` is then left in any state).
int MorphPlainQueryCodes(const char* query, int alphabet, std::uint8_t* out);

// Unpacks `length` codes (one a byte) into engine text in [out, out + size) and applies the case
// of `classFlags` (0x200 all capitals, 0x100 first letter capital). Returns the text's length.
std::size_t CodesToCasedText(const MorphologyFile& file, const std::uint8_t* codes,
    std::size_t length, char* out, std::size_t size, std::uint32_t classFlags);

// The word class of a lemma-ending number: the number of W0 bounds not above it (0 when none is
// above it); for word classes 1, 2 and 5 the low 4 bits of `firstTag` give the class instead.
int WordClassOf(const MorphologyFile& file, std::uint32_t lemmaNumber, std::uint32_t firstTag);
