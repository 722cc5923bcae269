/*
 * Carries out a planned install or removal and reports the outcome of each item on a stream.
 * RunVistrel reads the description beside the program, plans the command line and hands both to an
 * Installer, whose Run calls one method per planned step. What an install changes in files,
 * folders and the registry goes into a journal: mostly before the change, with the record dropped
 * again if the change fails, but for library registration afterwards, by comparing two registry
 * snapshots. Uninstall walks that journal backwards and undoes it record by record. One failed
 * line is enough to turn the exit code into a failure.
 */
#include "installer/vistrel/Installer.h"

#include "installer/vistrel/Description.h"
#include "installer/vistrel/Journal.h"

#include "platform/base/CodePage.h"
#include "platform/base/Handle.h"
#include "platform/base/WinError.h"
#include "platform/com/Com.h"
#include "platform/com/ShellLinkObject.h"
#include "platform/fs/FileApi.h"
#include "platform/proc/CommandLine.h"
#include "platform/proc/Process.h"
#include "platform/proc/ProcessEnd.h"
#include "platform/proc/ShellExecute.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"
#include "platform/shell/ShellNotify.h"
#include "platform/shelllink/ShellLink.h"
#include "platform/sysinfo/ErrorText.h"
#include "platform/win/WinUserTypes.h"
#include "platform/xdg/SpecialFolders.h"

// Must stand before the include to take effect. The JSON library then aborts where it would
// otherwise throw, for instance when dump meets a string that is not valid UTF-8.
#define JSON_NOEXCEPTION 1
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace vistrel {
namespace {

// Read under HKEY_CURRENT_USER for the "Desktop" and "Programs" folders.
constexpr const char* kShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Firefox looks a native messaging host up by its manifest's file name, so this has to stay the
// manifest's "name" field plus ".json".
constexpr const char* kManifestName = "kelvor_brisel.json";
// The one extension the manifest allows to start the host; Firefox refuses the host to others.
constexpr const char* kExtensionId = "brisel@kelvor.example";

// ---- text ----

std::u16string W(const std::string& text)
{
    // The conversion call treats a length of zero as an error, so empty text is answered before
    // it.
    if (text.empty())
        return {};
    // Asks for the size first, then converts into a buffer of just that size. The length is passed
    // explicitly, so no terminating NUL is counted or stored.
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// The way back from W, with the same two calls. Both use the process's ANSI code page, so text
// survives the round trip only while that page stays the one RunVistrel sets.
std::string A(const std::u16string& wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(
        CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
            size, nullptr, nullptr);
    return text;
}

// Trailing line breaks and blanks are cut because the text ends up inside a single report line. An
// error the system has no text for, say 12345, becomes "error 12345".
std::string ErrorText(DWORD error)
{
    char16_t buffer[256] = {};
    const DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, buffer, 256, nullptr);
    std::string text = A(std::u16string(buffer, size));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}

// ": " and the system's text of a failure that carries an error number; empty for others.
std::string Reason(HRESULT result)
{
    // An HRESULT that wraps a Win32 error has 0x8007 in its upper half and the error number in its
    // lower. 0x80070005 thus gives the text of error 5, while E_FAIL (0x80004005) gives an empty
    // string.
    const auto bits = static_cast<std::uint32_t>(result);
    return (bits & 0xFFFF0000u) == 0x80070000u ? ": " + ErrorText(bits & 0xFFFFu) : std::string();
}

// Compares byte by byte, so lengths must match first. In the C locale only ASCII letters are
// folded: two UTF-8 names that differ in the case of an accented letter count as different.
bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for negative values, which a plain char above 127
        // can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Two lowercase digits per byte, high half first: the bytes 0x1F 0x00 become "1f00". Unhex reads
// back only this form, and it is what the journal stores.
std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const BYTE byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The inverse of Hex. The digits are not checked, and a last digit without a partner is ignored.
std::vector<BYTE> Unhex(const std::string& text)
{
    std::vector<BYTE> bytes;
    // Handles 0-9 and lowercase a-f only: "1f" gives 1 * 16 + 15 = 31.
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(digit(text[i]) * 16 + digit(text[i + 1])));
    return bytes;
}

// ---- files ----

bool Exists(const std::string& path)
{
    // True for files and folders alike; callers that need a folder ask IsFolder.
    return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// INVALID_FILE_ATTRIBUTES has all its bits set, the folder bit included, so it has to be ruled out
// before that bit is tested.
bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(W(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Stops at the first real entry. It also answers false when the search cannot start, which leaves
// the decision in Undo to RemoveDirectoryW, as that call refuses a folder with contents.
bool FolderHasEntries(const std::string& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(W(folder + "/*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool any = false;
    do {
        const std::u16string name = found.cFileName;
        // A folder's listing includes itself and its parent; counting those would make an empty
        // folder look full.
        if (name != u"." && name != u"..")
            any = true;
    } while (!any && FindNextFileW(search, &found));
    FindClose(search);
    return any;
}

// Opens the file for reading rather than looking at its attributes, so a file that exists but may
// not be read counts as missing. A folder never counts, even where opening one succeeds.
bool Readable(const std::string& path)
{
    const HANDLE file = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return !IsFolder(path);
}

// An empty file gives an empty string, which callers must tell apart from nullopt: WriteManifest
// takes the first as a manifest that is already there, the second as room for its own.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    const HANDLE file = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// ---- registry ----

struct RootName {
    HKEY root;
    const char* name;
};
// These names are written into the journal and turned back into roots by RootOf, so changing one
// would orphan the records of existing installs. CollectRegistry also walks this table, so a root
// missing here has no registration changes recorded.
const RootName kRoots[] = {{HKEY_CURRENT_USER, "HKCU"}, {HKEY_LOCAL_MACHINE, "HKLM"},
    {HKEY_CLASSES_ROOT, "HKCR"}};

// "?" is a name RootOf does not know, so a record written with it could not be undone.
const char* NameOf(HKEY root)
{
    for (const RootName& entry : kRoots) {
        if (entry.root == root)
            return entry.name;
    }
    return "?";
}

// A null result tells Undo that the record names no known root.
HKEY RootOf(const std::string& name)
{
    for (const RootName& entry : kRoots) {
        if (name == entry.name)
            return entry.root;
    }
    return nullptr;
}

// Equality covers the type as well as the bytes, so REG_SZ and REG_EXPAND_SZ with the same text
// differ. RegistryChanges and Undo both rely on this to notice a changed type.
struct RegValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const RegValue&) const = default;
};

// The key opened with `access`; empty when it cannot be, `status` (when asked) telling why.
RegKeyOwner OpenKey(HKEY root, const std::string& path, REGSAM access, LSTATUS* status = nullptr)
{
    RegKeyOwner key;
    const LSTATUS opened = RegOpenKeyExW(root, W(path).c_str(), 0, access, key.Out());
    if (status)
        *status = opened;
    return key;
}

// The value, read whole whatever its size; nullopt when it (or its key) is absent.
std::optional<RegValue> ReadValue(HKEY root, const std::string& key, const std::string& name)
{
    const RegKeyOwner opened = OpenKey(root, key, KEY_QUERY_VALUE);
    if (!opened)
        return std::nullopt;
    RegValue value;
    const std::u16string valueName = W(name);
    LSTATUS status = ERROR_MORE_DATA;
    // Another program may enlarge the value between the size query and the read, which then
    // returns ERROR_MORE_DATA. The pair of calls is repeated at most four times; the status starts
    // as ERROR_MORE_DATA just to enter the loop.
    for (int attempt = 0; attempt < 4 && status == ERROR_MORE_DATA; ++attempt) {
        DWORD size = 0;
        status = RegQueryValueExW(opened.Get(), valueName.c_str(), nullptr, &value.type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            break;
        value.data.assign(size, 0);
        status = RegQueryValueExW(opened.Get(), valueName.c_str(), nullptr, &value.type,
            value.data.empty() ? nullptr : value.data.data(), &size);
        // The value may also have shrunk since the size query; bytes beyond what was read must not
        // stay in the data, as values are compared byte for byte.
        value.data.resize(size);
    }
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// A value that is not text gives an empty string. Variables in a REG_EXPAND_SZ text are left
// unexpanded.
std::string TextOf(const RegValue& value)
{
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ)
        return {};
    // Halving the size drops an odd last byte, so the loop below never reads past the data.
    std::u16string text(value.data.size() / 2, u'\0');
    // The registry stores UTF-16 with the low byte first: 41 00 becomes 0x0041, "A".
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
    // Stored text may have one terminating NUL, several or none at all, so the text ends at the
    // first NUL if there is one.
    if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos)
        text.resize(nul);
    return A(text);
}

// Builds the same byte layout that TextOf reads, low byte first: "A" becomes 41 00 00 00. The NUL
// belongs to the data because the registry stores exactly the bytes it is given.
RegValue SzValue(const std::string& text)
{
    const std::u16string wide = W(text);
    RegValue value;
    value.type = REG_SZ;
    // With its terminating NUL.
    for (const char16_t unit : wide) {
        value.data.push_back(static_cast<BYTE>(unit & 0xFF));
        value.data.push_back(static_cast<BYTE>(unit >> 8));
    }
    value.data.push_back(0);
    value.data.push_back(0);
    return value;
}

// The journal's form of a value's state: decimal type, colon, hex data. A REG_SZ "A" is
// "1:41000000". An existing value without data still has its type and colon, such as "1:", and so
// stays distinct from "absent".
std::string StateText(const std::optional<RegValue>& value)
{
    return value ? std::to_string(value->type) + ":" + Hex(value->data) : std::string("absent");
}

// The inverse of StateText. Text without a colon is read like "absent", so it never turns into a
// value.
std::optional<RegValue> StateValue(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (text == "absent" || colon == std::string::npos)
        return std::nullopt;
    RegValue value;
    value.type = static_cast<DWORD>(std::strtoul(text.substr(0, colon).c_str(), nullptr, 10));
    value.data = Unhex(text.substr(colon + 1));
    return value;
}

bool KeyExists(HKEY root, const std::string& key)
{
    return static_cast<bool>(OpenKey(root, key, KEY_READ));
}

// Decides whether a setting can go to the machine's key. It opens and never creates, so a key that
// does not exist answers false and the caller turns to the user's key.
bool OpensWithFullAccess(HKEY root, const std::string& key)
{
    return static_cast<bool>(OpenKey(root, key, KEY_ALL_ACCESS));
}

// Does not create the key: the caller has to have made it or seen it open, else the error of
// opening it comes back.
LSTATUS WriteValue(HKEY root, const std::string& key, const std::string& name, const RegValue& value)
{
    LSTATUS status = ERROR_SUCCESS;
    const RegKeyOwner opened = OpenKey(root, key, KEY_SET_VALUE, &status);
    if (!opened)
        return status;
    return RegSetValueExW(opened.Get(), W(name).c_str(), 0, value.type,
        value.data.empty() ? nullptr : value.data.data(), static_cast<DWORD>(value.data.size()));
}

// A value or key that is already missing counts as success, since the wanted state is reached.
LSTATUS DeleteValue(HKEY root, const std::string& key, const std::string& name)
{
    LSTATUS status = ERROR_SUCCESS;
    const RegKeyOwner opened = OpenKey(root, key, KEY_SET_VALUE, &status);
    if (opened)
        status = RegDeleteValueW(opened.Get(), W(name).c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

enum class Listing { Values, Subkeys };

// Room for the longest name a key or a value may have, and its NUL.
constexpr DWORD kRegNameUnits = 16384;

// The name at `index` among the key's values or subkeys: ERROR_SUCCESS with `name` set, else
// the error that ends the list (ERROR_NO_MORE_ITEMS past the last).
LSTATUS NameAt(HKEY key, Listing listing, DWORD index, std::u16string& name)
{
    // This takes 32 KB of stack. CollectKey recurses only after its NamesIn calls have returned,
    // so these buffers do not pile up with the depth of the tree.
    char16_t buffer[kRegNameUnits];
    // In: the room in the buffer. Out: the name's length without its NUL, which is why the name is
    // assigned by length.
    DWORD size = kRegNameUnits;
    const LSTATUS status = listing == Listing::Values
        ? RegEnumValueW(key, index, buffer, &size, nullptr, nullptr, nullptr, nullptr)
        : RegEnumKeyExW(key, index, buffer, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS)
        name.assign(buffer, size);
    return status;
}

// The names of the key's values or subkeys, in the order the registry lists them.
std::vector<std::string> NamesIn(HKEY key, Listing listing)
{
    std::vector<std::string> names;
    std::u16string name;
    for (DWORD index = 0; NameAt(key, listing, index, name) == ERROR_SUCCESS; ++index)
        names.push_back(A(name));
    return names;
}

// Both lists must end with ERROR_NO_MORE_ITEMS at index 0. Another error counts as not empty, so
// in doubt a removal keeps the key.
bool KeyIsEmpty(HKEY root, const std::string& key)
{
    const RegKeyOwner opened = OpenKey(root, key, KEY_READ);
    if (!opened)
        return false;
    std::u16string name;
    return NameAt(opened.Get(), Listing::Subkeys, 0, name) == ERROR_NO_MORE_ITEMS
        && NameAt(opened.Get(), Listing::Values, 0, name) == ERROR_NO_MORE_ITEMS;
}

// Every key and value of the three roots, to tell what a program run between two of these
// changed. Keys sort before the keys under them.
struct RegistryState {
    std::set<std::pair<std::string, std::string>> keys; // root name, path
    std::map<std::tuple<std::string, std::string, std::string>, RegValue> values; // root, key, name
};

// Adds the key at `path`, its values and everything below it to the state, depth first. An empty
// path stands for the root itself, which is not listed as a key but whose values are. A key that
// cannot be opened is left out with all that is under it.
void CollectKey(HKEY root, const std::string& path, RegistryState& state)
{
    // The key is listed and closed before its values are read and its subkeys walked, so a deep
    // tree holds one key open at a time. A root is borrowed, not opened.
    std::vector<std::string> names;
    std::vector<std::string> children;
    {
        const RegKeyOwner opened = path.empty() ? RegKeyOwner() : OpenKey(root, path, KEY_READ);
        if (!path.empty() && !opened)
            return;
        const HKEY key = path.empty() ? root : opened.Get();
        names = NamesIn(key, Listing::Values);
        children = NamesIn(key, Listing::Subkeys);
    }
    if (!path.empty())
        state.keys.insert({NameOf(root), path});
    for (const std::string& valueName : names) {
        // Opens the key again by its path, so a value that vanished since the listing is simply
        // left out.
        if (std::optional<RegValue> value = ReadValue(root, path, valueName))
            state.values[{NameOf(root), path, valueName}] = std::move(*value);
    }
    // Paths are joined without a leading backslash: under the root the child's name is the whole
    // path, under "A" the child "B" becomes "A\B".
    for (const std::string& child : children)
        CollectKey(root, path.empty() ? child : path + "\\" + child, state);
}

// Walks all three roots in full, and RegisterLibrary calls it twice per library, so this is where
// much of an install's time can go.
RegistryState CollectRegistry()
{
    RegistryState state;
    for (const RootName& entry : kRoots)
        CollectKey(entry.root, "", state);
    return state;
}

// The journal records of what changed from `before` to `after`: the keys made (each before the
// keys under it), then the values set with their previous states. What went is not recorded.
std::vector<JournalRecord> RegistryChanges(const RegistryState& before, const RegistryState& after)
{
    // The order serves Undo, which runs backwards: values are put back first, then child keys go
    // before their parents. Were the values listed first, their keys would still hold them when
    // their turn came and would be kept as not empty.
    std::vector<JournalRecord> records;
    for (const auto& [root, path] : after.keys) {
        if (!before.keys.contains({root, path}))
            records.push_back({"key", root, path});
    }
    for (const auto& [where, value] : after.values) {
        const auto previous = before.values.find(where);
        // A value that was merely rewritten with the same type and bytes is no change; recording
        // it would let a removal claim something the user already had.
        if (previous != before.values.end() && previous->second == value)
            continue;
        const auto& [root, key, name] = where;
        // The previous state is "absent" for a new value, which makes Undo delete it. The last
        // field is the new state, against which Undo checks that nobody has changed the value
        // since.
        records.push_back({"value", root, key, name,
            StateText(
                previous == before.values.end() ? std::nullopt : std::optional(previous->second)),
            StateText(value)});
    }
    return records;
}

// ---- lists ----

std::string WithoutTrailingSeparator(std::string folder)
{
    // Leaves at least one character, so the root "/" survives while "/opt/x//" becomes "/opt/x".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// Empty elements are dropped: "a;;b;" gives "a" and "b". After the last semicolon `start` equals
// the size, 5 here; that round finds nothing and the next start, 6, ends the loop.
std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> elements;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t semicolon = list.find(';', start);
        if (semicolon == std::string::npos)
            semicolon = list.size();
        if (semicolon > start)
            elements.push_back(list.substr(start, semicolon - start));
        start = semicolon + 1;
    }
    return elements;
}

// The semicolon depends on the list built so far, so an empty first element would get none after
// it. SplitList delivers no empty elements.
std::string JoinList(const std::vector<std::string>& elements)
{
    std::string list;
    for (const std::string& element : elements)
        list += (list.empty() ? "" : ";") + element;
    return list;
}

// Only the list's own elements are trimmed, so `element` must come without a trailing separator:
// "/opt/V/audio/" in the list matches "/opt/v/audio".
bool ListHolds(const std::string& list, const std::string& element)
{
    for (const std::string& present : SplitList(list)) {
        if (EqualsIgnoringCase(WithoutTrailingSeparator(present), element))
            return true;
    }
    return false;
}

// ---- the run ----

class Installer {
public:
    // The journal is built from m_plan.folder, not plan.folder, because `plan` has been moved from
    // by then. This needs m_plan to be declared before m_journal, as members are initialised in
    // the order of their declaration.
    Installer(const Options& options, std::ostream& report, Plan plan, Description description)
        : m_options(options)
        , m_report(report)
        , m_plan(std::move(plan))
        , m_description(std::move(description))
        , m_journal(m_plan.folder)
    {
    }

    int Run()
    {
        // What the parser and the planner left out is reported first. These lines do not make the
        // run fail, since only outcomes beginning with "failed" do.
        for (const std::string& skipped : m_description.skipped)
            Line("description", skipped, "skipped");
        for (const std::string& name : m_plan.skipped)
            Line("integrations", name, "skipped: no such integration");
        // MakeShortcut creates its link through COM. A successful call, S_FALSE included, must be
        // paired with CoUninitialize below, and a failed one must not be; the steps run either
        // way.
        const HRESULT initialised = CoInitialize(nullptr);
        bool removed = false;
        for (const PlannedStep& step : m_plan.steps) {
            switch (step.kind) {
            case StepKind::Desktop:
                Desktop();
                break;
            case StepKind::Group:
                Group();
                break;
            case StepKind::Base:
                Base();
                break;
            case StepKind::Firefox:
                Firefox();
                break;
            case StepKind::Acrobat:
                Acrobat();
                break;
            case StepKind::Office:
                Office();
                break;
            case StepKind::Language:
                Language(step.value);
                break;
            case StepKind::Uninstall:
                Uninstall();
                // Remembered so that the sound folder is not merged in below: that would put back
                // the list entry just removed and start a new record for it.
                removed = true;
                break;
            }
        }
        // Belongs to no step of the plan, so it happens even when the command line names none.
        if (!removed)
            SoundFolders();
        if (SUCCEEDED(initialised))
            CoUninitialize();
        return m_failed ? kExitFailed : kExitDone;
    }

private:
    // The wording of the outcome is a rule: one that begins with "failed" sets the exit code,
    // while "skipped", "kept", "not found" and "already present" do not. A new failure text has to
    // begin the same way.
    void Line(const std::string& step, const std::string& item, const std::string& outcome)
    {
        if (outcome.starts_with("failed"))
            m_failed = true;
        m_report << step << ": " << item << ": " << outcome << '\n';
        // Flushed line by line, so the report is complete up to the current item even if the
        // program is ended while it waits for another one.
        m_report.flush();
    }

    // The folder ends in "/", so joining is plain: "/opt/v/" and "audio" give "/opt/v/audio".
    std::string Product(const std::string& relative) const { return m_plan.folder + relative; }

    // Records a change before it is made; false (and a failed line) when the journal cannot be
    // written, so nothing is changed that a removal could not find.
    bool Record(const std::string& step, const std::string& item, const JournalRecord& record)
    {
        if (m_journal.Append(record))
            return true;
        Line(step, item, "failed: the journal " + m_journal.Path() + " cannot be written");
        return false;
    }

    // Makes the folder (and missing parents), each journaled.
    bool MakeFolder(const std::string& step, const std::string& folder)
    {
        // A folder that is already there gets no record, so a removal never takes it away.
        if (IsFolder(folder))
            return true;
        const std::string trimmed = WithoutTrailingSeparator(folder);
        const std::size_t slash = trimmed.find_last_of("/\\");
        // Parents are made first. With "/home/u" present, "/home/u/a/b" records "/home/u/a" and
        // then "/home/u/a/b", which a removal takes away in reverse. The recursion stops at a
        // slash in position 0, the root, and where no slash is left.
        if (slash != std::string::npos && slash > 0 && !MakeFolder(step, trimmed.substr(0, slash)))
            return false;
        if (!Record(step, trimmed, {"folder", trimmed}))
            return false;
        if (!CreateDirectoryW(W(trimmed).c_str(), nullptr)) {
            // Taken before DropLast, whose own system calls may overwrite the last error.
            const DWORD error = GetLastError();
            // Takes back the record appended just above, which holds only as long as nothing else
            // is recorded between Record and a failed change.
            m_journal.DropLast();
            // Made meanwhile by another program, and not ours to remove; but a file of that name
            // is no folder.
            if (error == ERROR_ALREADY_EXISTS && IsFolder(trimmed))
                return true;
            Line(step, trimmed,
                error == ERROR_ALREADY_EXISTS ? std::string("failed: a file of that name is in the way")
                                              : "failed: " + ErrorText(error));
            return false;
        }
        return true;
    }

    // Creates the path one level at a time: for "A\B\C" it tries "A", "A\B" and "A\B\C", and each
    // missing one gets its own record. RegCreateKeyExW could make all of them in one call, but
    // then only the last would be in the journal and a removal would leave its parents behind.
    bool MakeKey(const std::string& step, HKEY root, const std::string& key)
    {
        std::size_t start = 0;
        while (start < key.size()) {
            std::size_t slash = key.find('\\', start);
            if (slash == std::string::npos)
                slash = key.size();
            const std::string prefix = key.substr(0, slash);
            start = slash + 1;
            if (KeyExists(root, prefix))
                continue;
            if (!Record(step, prefix, {"key", NameOf(root), prefix}))
                return false;
            RegKeyOwner created;
            const LSTATUS status = RegCreateKeyExW(root, W(prefix).c_str(), 0, nullptr, 0,
                KEY_ALL_ACCESS, nullptr, created.Out(), nullptr);
            if (status != ERROR_SUCCESS) {
                m_journal.DropLast();
                Line(step, std::string(NameOf(root)) + "\\" + prefix, "failed: " + ErrorText(static_cast<DWORD>(status)));
                return false;
            }
        }
        return true;
    }

    // Sets a text value, journaled with its previous state; "already present" when it holds
    // the text already. False when it could not be written.
    bool SetText(const std::string& step, HKEY root, const std::string& key, const std::string& name,
        const std::string& text, bool report = true)
    {
        // With `report` false this method keeps its own lines back, so that a caller can try
        // another place without the run counting as failed. MakeKey and Record still report their
        // failures.
        const std::string item = std::string(NameOf(root)) + "\\" + key + " " + name;
        // Read before anything is touched: this is the state that a removal brings back.
        const std::optional<RegValue> previous = ReadValue(root, key, name);
        if (previous && TextOf(*previous) == text) {
            if (report)
                Line(step, item, "already present");
            return true;
        }
        if (!MakeKey(step, root, key))
            return false;
        const RegValue written = SzValue(text);
        if (!Record(step, item, {"value", NameOf(root), key, name, StateText(previous), StateText(written)}))
            return false;
        const LSTATUS status = WriteValue(root, key, name, written);
        if (status != ERROR_SUCCESS) {
            // The value was not changed, so its record must go. Keys that MakeKey created on the
            // way keep theirs.
            m_journal.DropLast();
            if (report)
                Line(step, item, "failed: " + ErrorText(static_cast<DWORD>(status)));
            return false;
        }
        if (report)
            Line(step, item, "done");
        return true;
    }

    // Copies a product file to `target` without overwriting, journaled.
    void CopyProductFile(const std::string& step, const std::string& source, const std::string& target)
    {
        // A file that is already there is neither replaced nor recorded, so a removal leaves it in
        // place.
        if (Exists(target)) {
            Line(step, target, "already present");
            return;
        }
        if (!Record(step, target, {"file", target}))
            return;
        // TRUE makes the copy fail if the target has appeared since the check above, so another
        // program's file is not overwritten.
        if (!CopyFileW(W(source).c_str(), W(target).c_str(), TRUE)) {
            const DWORD error = GetLastError();
            m_journal.DropLast();
            Line(step, target, "failed: " + ErrorText(error));
            return;
        }
        Line(step, target, "done");
    }

    // ---- shortcuts ----

    std::string ShellFolder(const char* name)
    {
        // Empty when the value is missing and also when it is not text; callers treat both as
        // having no such folder.
        const std::optional<RegValue> value = ReadValue(HKEY_CURRENT_USER, kShellFolders, name);
        return value ? TextOf(*value) : std::string();
    }

    // The desktop's shortcuts, in the folder the desktop shows: the user's folder of that name
    // (user-dirs.dirs, else ~/Desktop). A user without one (no such folder, or the home folder
    // itself, where the user-dirs tool points a desktop folder it does not find) gets none, and
    // the install goes on.
    void Desktop()
    {
        const std::string folder = WithoutTrailingSeparator(ShellFolder("Desktop"));
        if (folder.empty() || !IsFolder(folder)) {
            Line("desktop", "shortcuts",
                "skipped: no desktop folder" + (folder.empty() ? std::string() : " (" + folder + " does not exist)"));
            return;
        }
        if (folder == WithoutTrailingSeparator(XdgHomeFolder())) {
            Line("desktop", "shortcuts", "skipped: no desktop folder (the desktop is the home folder " + folder + ")");
            return;
        }
        Shortcuts("desktop", folder);
    }

    void Shortcuts(const std::string& step, const std::string& folder)
    {
        if (folder.empty()) {
            Line(step, "shortcuts", "not found: the folder");
            return;
        }
        // The links are independent of each other: one that fails is reported and the loop goes on
        // with the next.
        for (const LinkRecord& link : m_description.links) {
            const std::string linkPath = WithoutTrailingSeparator(folder) + "/" + link.name;
            // The check, the record and the notification all use the path that ShellLinkEntryPath
            // gives, while MakeShortcut is handed linkPath itself. Undo deletes the recorded path,
            // so it has to be that of the file which really appears.
            const std::string entry = A(ShellLinkEntryPath(W(linkPath)));
            if (Exists(entry)) {
                Line(step, entry, "already present");
                continue;
            }
            if (!Record(step, entry, {"file", entry}))
                continue;
            const HRESULT result = MakeShortcut(linkPath, Product(link.target));
            if (FAILED(result)) {
                m_journal.DropLast();
                // A missing folder is named as such, because the save error alone would not tell
                // the user what to mend. Otherwise Reason adds the system's text, if the result
                // carries a Win32 error.
                Line(step, entry,
                    IsFolder(folder) ? "failed: cannot save the shortcut" + Reason(result)
                                     : "failed: the folder " + WithoutTrailingSeparator(folder) + " does not exist");
                continue;
            }
            // Tells the shell about the new file, so that open views can show it at once.
            SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, W(entry).c_str(), nullptr);
            Line(step, entry, "done");
        }
    }

    // Returns the first failure among creating the link, asking it for IPersistFile and saving.
    // Both interfaces are counted references, and each one obtained is released on every path.
    HRESULT MakeShortcut(const std::string& linkPath, const std::string& target)
    {
        IShellLinkA* link = nullptr;
        HRESULT result = CoCreateInstance(
            CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&link));
        // A success without an object becomes E_FAIL, so a caller that only tests FAILED cannot
        // mistake it for a saved shortcut.
        if (FAILED(result) || !link)
            return FAILED(result) ? result : E_FAIL;
        link->SetPath(target.c_str());
        // The working directory is the installation folder even when the target lies in a folder
        // below it.
        link->SetWorkingDirectory(WithoutTrailingSeparator(m_plan.folder).c_str());
        IPersistFile* file = nullptr;
        result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(result) && file) {
            result = file->Save(W(linkPath).c_str(), TRUE);
            file->Release();
        }
        link->Release();
        return result;
    }

    void Group()
    {
        const std::string programs = ShellFolder("Programs");
        if (programs.empty() || m_description.grps.empty()) {
            Line("group", "program group", programs.empty() ? "not found: the programs folder" : "skipped: no group name");
            return;
        }
        const std::string group = WithoutTrailingSeparator(programs) + "/" + m_description.grps;
        // The folder is made, and recorded, before its shortcuts. A removal therefore deletes the
        // shortcuts first and then finds the folder empty.
        if (!MakeFolder("group", group))
            return;
        Shortcuts("group", group);
    }

    // ---- registration ----

    // Runs the registration program on the library and waits for it within the bound.
    bool Register(const std::string& step, const std::string& library, bool unregister)
    {
        // "/s" keeps the registration program from showing message boxes, which would hold up the
        // wait below until somebody closed them.
        std::vector<std::u16string> arguments {u"/s"};
        if (unregister)
            arguments.push_back(u"/u");
        arguments.push_back(W(library));
        // Kept in a variable of its own because lpParameters only points into it; it has to live
        // until the process is started.
        const std::u16string parameters = JoinCommandLineArguments(arguments);
        SHELLEXECUTEINFOW info {};
        info.cbSize = sizeof info;
        // Without this flag no process handle comes back, and there would be nothing to wait for.
        // The handle is then ours and is closed both after a timeout and after a normal end.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = u"regsvr32.exe";
        info.lpParameters = parameters.c_str();
        info.nShow = SW_SHOWNORMAL;
        // hInstApp holds an error code when it is 32 or less. A start without a process handle
        // counts as a failure too, as its result could not be learned.
        if (!ShellExecuteExW(&info) || reinterpret_cast<INT_PTR>(info.hInstApp) <= 32 || !info.hProcess) {
            Line(step, library, "failed: the registration program does not start");
            return false;
        }
        // Any outcome but a finished process, a failed wait included, is treated as a timeout. The
        // program is ended rather than left to go on writing while the caller takes its second
        // snapshot.
        if (WaitForSingleObject(info.hProcess, m_options.registrationTimeoutMs) != WAIT_OBJECT_0) {
            TerminateProcess(info.hProcess, 1);
            CloseHandle(info.hProcess);
            Line(step, library, "failed: timed out");
            return false;
        }
        // If the exit code cannot be read, this 1 stays and falls into the default case below, so
        // a missing answer is never taken for success.
        DWORD code = 1;
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hProcess);
        switch (code) {
        case 0:
            return true;
        case 3:
            Line(step, library, "failed: the library does not load");
            return false;
        case 4:
            Line(step, library, "failed: the library has no registration entry");
            return false;
        case 5:
            Line(step, library, "failed: the library's registration failed");
            return false;
        default:
            Line(step, library, "failed: the registration program ended with " + std::to_string(code));
            return false;
        }
    }

    // Registers the library and journals the keys and values its registration made or changed,
    // so that a removal takes back exactly those: a registration the user had made before stays.
    void RegisterLibrary(const std::string& step, const std::string& relative)
    {
        const std::string library = Product(relative);
        // Checked first, as a missing library would otherwise cost two walks through the registry
        // for nothing.
        if (!Readable(library)) {
            Line(step, library, "not found: " + relative);
            return;
        }
        // Whatever differs between the two snapshots is journaled as the library's doing, so
        // nothing but the registration itself should be put between them.
        const RegistryState before = CollectRegistry();
        const bool registered = Register(step, library, false);
        // Even a failed registration may have written part of its entries.
        const std::vector<JournalRecord> changes = RegistryChanges(before, CollectRegistry());
        for (const JournalRecord& change : changes) {
            if (!Record(step, library, change))
                return;
        }
        // A failed registration has already been reported by Register. One that succeeded without
        // changing anything was there before, and with no record a removal leaves it alone.
        if (registered)
            Line(step, library, changes.empty() ? "already registered" : "done");
    }

    void Base()
    {
        RegisterLibrary("base", "syst/KV_Office2.dll");
        RegisterLibrary("base", "syst/KV_Shared2.dll");
    }

    // ---- office ----

    std::vector<std::string> StartupFolders()
    {
        static const char* const kNames[] = {"Startup", "Spusteni", "Starten", "Po Spusteni"};
        std::vector<std::string> folders;
        // Tries the keys from 20.0 down to 7.0, so folders of newer versions come first. Several
        // versions side by side each contribute their own.
        for (int version = 20; version >= 7; --version) {
            const std::string key = "SOFTWARE\\Microsoft\\Office\\" + std::to_string(version) + ".0\\Word\\Options";
            // A version without PROGRAMDIR is taken as not installed, even if it has a Startup
            // value.
            const std::optional<RegValue> programDir = ReadValue(HKEY_CURRENT_USER, key, "PROGRAMDIR");
            if (!programDir)
                continue;
            const std::string base = WithoutTrailingSeparator(TextOf(*programDir)) + "/";
            // A configured startup folder replaces the search below, which only tries known folder
            // names inside the program's folder.
            if (const std::optional<RegValue> startup = ReadValue(HKEY_CURRENT_USER, key, "Startup")) {
                folders.push_back(TextOf(*startup));
                continue;
            }
            for (const char* name : kNames) {
                // Every name that exists is taken, not just the first, so one version may receive
                // the template in more than one folder.
                if (IsFolder(base + name))
                    folders.push_back(base + name);
            }
        }
        return folders;
    }

    void Office()
    {
        // Registration, template and settings do not depend on each other: a failure in one is
        // reported and the next is still tried.
        RegisterLibrary("office", "syst/Tessil.dll");
        const std::vector<std::string> folders = StartupFolders();
        if (folders.empty()) {
            Line("office", "template", "not found: word processor");
        } else if (!Readable(Product("syst/Tessil.dot"))) {
            Line("office", "template", "not found: syst/Tessil.dot");
        } else {
            for (const std::string& folder : folders)
                CopyProductFile("office", Product("syst/Tessil.dot"), WithoutTrailingSeparator(folder) + "/Tessil.dot");
        }
        // Without a registry key path there is nowhere to put the settings, so the step ends here
        // without a line.
        if (m_description.regs.empty())
            return;
        // The user's language stays: ActLang only when there is none yet.
        if (ReadValue(HKEY_CURRENT_USER, m_description.regs, "ActLang")) {
            Line("office", "HKCU\\" + m_description.regs + " ActLang", "already present");
        } else {
            SetText("office", HKEY_CURRENT_USER, m_description.regs, "ActLang",
                m_plan.languageCode.empty() ? "en" : m_plan.languageCode);
        }
        SetText("office", HKEY_CURRENT_USER, m_description.regs, "DirPdk", m_plan.folder);
        // The product's registration, by which the update center finds the installed product.
        SetText("office", HKEY_CURRENT_USER, m_description.regs, "InstDir", m_plan.folder);
    }

    // ---- browser ----

    void Firefox()
    {
        // Comes first and on its own: the manifest is written even if the extension package or the
        // browser turns out to be missing.
        WriteManifest();
        const std::string package = Product("syst/KV_Mozilla2.xpi");
        if (!Readable(package)) {
            Line("firefox", "extension", "not found: syst/KV_Mozilla2.xpi");
            return;
        }
        // The fallback is a bare name, which CreateProcessW looks up on its search path. A path
        // from the registry replaces it only if the version and the path below are both found and
        // pass their length limits.
        std::string browser = "firefox";
        const char* browserKey = "SOFTWARE\\Mozilla\\Mozilla Firefox";
        if (const std::optional<RegValue> version = ReadValue(HKEY_LOCAL_MACHINE, browserKey, "CurrentVersion")) {
            const std::string versionText = TextOf(*version);
            // The version becomes part of a key path, so an empty or overlong one is not used:
            // with "115.0" the key read next ends in "\115.0\Main".
            if (!versionText.empty() && versionText.size() <= 64) {
                if (const std::optional<RegValue> path = ReadValue(HKEY_LOCAL_MACHINE,
                        std::string(browserKey) + "\\" + versionText + "\\Main", "PathToExe")) {
                    const std::string pathText = TextOf(*path);
                    if (!pathText.empty() && pathText.size() <= 260)
                        browser = pathText;
                }
            }
        }
        // The program is quoted because its path may hold blanks. The string must not be const:
        // CreateProcessW may write into the command line it is given.
        std::u16string commandLine = u"\"" + W(browser) + u"\" " + JoinCommandLineArguments({W(package)});
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process {};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                &startup, &process)) {
            const DWORD error = GetLastError();
            // A missing browser is no failure of the install, so this wording leaves the exit code
            // alone.
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                Line("firefox", package, "not found: browser");
            else
                Line("firefox", package, "failed: " + ErrorText(error));
            return;
        }
        // The handles are closed without waiting for the browser, so "done" means that it was
        // started with the package, not that the user accepted the extension.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        Line("firefox", package, "done");
    }

    void WriteManifest()
    {
        // The folder below the user's home in which Firefox looks for native messaging manifests.
        const std::string folder = XdgHomeFolder() + "/.mozilla/native-messaging-hosts";
        const std::string path = folder + "/" + kManifestName;
        const std::string host = Product("syst/BriselHost");
        // This JSON type keeps its keys sorted, so the same content always gives the same text.
        // The comparison with a manifest already on disk depends on that.
        nlohmann::json manifest = {
            {"name", "kelvor_brisel"},
            {"description", "Pandrik word capture"},
            {"path", host},
            {"type", "stdio"},
            {"allowed_extensions", {kExtensionId}},
        };
        const std::string text = manifest.dump(2) + "\n";
        // Only an identical manifest counts as present. Any other, including one that names a
        // different installation folder, is left as it is and not recorded, so a removal does not
        // delete it.
        if (const std::optional<std::string> present = ReadWholeFile(path)) {
            Line("firefox", path, *present == text ? "already present" : "skipped: another manifest is there");
            return;
        }
        if (!MakeFolder("firefox", folder))
            return;
        if (!Record("firefox", path, {"file", path}))
            return;
        // Written beside the target, flushed and then moved over it, so the final name never shows
        // a half-written manifest.
        const std::string temporary = path + ".tmp";
        const HANDLE file = CreateFileW(W(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        bool written = false;
        if (file != INVALID_HANDLE_VALUE) {
            DWORD count = 0;
            // A short write can still report success, so the count is compared as well.
            written = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &count, nullptr)
                && count == text.size() && FlushFileBuffers(file);
            CloseHandle(file);
        }
        if (!written || !MoveFileExW(W(temporary).c_str(), W(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
            // Taken before DeleteFileW and DropLast, which may overwrite it.
            const DWORD error = GetLastError();
            DeleteFileW(W(temporary).c_str());
            m_journal.DropLast();
            Line("firefox", path, "failed: " + ErrorText(error));
            return;
        }
        Line("firefox", path, "done");
    }

    // ---- PDF reader ----

    std::optional<std::string> InstallPath(const char* product)
    {
        // The user's entries come before the machine's, and within a root version 10.0 comes
        // before the older ones down to 4.0. The first path that is not empty wins.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            for (int version = 10; version >= 4; --version) {
                const std::string key = std::string("SOFTWARE\\Adobe\\") + product + "\\"
                    + std::to_string(version) + ".0\\InstallPath";
                // The empty name reads the key's default value.
                if (const std::optional<RegValue> value = ReadValue(root, key, "")) {
                    const std::string path = TextOf(*value);
                    if (!path.empty())
                        return path;
                }
            }
        }
        return std::nullopt;
    }

    void Acrobat()
    {
        // The two products are looked up separately; if both are installed, each gets the plug-in.
        const std::optional<std::string> reader = InstallPath("Acrobat Reader");
        const std::optional<std::string> full = InstallPath("Adobe Acrobat");
        if (!reader && !full) {
            Line("acrobat", "plug-in", "not found: PDF reader");
            return;
        }
        const std::string source = Product("syst/Pdk4Acro.api");
        if (!Readable(source)) {
            Line("acrobat", "plug-in", "not found: syst/Pdk4Acro.api");
            return;
        }
        for (const std::optional<std::string>& folder : {reader, full}) {
            // The "Plug_ins" folder is not created here: if it is missing, the copy fails and is
            // reported.
            if (folder)
                CopyProductFile("acrobat", source, WithoutTrailingSeparator(*folder) + "/Plug_ins/Pdk4Acro.api");
        }
    }

    // ---- language and sound folders ----

    void Language(const std::string& code)
    {
        // Both the code and the key path are needed; the line names whichever is missing, the code
        // first.
        if (code.empty() || m_description.regs.empty()) {
            Line("language", "ActLang", code.empty() ? "skipped: no language code" : "skipped: no registry key");
            return;
        }
        // The machine's value when the user may write it; else (or when that write fails) the
        // user's own.
        if (OpensWithFullAccess(HKEY_LOCAL_MACHINE, m_description.regs)) {
            const std::string item = "HKLM\\" + m_description.regs + " ActLang";
            const std::optional<RegValue> present = ReadValue(HKEY_LOCAL_MACHINE, m_description.regs, "ActLang");
            if (present && TextOf(*present) == code) {
                Line("language", item, "already present");
                return;
            }
            // Called with `report` false, so that a refused write to the machine's key does not
            // fail the run while the user's key can still take the value. The success line is
            // therefore printed here.
            if (SetText("language", HKEY_LOCAL_MACHINE, m_description.regs, "ActLang", code, false)) {
                Line("language", item, "done");
                return;
            }
        }
        SetText("language", HKEY_CURRENT_USER, m_description.regs, "ActLang", code);
    }

    // Merges the folder into the list value; nullopt when the write failed.
    std::optional<bool> MergeInto(HKEY root, const std::optional<RegValue>& present, const std::string& folder)
    {
        const std::string& key = m_description.regs;
        // Three outcomes: true when the folder was added, false when the list held it already,
        // nullopt when something could not be written. A missing value is treated as an empty
        // list.
        const std::string list = present ? TextOf(*present) : std::string();
        if (ListHolds(list, folder))
            return false;
        std::vector<std::string> elements = SplitList(list);
        // Added at the end, so the existing folders keep their order.
        elements.push_back(folder);
        // Only the user's key may have to be made. SoundFolders picks the machine's key only after
        // reading its value or opening it, so that one exists.
        if (root == HKEY_CURRENT_USER && !MakeKey("sound folders", root, key))
            return std::nullopt;
        // The record holds just this folder, not the whole list as a "value" record would. Folders
        // that others add later thus survive a removal. The last field tells whether the value
        // existed before, which decides if an emptied list is deleted.
        if (!Record("sound folders", key, {"list", NameOf(root), key, "DirWbx", folder, present ? "present" : "absent"}))
            return std::nullopt;
        if (WriteValue(root, key, "DirWbx", SzValue(JoinList(elements))) != ERROR_SUCCESS) {
            m_journal.DropLast();
            return std::nullopt;
        }
        return true;
    }

    void SoundFolders()
    {
        if (m_description.regs.empty())
            return;
        const std::string folder = WithoutTrailingSeparator(Product("audio"));
        const std::string& key = m_description.regs;
        // Turns MergeInto's three outcomes into a line; nullopt becomes "failed" and so sets the
        // exit code.
        auto report = [&](HKEY root, std::optional<bool> merged) {
            Line("sound folders", std::string(NameOf(root)) + "\\" + key + " DirWbx",
                !merged ? "failed: cannot write the list" : *merged ? "done" : "already present");
        };
        const std::optional<RegValue> machine = ReadValue(HKEY_LOCAL_MACHINE, key, "DirWbx");
        // A machine value that can be read but not written is still tried. If it already lists the
        // folder, nothing needs writing and the work is done; if not, the write fails, MergeInto
        // drops its record and the user's list is used instead.
        if (machine || OpensWithFullAccess(HKEY_LOCAL_MACHINE, key)) {
            if (const std::optional<bool> merged = MergeInto(HKEY_LOCAL_MACHINE, machine, folder)) {
                report(HKEY_LOCAL_MACHINE, merged);
                return;
            }
            // The machine's list cannot be written: the user's takes the folder.
        }
        report(HKEY_CURRENT_USER, MergeInto(HKEY_CURRENT_USER, ReadValue(HKEY_CURRENT_USER, key, "DirWbx"), folder));
    }

    // ---- removal ----

    void Uninstall()
    {
        // Without a journal nobody can tell what an install changed, so files and settings are
        // left alone and only the libraries found in the folder are unregistered.
        if (!m_journal.Exists()) {
            Line("uninstall", WithoutTrailingSeparator(m_plan.folder), "no install recorded for " + WithoutTrailingSeparator(m_plan.folder));
            for (const char* library : {"syst/KV_Office2.dll", "syst/KV_Shared2.dll", "syst/Tessil.dll"}) {
                const std::string path = Product(library);
                // Register prints its own line when it fails, so only success is reported here.
                if (Readable(path) && Register("uninstall", path, true))
                    Line("uninstall", path, "unregistered");
            }
            return;
        }
        std::vector<JournalRecord> records = m_journal.Read();
        std::vector<JournalRecord> kept;
        // Last change first: contents go before their folders and keys, and a value set twice
        // returns step by step to its first state. Putting each kept record in front restores the
        // journal's order: of 1, 2, 3 with 3 and then 1 kept, the result is 1, 3.
        for (auto record = records.rbegin(); record != records.rend(); ++record) {
            if (!Undo(*record))
                kept.insert(kept.begin(), *record);
        }
        if (!m_journal.Rewrite(kept))
            Line("uninstall", m_journal.Path(), "failed: the journal cannot be rewritten");
    }

    // False when the record stays for a later removal.
    bool Undo(const JournalRecord& record)
    {
        // The first field is the kind and the rest depends on it, in the order in which the
        // install steps build their records. True means the record is settled, which includes
        // things already gone or left alone on purpose.
        const std::string& kind = record[0];
        if (kind == "file") {
            const std::string& path = record[1];
            // A shortcut's writer that an interrupted install ended leaves its temporary beside.
            if (path.ends_with(".desktop"))
                ShellLinkRemoveStaleTemporaries(W(path));
            if (!Exists(path)) {
                Line("uninstall", path, "already gone");
                return true;
            }
            if (!DeleteFileW(W(path).c_str())) {
                Line("uninstall", path, "failed: " + ErrorText(GetLastError()));
                return false;
            }
            Line("uninstall", path, "removed");
            return true;
        }
        if (kind == "folder") {
            const std::string& path = record[1];
            if (!IsFolder(path)) {
                Line("uninstall", path, "already gone");
                return true;
            }
            // What the install put in has been undone by now, so the remaining entries are the
            // user's or could not be removed. The record stays, and a later removal can take the
            // folder once it is empty.
            if (FolderHasEntries(path)) {
                Line("uninstall", path, "kept: not empty");
                return false;
            }
            if (!RemoveDirectoryW(W(path).c_str())) {
                Line("uninstall", path, "failed: " + ErrorText(GetLastError()));
                return false;
            }
            Line("uninstall", path, "removed");
            return true;
        }
        if (kind == "key" && record.size() >= 3) {
            const HKEY root = RootOf(record[1]);
            const std::string item = record[1] + "\\" + record[2];
            if (!root || !KeyExists(root, record[2])) {
                Line("uninstall", item, "already gone");
                return true;
            }
            // As with folders, a key that still holds anything is kept together with its record.
            if (!KeyIsEmpty(root, record[2])) {
                Line("uninstall", item, "kept: not empty");
                return false;
            }
            const LSTATUS status = RegDeleteKeyW(root, W(record[2]).c_str());
            if (status != ERROR_SUCCESS) {
                Line("uninstall", item, "failed: " + ErrorText(static_cast<DWORD>(status)));
                return false;
            }
            Line("uninstall", item, "removed");
            return true;
        }
        if (kind == "value" && record.size() >= 6) {
            const HKEY root = RootOf(record[1]);
            const std::string item = record[1] + "\\" + record[2] + " " + record[3];
            if (!root)
                return true;
            const std::optional<RegValue> now = ReadValue(root, record[2], record[3]);
            // The value is put back only if it still has the type and bytes the install wrote. If
            // the install set "en" and the user has since chosen "de", "de" stays, and the record
            // is settled, as there is nothing left to take back.
            if (now != StateValue(record[5])) {
                Line("uninstall", item, "kept: changed since");
                return true;
            }
            // "absent" gives nullopt and the value is deleted; otherwise its former type and bytes
            // are written back.
            const std::optional<RegValue> previous = StateValue(record[4]);
            const LSTATUS status = previous ? WriteValue(root, record[2], record[3], *previous)
                                            : DeleteValue(root, record[2], record[3]);
            if (status != ERROR_SUCCESS) {
                Line("uninstall", item, "failed: " + ErrorText(static_cast<DWORD>(status)));
                return false;
            }
            Line("uninstall", item, "restored");
            return true;
        }
        if (kind == "list" && record.size() >= 6) {
            const HKEY root = RootOf(record[1]);
            const std::string item = record[1] + "\\" + record[2] + " " + record[3];
            if (!root)
                return true;
            const std::optional<RegValue> now = ReadValue(root, record[2], record[3]);
            // ListHolds expects a folder without a trailing separator, which is how SoundFolders
            // had it recorded.
            if (!now || !ListHolds(TextOf(*now), record[4])) {
                Line("uninstall", item, "already gone");
                return true;
            }
            std::vector<std::string> elements;
            // Works on the list as it is now, not as it was at install time, so folders added
            // since are kept, in their order.
            for (const std::string& element : SplitList(TextOf(*now))) {
                if (!EqualsIgnoringCase(WithoutTrailingSeparator(element), record[4]))
                    elements.push_back(element);
            }
            // The value is deleted only if the list is now empty and the install had created it.
            // With "present" an emptied list is written back as empty text, since the value itself
            // was there before.
            const LSTATUS status = elements.empty() && record[5] == "absent"
                ? DeleteValue(root, record[2], record[3])
                : WriteValue(root, record[2], record[3], SzValue(JoinList(elements)));
            if (status != ERROR_SUCCESS) {
                Line("uninstall", item, "failed: " + ErrorText(static_cast<DWORD>(status)));
                return false;
            }
            Line("uninstall", item, "removed");
            return true;
        }
        if (kind == "made")
            return false; // the journal's own folder: it goes with the journal
        // Unknown kinds and registry records with too few fields end here. They are reported and
        // settled, so they do not come up again at the next removal.
        Line("uninstall", Journal::Encode(record), "skipped: not a journal record");
        return true;
    }

    // Options and report are only referenced, so the caller's objects must outlive the installer.
    const Options& m_options;
    std::ostream& m_report;
    Plan m_plan;
    Description m_description;
    Journal m_journal;
    // Set by Line and never cleared, so a later success does not hide an earlier failure.
    bool m_failed = false;
};

bool IsFolderPath(const std::string& path)
{
    return IsFolder(path);
}

} // namespace

int RunVistrel(const std::vector<std::string>& arguments, const Options& options, std::ostream& report)
{
    // File names and the description are UTF-8 here.
    SetAnsiCodePage(CP_UTF8);
    // The first conversion of the run; the code page must be set before it, or a path with letters
    // beyond ASCII could be garbled.
    const std::string program = A(options.programPath);
    const std::size_t slash = program.find_last_of("/\\");
    const std::size_t dot = program.rfind('.');
    // Only a dot after the last slash begins an extension. "/opt/v/Vistrel.exe" gives
    // "/opt/v/Vistrel.inf", while in "/opt/v1.2/setup" the dot at 7 lies before the slash at 9, so
    // ".inf" is added to the whole name.
    const std::string description = (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                             ? program.substr(0, dot)
                                             : program)
        + ".inf";
    const std::optional<std::string> bytes = ReadWholeFile(description);
    // Ends the run before an Installer exists, so nothing has been changed, and with an exit code
    // of its own.
    if (!bytes) {
        report << "description: " << description << ": not found: " << description << '\n';
        return kExitNoDescription;
    }
    // A program path without a slash means the current folder.
    const std::string programFolder = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
    Installer installer(options, report, PlanCommandLine(arguments, programFolder, &IsFolderPath),
        ParseDescription(*bytes));
    return installer.Run();
}

} // namespace vistrel
