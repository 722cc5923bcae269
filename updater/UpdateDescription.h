#pragma once
// The update description: the version line, the update center's own package, and the records
// (unscrambled from the body) that apply to the products installed here. Network input: every
// value is bounded, a malformed version or an oversized value drops the record (or the whole
// description, for the first lines), and nothing here touches a file but to test that it exists.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbund {

struct InstalledProduct {
    std::string id; // at most 11 characters
    std::string language; // two letters or empty
    std::string name; // at most 127 characters
};

struct Dependency {
    std::string file; // relative to the first install folder
    std::uint32_t version = 0;
    std::string package;
};

struct UpdateRecord {
    std::string id;
    std::string displayName;
    std::string nameLanguage;
    std::string language; // the installed product's, for the NAME_/DESC_ choice
    std::uint32_t version = 0;
    std::string versionFile;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    int type = 0;
    std::vector<std::string> programs;
    std::vector<Dependency> dependencies;
    std::vector<std::string> languages;
    std::string description;
    std::vector<std::string> systems;
    std::vector<std::pair<std::string, std::string>> renames;
};

// What the records are checked against.
struct DescriptionEnvironment {
    std::uint32_t ownVersion = 0;
    std::vector<InstalledProduct> products;
    std::vector<std::string> languages; // installed language codes
    std::string systemName; // the running system's name in the system table, or empty
    // "/n" mode: the medium's folder replaces every PATH, and its "appl=" must equal the record's
    // id.
    bool medium = false;
    std::string mediumFolder;
    std::string mediumAppl;
    // A path expression's items that exist (files when `file`), first item first; empty when its
    // first item does not exist.
    std::function<std::vector<std::string>(std::string_view expression, bool file)> resolve;
    // The installed version of a file (0 when none).
    std::function<std::uint32_t(const std::string& path)> fileVersion;
};

inline constexpr std::size_t kMaxLine = 8192;
inline constexpr std::size_t kMaxRecords = 64;
inline constexpr std::size_t kMaxRenames = 16;
inline constexpr std::size_t kMaxDescription = 4 * 1024 * 1024;

// Exactly four decimal parts of 0..255 joined by ".".
bool ParseVersion(std::string_view text, std::uint32_t& version);

// Description results.
enum DescriptionResult {
    kDescriptionRead = 0,
    kDescriptionNewerCenter = 2,
    kDescriptionOlder = 3,
    kDescriptionMalformed = 4
};

struct Description {
    std::uint32_t version = 0;
    std::string ownPackage;
    std::vector<UpdateRecord> records;
};

// Reads a whole description (version line, own-package line, scrambled body).
int ReadDescription(
    std::string_view bytes, const DescriptionEnvironment& environment, Description& out);

// Parses plain record text, appending the valid records (at most kMaxRecords in all).
void ParseRecords(std::string_view plain, const DescriptionEnvironment& environment,
    std::vector<UpdateRecord>& records);

// The body unscrambled.
std::string UnscrambleBody(std::string_view stored);

// Path expressions against the registry and the file system: "$temp", "$<product code>",
// "#ROOT\key\value", a plain path, each with an optional ":subpath".
std::vector<std::string> ResolvePathExpression(std::string_view expression, bool file);

// The running system's name in the system table ("win95" ... "winVS"), or empty.
std::string RunningSystemName();

// Installed products and their languages, from "SOFTWARE\Kelvor" in HKEY_LOCAL_MACHINE and then
// HKEY_CURRENT_USER: each product subkey (or version subkey below it) that holds "InstDir".
std::vector<InstalledProduct> InstalledProducts();
std::vector<std::string> InstalledLanguages();

} // namespace orbund
