#pragma once
// Inflection tables: the statement interpreter of a paradigm file, the table context of one word
// (tabs of groups of tables whose cells hold generated forms), the cell texts and their template
// rewrites, and the layout and painting of the tables through the caller's callbacks.

#include "engine/files/LanguageStrings.h"
#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/ParadigmFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kMaxTabs = 32;
inline constexpr std::size_t kTextAreaBytes = 20000;
inline constexpr std::size_t kFormatterBytes = 512;
inline constexpr std::size_t kLayoutMetricsBytes = 11;

// Styles passed to the callbacks.
inline constexpr int kStyleForm = 1;
inline constexpr int kStyleAlternative = 2;
inline constexpr int kStyleRaised = 3;
inline constexpr int kStyleTitle = 4;
inline constexpr int kStyleTabLabel = 5;

// Layout metrics bytes.
inline constexpr std::size_t kMetricMinWidth = 0;
inline constexpr std::size_t kMetricMinHeight = 1;
inline constexpr std::size_t kMetricLineHeight = 7;

struct MorfCallbacks {
    void (*measure)(int* width, int* height, const char* text, int style, void* callerValue)
        = nullptr;
    void (*draw)(
        int x, int y, int width, int height, const char* text, int style, void* callerValue)
        = nullptr;
    void (*tabLabel)(const char* label, void* callerValue) = nullptr;
    void (*groupLabel)(const char* label, void* callerValue) = nullptr;
    void (*wordTitle)(const char* title, void* callerValue) = nullptr;
    void (*labelArea)(int x, int y, int width, int height, void* callerValue) = nullptr;
};

struct TabGroupEntry {
    std::string title;
    TableRecord table;
    std::vector<std::size_t> cells; // offsets of the cell texts in the text area, row by row
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int columnWidth = 0;
    int labelWidth = 0;
};

struct TabGroup {
    std::string label;
    std::vector<TabGroupEntry> entries;
};

struct MorfTab {
    std::uint8_t firstTag = 0; // low four bits of the group's first tag word
    std::uint8_t wordClass = 0;
    std::uint8_t subValue = 0;
    std::uint8_t positions[2] = {0, 0};
    std::uint8_t contextValue = 0;
    std::uint8_t zeroed[2] = {0, 0};
    int candidate = 0;
    std::vector<TabGroup> groups;
    std::string label;
    int width = 0;
    int height = 0;
};

struct TabFilter {
    std::uint8_t wordClass = 0;
    std::uint8_t classMask = 0;
    std::uint8_t third = 0; // kept, not read
    std::uint8_t options = 0;
};

struct TableContext {
    MorphWork work;
    int candidate = 0;
    std::uint32_t tagWords[2] = {0, 0};
    std::vector<MorfTab> tabs;
    int tabCount = 0;
    int currentTab = 0;
    int largestWidth = 0;
    int largestHeight = 0;
    char* textArea = nullptr; // the caller's, kTextAreaBytes
    std::size_t textUsed = 0;
    ParadigmFile* paradigm = nullptr;
    MorphologyFile* morphology = nullptr;
    MorfCallbacks callbacks;
    void* callerValue = nullptr;
    std::uint8_t* metrics = nullptr; // the caller's kLayoutMetricsBytes
    bool references = false;
    const LanguageStrings* morphStrings = nullptr; // the language pack's "morf-??.lng", or null
    std::uint32_t callerRow[3] = {0, 0, 0};
    std::string word; // engine text
};

// Runs the statements of pool `pool` of `file` from its start to "n" (the definition pass when
// `context` is null). False when a statement broke a bound: the run ends, what it filled stays.
bool RunStatements(ParadigmFile& file, int pool, TableContext* context);

// The tag words a caller passes to RunTableStatements for a candidate: its first head tag, the
// first category tag after it, and 0.
void CandidateTagWords(const MorphWork& work, int candidate, std::uint32_t tagWords[3]);

// Records the candidate in the context and runs the word statements for it.
bool RunTableStatements(TableContext& context, ParadigmFile& file, bool references,
    MorphologyFile& morphology, const std::uint32_t row[3], const char* word,
    const std::uint32_t tagWords[3], const MorphWork& work, int candidate);

// The cell text of one cell into the text area; the number of forms, or -1 on failure.
int BuildInflectionTable(TableContext& context, int candidate, TabGroupEntry& entry,
    const char* cellTemplate, std::size_t row, std::size_t column);

// Applies the template rewrites of a cell text for the candidate's class flags (bounded by the
// 512-byte formatter).
std::string RewriteCellText(const std::string& text, std::uint32_t classFlags);

// Builds every tab for the current word, then measures them; with fewer than two tabs the single
// tab is laid out at once. `heights` receives up to 32 tab heights.
int MorfFillTabs(
    TableContext& context, int* largestWidth, int* largestHeight, int* firstNonEmpty, int* heights);
// Lays out (and with `draw` paints) the tables of tab `tab` (-1: the current one).
void MorfFillTable(TableContext& context, int tab, bool draw);
// Paints the tables of group `group` of the current tab.
void MorfFillGroup(TableContext& context, int group);

// Text number `number` of group 0 of a morphology strings file (engine text), or null.
const char* MorphStringText(const LanguageStrings& strings, int number);

// The title for category `category` and value `value` from the label rows.
std::string CategoryTitle(const TableContext& context, int category, int value);
