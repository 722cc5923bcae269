#pragma once
// The installer's description file ("Vistrel.inf" beside the program) and its command line.

#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

inline constexpr std::size_t kMaxKey = 63;
inline constexpr std::size_t kMaxValue = 511;
inline constexpr std::size_t kMaxKeyPath = 263;
inline constexpr std::size_t kMaxLinkRecord = 31;
inline constexpr std::size_t kMaxLinks = 259;

struct LinkRecord {
    std::string target; // relative to the installation folder
    std::string name; // the shortcut's file name
    bool operator==(const LinkRecord&) const = default;
};

struct Description {
    std::string regs; // the product's registry key path
    std::string grps; // the program group's folder name
    std::vector<LinkRecord> links;
    // One text per line that was not taken, with the reason (never cut to fit: a cut path names
    // another file).
    std::vector<std::string> skipped;
};

// Lines end at CR, LF or CR LF; the first "=" ends the key and every later "=" starts the value
// again; "regs" and "grps" (the last of each wins) and every key beginning with "link".
Description ParseDescription(std::string_view bytes);

enum class StepKind { Desktop, Group, Base, Firefox, Acrobat, Office, Language, Uninstall };

struct PlannedStep {
    StepKind kind;
    std::string value; // the language code of "/L"
    bool operator==(const PlannedStep&) const = default;
};

struct Plan {
    std::string folder; // the installation folder, ending in "/"
    std::vector<PlannedStep> steps;
    std::vector<std::string> skipped; // names of "/E" that are no integration
    std::string languageCode; // the last non-empty "/L" code
};

// `arguments` without the program's name. `programFolder` is the program's own folder.
// `isFolder` tells whether a path names an existing folder.
Plan PlanCommandLine(const std::vector<std::string>& arguments, const std::string& programFolder,
    bool (*isFolder)(const std::string& path));

// "desktop", "group", "base", ...
const char* StepName(StepKind kind);

} // namespace vistrel
