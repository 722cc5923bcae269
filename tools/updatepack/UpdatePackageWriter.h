#pragma once
// Writers of the update center's server files (layout in updater/UpdateFormat.h): package
// archives (".bin") and update descriptions ("config.txt"), with knobs that damage a package the
// ways a broken download or a hostile server would, for the update center's tests and the sample
// update folder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UpdatePackageEntry {
    std::string name; // stored as given: "..", a drive, a leading "\" or "/" or a ":" stay
    std::vector<std::uint8_t> data; // empty: an entry without chunks
    std::uint32_t timeStamp = 0; // packed local time (updateformat::PackTimeStamp), 0 for none
};

struct UpdatePackageSource {
    std::uint32_t version = 0; // update-center version (updateformat::PackVersion)
    std::string descriptor; // the package's update record lines, plain
    std::vector<UpdatePackageEntry> entries;
};

// Where the "next entry" position of one entry points.
enum class NextEntryDamage { None, Backwards, OntoItself, PastEnd };

struct UpdatePackageKnobs {
    std::size_t chunkSize = 4096; // 1 .. 65535 data bytes a chunk
    bool wrongDescriptorChecksum = false;
    int wrongChunkChecksumEntry = -1; // this entry's last chunk carries a wrong checksum
    int damagedNextEntry = -1; // this entry's next-entry position is damaged as below
    NextEntryDamage nextEntryDamage = NextEntryDamage::None;
    std::optional<std::size_t> truncateAt; // the file cut to this many bytes
};

// The archive, or nothing when the source cannot be stored (descriptor or a name too long, a
// chunk size out of range). Damage knobs naming an entry that does not exist do nothing.
std::optional<std::vector<std::uint8_t>> BuildUpdatePackage(
    const UpdatePackageSource& source, const UpdatePackageKnobs& knobs = {});

// The description body scrambled, or nothing when the plain text holds a NUL (the scramble cannot
// carry one).
std::optional<std::string> ScrambleDescriptionBody(std::string_view plain);
// The reverse, as the update center reads a body.
std::string UnscrambleDescriptionBody(std::string_view stored);

// The whole description: the version line, the own-package line (both ended by CR LF) and the
// scrambled body. Nothing when a line holds a line end or NUL, the own-package line is longer than
// the update center reads, or the body holds a NUL.
std::optional<std::string> BuildUpdateDescription(
    std::string_view versionLine, std::string_view ownPackage, std::string_view body);
