#pragma once
// Reading package archives (layout in updater/UpdateFormat.h) and the names they and the update
// description carry. Every length and position read from an archive is checked against the file
// before it is used, so a damaged or hostile archive ends the walk, never a loop or an overread;
// every name from the network is checked before it is joined to a folder.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orbund {

// The descriptor of a package: its update-center version and its record text (plain, with a line
// end added). Nothing when the file cannot be read, L is 0 or outside the file, or the checksum
// differs.
struct PackageDescriptor {
    std::uint32_t version = 0;
    std::string text;
};
std::optional<PackageDescriptor> ReadPackageDescriptor(const std::string& path);

// Walk modes and answers.
enum WalkMode { kWalkEnd = 0, kWalkFirstChunk = 1, kWalkEntryEnd = 2, kWalkNextChunk = 3 };
enum WalkAnswer { kWalkGoOn = 0, kWalkSkip = 1, kWalkAbort = 2 };

struct WalkStep {
    std::string_view name;
    int mode = kWalkEnd;
    std::uint64_t position = 0; // of this chunk in the archive
    std::uint64_t size = 0; // of the archive
    std::span<const std::uint8_t> data; // unscrambled chunk data
    std::uint32_t stamp = 0; // packed local time, 0 for none
};
using WalkCallback = std::function<int(const WalkStep&)>;

// Walks the entries in order: for each, mode 1 with its first chunk (with no data for an entry
// without chunks), mode 3 with each further chunk, mode 2 at its end; then mode 0. Answer 1 skips
// to the next entry by its stored position, 2 aborts. Returns 1 when the closing 0 was reached, 0
// on a read error, a checksum that differs, a length or position outside the file or pointing
// back, or an abort (mode 0 is told in every case).
int WalkPackage(const std::string& path, const WalkCallback& callback);

// The local file name of a name from the network ("FILE", "DEPS", the own package line): its last
// component split at "/" and "\". Nothing when that is empty, ".", "..", or holds ":" or a control
// character.
std::optional<std::string> DownloadLocalName(std::string_view name);

// True for a relative name whose parts (split at "/" or "\") are none of empty, "." or "..", and
// hold no ":" or control character. Archive entry names and rename targets must pass.
bool IsSafeRelativeName(std::string_view name);

// "words" -> "words-tmp", "Orbund.exe" -> "Orbund-tmp.exe": the suffix goes before the last "."
// of the file-name part only, so a dotted folder never changes.
std::string DerivedName(std::string_view path, std::string_view suffix);

// Packed local times compare field by field; packed as updateformat::PackTimeStamp.
int CompareStamps(std::uint32_t a, std::uint32_t b);

} // namespace orbund
