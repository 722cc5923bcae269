#pragma once
// The base forms of the parts of a compound reading, so that the document can also search the
// parts of a compound word.

#include <cstddef>
#include <cstdint>

struct MorphContext;
struct MorphWork;

inline constexpr std::size_t kCompoundOutputBytes = 512;

// Walks the segments of candidate `candidate`'s reading (up to four, one per byte of its
// segmentation word) and writes the forms that each segment's kind produces as NUL-terminated
// strings ended by an empty string into `out` (kCompoundOutputBytes); `values`, when given,
// receives for each form the length that the citation form took. Returns the number of forms.
int CompoundPartForms(MorphContext& context, const MorphWork& work, int candidate, char* out,
    std::size_t size, int* values);
