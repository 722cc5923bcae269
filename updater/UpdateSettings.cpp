/*
 * Keeps the settings in memory as a list of text entries filled from two registry roots, and picks
 * and loads a language file for the interface strings. Settings::Read must come first: it clears
 * the list, lets user values replace machine values, then fills in defaults marked as changed, so
 * that the next Write stores them. LanguageCandidates turns the settings and the user's country
 * into an ordered list of codes, which UiLanguage::Load tries one after another. String lookups go
 * to the loaded file first and fall back to the built-in table.
 */
#include "updater/UpdateSettings.h"

#include "engine/text/EngineText.h"

#include "platform/base/Locale.h"
#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "platform/proc/DesktopLaunch.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"
#include "platform/xdg/SpecialFolders.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace orbund {

namespace {

// Folds only A to Z. Bytes of multi-byte UTF-8 characters pass unchanged, so names match without
// regard to case for ASCII letters only.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Hands each usable text value under one root to the callback. A root whose key cannot be opened
// contributes nothing, which is not treated as an error.
void ReadRoot(HKEY root, const std::function<void(const std::string&, const std::string&)>& take)
{
    RegKeyOwner key;
    if (RegOpenKeyExW(root, kSettingsKey, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char16_t name[256] = {};
        // Counted in characters, and overwritten by the call with the real length, so it has to be
        // set again on each round, as does dataSize.
        DWORD nameSize = 255;
        char16_t data[1024] = {};
        // Counted in bytes and one character short of the buffer, so the zeroed last character
        // stays as a terminator: 2048 - 2 = 2046 bytes.
        DWORD dataSize = sizeof data - sizeof(char16_t);
        DWORD type = 0;
        const LSTATUS status = RegEnumValueW(
            key.Get(), i, name, &nameSize, nullptr, &type, reinterpret_cast<LPBYTE>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue; // too long for the buffer, or not text: skipped
        std::u16string_view text(data, dataSize / sizeof(char16_t));
        // Registry text may be stored with or without its terminator, so the view is cut at the
        // first NUL if there is one.
        text = text.substr(0, text.find(u'\0'));
        const std::string value = WideToUtf8(text);
        // With the terminator counted, 127 UTF-8 bytes still fit and 128 are skipped.
        if (value.size() + 1 > kMaxSettingBytes)
            continue;
        take(WideToUtf8(std::u16string_view(name, nameSize)), value);
    }
}

// Tests by really creating a file, since a folder's attributes do not tell whether this user may
// write there.
bool Writable(const std::string& folder)
{
    const std::u16string probe = Utf8ToWide(folder + "/.orbund-probe");
    const HANDLE file = CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The file was opened without sharing, so it has to be closed before it can be deleted.
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    return true;
}

bool MakeFolder(const std::string& folder)
{
    // Creates the path level by level: "/a/b" gives "/a", then "/a/b". The search starts at 1 so
    // that a leading slash does not yield an empty first level. Results are ignored because
    // existing levels fail too; the attribute check afterwards decides.
    for (std::size_t cut = folder.find('/', 1);; cut = folder.find('/', cut + 1)) {
        CreateDirectoryW(Utf8ToWide(folder.substr(0, cut)).c_str(), nullptr);
        if (cut == std::string::npos)
            break;
    }
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string LangFile(const std::string& programFolder, const std::string& code)
{
    return programFolder + "/lang/Orbund-" + code + ".lng";
}

std::string EnginePath(const std::string& path)
{
    return EngineTextFromWide(Utf8ToWide(path), 4096);
}

std::u16string Decode(const std::string& engineText)
{
    // Reserves one wide character per byte plus one for the terminator; the returned end pointer
    // then gives the real length.
    std::u16string out(engineText.size() + 1, u'\0');
    const char16_t* end
        = TextToWide(engineText.c_str(), out.data(), out.data() + out.size(), kTextToWideReturnEnd);
    out.resize(std::size_t(end - out.data()));
    return out;
}

struct BuiltIn {
    int id;
    const char16_t* text;
};

// The ids are the same ones String looks up in the language file, so a new text needs one id for
// both places.
constexpr BuiltIn kBuiltIn[] = {
    {1, u"OK"},
    {2, u"Cancel"},
    {201, u"Check for updates"},
    {202, u"Settings..."},
    {203, u"Exit"},
    {204, u"About"},
    {32780, u"Information"},
    {32781, u"Error"},
    {32786, u"No updates are available for the installed products."},
    {32790, u"The update was installed."},
    {32792, u"The update could not be installed; nothing was changed."},
    {32793, u"The folder with the update files cannot be used."},
    {32794, u"There is nothing to download."},
    {32795, u"The update could not be downloaded."},
    {32796, u"Downloading the update..."},
    {32797, u"Installing the update..."},
    {32798, u"Please close these programs first:"},
    {32799, u"The update server could not be reached."},
    {32800, u"The update description is damaged or incomplete."},
    {32801, u"An update file could not be verified and was not installed."},
    {32802, u"No update server is configured."},
    {32803, kNoFolderChooserText},
    {32804, u"Several update files could not be verified and were not installed."},
};

} // namespace

// Replaces an entry whose name matches in any case, keeping its first spelling, or appends a new
// one. A changed mark is never cleared here, so an unsaved change survives a later store.
void Settings::Store(std::string_view name, std::string_view value, bool changed)
{
    for (Entry& entry : m_entries) {
        if (Lower(entry.name) == Lower(name)) {
            entry.value = value;
            entry.changed = entry.changed || changed;
            return;
        }
    }
    // A full list still accepts new values for known names, but drops new names without notice.
    if (m_entries.size() < kMaxSettings)
        m_entries.push_back({std::string(name), std::string(value), changed});
}

void Settings::Read(const std::string& programFolder)
{
    m_entries.clear();
    // The order matters: the later root replaces the values of the earlier one.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        ReadRoot(root,
            [&](const std::string& name, const std::string& value) { Store(name, value, false); });
    if (!Get("DirDown") || Get("DirDown")->empty())
        Store("DirDown", DefaultDownloadFolder(programFolder), true);
    // Zero stands for missing, not a number, or a stored 0. All three become 15 = 1 + 2 + 4 + 8,
    // every option on. A choice with the other options off survives only because kOptionSaved
    // makes it 1.
    if (GetNumber("Options") == 0)
        Store("Options", "15", true);
    if (!Get("NextChk"))
        Store("NextChk", "0", true);
}

bool Settings::Write()
{
    RegKeyOwner key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE,
            nullptr, key.Out(), nullptr)
        != ERROR_SUCCESS)
        return false;
    // One failed value does not stop the others. It keeps its changed mark, so the next Write
    // tries it again.
    bool good = true;
    for (Entry& entry : m_entries) {
        if (!entry.changed)
            continue;
        const std::u16string name = Utf8ToWide(entry.name);
        const std::u16string value = Utf8ToWide(entry.value);
        if (RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ,
                reinterpret_cast<const BYTE*>(value.c_str()),
                DWORD((value.size() + 1) * sizeof(char16_t)))
            != ERROR_SUCCESS) {
            good = false;
            continue;
        }
        entry.changed = false;
    }
    return good;
}

std::optional<std::string> Settings::Get(std::string_view name) const
{
    for (const Entry& entry : m_entries)
        if (Lower(entry.name) == Lower(name))
            return entry.value;
    return std::nullopt;
}

// An empty value, a leading space or plus sign, trailing text such as "12x", and a number out of
// range all give 0; a minus sign is accepted.
long long Settings::GetNumber(std::string_view name) const
{
    const std::optional<std::string> value = Get(name);
    long long number = 0;
    if (!value)
        return 0;
    const char* end = value->data() + value->size();
    const auto [last, error] = std::from_chars(value->data(), end, number);
    // Only a whole number counts: one followed by anything else is as bad as none.
    return error == std::errc {} && last == end ? number : 0;
}

// A value over the limit is ignored and the old one stays; the caller is not told.
void Settings::Set(std::string_view name, std::string_view value)
{
    if (value.size() + 1 <= kMaxSettingBytes)
        Store(name, value, true);
}

void Settings::SetNumber(std::string_view name, long long value)
{
    Set(name, std::to_string(value));
}

std::string DefaultDownloadFolder(const std::string& programFolder)
{
    const std::string beside = programFolder + "/updates";
    // An existing folder may still be read-only, so both tests are needed before it is chosen.
    if (MakeFolder(beside) && Writable(beside))
        return beside;
    const std::string cache = XdgCacheHome() + "/kelvor/updates";
    MakeFolder(cache);
    return cache;
}

std::string LanguageOfCountry(int country)
{
    // These codes are the ones used in the language file names, not ISO codes: 49, 43 and 41 all
    // give "ge".
    static constexpr std::pair<int, const char*> kCountries[] = {
        {420, "cz"},
        {421, "sk"},
        {48, "pl"},
        {2, "en"},
        {1, "en"},
        {44, "en"},
        {61, "en"},
        {49, "ge"},
        {43, "ge"},
        {41, "ge"},
        {32, "fr"},
        {33, "fr"},
        {33, "fr"},
        {54, "sp"},
        {52, "sp"},
        {34, "sp"},
        {39, "it"},
        {351, "pt"},
        {55, "pt"},
        {7, "ru"},
        {359, "bg"},
        {36, "hu"},
        {40, "ro"},
    };
    for (const auto& [number, code] : kCountries)
        if (number == country)
            return code;
    return {};
}

std::vector<std::string> LanguageCandidates(const Settings& settings)
{
    std::vector<std::string> out;
    const std::optional<std::string> active = settings.Get("ActLang");
    // Other lengths cannot match a file that AvailableLanguages would list. With "CZ" stored and
    // country 49 the result is cz, ge, en.
    if (active && active->size() == 2)
        out.push_back(Lower(*active));
    char16_t digits[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, digits, 16) > 0) {
        int country = 0;
        // Stops at the first character that is not a digit, including the terminator: "49" gives
        // 4, then 4 * 10 + 9 = 49.
        for (const char16_t* p = digits; *p >= u'0' && *p <= u'9'; ++p)
            country = country * 10 + (*p - u'0');
        const std::string code = LanguageOfCountry(country);
        if (!code.empty() && std::find(out.begin(), out.end(), code) == out.end())
            out.push_back(code);
    }
    if (std::find(out.begin(), out.end(), "en") == out.end())
        out.push_back("en");
    return out;
}

bool UiLanguage::LoadCode(const std::string& programFolder, const std::string& code)
{
    // Loads into a local object, so a failure leaves the current strings and code untouched and
    // still matching each other.
    LanguageStrings loaded;
    if (LoadLanguageFile(loaded, EnginePath(LangFile(programFolder, code)).c_str()) != 0)
        return false;
    m_strings = std::move(loaded);
    m_code = code;
    return true;
}

std::string UiLanguage::Load(
    const std::string& programFolder, const std::vector<std::string>& candidates)
{
    for (const std::string& code : candidates)
        if (LoadCode(programFolder, code))
            return m_code;
    // Last resort: goes through the files present until one loads, not just the first.
    for (const LanguageFile& file : AvailableLanguages(programFolder, ""))
        if (LoadCode(programFolder, file.code))
            return m_code;
    return {};
}

std::u16string UiLanguage::String(int id) const
{
    for (const LanguageEntry& entry : m_strings.tables[2]) {
        if (entry.first != id)
            continue;
        const std::u16string text = Decode(entry.text);
        if (!text.empty())
            return text;
        // The first entry with this id decides. If its text is empty, the built-in text is used
        // instead.
        break;
    }
    const char16_t* builtIn = BuiltInString(id);
    return builtIn ? builtIn : u"";
}

std::optional<std::u16string> UiLanguage::DialogText(int dialog, int control) const
{
    // Here the entry's first number is the control and its second the dialog, the reverse of the
    // parameters. Unlike String, an empty text is returned as it is.
    for (const LanguageEntry& entry : m_strings.tables[0]) {
        if (entry.first != control || entry.second != dialog)
            continue;
        return Decode(entry.text);
    }
    return std::nullopt;
}

std::vector<LanguageFile> AvailableLanguages(
    const std::string& programFolder, const std::string& active)
{
    std::vector<LanguageFile> out;
    WIN32_FIND_DATAW found {};
    const HANDLE find
        = FindFirstFileW(Utf8ToWide(programFolder + "/lang/Orbund-*.lng").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    do {
        const std::string name = WideToUtf8(found.cFileName);
        // Only two-byte codes pass: "Orbund-eng.lng" has 14 bytes, not 13. The continue still runs
        // the loop condition, so the search moves on.
        if (name.size() != std::string("Orbund-xx.lng").size())
            continue;
        LanguageFile file;
        file.code = Lower(name.substr(7, 2));
        char16_t title[128] = {};
        if (TextLanguageTitle(title, 128, EnginePath(programFolder + "/lang/" + name).c_str()) != 1)
            continue;
        file.name = title;
        out.push_back(file);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    // The codes in the list are lower case and compared exactly, so the active code must be lower
    // case as well.
    const auto activeFile
        = std::find_if(out.begin(), out.end(), [&](const auto& f) { return f.code == active; });
    if (activeFile != out.end())
        std::rotate(out.begin(), activeFile, activeFile + 1);
    return out;
}

// The text is static, so the caller must not free it.
const char16_t* BuiltInString(int id)
{
    for (const BuiltIn& row : kBuiltIn)
        if (row.id == id)
            return row.text;
    return nullptr;
}

} // namespace orbund
