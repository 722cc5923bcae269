/*
 * Turns a fetched description into the update records that apply on this machine, and gathers the
 * facts such records are checked against. ReadDescription takes the version and own-package lines
 * as plain text and unscrambles the body for ParseRecords only when that version equals the
 * running center's. One RecordBuilder then collects key lines until an empty line and hands the
 * record on only if it passes its checks. Keys build on earlier ones, so ID belongs before NAME_
 * and DESC_, and PATH before SPEC. The remaining functions read the registry, folders and system
 * version for the kinds of facts a DescriptionEnvironment carries; the parser relies on what its
 * caller put there.
 */
#include "updater/UpdateDescription.h"

#include "updater/UpdateFormat.h"
#include "updater/UpdateInstall.h"

#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"
#include "platform/sysinfo/Version.h"

#include <algorithm>

namespace orbund {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale; UTF-8 bytes above 127
// pass through unchanged.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && Lower(a) == Lower(b);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Items are trimmed and empty ones dropped, so "a.zip| |b.zip" gives two items and an empty value
// gives none. Callers can therefore rely on non-empty items.
std::vector<std::string> SplitList(std::string_view value, char separator = '|')
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The bound includes value.size(): a missing separator makes cut equal to the size, and start
    // then becomes size + 1, which ends the loop after the last item.
    while (start <= value.size()) {
        const std::size_t cut = std::min(value.find(separator, start), value.size());
        const std::string_view item = Trim(value.substr(start, cut - start));
        if (!item.empty())
            out.emplace_back(item);
        start = cut + 1;
    }
    return out;
}

// One line at a time: CR, LF or CR LF end a line; a line longer than kMaxLine is cut there and
// the rest of it dropped.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : m_text(text)
    {
    }

    // Returns views into the text given to the constructor, so that text must outlive the reader
    // and the lines. False means the end; an empty line returns true with an empty view.
    bool Next(std::string_view& line)
    {
        if (m_at >= m_text.size())
            return false;
        std::size_t end = m_text.find_first_of("\r\n", m_at);
        if (end == std::string_view::npos)
            end = m_text.size();
        // Only the returned view is cut. m_at moves to the real line end, so the tail of an
        // overlong line is not read as a line of its own.
        line = m_text.substr(m_at, std::min(end - m_at, kMaxLine));
        m_at = end;
        // CR is tested before LF so that CR LF counts as one line end. Two CR LF pairs in a row
        // give an empty line, which is what separates records.
        if (m_at < m_text.size() && m_text[m_at] == '\r')
            ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == '\n')
            ++m_at;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// Adds a separator only when the folder does not already end in one of either kind: "C:\App" with
// "bin/a.dll" becomes "C:\App/bin/a.dll". An empty folder leaves the name relative.
std::string Join(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + std::string(name);
}

// Collects the keys of one record at a time. ParseRecords feeds it through Line, takes the outcome
// through Finish and calls Reset before the next record. Once invalid, a record stays so until
// Reset, whatever its later lines say.
class RecordBuilder {
public:
    RecordBuilder(const DescriptionEnvironment& environment)
        : m_environment(environment)
    {
    }

    void Reset()
    {
        m_record = {};
        m_any = false;
        m_invalid = false;
    }

    bool Empty() const { return !m_any; }

    void Line(std::string_view key, std::string_view value)
    {
        // Set even for an invalid record, so that the next empty line still ends it and Reset
        // clears the flag. Otherwise the invalid state would carry over into the following record.
        m_any = true;
        if (m_invalid)
            return;
        if (key == "ID") {
            m_record.id = value;
            // The first product with this id decides the language and the initial display name, so
            // the order of the list matters when a product is listed twice. No match is not an
            // error here: the name then has to come from a NAME_ line.
            for (const InstalledProduct& product : m_environment.products) {
                if (EqualNoCase(product.id, value)) {
                    m_record.language = product.language;
                    m_record.displayName = product.name;
                    break;
                }
            }
        } else if (key.size() == 7 && key.starts_with("NAME_")) {
            const std::string_view code = key.substr(5);
            // The first name fills an empty field and a later one replaces it only in the
            // product's language. With "de" and no name yet, NAME_en is taken and then NAME_de
            // replaces it; a name already taken from the installed product gives way only to
            // NAME_de.
            if (m_record.displayName.empty() || EqualNoCase(code, m_record.language)) {
                m_record.displayName = value;
                m_record.nameLanguage = code;
            }
        } else if (key.size() == 7 && key.starts_with("DESC_")) {
            const std::string_view code = key.substr(5);
            if (m_record.description.empty() || EqualNoCase(code, m_record.language))
                m_record.description = value;
        } else if (key == "VERS") {
            const std::size_t slash = value.rfind('/');
            if (slash != std::string_view::npos) {
                m_record.versionFile = value.substr(0, slash);
                if (!ParseVersion(value.substr(slash + 1), m_record.version))
                    m_invalid = true;
            }
        } else if (key == "FILE") {
            m_record.files = SplitList(value);
        } else if (key == "PATH") {
            Folders(value);
        } else if (key == "TYPE") {
            static constexpr std::pair<const char*, int> kTypes[] = {{"update", kTypeUpdate},
                {"updall", kTypeUpdateAll}, {"free", kTypeFree}, {"demo", kTypeDemo}};
            // Cleared first so that 0 marks an unknown word. The comparison is exact, so "Update"
            // is refused while "update" is accepted.
            m_record.type = 0;
            for (const auto& [word, type] : kTypes)
                if (value == word)
                    m_record.type = type;
            if (m_record.type == 0)
                m_invalid = true;
        } else if (key == "APPL") {
            m_record.programs = SplitList(value);
        } else if (key == "DEPS") {
            for (const std::string& item : SplitList(value)) {
                const std::size_t colon = item.find(':');
                const std::size_t slash = item.substr(0, colon).rfind('/');
                Dependency dependency;
                if (colon == std::string::npos || slash == std::string::npos
                    || !ParseVersion(std::string_view(item).substr(slash + 1, colon - slash - 1),
                        dependency.version)) {
                    // One unreadable item drops the whole record, since installing it with a
                    // dependency left out would skip a requirement.
                    m_invalid = true;
                    return;
                }
                dependency.file = item.substr(0, slash);
                dependency.package = item.substr(colon + 1);
                m_record.dependencies.push_back(dependency);
            }
        } else if (key == "LANG") {
            m_record.languages = SplitList(value);
        } else if (key == "SYST") {
            m_record.systems = SplitList(value);
        } else if (key == "SPEC") {
            Renames(value);
        } else if (key == "COND") {
            // The condition is a path expression that must lead to an existing file. Without a
            // resolver it cannot be met, and the record is dropped.
            if (!m_environment.resolve || m_environment.resolve(value, true).empty())
                m_invalid = true;
        }
    }

    // Lets ParseRecords drop a record for a reason found outside Line, such as an oversized
    // continued value.
    void Invalidate() { m_invalid = true; }

    // The record when it is valid here.
    bool Finish(UpdateRecord& out)
    {
        // On failure `out` is left untouched. On success the record is moved away, so the builder
        // must be Reset before it takes further lines.
        if (!m_any || m_invalid || !Valid())
            return false;
        out = std::move(m_record);
        return true;
    }

private:
    // Replaces the folder list with the existing folders of all expressions, in their order. The
    // first one matters most: the version check in Valid and the existence test in Renames look
    // only there. If nothing resolves, the record is invalid.
    void Folders(std::string_view value)
    {
        m_record.folders.clear();
        if (m_environment.medium) {
            m_record.folders.push_back(m_environment.mediumFolder);
            return;
        }
        for (const std::string& expression : SplitList(value)) {
            if (!m_environment.resolve)
                break;
            for (std::string& folder : m_environment.resolve(expression, false))
                m_record.folders.push_back(std::move(folder));
        }
        if (m_record.folders.empty())
            m_invalid = true;
    }

    // Each item is system:name>target, and "win" stands for every system. On winXP,
    // "winXP:a.dll>b.dll" adds the pair a.dll, b.dll, while an item for win98 is passed over.
    // Unlike in DEPS, a malformed item is skipped and the record survives.
    void Renames(std::string_view value)
    {
        for (const std::string& pair : SplitList(value)) {
            const std::size_t colon = pair.find(':');
            const std::size_t arrow = pair.find('>', colon == std::string::npos ? 0 : colon);
            if (colon == std::string::npos || arrow == std::string::npos)
                continue;
            const std::string system = pair.substr(0, colon);
            const std::string name = pair.substr(colon + 1, arrow - colon - 1);
            const std::string target = pair.substr(arrow + 1);
            if (m_record.renames.size() >= kMaxRenames)
                return;
            if (system != "win"
                && (m_environment.systemName.empty() || system != m_environment.systemName))
                continue;
            // A target may not repeat a name or target of an earlier pair, whatever its case, so
            // the first pair to use a file name keeps it.
            const bool taken = std::any_of(
                m_record.renames.begin(), m_record.renames.end(), [&](const auto& earlier) {
                    return EqualNoCase(earlier.first, target)
                        || EqualNoCase(earlier.second, target);
                });
            if (taken)
                continue;
            // Drops the pair when the name already exists in the first install folder. The test
            // needs PATH to have been read; with no folders yet the pair is kept unchecked.
            if (!m_record.folders.empty()
                && GetFileAttributesW(Utf8ToWide(Join(m_record.folders.front(), name)).c_str())
                    != INVALID_FILE_ATTRIBUTES)
                continue;
            m_record.renames.emplace_back(name, target);
        }
    }

    // Final test, run when the record is complete, because it compares several keys with each
    // other and with the environment. It changes nothing.
    bool Valid() const
    {
        const UpdateRecord& r = m_record;
        if (r.id.empty() || r.displayName.empty() || r.files.empty() || r.type == 0
            || r.folders.empty())
            return false;
        // Languages restrict the record only when both sides name some; an empty list on either
        // side lets it pass.
        if (!r.languages.empty() && !m_environment.languages.empty()) {
            const bool shared = std::any_of(
                r.languages.begin(), r.languages.end(), [&](const std::string& code) {
                    return std::any_of(m_environment.languages.begin(),
                        m_environment.languages.end(),
                        [&](const std::string& installed) { return EqualNoCase(code, installed); });
                });
            if (!shared)
                return false;
        }
        // Here an empty list matches nothing, so a record without SYST is dropped. When the
        // running system has no name in the table, only "win" can match.
        const bool systemMatches
            = std::any_of(r.systems.begin(), r.systems.end(), [&](const std::string& name) {
                  return name == "win"
                      || (!m_environment.systemName.empty() && name == m_environment.systemName);
              });
        if (!systemMatches)
            return false;
        if (m_environment.medium && !EqualNoCase(r.id, m_environment.mediumAppl))
            return false;
        if (!r.versionFile.empty()) {
            const std::uint32_t installed = m_environment.fileVersion
                ? m_environment.fileVersion(Join(r.folders.front(), r.versionFile))
                : 0;
            if (installed == 0 || installed >= r.version)
                return false;
        }
        return true;
    }

    // Held by reference, so the environment must outlive the builder.
    const DescriptionEnvironment& m_environment;
    UpdateRecord m_record;
    bool m_any = false;
    bool m_invalid = false;
};

// Reads a string value as UTF-8. A missing key or value, another type or a value too long for the
// buffer returns false and leaves `out` as it was, which lets callers try a second place or a
// default.
bool ReadRegistryText(
    HKEY root, const std::u16string& key, const std::u16string& name, std::string& out)
{
    RegKeyOwner opened;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.Out()) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    char16_t buffer[1024] = {};
    // One unit of the zeroed buffer is held back, so the text stays terminated even when the
    // stored value has no terminator.
    DWORD size = sizeof buffer - sizeof(char16_t);
    const LSTATUS status = RegQueryValueExW(
        opened.Get(), name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // Cut at the first NUL, because the returned size normally counts the terminator, which must
    // not end up in the string.
    out = WideToUtf8(
        std::u16string_view(buffer, size / sizeof(char16_t))
            .substr(0, std::u16string_view(buffer, size / sizeof(char16_t)).find(u'\0')));
    return true;
}

// Splits ROOT\key\value at the first and last backslash:
// "HKEY_CURRENT_USER\SOFTWARE\Kelvor\Orbund\InstDir" reads the value "InstDir" of
// "SOFTWARE\Kelvor\Orbund". Root names must match exactly, and a path with fewer than two
// backslashes is refused.
bool ReadRegistryPath(std::string_view path, std::string& out)
{
    static const std::pair<const char*, HKEY> kRoots[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER}, {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS}, {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
        {"HKEY_PERFORMANCE_TEXT", HKEY_PERFORMANCE_TEXT},
        {"HKEY_PERFORMANCE_NLSTEXT", HKEY_PERFORMANCE_NLSTEXT}, {"HKEY_DYN_DATA", HKEY_DYN_DATA}};
    const std::size_t first = path.find('\\');
    const std::size_t last = path.rfind('\\');
    if (first == std::string_view::npos || last == first)
        return false;
    HKEY root = nullptr;
    for (const auto& [name, key] : kRoots)
        if (path.substr(0, first) == name)
            root = key;
    if (root == nullptr)
        return false;
    const std::u16string key = Utf8ToWide(path.substr(first + 1, last - first - 1));
    const std::u16string name = Utf8ToWide(path.substr(last + 1));
    if (ReadRegistryText(root, key, name, out))
        return true;
    // A value missing for the user is looked up under the same key for the machine. This is why
    // the product table needs only HKEY_CURRENT_USER paths.
    return root == HKEY_CURRENT_USER && ReadRegistryText(HKEY_LOCAL_MACHINE, key, name, out);
}

// The products of the maker whose "InstDir" a "$" expression names.
constexpr std::pair<const char*, const char*> kProductTable[] = {
    {"PDK5", "HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Pandrik\\5.0\\InstDir"},
    {"TSL5", "HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Tessil\\InstDir"},
    {"BRS5", "HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Brisel\\InstDir"},
    {"VST5", "HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Vistrel\\InstDir"},
    {"ORB5", "HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Orbund\\InstDir"},
};

bool Exists(const std::string& path, bool file)
{
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    return file ? (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
                : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The entry passed to visit is overwritten by the next one, so a visitor must copy what it keeps.
// A "*" pattern can also yield "." and "..", which visitors have to filter. Calls may be nested,
// as each has its own find handle.
void ForEachName(
    const std::string& pattern, const std::function<void(const WIN32_FIND_DATAW&)>& visit)
{
    WIN32_FIND_DATAW found {};
    const HANDLE find = FindFirstFileW(Utf8ToWide(pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do
        visit(found);
    while (FindNextFileW(find, &found));
    FindClose(find);
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Keeps the list in lower case, free of duplicates and at 42 codes at most; further codes are
// dropped silently.
void AddCode(std::vector<std::string>& codes, std::string code)
{
    constexpr std::size_t kMaxLanguages = 42;
    code = Lower(code);
    if (codes.size() < kMaxLanguages && std::find(codes.begin(), codes.end(), code) == codes.end())
        codes.push_back(code);
}

// Each product key (and each version key below it) holding "InstDir", in HKLM then HKCU.
void ForEachProductKey(const std::function<void(HKEY root, const std::u16string& key,
        const std::u16string& product, const std::u16string& version)>& visit)
{
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegKeyOwner maker;
        if (RegOpenKeyExW(root, u"SOFTWARE\\Kelvor", 0, KEY_READ, maker.Out()) != ERROR_SUCCESS)
            continue;
        for (DWORD i = 0;; ++i) {
            char16_t name[256] = {};
            // Reset for every key because the call overwrites it with the length of the name it
            // returned; a short name would otherwise shrink the room for the next.
            DWORD size = 255;
            if (RegEnumKeyExW(maker.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr)
                != ERROR_SUCCESS)
                break;
            const std::u16string product(name, size);
            const std::u16string productKey = u"SOFTWARE\\Kelvor\\" + product;
            // Visits the product key first, with an empty version, and its version keys after it.
            // InstDir is not tested here: the visitors read it themselves and return when it is
            // absent.
            visit(root, productKey, product, u"");
            RegKeyOwner opened;
            if (RegOpenKeyExW(root, productKey.c_str(), 0, KEY_READ, opened.Out()) != ERROR_SUCCESS)
                continue;
            for (DWORD j = 0;; ++j) {
                char16_t sub[256] = {};
                DWORD subSize = 255;
                if (RegEnumKeyExW(opened.Get(), j, sub, &subSize, nullptr, nullptr, nullptr, nullptr)
                    != ERROR_SUCCESS)
                    break;
                const std::u16string version(sub, subSize);
                visit(root, productKey + u"\\" + version, product, version);
            }
        }
    }
}

} // namespace

bool ParseVersion(std::string_view text, std::uint32_t& version)
{
    std::uint32_t packed = 0;
    int parts = 0;
    std::size_t at = 0;
    while (parts < 4) {
        unsigned value = 0;
        std::size_t digits = 0;
        // At most four digits are taken, which keeps the value far from overflow before the 255
        // check. "0001" reads as 1, while a fifth digit fails where a dot or the end is due.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            value = value * 10 + unsigned(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        packed = (packed << 8) | value;
        ++parts;
        if (parts < 4) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
    }
    if (at != text.size())
        return false;
    version = packed;
    return true;
}

std::string UnscrambleBody(std::string_view stored)
{
    std::string out(stored.size(), '\0');
    // The key position counts down to the end: the first of 100 bytes is decoded with 100, the
    // last with 1. The body must therefore be passed whole, since cutting its tail would change
    // how every remaining byte decodes.
    for (std::size_t i = 0; i < stored.size(); ++i)
        out[i] = char(updateformat::DescriptionByte(std::uint8_t(stored[i]), stored.size() - i));
    return out;
}

void ParseRecords(std::string_view plain, const DescriptionEnvironment& environment,
    std::vector<UpdateRecord>& records)
{
    LineReader reader(plain);
    RecordBuilder builder(environment);
    std::string_view line;
    // Stores the record if it is valid and resets the builder either way, so nothing carries over.
    // With an empty builder it adds nothing, which makes the call after the loop harmless when the
    // text ends in an empty line.
    auto finish = [&] {
        UpdateRecord record;
        if (builder.Finish(record))
            records.push_back(std::move(record));
        builder.Reset();
    };
    // A run of line ends is one record end: an empty line ends the record only once.
    while (records.size() < kMaxRecords && reader.Next(line)) {
        if (Trim(line).empty()) {
            if (!builder.Empty())
                finish();
            continue;
        }
        // A semicolon counts only in the first column. Such lines, and those without "=", do not
        // reach the builder, so comments alone do not start a record.
        if (line.front() == ';')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string key(Trim(line.substr(0, equals)));
        std::string value(Trim(line.substr(equals + 1)));
        bool tooLong = false;
        // A trailing backslash joins the next line. DEPS gets a list separator in its place, so
        // "x\" followed by "y" becomes "x|y"; other keys get a space, which SplitList trims around
        // items. The joined line is taken as it is, even if empty or starting with a semicolon,
        // and a PATH ending in a backslash also continues.
        while (!value.empty() && value.back() == '\\') {
            value.back() = key == "DEPS" ? '|' : ' ';
            std::string_view next;
            if (!reader.Next(next))
                break;
            value += Trim(next);
            if (value.size() > kMaxLine) {
                tooLong = true;
                break;
            }
        }
        if (tooLong) {
            // Line is called only to mark the record as begun. With Invalidate alone, an empty
            // line could find the builder empty, skip the reset and leave the next record invalid.
            builder.Line(key, "");
            builder.Invalidate();
            continue;
        }
        builder.Line(key, value);
    }
    // The last record needs no empty line after it. The limit is tested again because the loop may
    // have ended by reaching it.
    if (records.size() < kMaxRecords)
        finish();
}

// For a newer or older version the version and own package are still filled in, but the records
// stay empty, as the body is read only for an equal version.
int ReadDescription(
    std::string_view bytes, const DescriptionEnvironment& environment, Description& out)
{
    out = {};
    if (bytes.size() > kMaxDescription)
        return kDescriptionMalformed;
    // The reader serves only the first line. From there on positions are counted in the raw bytes,
    // because the scrambled body may hold CR and LF values that are not line ends.
    LineReader reader(bytes);
    std::string_view first;
    if (!reader.Next(first) || !ParseVersion(first, out.version))
        return kDescriptionMalformed;
    // Line 2, after the line end of line 1 (a run of line ends is skipped).
    std::size_t at = first.size();
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos)
        end = bytes.size();
    if (end - at > updateformat::kMaxOwnPackageLine)
        return kDescriptionMalformed;
    out.ownPackage = bytes.substr(at, end - at);
    // Takes exactly one line end here, not a run as after the first line: whatever follows belongs
    // to the body, and dropping a byte of it would shift the decoding.
    if (end < bytes.size() && bytes[end] == '\r')
        ++end;
    if (end < bytes.size() && bytes[end] == '\n')
        ++end;
    // Both are packed versions, so integer order is version order. Neither mismatch reaches the
    // parser.
    if (out.version > environment.ownVersion)
        return kDescriptionNewerCenter;
    if (out.version < environment.ownVersion)
        return kDescriptionOlder;
    ParseRecords(UnscrambleBody(bytes.substr(end)), environment, out.records);
    return kDescriptionRead;
}

// Works in three steps: split off the subpath, turn the head into a list of paths, then keep those
// that exist. "$ORB5:bin" reads the product's InstDir and returns its "bin" folder. An unknown
// code or unreadable registry value gives an empty list.
std::vector<std::string> ResolvePathExpression(std::string_view expression, bool file)
{
    expression = Trim(expression);
    // ":subpath" (a colon at the second position is a drive's).
    std::string_view subpath;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        // Index 1 is passed over so that a drive colon does not split: in "C:\Tools:bin" the colon
        // at index 8 is used, giving "C:\Tools" and "bin".
        if (expression[i] == ':' && i != 1) {
            subpath = expression.substr(i + 1);
            expression = expression.substr(0, i);
            break;
        }
    }
    std::string value;
    if (expression.starts_with('$')) {
        const std::string_view code = expression.substr(1);
        if (EqualNoCase(code, "temp")) {
            char16_t buffer[1024] = {};
            const DWORD length = GetTempPathW(1023, buffer);
            // A length at or above the limit means the path did not fit, so the buffer is not
            // used.
            if (length == 0 || length >= 1023)
                return {};
            value = WideToUtf8(std::u16string_view(buffer, length));
        } else {
            const char* registryPath = nullptr;
            for (const auto& [name, path] : kProductTable)
                if (EqualNoCase(code, name))
                    registryPath = path;
            if (registryPath == nullptr || !ReadRegistryPath(registryPath, value))
                return {};
        }
    } else if (expression.starts_with('#')) {
        if (!ReadRegistryPath(expression.substr(1), value))
            return {};
    } else {
        value = expression;
    }
    std::vector<std::string> out;
    // A value may list several paths separated by semicolons, and the subpath is added to each.
    // Later items that do not exist are dropped, but a missing first item empties the result,
    // because callers treat the first folder as the main one.
    for (std::string item : SplitList(value, ';')) {
        while (item.size() > 1 && (item.back() == '\\' || item.back() == '/'))
            item.pop_back();
        if (!subpath.empty())
            item = Join(item, subpath);
        if (Exists(item, file))
            out.push_back(item);
        else if (out.empty())
            return {}; // the first item must exist
    }
    return out;
}

// The names are compared with SYST entries case-sensitively, so their spelling is part of the
// description format. An empty result means the system is not in the table, and only "win" entries
// then apply.
std::string RunningSystemName()
{
    OSVERSIONINFOW info {};
    // The structure size has to be set before the call, which uses it to tell which layout it was
    // given.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info))
        return {};
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (info.dwMajorVersion == 4 && info.dwMinorVersion == 0)
            return "win95";
        if (info.dwMajorVersion == 4 && info.dwMinorVersion == 10)
            return "win98";
        if (info.dwMajorVersion == 4 && info.dwMinorVersion == 90)
            return "winML";
        return {};
    }
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return {};
    if (info.dwMajorVersion <= 4)
        return "winNT";
    if (info.dwMajorVersion == 5)
        return info.dwMinorVersion == 0 ? "win2K"
            : info.dwMinorVersion == 1  ? "winXP"
            : info.dwMinorVersion == 2  ? "win03"
                                        : "";
    if (info.dwMajorVersion == 6)
        return "winVS";
    return {};
}

// One entry for each key with an InstDir, machine keys before user keys and without removing
// duplicates. A lookup that takes the first match, as the ID line does, therefore prefers the
// machine's entry.
std::vector<InstalledProduct> InstalledProducts()
{
    std::vector<InstalledProduct> out;
    ForEachProductKey([&](HKEY root, const std::u16string& key, const std::u16string& product,
                          const std::u16string& version) {
        std::string folder;
        if (!ReadRegistryText(root, key, u"InstDir", folder))
            return;
        InstalledProduct installed;
        std::string id;
        // The key name stands in when there is no ProductId value.
        installed.id = ReadRegistryText(root, key, u"ProductId", id) ? id : WideToUtf8(product);
        std::string language;
        // Anything but two ASCII letters leaves the language empty, and NAME_ and DESC_ then keep
        // their first text.
        if (ReadRegistryText(root, key, u"ActLang", language) && language.size() == 2
            && IsLetter(language[0]) && IsLetter(language[1]))
            installed.language = Lower(language);
        std::string name;
        if (!ReadRegistryText(root, key, u"DisplayName", name))
            name = WideToUtf8(product) + (version.empty() ? "" : " " + WideToUtf8(version));
        installed.name = name.substr(0, 127);
        installed.id = installed.id.substr(0, 11);
        out.push_back(installed);
    });
    return out;
}

// Infers languages from file names, looking exactly one level below each install folder: entries
// lying directly in the install folder are not examined.
std::vector<std::string> InstalledLanguages()
{
    std::vector<std::string> codes;
    ForEachProductKey(
        [&](HKEY root, const std::u16string& key, const std::u16string&, const std::u16string&) {
            std::string folders;
            if (!ReadRegistryText(root, key, u"InstDir", folders))
                return;
            for (std::string folder : SplitList(folders, ';')) {
                while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
                    folder.pop_back();
                ForEachName(folder + "/*", [&](const WIN32_FIND_DATAW& sub) {
                    const std::string subName = WideToUtf8(sub.cFileName);
                    // Reparse points are skipped, so links to folders elsewhere do not add their
                    // languages.
                    if (!(sub.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                        || (sub.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || subName == "."
                        || subName == "..")
                        return;
                    ForEachName(folder + "/" + subName + "/*", [&](const WIN32_FIND_DATAW& found) {
                        const std::string name = WideToUtf8(found.cFileName);
                        // Tries each underscore until one is followed by a code. In
                        // "my_file_de.dll" the first fails because "file" is followed by another
                        // underscore, and the second gives "de".
                        for (std::size_t i = name.find('_'); i != std::string::npos;
                             i = name.find('_', i + 1)) {
                            // True when exactly this many letters follow the underscore and then a
                            // dot or hyphen. The bounds are tested before each access, so a name
                            // ending right after the letters does not count.
                            auto letters = [&](std::size_t count) {
                                for (std::size_t k = 1; k <= count; ++k)
                                    if (i + k >= name.size() || !IsLetter(name[i + k]))
                                        return false;
                                return i + count + 1 < name.size()
                                    && (name[i + count + 1] == '.' || name[i + count + 1] == '-');
                            };
                            // Four letters are two codes: "setup_ende-1.cab" adds "en" and "de",
                            // while "help_en.hlp" fails here and adds "en" below.
                            if (letters(4)) {
                                AddCode(codes, name.substr(i + 1, 2));
                                AddCode(codes, name.substr(i + 3, 2));
                                break;
                            }
                            if (letters(2)) {
                                AddCode(codes, name.substr(i + 1, 2));
                                break;
                            }
                        }
                    });
                });
            }
        });
    return codes;
}

} // namespace orbund
