/*
 * Keeps the loaded interface languages, each a pack of strings, help, views and morphology
 * strings, and the keyboard layouts. Packs sit in a fixed number of places and are reference
 * counted; one place is current, and the help functions read from it. DocOpenLanguage must come
 * first, because it sets the file name pattern that loading and listing depend on.
 * DocSwitchLanguage then moves from one pack to another and stores the choice in "ActLang". File
 * indexes are positions in a fresh scan of the language folder, so they hold only while its files
 * stay the same.
 */
#include "engine/doc/LanguagePacks.h"

#include "engine/EngineReset.h"
#include "engine/dict/DescriptionFile.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/InstalledFiles.h"
#include "engine/doc/FolderSettings.h"
#include "engine/doc/SettingsTable.h"
#include "engine/files/LdFormat.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

inline constexpr char kLanguageFolder[] = "lang";
inline constexpr char kMorphologyFolder[] = "morf";
inline constexpr char kMorphologyPattern[] = "morf-??";
inline constexpr char kStringsExtension[] = ".lng";
inline constexpr char kHelpExtension[] = ".hlp";
inline constexpr char kKeyboardExtension[] = ".kbd";
inline constexpr char kViewsExtension[] = ".ddf";
inline constexpr std::uint32_t kHelpOpenFlags = kLdOpenDirectTable | kLdOpenOffsetsInMemory;
inline constexpr std::size_t kFolderListSize = 8192;

// All state of the module. `current` is a place in `packs` or -1, and `interfaceCode` is a
// separate copy of the code, so it outlasts the pack it came from.
struct LanguageState {
    std::array<std::unique_ptr<LanguagePack>, kLanguagePackPlaces> packs;
    int current = -1;
    std::string pattern;
    char interfaceCode[kLanguageCodeSize] = {};
    KeyboardSet keyboards;
};

LanguageState g_languages;

void ResetLanguages()
{
    // Reference counts are ignored here: each help container is closed, then the assignment below
    // destroys the packs.
    for (auto& pack : g_languages.packs) {
        if (pack)
            LdClose(pack->help);
    }
    TextKbdFree(g_languages.keyboards);
    g_languages = LanguageState {};
}

// Registers the reset during static initialisation, so no start-up call is needed. The variable
// exists for its initialiser; its value is not used.
const bool kResetRegistered = [] {
    EngineRegisterReset(&ResetLanguages);
    return true;
}();

bool IsLanguageCode(const char* code)
{
    return code && code[0] && code[1] && !code[2];
}

void FreePack(int place)
{
    std::unique_ptr<LanguagePack>& pack = g_languages.packs[place];
    LdClose(pack->help);
    pack.reset();
}

void Release(int place)
{
    // Place -1 is accepted, so releasing when no language is current does nothing.
    if (place < 0 || !g_languages.packs[place])
        return;
    if (--g_languages.packs[place]->references <= 0)
        FreePack(place);
}

int FindPack(const char* code)
{
    for (int place = 0; place < kLanguagePackPlaces; ++place) {
        const LanguagePack* pack = g_languages.packs[place].get();
        if (pack && std::strcmp(pack->code, code) == 0)
            return place;
    }
    return -1;
}

// A new pack of that language in the first free place: -1 when there is none or its strings do
// not load. The help and the morphology strings are optional.
int LoadPack(const char* code)
{
    int place = 0;
    while (place < kLanguagePackPlaces && g_languages.packs[place])
        ++place;
    if (place == kLanguagePackPlaces)
        return -1;
    const char* pattern = g_languages.pattern.c_str();
    std::array<char, kLanguageFileNameSize> path {};
    if (!DocLangFilePath(path, code, kLanguageFolder, pattern, kStringsExtension))
        return -1;
    // The pack stays local until it is complete. When its strings do not load, it is destroyed on
    // return and the place remains free.
    auto pack = std::make_unique<LanguagePack>();
    if (LoadLanguageFile(pack->strings, path.data()) != 0)
        return -1;
    // The code is known to be two characters and a zero by now, since DocLangFilePath above fails
    // for anything else.
    std::memcpy(pack->code, code, kLanguageCodeSize);
    pack->references = 1;
    if (DocLangFilePath(path, code, kLanguageFolder, pattern, kHelpExtension))
        LdOpen(pack->help, path.data(), kHelpOpenFlags);
    HistCommand(0, kHistReset, pack->helpHistory);
    if (DocLangFilePath(path, code, kLanguageFolder, pattern, kViewsExtension))
        LoadDescriptionFile(path.data(), pack->views);
    if (DocLangFilePath(path, code, kMorphologyFolder, kMorphologyPattern, kStringsExtension))
        LoadLanguageFile(pack->morphologyStrings, path.data());
    g_languages.packs[place] = std::move(pack);
    return place;
}

// The place must hold a pack. References are left alone: the caller has already taken one for the
// new pack and deals with the old one itself.
void MakeCurrent(int place)
{
    g_languages.current = place;
    std::memcpy(g_languages.interfaceCode, g_languages.packs[place]->code, kLanguageCodeSize);
    // The names of dictionaries are shown in the interface language.
    EngineConfig& config = DictEngineConfig();
    TextStrCopy(config.uiLanguage, sizeof config.uiLanguage, g_languages.interfaceCode);
}

// The names of the ".lng" files of "lang" that match the pattern, in name order.
std::vector<std::string> LanguageFiles()
{
    // Without the folder the result is empty, which callers see as no languages rather than as an
    // error.
    std::array<char, 256> folder {};
    if (!DocGetBinSubdir(folder, kLanguageFolder) || !folder[0])
        return {};
    std::vector<char> list(kFolderListSize);
    DictScanFolder(list.data(), nullptr, folder.data(), g_languages.pattern.c_str(),
        kStringsExtension, 0, list.data() + list.size(), 0);
    std::vector<std::string> names;
    for (const char* name = list.data(); *name; name += std::strlen(name) + 1)
        names.emplace_back(name);
    return names;
}

// Null when no pack is current or its help file did not open. A result that is not null therefore
// also proves that the current pack exists, which the help functions rely on when they use it
// unchecked.
const LdContainer* CurrentHelp()
{
    const LanguagePack* pack = DocLanguagePack(g_languages.current);
    return pack && pack->help.errorCode == kLdOpenOk ? &pack->help : nullptr;
}

} // namespace

bool DocLangFilePath(std::span<char> out, const char* code, const char* folder, const char* pattern,
    const char* extension)
{
    if (out.empty())
        return false;
    // From here on a failure leaves an empty path in `out`, never half a name.
    out[0] = 0;
    if (!IsLanguageCode(code) || !pattern || !extension)
        return false;
    std::string name = std::string(pattern) + extension;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < 2)
        return false;
    name[dot - 2] = code[0];
    name[dot - 1] = code[1];
    std::array<char, kLanguageFileNameSize> path {};
    if (!DocGetBinSubdir(path, folder) || !path[0])
        return false;
    const std::string full = path.data() + name;
    if (full.size() >= out.size())
        return false;
    std::memcpy(out.data(), full.c_str(), full.size() + 1);
    return true;
}

// An unset or empty "ActLang" means "en", but a setting that is not two characters long fails
// without falling back. Each successful call takes one reference, also when the pack is already
// loaded, and does not release the pack that was current before. On failure the current language
// stays, though the pattern is already replaced.
int DocOpenLanguage(const char* pattern)
{
    g_languages.pattern = pattern ? pattern : "";
    const char* setting = DocConfigGet("ActLang", 0);
    const char* code = setting && *setting ? setting : "en";
    if (!IsLanguageCode(code))
        return -1;
    int place = FindPack(code);
    if (place >= 0) {
        ++g_languages.packs[place]->references;
    } else {
        place = LoadPack(code);
        if (place < 0)
            return -1;
    }
    MakeCurrent(place);
    return place;
}

void DocCloseLanguage()
{
    // Gives back one reference, so the pack stays loaded if others remain. With `current` at -1
    // afterwards, a second close does nothing; the interface code keeps its last value.
    Release(g_languages.current);
    g_languages.current = -1;
}

bool DocSwitchLanguage(int fileIndex)
{
    std::array<char, kLanguageCodeSize> code {};
    const LanguagePack* current = DocLanguagePack(g_languages.current);
    if (!current || !DocGetLanguageCode(fileIndex, code)
        || std::strcmp(code.data(), current->code) == 0)
        return false;
    // The new pack is found or loaded before the old one is released, so a failed load leaves the
    // current language in use. It also means that a free place is needed for a language not yet
    // loaded, even though the old one may be about to go.
    int place = FindPack(code.data());
    if (place >= 0) {
        ++g_languages.packs[place]->references;
    } else {
        place = LoadPack(code.data());
        if (place < 0)
            return false;
    }
    Release(g_languages.current);
    // A pack that was already loaded may hold topics from earlier use, so its help history starts
    // afresh.
    HistCommand(0, kHistReset, g_languages.packs[place]->helpHistory);
    MakeCurrent(place);
    // The stored code is what the next DocOpenLanguage reads.
    DocConfigSet("ActLang", 0, code.data());
    return true;
}

bool DocGetLanguageCode(int fileIndex, std::span<char> out)
{
    if (out.size() < kLanguageCodeSize)
        return false;
    out[0] = 0;
    const std::vector<std::string> files = LanguageFiles();
    if (fileIndex < 0 || static_cast<std::size_t>(fileIndex) >= files.size())
        return false;
    const std::string& name = files[static_cast<std::size_t>(fileIndex)];
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < 2)
        return false;
    // The code is taken from the file name, from the same two positions before the dot that
    // DocLangFilePath fills in.
    out[0] = name[dot - 2];
    out[1] = name[dot - 1];
    out[2] = 0;
    return true;
}

int DocFindLanguageCode(const char* code)
{
    if (!IsLanguageCode(code))
        return -1;
    const int count = static_cast<int>(LanguageFiles().size());
    // Each round scans the folder again through DocGetLanguageCode, so the cost grows with the
    // number of languages.
    for (int index = 0; index < count; ++index) {
        std::array<char, kLanguageCodeSize> fileCode {};
        if (DocGetLanguageCode(index, fileCode) && std::strcmp(fileCode.data(), code) == 0)
            return index;
    }
    return -1;
}

int DocListLanguages(int packIndex, std::span<char16_t> out)
{
    if (out.empty())
        return -1;
    const LanguagePack* pack = DocLanguagePack(packIndex);
    std::array<char, 256> folder {};
    // The result needs no check: without the folder LanguageFiles returns no names and the loop
    // does not run.
    DocGetBinSubdir(folder, kLanguageFolder);
    int found = -1;
    std::size_t at = 0;
    const std::vector<std::string> files = LanguageFiles();
    for (std::size_t index = 0; index < files.size(); ++index) {
        const std::string& name = files[index];
        const std::size_t dot = name.rfind('.');
        if (pack && dot != std::string::npos && dot >= 2 && name[dot - 2] == pack->code[0]
            && name[dot - 1] == pack->code[1])
            found = static_cast<int>(index);
        std::array<char16_t, 256> title {};
        TextLanguageTitle(title.data(), title.size(), (folder.data() + name).c_str());
        if (!title[0] && dot != std::string::npos && dot >= 2) {
            // An empty name would end the list: a file without a readable title shows its code.
            title[0] = static_cast<unsigned char>(name[dot - 2]);
            title[1] = static_cast<unsigned char>(name[dot - 1]);
        }
        const std::size_t length = std::char_traits<char16_t>::length(title.data());
        // The 2 stands for the title's zero and the one that ends the list. With 8 places free at
        // the start, a title of 6 characters fits exactly: its zero goes to position 6 and the end
        // of the list to 7.
        if (at + length + 2 > out.size())
            continue; // the list keeps room for its end
        std::copy_n(title.data(), length + 1, out.data() + at);
        at += length + 1;
    }
    out[at] = 0;
    return found;
}

int DocCurrentLanguage()
{
    return g_languages.current;
}

LanguagePack* DocLanguagePack(int place)
{
    if (place < 0 || place >= kLanguagePackPlaces)
        return nullptr;
    return g_languages.packs[place].get();
}

const char* DocInterfaceLanguage()
{
    return g_languages.interfaceCode;
}

std::uint32_t DocFindHelpTopic(int topic)
{
    LanguagePack* pack = DocLanguagePack(g_languages.current);
    if (!CurrentHelp())
        return 0;
    // Topics are entries named by number in the help file, so topic 12 is looked up as "#12". Of
    // several items found the first is returned, and 0 means none.
    std::string key = "#";
    key += std::to_string(topic);
    std::array<std::uint32_t, kLdMaxItemsFound> items {};
    if (LdFindEntry(key.c_str(), pack->help, 0, items, nullptr) <= 0)
        return 0;
    return items[0];
}

int DocReadHelpItem(std::uint32_t item, std::span<std::uint8_t> out, std::size_t* length)
{
    if (length)
        *length = 0;
    LanguagePack* pack = DocLanguagePack(g_languages.current);
    if (!CurrentHelp() || out.empty())
        return 0;
    std::uint8_t kind = 0;
    std::size_t itemLength = 0;
    // At most kHelpItemMax bytes are read, however large the caller's buffer is.
    const std::size_t size = std::min(out.size(), kHelpItemMax);
    const bool read = LdReadEntry(item, pack->help, &kind, out.first(size), &itemLength);
    if (length)
        *length = itemLength;
    // The result is the item's kind, with 0 for a failed read. An item of kind 0 would look the
    // same as a failure.
    return read ? kind : 0;
}

int DocLoadKeyboards()
{
    return DocLoadKeyboards(g_languages.keyboards);
}

int DocLoadKeyboards(KeyboardSet& set)
{
    // Emptying the set first makes a second load replace the layouts instead of adding to them; if
    // the folder is missing, the set stays empty.
    TextKbdFree(set);
    std::array<char, 256> folder {};
    if (!DocGetBinSubdir(folder, kLanguageFolder) || !folder[0])
        return 0;
    std::vector<char> list(kFolderListSize);
    DictScanFolder(list.data(), nullptr, folder.data(), "*", kKeyboardExtension, 0,
        list.data() + list.size(), 0);
    for (const char* name = list.data(); *name; name += std::strlen(name) + 1)
        LoadKeyboardFile(set, (folder.data() + std::string(name)).c_str());
    // Counts the layouts in the set, not the files read.
    return static_cast<int>(set.layouts.size());
}

KeyboardSet& DocKeyboards()
{
    return g_languages.keyboards;
}
