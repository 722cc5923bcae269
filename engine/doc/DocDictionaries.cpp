/*
 * Turns the stored "Dict" rows and the folders on disk into an open dictionary set, and writes
 * user dictionaries and rows back. Opening runs in a fixed order: the folder lists go into the
 * shared engine configuration, the engine is opened from a scan of those folders, the rows are
 * completed, and the active row becomes the open set. Its index is kept in the context of the
 * options; saving and closing find the set again through it, and -1 there stands for no open set.
 * The functions on set specifications work on the rows and need the folder lists built before they
 * look up files.
 */
#include "engine/doc/DocDictionaries.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/InstalledFiles.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/FolderSettings.h"
#include "engine/doc/SettingsTable.h"
#include "engine/doc/UserItems.h"
#include "engine/files/DataFile.h"
#include "engine/search/UserSlots.h"
#include "engine/text/EngineText.h"
#include "engine/user/UserDictionary.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/ListingScope.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// Rows may be filled from the entries of a built set list, so one row's text gets as much room as
// such a whole list.
inline constexpr std::size_t kSpecTextSize = kDictSetListSize;
// The numbered names tried in one folder for a copy of unsaved changes.
inline constexpr int kKeptCopyNumbers = 99;
inline constexpr const char16_t* kShellFoldersKey
    = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The item count alone does not tell whether anything is left: a deleted item keeps its number and
// only carries a flag. Item numbers start at 1.
bool HasLiveItems(const UserDictionary& dictionary)
{
    for (std::uint32_t number = 1; number <= dictionary.ItemCount(); ++number) {
        if (!(dictionary.Item(number)->flags & kUserItemDeleted))
            return true;
    }
    return false;
}

// Decimal digits have the same codes in UTF-16, so widening them one by one is enough.
std::u16string NumberText(int number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// `first` (a ";"-list) followed by the names of `extra` it does not hold, as a folder list.
void FolderList(char (&out)[kDictFolderSize], const char* first, const char* extra)
{
    // The buffers belong to the engine configuration and are filled anew at each opening; clearing
    // them whole keeps the tail of a longer earlier list from staying behind the new one's end.
    std::memset(out, 0, sizeof out);
    TextStrCopy(out, sizeof out, first ? first : "");
    DirListMerge(out, extra);
}

// All lookups share one scratch buffer, and a returned pointer may lie in it, so each result is
// copied into the configuration before the next lookup writes there.
void BuildFolderLists(const char* extraData, const char* extraSound)
{
    EngineConfig& config = DictEngineConfig();
    std::array<char, kDictFolderSize> folder {};
    FolderList(config.dataFolders, DocGetBinSubdir(folder, "data"), extraData);
    FolderList(config.morphologyFolder, DocGetBinSubdir(folder, "morf"), nullptr);
    const char* sound = DocConfigGetDir("DirWbx", folder);
    if (!sound || !*sound)
        sound = DocGetBinSubdir(folder, "audio");
    FolderList(config.audioFolder, sound, extraSound);
    FolderList(config.userFolder, DocConfigGetDir("DirUsr", folder), nullptr);
}

// The installed set descriptions as the engine's ";"-separated list of kind-prefixed names.
std::string InstalledList()
{
    const EngineConfig& config = DictEngineConfig();
    std::array<char, kInstalledListSize> found {};
    DictScanInstalled(config.dataFolders, config.userFolder, found.data());
    std::string list;
    // The scan gives zero-separated names ended by an empty one: "a", "b", "" becomes "a;b", and a
    // scan that finds nothing gives an empty string.
    for (const char* name = found.data(); *name; name += std::strlen(name) + 1) {
        if (!list.empty())
            list += ';';
        list += name;
    }
    return list;
}

// Appends the sets found on disk for language pairs that no row holds yet, after the user's own.
void CompleteSetRows(DocOptions& options)
{
    std::string given;
    // The stored count is not relied on: a negative one counts as no rows and one above the
    // table's size is cut to it.
    const int count = std::clamp(options.setCount, 0, kConfigListRows);
    for (int index = 0; index < count; ++index) {
        const char* row = DocConfigGet("Dict", index);
        given += row ? row : "";
        given += '\0';
    }
    // Each row brought its own zero; this further one is the empty name that ends the list.
    given += '\0';
    std::array<char, kDictSetListSize> found {};
    DictBuildSetList(given.c_str(), DocConfigGet("ActLang", 0), found.data());
    int rows = count;
    // With 3 rows given and 2 specifications found, these go to rows 3 and 4 and the count becomes
    // 5. What is found beyond the last row of the table is dropped.
    for (const char* spec = found.data(); *spec && rows < kConfigListRows;
         spec += std::strlen(spec) + 1)
        DocConfigSet("Dict", rows++, spec);
    options.setCount = rows;
    // Checked against the grown count, so an index that points at a row appended just now stays
    // valid.
    if (options.activeSet < 0 || options.activeSet >= rows)
        options.activeSet = 0;
    // An active set whose dictionaries are none of them installed would open empty: the first
    // set that has one opens instead (the rows stay as they are).
    if (DictSetSpecData(DocConfigGet("Dict", options.activeSet)) != SetSpecData::NoneFound)
        return;
    // When no row has its data installed, the loop changes nothing and the active set is tried as
    // it is.
    for (int index = 0; index < rows; ++index) {
        if (DictSetSpecData(DocConfigGet("Dict", index)) == SetSpecData::Found) {
            options.activeSet = index;
            return;
        }
    }
}

// The whole context is replaced first, which drops everything kept from the former set; the index,
// the search settings and the two history rings must therefore be set up after that assignment.
// The full-text bits are derived from the mask once and stored in both the options and the
// context.
void ResetContext(DocOptions& options, int setIndex)
{
    DictContext& context = options.context;
    context = DictContext {};
    context.setIndex = setIndex;
    context.searchFlags = options.findMask | kSearchFlagsAdded;
    options.fullTextBits = FullTextBitsOfMask(options.fullMask);
    context.fullTextBits = options.fullTextBits;
    HistCommand(0, kHistReset, context.rings[0]);
    HistCommand(0, kHistReset, context.rings[1]);
}

} // namespace

bool DocOpenDictionaries(DocOptions& options, const char* extraData, const char* extraSound)
{
    // The engine's opening and the set's each search the data folders for their files and
    // probe them for optional ones: one scope over both reads each folder once. (An opening
    // only reads: its searches can take the scope's listings.)
    const FsListingScope listings(FsListingScope::Searches::FromListings);
    // Has to come first: the scan for installed sets and the search for a set's files both read
    // these lists from the configuration.
    BuildFolderLists(extraData, extraSound);
    // With a set still open only that set is closed; the engine stays open with the set list and
    // interface language it has. A newly installed description therefore does not enter that list
    // through this path.
    if (DictGetSet(options.context.setIndex)) {
        DictCloseSet(options.context.setIndex);
    } else {
        const char* language = DocConfigGet("ActLang", 0);
        TextStrCopy(DictEngineConfig().uiLanguage, sizeof DictEngineConfig().uiLanguage,
            language && *language ? language : "en");
        DictOpen(InstalledList().c_str(), nullptr);
    }
    // Cleared before the new set is tried, so that a failure below cannot leave the index of the
    // closed set behind.
    options.context.setIndex = -1;
    CompleteSetRows(options);
    // Read only after the rows are completed, as that step may choose another active set. A
    // missing row counts as a set that does not open.
    const char* spec = DocConfigGet("Dict", options.activeSet);
    const int setIndex = spec ? DictOpenSet(spec, nullptr) : -1;
    if (setIndex < 0)
        return false;
    // The reset replaces the context, so the merge options have to be applied after it or they
    // would be lost.
    ResetContext(options, setIndex);
    UsrSetMergeOptions(options.context, options.relationPattern);
    return true;
}

// A failed save is only reported and the set is closed all the same. To get the changes into a
// copy, DocSaveUserDictionaries has to run before this, while the context still names the set.
bool DocCloseDictionaries(DocOptions& options)
{
    bool saved = true;
    DictionarySet* set = DictGetSet(options.context.setIndex);
    if (set)
        saved = UsrSaveSetDictionaries(*set);
    if (set)
        DictCloseSet(options.context.setIndex);
    options.context.setIndex = -1;
    // The engine is shared by all open sets, so it is closed only when no set index is in use any
    // more. DictClose is repeated until the engine reports itself closed.
    bool anyOpen = false;
    for (int index = 0; index < kDictMaxSets && !anyOpen; ++index)
        anyOpen = DictGetSet(index) != nullptr;
    if (!anyOpen)
        while (DictIsOpen())
            DictClose();
    return saved;
}

std::vector<DocUnsavedUserFile> DocSaveUserDictionaries(
    DocOptions& options, std::span<const std::u16string> keepFolders)
{
    std::vector<DocUnsavedUserFile> unsaved;
    DictionarySet* set = DictGetSet(options.context.setIndex);
    if (!set)
        return unsaved;
    for (DictionarySlot& slot : set->slots) {
        if (!slot.user || SaveUserDictionary(*slot.user, true))
            continue;
        DocUnsavedUserFile file;
        char16_t wide[kDataFileNameChars + 1] {};
        if (DataFileWideName(slot.user->fileName.c_str(), wide))
            file.file = wide;
        // A new dictionary that was never written and holds nothing loses nothing.
        if (!HasLiveItems(*slot.user)
            && GetFileAttributesW(file.file.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        // The last separator and the last dot split the name: "D:/dict/my.words.usr" gives the
        // stem "my.words" and the extension ".usr". A name without a dot is all stem.
        const std::size_t slash = file.file.find_last_of(u"\\/");
        const std::u16string name
            = slash == std::u16string::npos ? file.file : file.file.substr(slash + 1);
        const std::size_t dot = name.rfind(u'.');
        const std::u16string stem = dot == std::u16string::npos ? name : name.substr(0, dot);
        const std::u16string extension = dot == std::u16string::npos ? u"" : name.substr(dot);
        for (const std::u16string& folder : keepFolders) {
            // The names tried are "my.words (unsaved).usr", then "my.words (unsaved 2).usr" and so
            // on up to 99. A written copy ends the loop through its condition; when all the names
            // are taken, the next folder is tried.
            for (int number = 1; number <= kKeptCopyNumbers && file.copy.empty(); ++number) {
                const std::u16string copy = folder + (stem.empty() ? u"user" : stem) + u" (unsaved"
                    + (number > 1 ? u" " + NumberText(number) : u"") + u")" + extension;
                if (GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES)
                    continue; // taken: never written over
                if (!UsrWriteCopy(*slot.user, copy))
                    break; // the folder does not take it: the next folder
                file.copy = copy;
            }
            if (!file.copy.empty())
                break;
        }
        unsaved.push_back(std::move(file));
    }
    return unsaved;
}

std::vector<std::u16string> DocKeepFolders()
{
    std::vector<std::u16string> folders;
    RegKeyOwner key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_READ, key.Out()) == ERROR_SUCCESS) {
        std::array<char16_t, 256> value {};
        DWORD type = REG_NONE;
        // One character less than the buffer is offered (255 characters, 510 bytes), so a value
        // stored without its terminator still ends at a zero of the cleared array. A longer value
        // makes the query fail and the folder is left out.
        DWORD size = DWORD((value.size() - 1) * sizeof(char16_t));
        if (RegQueryValueExW(
                key.Get(), u"Personal", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size)
                == ERROR_SUCCESS
            && (type == REG_SZ || type == REG_EXPAND_SZ) && value[0]) {
            std::u16string folder(value.data());
            if (folder.back() != u'/' && folder.back() != u'\\')
                folder += u'/';
            folders.push_back(folder + u"Pandrik/");
        }
    }
    std::array<char16_t, 1024> temporary {};
    const DWORD length = GetTempPathW(DWORD(temporary.size()), temporary.data());
    // For a buffer that is too small GetTempPathW returns the size it needs, so a length not below
    // the buffer's size means that no path was written.
    if (length > 0 && length < temporary.size())
        folders.emplace_back(temporary.data(), length);
    return folders;
}

std::vector<std::unique_ptr<SetSpec>> DictLoadSets(int count)
{
    std::vector<std::unique_ptr<SetSpec>> sets;
    for (int index = 0; index < std::min(count, kConfigListRows); ++index) {
        auto spec = std::make_unique<SetSpec>();
        // Stopping here keeps the place of a set in the result equal to its row number.
        if (!DictParseSetSpec(DocConfigGet("Dict", index), *spec))
            break;
        DictFindSetFiles(*spec, DictEngineConfig().dataFolders, kFindThisDirection);
        sets.push_back(std::move(spec));
    }
    return sets;
}

std::vector<std::unique_ptr<SetSpec>> DictLoadSets(
    int count, std::vector<DictUnreadableRow>& unreadable)
{
    std::vector<std::unique_ptr<SetSpec>> sets;
    for (int index = 0; index < std::min(count, kConfigListRows); ++index) {
        const char* text = DocConfigGet("Dict", index);
        auto spec = std::make_unique<SetSpec>();
        if (!DictParseSetSpec(text, *spec)) {
            unreadable.push_back(DictUnreadableRow {index, text ? std::string(text) : std::string()});
            // Places in the result no longer match row numbers after this: with row 1 unreadable,
            // the second set returned comes from row 2. The row number handed back is what lets a
            // caller put the text where it was.
            continue;
        }
        DictFindSetFiles(*spec, DictEngineConfig().dataFolders, kFindThisDirection);
        sets.push_back(std::move(spec));
    }
    return sets;
}

// The row number moves on only past a row that holds text. With sets A, B and C where B does not
// fit, A goes to row 0, the old text stays in row 1 and C goes to row 2; if row 1 was empty, C
// takes row 1 instead. A null set is treated like one that does not fit.
void DictSaveSets(std::span<const std::unique_ptr<SetSpec>> sets)
{
    int row = 0;
    for (const auto& spec : sets) {
        if (row == kConfigListRows)
            break;
        std::array<char, kSpecTextSize> text {};
        if (spec && DictWriteSetSpec(*spec, text.data(), text.size()))
            DocConfigSet("Dict", row, text.data());
        const char* kept = DocConfigGet("Dict", row);
        if (kept && *kept)
            ++row; // a set that did not fit keeps its old row; an empty row never stays
    }
    // Without this the tail of a longer earlier list would still be there for a later load. Rows
    // that are already empty are not written again.
    for (int later = row; later < kConfigListRows; ++later) {
        const char* value = DocConfigGet("Dict", later);
        if (value && *value)
            DocConfigSet("Dict", later, "");
    }
}

std::u16string_view DictSetDisplayName(std::u16string_view name)
{
    // Without a "|" find gives npos and the whole name is returned. The result is a view into the
    // caller's text and lives only as long as that does.
    return name.substr(0, name.find(u'|'));
}

void DictGetSetName(int index, std::span<char16_t> out)
{
    if (out.empty())
        return;
    // Emptied before parsing, so each later way out leaves a terminated string.
    out[0] = 0;
    SetSpec spec;
    if (!DictParseSetSpec(DocConfigGet("Dict", index), spec))
        return;
    // One place is kept for the terminator: a span of 10 takes at most 9 characters of the name.
    const std::size_t length
        = std::min(std::char_traits<char16_t>::length(spec.name), out.size() - 1);
    std::copy_n(spec.name, length, out.data());
    out[length] = 0;
}
