#pragma once
// The tabs of the morphology tab: one for each distinct reading class of each accepted lemma
// candidate of a word; the table statements then fill them (engine/morph/MorphTables.h).

struct TableContext;
struct TabFilter;

// Analyses `word` (engine text) into the context's work record and creates its tabs; `lemma`
// (with filter option bit 0) is the citation form a candidate must have. Returns the number of
// tabs (at most 32), also stored in the context.
int MorfMakeTabs(
    TableContext& context, const char* word, const char* lemma, const TabFilter* filter);

// Runs the word statements of each tab's candidate for `word` (the caller's row: the tab's first
// tag value, word class and sub-value; the candidate's tag words), with the context's paradigm
// and morphology. False when a run broke a bound (what it filled stays) or a file is missing.
bool RunTabStatements(TableContext& context, const char* word);
