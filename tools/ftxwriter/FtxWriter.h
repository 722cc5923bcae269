#pragma once
// Writes full-text indexes (layout in engine/files/FtxFormat.h): the occurrences of every word of
// a dictionary's entries, cut into words by the query tokeniser the searches use, grouped by
// word, and stored as posting lists in an "LD" container beside the dictionary.

#include "platform/base/Expected.h"
#include "tools/entrywriter/EntryRecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct FtxPosting {
    std::uint32_t entry = 0; // entry number (item number of the dictionary)
    std::uint8_t part = 0;
    std::uint8_t partClass = 0;
    std::uint32_t instance = 0;
    std::uint32_t subIndex = 0;
    std::uint32_t position = 0;
    std::uint8_t flags = 0; // hit flags 0-5
};

struct FtxWidths {
    unsigned instance = 4;
    unsigned subIndex = 6;
    unsigned position = 10;
};

// The two words of one pair, or nothing when a value does not fit the widths (never wrapped).
std::optional<std::pair<std::uint32_t, std::uint32_t>> FtxEncodePosting(
    const FtxPosting& posting, const FtxWidths& widths, bool firstOfOtherDirection);
std::uint16_t FtxPackWidths(const FtxWidths& widths);

// The words of one dictionary: its item count and headwords (by entry number), and the
// occurrences of each word, keyed by its index key.
struct FtxWord {
    std::string text; // engine text of the word, preferably without capitals
    std::vector<FtxPosting> postings; // in entry order, then instance, then position
};
struct FtxDictionaryWords {
    std::uint32_t itemCount = 0;
    std::vector<std::string> headwords; // engine text by entry number; empty: none
    std::map<std::string, FtxWord> words;
};

// Adds one occurrence of `word` (engine text); false when the word has no index key.
bool FtxAddOccurrence(FtxDictionaryWords& words, const std::string& word, const FtxPosting& at);
// Cuts `text` into words and adds each at its position, from `position` on; returns the next.
std::uint32_t FtxAddText(FtxDictionaryWords& words, const std::string& text, FtxPosting at);
// The words of a dictionary whose item n + 1 is entries[n] (item 0 is the title).
FtxDictionaryWords FtxCollectWords(const std::vector<EntryDictionaryItem>& entries);

struct FtxBuildReport {
    std::vector<std::uint8_t> bytes;
    FtxWidths widths;
    std::size_t postings = 0;
    std::size_t leftOut = 0; // occurrences whose values do not fit the widths
    std::uint32_t classes = 0; // the part categories of the stored hits, as in the header
};

// The index of `own`, with the occurrences in `other` (the other direction) appended to each
// word's list. Widths are picked from the data unless given.
Expected<FtxBuildReport, std::string> FtxBuildIndex(const FtxDictionaryWords& own,
    const FtxDictionaryWords* other, std::optional<FtxWidths> widths = std::nullopt);
