/*
 * Turns the installer's two text inputs into plain data that other code can act on. The
 * description file's bytes are cut into lines, and each line with a known key adds to one
 * Description. The command line becomes a Plan: the product folder is settled first, then the
 * switches add steps in the order they were given. Nothing here installs or removes anything; the
 * only question put to the system goes through the folder test the caller passes in. Bad input
 * does not stop the reading: over-long or surplus lines and unknown integration names are noted in
 * a skipped list.
 */
#include "installer/vistrel/Description.h"

#include <cctype>

namespace vistrel {
namespace {

// Compares byte by byte. The casts matter because std::tolower is undefined for negative values,
// which a plain char can hold.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

void TakeLine(std::string_view line, std::size_t number, Description& description)
{
    // Without "=" the whole line is the key and the value stays empty. "link1=a=b;c" gives the key
    // "link1" and the value "b;c".
    const std::size_t equals = line.find('=');
    const std::string_view key = line.substr(0, equals);
    std::string_view value;
    if (equals != std::string_view::npos) {
        value = line.substr(equals + 1);
        // A later "=" starts the value again.
        if (const std::size_t last = value.rfind('='); last != std::string_view::npos)
            value = value.substr(last + 1);
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    // The length checks come before the key is looked at, so an over-long line is reported even
    // under an unknown key. The messages spell the limits out as numbers and must change together
    // with the constants.
    if (key.size() > kMaxKey) {
        description.skipped.push_back(where + "key longer than 63 characters");
        return;
    }
    if (value.size() > kMaxValue) {
        description.skipped.push_back(where + "value longer than 511 characters");
        return;
    }
    // Keys match in exact case. A repeated "regs" or "grps" replaces the earlier value, while an
    // unknown key is dropped without a note.
    if (key == "regs") {
        if (value.size() > kMaxKeyPath) {
            description.skipped.push_back(where + "key path longer than 263 characters");
            return;
        }
        description.regs = std::string(value);
    } else if (key == "grps") {
        // Only the prefix counts: "link", "link1" and "link9" each append a record, in file order
        // whatever the suffix.
        description.grps = std::string(value);
    } else if (key.starts_with("link")) {
        if (value.empty()) {
            description.skipped.push_back(where + "empty link record");
            return;
        }
        if (value.size() > kMaxLinkRecord) {
            description.skipped.push_back(where + "link record longer than 31 characters");
            return;
        }
        if (description.links.size() >= kMaxLinks) {
            description.skipped.push_back(where + "more than 259 links");
            return;
        }
        // The first semicolon splits the record, so "a;b;c" gives the target "a" and the name
        // "b;c".
        const std::size_t semicolon = value.find(';');
        LinkRecord record;
        record.target = std::string(value.substr(0, semicolon));
        if (semicolon != std::string_view::npos)
            record.name = std::string(value.substr(semicolon + 1));
        description.links.push_back(std::move(record));
    }
}

} // namespace

Description ParseDescription(std::string_view bytes)
{
    Description description;
    std::size_t number = 1;
    std::size_t start = 0;
    // Runs one step past the last byte, so a final line without a line end is still taken.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        const bool end = i == bytes.size();
        if (!end && bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        // Blank lines are not passed on but still count, which keeps the reported line numbers
        // true to the file.
        if (i > start)
            TakeLine(bytes.substr(start, i - start), number, description);
        if (end)
            break;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        ++number;
        start = i + 1;
    }
    return description;
}

Plan PlanCommandLine(const std::vector<std::string>& arguments, const std::string& programFolder,
    bool (*isFolder)(const std::string& path))
{
    Plan plan;
    std::size_t first = 0;
    auto withSeparator = [](std::string folder) {
        if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
            folder += '/';
        return folder;
    };
    // A native folder begins with "/" too: an argument counts as a switch when a letter follows
    // the "/" and no letter or digit follows that.
    auto looksLikeSwitch = [](const std::string& argument) {
        return argument.size() >= 2 && argument[0] == '/'
            && std::isalpha(static_cast<unsigned char>(argument[1]))
            && (argument.size() == 2 || !std::isalnum(static_cast<unsigned char>(argument[2])));
    };
    // A folder given first is used as it stands, without the step up from "syst", and is not read
    // again as a switch.
    if (!arguments.empty() && !arguments[0].empty() && !looksLikeSwitch(arguments[0])
        && isFolder(arguments[0])) {
        plan.folder = withSeparator(arguments[0]);
        first = 1;
    } else {
        // The result ends in a separator and so is never empty, which the cut of its last
        // character below relies on. "/p/syst" becomes "/p/syst/", its last part is "syst", and
        // the folder ends up as "/p/".
        plan.folder = withSeparator(programFolder);
        // The program in the product's "syst" folder: the product folder is its parent.
        std::string folder = plan.folder.substr(0, plan.folder.size() - 1);
        const std::size_t slash = folder.find_last_of("/\\");
        const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
        if (EqualsIgnoringCase(last, "syst") && slash != std::string::npos)
            plan.folder = folder.substr(0, slash + 1);
    }
    // The default set applies only when there are no arguments at all; a folder alone gives a plan
    // without steps.
    if (arguments.empty()) {
        for (StepKind kind : {StepKind::Desktop, StepKind::Group, StepKind::Base,
                 StepKind::Firefox, StepKind::Acrobat, StepKind::Office})
            plan.steps.push_back(PlannedStep {kind, {}});
        return plan;
    }
    for (std::size_t i = first; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '/')
            continue;
        // The value starts at the fourth character; a shorter argument has none.
        const std::string value = argument.size() > 3 ? argument.substr(3) : std::string();
        // The letter may be in either case, and the character after it is not checked: "/L:de" and
        // "/l=de" both give "de".
        switch (std::toupper(static_cast<unsigned char>(argument[1]))) {
        case 'D':
            plan.steps.push_back(PlannedStep {StepKind::Desktop, {}});
            break;
        case 'S':
            plan.steps.push_back(PlannedStep {StepKind::Group, {}});
            break;
        case 'L':
            // The step is added even without a value, but the code changes only for a real one, so
            // the last non-empty value wins.
            plan.steps.push_back(PlannedStep {StepKind::Language, value});
            if (!value.empty())
                plan.languageCode = value;
            break;
        case 'U':
            plan.steps.push_back(PlannedStep {StepKind::Uninstall, {}});
            // Ends the reading: steps already planned stay in front of the uninstall, and later
            // arguments are ignored.
            return plan;
        case 'E': {
            std::size_t start = 0;
            // Takes the names between commas: "base,,foo" plans Base, passes over the empty name
            // and puts "foo" in skipped. Repeats are kept, so "base,*" plans Base twice.
            while (start <= value.size() && !value.empty()) {
                std::size_t comma = value.find(',', start);
                if (comma == std::string::npos)
                    comma = value.size();
                const std::string name = value.substr(start, comma - start);
                start = comma + 1;
                if (name == "*") {
                    for (StepKind kind :
                        {StepKind::Base, StepKind::Firefox, StepKind::Acrobat, StepKind::Office})
                        plan.steps.push_back(PlannedStep {kind, {}});
                } else if (EqualsIgnoringCase(name, "base")) {
                    plan.steps.push_back(PlannedStep {StepKind::Base, {}});
                } else if (EqualsIgnoringCase(name, "firefox")) {
                    plan.steps.push_back(PlannedStep {StepKind::Firefox, {}});
                } else if (EqualsIgnoringCase(name, "acrobat")) {
                    plan.steps.push_back(PlannedStep {StepKind::Acrobat, {}});
                } else if (EqualsIgnoringCase(name, "office")) {
                    plan.steps.push_back(PlannedStep {StepKind::Office, {}});
                } else if (!name.empty()) {
                    plan.skipped.push_back(name);
                }
                if (comma == value.size())
                    break;
            }
            break;
        }
        default:
            break;
        }
    }
    return plan;
}

// Returns string literals, which the caller must not free. The switch has no default, so a
// compiler can warn when a new kind lacks a name; the empty string covers values outside the
// enumeration.
const char* StepName(StepKind kind)
{
    switch (kind) {
    case StepKind::Desktop:
        return "desktop";
    case StepKind::Group:
        return "group";
    case StepKind::Base:
        return "base";
    case StepKind::Firefox:
        return "firefox";
    case StepKind::Acrobat:
        return "acrobat";
    case StepKind::Office:
        return "office";
    case StepKind::Language:
        return "language";
    case StepKind::Uninstall:
        return "uninstall";
    }
    return "";
}

} // namespace vistrel
