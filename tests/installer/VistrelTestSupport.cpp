/*
 * Gives the installer tests a private set of folders, environment variables and registry keys, and
 * runs the installer inside the test process. SetUp must come first, since it writes the
 * description and the options that Run copies for each call. Tests then seed files and values,
 * call Run, and read the results back as plain strings. Sandbox paths in the report become
 * placeholders, so expected lines can be written as constants. Files and registry can also be
 * taken as sorted maps, which makes two states comparable with ==.
 */
#include "tests/installer/VistrelTestSupport.h"

#include "platform/base/Utf.h"
#include "platform/proc/Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vistrel_test {
namespace {

// The search goes on behind the inserted text, so a replacement that contains the searched text
// cannot loop: "a" to "aa" in "aba" gives "aabaa". An empty search text would match everywhere and
// is ruled out in the condition.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Records a key, then its values, then its subkeys by recursion. A value's entry joins path and
// name with a blank, a subkey's with a backslash.
void Walk(HKEY key, const std::string& path, std::map<std::string, std::string>& tree)
{
    // The key gets an entry of its own, so an empty key left behind still shows up in a
    // comparison.
    tree[path] = "";
    for (DWORD index = 0;; ++index) {
        char16_t name[1024];
        // Set anew in each round, because the call overwrites it with the length of the name it
        // found.
        DWORD nameSize = 1024;
        DWORD type = 0;
        BYTE data[8192];
        DWORD dataSize = sizeof data;
        if (RegEnumValueW(key, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        // The type number leads the raw bytes, so a value that keeps its data but changes its type
        // counts as changed. A REG_SZ starts with "1:".
        std::string bytes = std::to_string(type) + ":";
        bytes.append(reinterpret_cast<const char*>(data), dataSize);
        tree[path + " " + WideToUtf8(std::u16string(name, nameSize))] = bytes;
    }
    for (DWORD index = 0;; ++index) {
        char16_t name[1024];
        DWORD nameSize = 1024;
        if (RegEnumKeyExW(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::u16string child(name, nameSize);
        HKEY opened = nullptr;
        if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
            Walk(opened, path + "\\" + WideToUtf8(child), tree);
            RegCloseKey(opened);
        }
    }
}

} // namespace

void VistrelTest::SetUp()
{
    namespace fs = std::filesystem;
    for (const std::string& folder : {Desktop(), Applications(), Home() + "/.config", State(), Bin(), Other()})
        fs::create_directories(folder);
    m_environment.emplace_back("HOME", Home());
    m_environment.emplace_back("XDG_CONFIG_HOME", Home() + "/.config");
    m_environment.emplace_back("XDG_DATA_HOME", Home() + "/.local/share");
    m_environment.emplace_back("XDG_STATE_HOME", State());
    // PATH holds nothing but the sandbox's folder, so a search through it cannot find a browser
    // installed on the machine.
    m_environment.emplace_back("PATH", Bin());
    ProcessSetProgramAlias(u"regsvr32.exe", PDK_REGSVR_PROGRAM);
    WriteDescription(kDefaultDescription);
    // Run sets this path again in its own copy of the options, from the folder it is given.
    m_options.programPath = Utf8ToWide(Product() + "/syst/Vistrel.exe");
}

void VistrelTest::TearDown()
{
    // Emptied here and not left to the destructor, so the entries go before any of the fixture's
    // members is destroyed.
    m_environment.clear();
}

void VistrelTest::WriteDescription(const std::string& text, const std::string& folder)
{
    PlaceFile(Product() + "/" + folder + "/Vistrel.inf", text);
}

void VistrelTest::PlaceProductFile(const std::string& relative, const std::string& content)
{
    PlaceFile(Product() + "/" + relative, content);
}

// Makes missing parent folders and replaces an existing file. Binary mode keeps line ends such as
// "\r\n" as given, and the stream closes on return, so the content is ready for the next step.
void VistrelTest::PlaceFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

// Returns nullopt when the file cannot be opened and an empty string when it is empty, so callers
// can tell the two apart.
std::optional<std::string> VistrelTest::ReadFile(const std::string& path) const
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

RunResult VistrelTest::Run(const std::vector<std::string>& arguments, const std::string& programFolder)
{
    // Works on a copy, so the path set for one run does not carry over to the next, while changes
    // a test makes to m_options reach every later run.
    vistrel::Options options = m_options;
    options.programPath = Utf8ToWide(Product() + "/" + programFolder + "/Vistrel.exe");
    std::ostringstream report;
    RunResult result;
    result.exitCode = vistrel::RunVistrel(arguments, options, report);
    std::istringstream lines(report.str());
    std::string line;
    while (std::getline(lines, line)) {
        line = Replace(line, Product(), "<product>");
        line = Replace(line, Home(), "<home>");
        line = Replace(line, Other(), "<other>");
        result.lines.push_back(line);
    }
    return result;
}

bool VistrelTest::SetText(HKEY root, const std::string& key, const std::string& name, const std::string& text)
{
    // Kept in a variable because the seed takes a pointer into it. An empty name is passed as
    // null, which means the key's default value.
    const std::u16string wideName = Utf8ToWide(name);
    return m_sandbox.Seed({testsupport::RegistrySeed {REG_SZ, root, Utf8ToWide(key).c_str(),
        name.empty() ? nullptr : wideName.c_str(), Utf8ToWide(text)}});
}

std::optional<std::string> VistrelTest::Text(HKEY root, const std::string& key, const std::string& name) const
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, Utf8ToWide(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    char16_t data[4096] = {};
    // Counted in bytes, with room kept for one closing zero, so a value may have up to 4095 UTF-16
    // units.
    DWORD size = sizeof data - sizeof(char16_t);
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(
        opened, Utf8ToWide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    std::u16string text(data, size / sizeof(char16_t));
    // A stored string usually includes its closing NUL in the size: "ab" comes back as 6 bytes or
    // 3 units and is cut to 2 here.
    if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos)
        text.resize(nul);
    return WideToUtf8(text);
}

std::map<std::string, std::string> VistrelTest::FileTree() const
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const std::string& root : {m_home.Path(), Product()}) {
        std::error_code error;
        // Uses the overloads with an error code, so a root that does not exist adds no entries
        // instead of throwing.
        for (auto entry = fs::recursive_directory_iterator(root, error); entry != fs::recursive_directory_iterator();
             entry.increment(error)) {
            const std::string path = entry->path().string();
            // Links are tested first because is_directory follows them. A link is recorded by its
            // target, a folder by a fixed mark, and a file by its content, or "?" if it cannot be
            // read.
            if (entry->is_symlink())
                tree[path] = "-> " + fs::read_symlink(entry->path(), error).string();
            else if (entry->is_directory())
                tree[path] = "<folder>";
            else
                tree[path] = ReadFile(path).value_or("?");
        }
    }
    return tree;
}

std::map<std::string, std::string> VistrelTest::RegistryTree() const
{
    std::map<std::string, std::string> tree;
    Walk(HKEY_CURRENT_USER, "HKCU", tree);
    Walk(HKEY_LOCAL_MACHINE, "HKLM", tree);
    Walk(HKEY_CLASSES_ROOT, "HKCR", tree);
    return tree;
}

} // namespace vistrel_test
