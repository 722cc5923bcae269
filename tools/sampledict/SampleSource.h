#pragma once
// The plain source format of the sample dictionaries (described in tools/sampledict/FORMAT.md)
// read into what the entry-record writer and the description writer take.

#include "platform/base/Expected.h"
#include "tools/descwriter/DescriptionWriter.h"
#include "tools/entrywriter/EntryRecordWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SampleDictionary {
    EntrySource title; // item 0: the title page
    std::vector<EntryDictionaryItem> entries; // in the order of the index
    std::vector<std::string> pictures; // item names of the picture container to generate
    std::vector<std::string> sounds; // item names of the sound container to generate
    std::uint16_t headerFlags = 0; // further flags of the container's header
};

// Reads a dictionary source; the error names the line and what is wrong with it.
Expected<SampleDictionary, std::string> ParseSampleDictionary(std::string_view text);

// Reads a description source, written in the engine's description text form, into what the
// "LE" writer takes.
LeDescriptionSource ParseSampleDescription(std::string_view text);

// Source escapes of values: '{' stands for the code character 2 (start of an embedded code),
// '}' for 5 (its end).
std::string SampleValue(std::string_view text);
