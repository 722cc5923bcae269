#pragma once
// ParadigmFile: a loaded paradigm ("LB") file, the compiled statements that describe the
// inflection tables of a direction (layout in engine/morph/MorphFormat.h). Loading validates the
// pools and the counts, then runs the definition statements once; the statement interpreter
// (engine/morph/MorphTables.h) is bounded in every step.

#include "engine/morph/MorphFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MorphologyFile;

// A statement's value: a list of strings (kind 140, `text` holds `count` NUL-terminated strings
// one after another), a number (142) or a table record (143, `value` its index).
// A value made during a run points into the work area or a pool's spare room, which the next run
// reuses; a value kept past its run (a slot, a table definition, a shown table) owns a copy of its
// text in `storage` (see PersistValue).
struct StatementValue {
    std::uint32_t kind = kValueNone;
    std::uint32_t count = 0;
    bool owned = false;
    std::uint32_t value = 0;
    const char* text = nullptr; // in the work area, a pool's spare room, or `storage`
    std::shared_ptr<const std::string> storage;
};

// The value as it may outlive the run that made it: a list gets its own copy of its strings; a
// table made by this run (an instance, which lives only in its run) becomes no value.
StatementValue PersistValue(const StatementValue& value);

struct TableCell {
    std::uint32_t tags[2] = {0, 0};
    std::uint32_t extra = 0;
};

struct TableRecord {
    std::int8_t rows = 0;
    std::int8_t columns = 0;
    StatementValue rowLabels;
    StatementValue columnLabels;
    StatementValue title;
    std::uint32_t filledAt = 0;
    StatementValue templates;
    TableCell cells[kTableRows][kTableColumns];
    std::uint32_t fieldMask = 0;
};

struct ParadigmPool {
    std::vector<std::uint8_t> bytes; // the stored statements, then the spare room
    std::size_t stored = 0;
    std::size_t write = 0; // next free byte of the spare room
};

struct ParadigmFile {
    ParadigmPool pools[2];
    std::vector<StatementValue> slots;
    std::vector<char> work; // the work area
    std::size_t workUsed = 0;
    std::vector<TableRecord> tables;
    std::size_t tablesUsed = 0;
    std::uint16_t slotCount = 0;
    std::uint16_t tableCount = 0;
    std::uint32_t workUnits = 0;
    std::array<std::array<const char*, kLabelRowStrings>, kLabelRows> labels {};
    std::array<std::uint8_t, kLabelRows> labelCounts {};
    std::array<StatementValue, kLabelRows> labelValues {}; // keep `labels` alive
    MorphologyFile* morphology = nullptr;
    bool defined = false; // the definition statements have run (RunParadigmDefinitions)
};

// Loads `name` (engine text) into `file`, remembering the morphology file of the same direction.
// 0 on success; -1 when the file cannot be read, breaks a bound, or its definitions fail.
int OpenParadigmFile(const char* name, ParadigmFile& file, MorphologyFile* morphology);
// OpenParadigmFile in two steps. ReadParadigmFile reads the pools and checks the counts (0, or
// -1 as OpenParadigmFile); RunParadigmDefinitions, on a file read so, makes its slots, work area
// and tables and runs the definition statements (0, or -1 with the file closed when they fail).
// Nothing reads a file's tables, slots or labels before its definitions have run.
int ReadParadigmFile(const char* name, ParadigmFile& file, MorphologyFile* morphology);
int RunParadigmDefinitions(ParadigmFile& file);
void CloseParadigmFile(ParadigmFile& file);
