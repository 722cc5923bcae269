#pragma once
// The update center's settings (registry key "SOFTWARE\Kelvor\ORBUND" of HKEY_LOCAL_MACHINE, then
// HKEY_CURRENT_USER, written to HKEY_CURRENT_USER), its user-interface strings with their built-in
// texts, and the language files "Orbund-<code>.lng" in the folder "lang" beside the program.

#include "engine/files/LanguageStrings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbund {

inline constexpr const char16_t* kSettingsKey = u"SOFTWARE\\Kelvor\\ORBUND";
inline constexpr std::size_t kMaxSettings = 127; // the table's 128th row is its empty end
inline constexpr std::size_t kMaxSettingBytes = 128; // with the terminating NUL

// Option bits.
enum Options : int {
    kOptionSaved = 1,
    kOptionAutomatic = 2,
    kOptionInternet = 4,
    kOptionDeletePackage = 8
};

class Settings {
public:
    // Reads every value (HKLM, then HKCU replacing), then applies the defaults; the default
    // download folder is created when missing.
    void Read(const std::string& programFolder);
    // Stores every changed entry in HKEY_CURRENT_USER (the key made level by level); false when
    // the key or a value cannot be written.
    bool Write();

    std::optional<std::string> Get(std::string_view name) const;
    long long GetNumber(std::string_view name) const; // 0 when missing or not a number
    void Set(std::string_view name, std::string_view value);
    void SetNumber(std::string_view name, long long value);

    std::string DownloadFolder() const { return Get("DirDown").value_or(""); }
    int OptionBits() const { return int(GetNumber("Options")); }

private:
    struct Entry {
        std::string name;
        std::string value;
        bool changed = false;
    };
    void Store(std::string_view name, std::string_view value, bool changed);

    std::vector<Entry> m_entries;
};

// The default download folder: "updates" in the program folder when it exists and is writable or
// can be made, else "kelvor/updates" in the user's cache folder (made when missing).
std::string DefaultDownloadFolder(const std::string& programFolder);

// The language code of a country number (the telephone code), or empty.
std::string LanguageOfCountry(int country);

// The language candidates in order: "ActLang" when set, the user's country's language, "en".
std::vector<std::string> LanguageCandidates(const Settings& settings);

// The loaded language and the UI strings.
class UiLanguage {
public:
    // Tries each candidate's file, then the first "Orbund-*.lng"; the built-in texts stand when
    // none loads. Returns the code loaded, or empty.
    std::string Load(const std::string& programFolder, const std::vector<std::string>& candidates);
    // Loads one code's file; false (the old file kept) when it does not load.
    bool LoadCode(const std::string& programFolder, const std::string& code);

    const std::string& Code() const { return m_code; }
    // The string of an id (the language file's, else the built-in text, else empty).
    std::u16string String(int id) const;
    // A dialog's control text from the language file (control 0: the caption), or nothing.
    std::optional<std::u16string> DialogText(int dialog, int control) const;

private:
    LanguageStrings m_strings;
    std::string m_code;
};

struct LanguageFile {
    std::string code;
    std::u16string name;
};
// The language files present, the active language's first.
std::vector<LanguageFile> AvailableLanguages(
    const std::string& programFolder, const std::string& active);

// The built-in text of an id, or nullptr.
const char16_t* BuiltInString(int id);

} // namespace orbund
