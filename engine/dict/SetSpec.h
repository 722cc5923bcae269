#pragma once
// SetSpec: one dictionary set as the settings keep it, a line of seven ":"-separated fields
// (name, first language, second language, then per direction the loaded files and the extra
// files, each a ","-separated list), and the name lists it is made of.
//
// In the line a backslash followed by ':' or ',' stands for that character; any other backslash
// belongs to the engine text unchanged. "\\" (one escaped backslash) is taken as a pair, so a ':'
// after it still separates. Lists inside the record are NUL-separated names ended by an empty
// name; every list operation is bounded by the size of its destination.

#include <cstddef>

inline constexpr std::size_t kSetSpecNameChars = 128; // UTF-16, with the terminator
inline constexpr std::size_t kSetSpecLanguageSize = 12;
inline constexpr std::size_t kSetSpecFilesSize = 384;
inline constexpr std::size_t kSetSpecExtraSize = 256;
inline constexpr std::size_t kSetSpecUserNameSize = 12;
inline constexpr int kSetSpecFieldCount = 7;

struct SetSpecDirection {
    char files[kSetSpecFilesSize];
    char extra[kSetSpecExtraSize];
    char userDictionary[kSetSpecUserNameSize]; // filled by DictFindSetFiles
    char userRelations[kSetSpecUserNameSize];
};

struct SetSpec {
    char16_t name[kSetSpecNameChars];
    char lang1[kSetSpecLanguageSize];
    char lang2[kSetSpecLanguageSize];
    SetSpecDirection directions[2];
};

// Parses the line into `spec` (zeroed first). Fails on a missing or empty text, fewer than three
// or more than seven fields, an empty language code, and a name or language code that does not
// fit; file names that do not fit their list are dropped.
bool DictParseSetSpec(const char* text, SetSpec& spec);

// Writes the line into `out` (`capacity` bytes with the terminator), escaping ':' and ',' in the
// name and the file names. Fails, leaving an empty text, when the whole line does not fit: a
// name or a list is never cut.
bool DictWriteSetSpec(const SetSpec& spec, char* out, std::size_t capacity);

// Copies a NUL-separated list into `out` (`capacity` bytes), dropping names that do not fit, and
// ends it with an empty name. Returns the number of names copied.
int DictCopyNameList(char* out, const char* list, std::size_t capacity);

// Splits `text` at unescaped ',' into a NUL-separated list in `out` (`capacity` bytes) ended by
// an empty name; "\," and "\:" become the plain characters. Names that do not fit are dropped.
// Returns the number of names written.
int DictSplitList(char* out, std::size_t capacity, const char* text);

// Joins the names of a NUL-separated list with ",", escaping ':' and ','. Writes before `end`,
// terminated; returns the terminator's position, or null (and an empty text) when it does not
// fit.
char* DictJoinList(char* out, const char* list, const char* end);
