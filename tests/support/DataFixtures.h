#pragma once
// Data files for the small programs' tests, written by the builders in tools/: typed data files
// with a chosen type and version (what the update center reads as a file's version), and language
// files ("LL") with strings by number, sound or damaged on request.

#include "tools/langfiles/LangFileWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A sealed 256-byte header of type `type` (e.g. DataFileType('L', 'D')) with `version` at byte 92,
// followed by `body`.
std::vector<std::uint8_t> TypedDataFile(
    std::uint16_t type, std::uint32_t version, std::span<const std::uint8_t> body = {});

enum class LanguageDamage {
    None,
    BodyPastFile, // the header's body length runs past the end of the file
    CountsPastBody, // the first table claims more rows than the body holds
    TruncatedText, // the file (and the body length) ends 3 bytes into the last text's end
};

// A language file with `strings` as main texts (group 0, read by number) in the first table.
LanguageFileSource StringsSource(
    const std::string& title, const std::vector<std::pair<std::uint16_t, std::string>>& strings);

// The file of `source`, damaged as asked.
std::vector<std::uint8_t> LanguageFile(
    const LanguageFileSource& source, LanguageDamage damage = LanguageDamage::None);

// Writes bytes as the whole file at a native path; false when it fails.
bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace testsupport
