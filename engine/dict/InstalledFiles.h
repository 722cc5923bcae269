#pragma once
// Finding the files of dictionary sets in the data folders and the user folder: one folder scan
// by file mask, the file lists of a set's directions, the installed set descriptions and the
// installed languages.
//
// A folder list is a run of NUL-terminated folder names (each ending in a path separator) ended
// by an empty name, in engine text. Every output list is NUL-separated names ended by an empty
// name and is bounded by its end: names that do not fit are dropped.

#include "engine/dict/SetSpec.h"
#include "engine/files/DataFile.h"

#include <cstddef>

inline constexpr unsigned kListNameLowerCase = 1; // capitals A-Z become small letters
inline constexpr unsigned kListNameCutAtDot = 2; // the name ends at its first "."
inline constexpr unsigned kListNameLanguagePart = 4; // behind the last "_", up to the first "-"

inline constexpr unsigned kFindReverseDirection = 1; // files of the reversed language pair
inline constexpr unsigned kFindThisDirection = 2;

inline constexpr std::size_t kInstalledListSize = 1024;
inline constexpr std::size_t kScanPathChars = kDataFileNameChars;
inline constexpr std::size_t kScanNameSize = 290;

inline constexpr char kDataFileSuffix[] = ".lld";
inline constexpr char kUserDictionarySuffix[] = ".udx";
inline constexpr char kSetDescriptionSuffix[] = ".ddf";
inline constexpr char kUserDescriptionSuffix[] = ".udf";

// Appends kind (when not 0), name and a zero at `position`, which must stay below `end` with two
// bytes to spare; the flags shape the name (kListName...). False, the position unchanged, when
// the entry does not fit or the shaped name is empty.
bool DictListAppendName(
    char*& position, const char* end, const char* name, char kind, unsigned flags);

// Lists the files of `folder` whose names match `mask` + `suffix` (MatchFileMask: bytes exact),
// each appended by DictListAppendName. `count`, when given, is raised per name listed. The list
// is ended by an extra zero byte. Returns the position of that zero byte. A missing folder, or a
// search path longer than the engine's 255 characters, lists nothing.
char* DictScanFolder(char* out, int* count, const char* folder, const char* mask,
    const char* suffix, char kind, const char* end, unsigned flags);

// The data files ("*" + name without extension) of all folders whose names start with
// `source` "-" `target` "-". Returns their count.
int DictFindPairFiles(
    const char* source, const char* target, const char* folders, char* out, std::size_t capacity);

// Fills one direction's lists from what the folders hold (kFind... flags) and its user file
// names; returns the number of data files found.
int DictFindDirectionFiles(SetSpec& spec, int direction, const char* folders, unsigned flags);
// Both directions (the second only when the languages differ); returns the sum.
int DictFindSetFiles(SetSpec& spec, const char* folders, unsigned flags);

// "*" + name for each set description of the data folders, then "+" + name for each of the
// user folder (when it differs from the first data folder), into `out` (kInstalledListSize
// bytes). Returns the number of entries.
int DictScanInstalled(const char* folders, const char* userFolder, char* out);

// The distinct two-letter codes that begin the names of the data files of every data folder
// and of the user dictionaries of the first data folder and the user folder, as a NUL-separated
// list in `out`. Returns their count.
int DictListInstalledLanguages(
    const char* folders, const char* userFolder, char* out, std::size_t capacity);
