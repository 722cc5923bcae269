/*
 * Holds the one engine state of the process and opens, fills and closes the dictionary sets kept
 * in it. DictOpen reads the descriptions that slots later take their titles and views from, so it
 * comes before DictOpenSet, and the folders in the configuration have to be filled in before
 * either. DictOpenSet parses a specification and sends each item through LoadSlotFiles, whose
 * loaders fill slots and add capability bits to the set's flags. Media files live in a table of
 * the set and are shared by reference count. DictCloseSet undoes this slot by slot, telling the
 * media observer before a file goes away.
 */
#include "engine/dict/DictionarySet.h"

#include "engine/EngineReset.h"
#include "engine/dict/BuiltinViews.h"
#include "engine/dict/DescriptionFile.h"
#include "engine/dict/DescriptionText.h"
#include "engine/dict/InstalledFiles.h"
#include "engine/dict/SetSpec.h"
#include "engine/files/DataFile.h"
#include "engine/files/DataFileFormat.h"
#include "engine/files/FullTextFile.h"
#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "engine/files/UserDictFormat.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserImport.h"
#include "platform/base/Handle.h"
#include "platform/fs/ListingScope.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kPathSize = 512;
constexpr char kCommonContainerName[] = "pdkcommon";
constexpr std::uint32_t kCommonLookupFlags = 0x8000;
constexpr int kClassItemKindShift = 4;
constexpr std::uint8_t kClassItemKindMask = 3;
constexpr std::uint8_t kClassNumberMask = 0x0F;
constexpr int kClassItemKindMember = 2;
constexpr int kClassItemKindName = 3;

struct EngineState {
    int openCount = 0;
    EngineConfig config;
    DictDescription description;
    std::vector<std::string> fileList; // items without their kind character
    // Runs parallel to fileList: entry i is the tag of file i, so both are pushed and cleared
    // together.
    std::vector<std::uint32_t> tags;
    std::unique_ptr<LdContainer> common;
    // The index is the set number handed to callers; a null entry is a free number.
    std::unique_ptr<DictionarySet> sets[kDictMaxSets];
    DictMediaObserver mediaObserver = nullptr; // outlives DictClose: it belongs to the upper layer
};

// The state is built on the first call, so code running during static initialisation can use it
// whatever the order of the source files.
EngineState& State()
{
    static EngineState state;
    return state;
}

// The sets are closed before the description and the configuration are replaced, because their
// slots hold titles and views looked up in the description and each set points at state.config.
// DictCloseSet also calls the observer, so the caller decides beforehand whether one is still
// registered.
void ResetEngineState()
{
    EngineState& state = State();
    for (int i = 0; i < kDictMaxSets; ++i)
        DictCloseSet(i);
    if (state.common)
        LdClose(*state.common);
    state.common.reset();
    state.fileList.clear();
    state.tags.clear();
    state.description = DictDescription();
    state.config = EngineConfig();
    state.openCount = 0;
}

// The value is not the point: initialising it runs the lambda, which registers the reset once at
// program start.
const bool kResetRegistered = [] {
    EngineRegisterReset([] {
        // The observer goes first: the layer it belongs to may already be gone.
        State().mediaObserver = nullptr;
        ResetEngineState();
    });
    return true;
}();

void NotifyMediaObserver(int setIndex, int mediaIndex)
{
    if (const DictMediaObserver observer = State().mediaObserver)
        observer(setIndex, mediaIndex);
}

// Finds a file that is there and fails when no folder has it. A null and an empty folder list both
// go on as null.
bool BuildPath(const char* folders, const char* name, const char* suffix, char (&path)[kPathSize])
{
    const char* list = folders && *folders ? folders : nullptr;
    return DataFilePath(list, path, path + kPathSize, name, suffix, kPathTryEveryFolder) == 1;
}

// BuildPath for a file the caller opens at once, a file that is missing failing the opening as
// it fails the search. Where there is one place to look (one folder, no folders, or a name with
// its folder) the path is not looked at first: a file that is there costs one status call fewer.
bool PathToOpen(const char* folders, const char* name, const char* suffix, char (&path)[kPathSize])
{
    // The list is a run of zero-terminated names closed by an empty one. For "a" alone, strlen is
    // 1 and list[2] is the closing zero, so there is one folder; with "a", "b" list[2] is 'b' and
    // every folder has to be tried. A list without the second zero would be read past its end.
    const char* list = folders && *folders ? folders : nullptr;
    const bool onePlace
        = !list || list[std::strlen(list) + 1] == 0 || std::strpbrk(name, "\\/") != nullptr;
    return DataFilePath(
               list, path, path + kPathSize, name, suffix, onePlace ? 0 : kPathTryEveryFolder)
        == 1;
}

// The audio folder replaces the data folders for sounds only, and only when it is set; pictures
// come from the data folders in either case.
const char* MediaFolders(const EngineConfig& config, char kind)
{
    return kind == kSlotSound && config.audioFolder[0] ? config.audioFolder : config.dataFolders;
}

// The file name without its folder and extension.
std::string BareName(const char* name)
{
    std::string bare = name;
    const std::size_t separator = bare.find_last_of("\\/");
    if (separator != std::string::npos)
        bare.erase(0, separator + 1);
    // The folder is already cut off, so a dot in it does no harm. The first dot counts: "x/ab.c.d"
    // gives "ab".
    const std::size_t dot = bare.find('.');
    if (dot != std::string::npos)
        bare.erase(dot);
    return bare;
}

// Header flags of a typed data file; false when it does not open.
bool ReadHeaderFlags(const char* path, std::uint16_t& flags)
{
    std::uint8_t header[kDataFileHeaderSize];
    HANDLE file = LdOpenFile(header, path, kTypeAny);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The header is already in the local buffer, so the handle is not needed to read the flags.
    CloseHandle(file);
    flags = LoadLe16(header + kHeaderFlagsField);
    return true;
}

// Bits are only added, so calling this for one file after another gathers what the files of a set
// offer together.
void MapDataHeaderFlags(std::uint16_t headerFlags, std::uint32_t& capabilities)
{
    if (headerFlags & kDataHeaderPhonetic)
        capabilities |= kCapPhonetic;
    if (headerFlags & kDataHeaderPassedOn)
        capabilities |= kCapHeaderFlagPassedOn;
}

// The stored count is one more than the number of items, and which field holds it depends on how
// the container was opened. A count of 5 gives 4 items; a count of 0 stays 0 instead of wrapping
// to the largest unsigned value.
std::uint32_t ItemCount(const LdContainer& container)
{
    const std::uint32_t entries
        = (container.openFlags & kLdOpenPaged) ? container.u16Count : container.u32Count;
    return entries ? entries - 1 : 0;
}

// Class items from the relations container's first item on: kind 3 names a class (its number
// in bits 0-3, then the name and, when present, a second name, each zero-terminated), kind 2
// counts as a member of class 0 or of the others. Any other kind, or the container's end, ends
// the scan. Returns the number of items read.
int ReadRelationClasses(LdContainer& container, RelationClasses& classes)
{
    const std::uint32_t count = ItemCount(container);
    int read = 0;
    for (std::uint32_t item = 0; item < count; ++item) {
        std::uint8_t kind = 0;
        std::size_t length = 0;
        std::unique_ptr<std::uint8_t[]> bytes(LdReadEntry(item, container, &kind, &length));
        if (!bytes || length == 0)
            break;
        // Example: a first byte of 0x32 gives kind 3 and number 2, so the entry names class 2;
        // 0x21 gives kind 2 and number 1, a member kept in otherItems.
        const int itemKind = (bytes[0] >> kClassItemKindShift) & kClassItemKindMask;
        const int number = bytes[0] & kClassNumberMask;
        if (itemKind == kClassItemKindName) {
            const char* text = reinterpret_cast<const char*>(bytes.get() + 1);
            // Both names are measured against what is left of the entry, so a missing terminator
            // cannot lead past its end. For an entry of 7 bytes, the class byte and "ab", 0, "cd",
            // 0, rest is 6 and nameLength 2; as 3 < 6 a second name follows, read from text + 3
            // within 3 bytes.
            const std::size_t rest = length - 1;
            const std::size_t nameLength = strnlen(text, rest);
            classes.names[number].assign(text, nameLength);
            if (nameLength + 1 < rest) {
                classes.secondNames[number].assign(
                    text + nameLength + 1, strnlen(text + nameLength + 1, rest - nameLength - 1));
                classes.hasSecondName
                    = classes.hasSecondName || !classes.secondNames[number].empty();
            }
        } else if (itemKind == kClassItemKindMember) {
            // What is stored is the item's index, not its bytes. Members beyond
            // kDictRelationClasses, or with a number above 2, are not stored, but the scan goes on
            // and they still count as read.
            if (number == 0 && classes.classZeroCount < kDictRelationClasses)
                classes.classZeroItems[classes.classZeroCount++] = item;
            else if ((number == 1 || number == 2) && classes.otherCount < kDictRelationClasses)
                classes.otherItems[classes.otherCount++] = item;
        } else {
            break;
        }
        ++read;
    }
    return read;
}

// Returns null when LdOpen reports anything but 0, so a container that exists is an open one and
// callers need only test the pointer.
std::unique_ptr<LdContainer> OpenContainer(const char* path, std::uint32_t flags)
{
    auto container = std::make_unique<LdContainer>();
    if (LdOpen(*container, path, flags) != 0)
        return nullptr;
    return container;
}

// Does nothing for a null pointer, and leaves the pointer null, so closing twice does no harm.
void CloseContainer(std::unique_ptr<LdContainer>& container)
{
    if (container)
        LdClose(*container);
    container.reset();
}

// The slot's kind, name (cut to 15 bytes), title, tag and views.
void SetSlotIdentity(DictionarySet& set, DictionarySlot& slot, const char* name, char kind)
{
    const DictDescription& description = State().description;
    // The count moves on whenever a slot gets a new identity or is unloaded, so a changed value
    // shows that something remembered about the slots is out of date.
    ++set.slotChanges;
    slot.kind = kind;
    const char* bare = name;
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '/')
            bare = p + 1;
    }
    // strncpy writes no terminator when the name fills the space, hence the explicit zero. The
    // title and tag below are looked up with the full name, not with the cut one.
    std::strncpy(slot.name, bare, kDictSlotNameSize - 1);
    slot.name[kDictSlotNameSize - 1] = 0;
    slot.currentView = 1;
    slot.title = DictSetBestGroup(description, bare);
    slot.tag = DictSetFindName(bare);
    // The title is used without a test here and in the loaders, so DictSetBestGroup has to return
    // a group for every name.
    const int viewCount = std::min(slot.title->viewCount, kDictSlotViews);
    for (int view = 0; view < viewCount; ++view) {
        const std::string& viewName = slot.title->views[view];
        // View 1 is looked up even when its name is empty, the other views only when they are
        // named. Views above 1 that are found set kCapMoreViews for the whole set.
        if (view == 1 || !viewName.empty())
            slot.views.Set(view, DictFindView(description, viewName.c_str(), view == 1));
        if (view > 1 && slot.views[view])
            set.flags[kFlagGroupLoaded][0] |= kCapMoreViews;
    }
    // View 1 is the one the slot starts with, so it falls back to the built-in default when the
    // title's own view is not found.
    if (!slot.views[1])
        slot.views.Set(1, DictFindView(description, "vn_def", true));
}

// Returns the entry count, or 1 for a dictionary without entries, so that 0 means failure alone.
// The slot gets its identity before anything is opened and keeps it when the data file fails;
// DictCloseSet then still finds a kind there and clears it.
int LoadDataSlot(
    DictionarySet& set, int setIndex, int direction, DictionarySlot& slot, const char* name)
{
    const EngineConfig& config = *set.config;
    std::uint32_t& capabilities = set.flags[kFlagGroupLoaded][0];
    SetSlotIdentity(set, slot, name, kSlotData);
    char path[kPathSize];
    if (!PathToOpen(config.dataFolders, name, config.extensions[kExtData], path))
        return 0;
    // The container reads the header's flags as it opens: the file is opened once.
    slot.data = OpenContainer(path, kDictDataOpenFlags);
    if (!slot.data)
        return 0;
    const std::uint16_t headerFlags = slot.data->headerFlags;
    MapDataHeaderFlags(headerFlags, capabilities);
    if (headerFlags & kDataHeaderMarker)
        set.marker[direction] = true;
    slot.headerFlags = headerFlags;
    slot.entryCount = slot.data->entryCount;

    // The full text and relations files are optional: when one is missing its pointer stays null
    // and the load goes on.
    if (PathToOpen(config.dataFolders, name, config.extensions[kExtFullText], path)) {
        slot.fullText = OpenContainer(path, kDictFullTextOpenFlags);
        if (slot.fullText) {
            capabilities |= kCapFullText;
            set.flags[kFlagGroupLoaded][kFlagWordFullText] |= FtxIndexClasses(*slot.fullText);
        }
    }
    if (PathToOpen(config.dataFolders, name, config.extensions[kExtRelations], path)) {
        slot.relations = OpenContainer(path, 0);
        if (slot.relations) {
            // Found is set as soon as the file opens, loaded only when at least one class item was
            // read from it.
            capabilities |= kCapRelationsFound;
            slot.classes = std::make_unique<RelationClasses>();
            if (ReadRelationClasses(*slot.relations, *slot.classes) > 0)
                capabilities |= kCapRelationsLoaded;
        }
    }
    // A picture file named like the dictionary wins over the one the title names. The slot keeps a
    // media table index, 0 for none, and holds one reference until UnloadSlotFiles gives it back.
    // The index is cut to a byte, so kDictMediaTableSize must not exceed 256.
    slot.pictureMedia
        = static_cast<std::uint8_t>(DictOpenMediaFile(setIndex, direction, name, kSlotPicture));
    if (!slot.pictureMedia && slot.title->pict)
        slot.pictureMedia = static_cast<std::uint8_t>(
            DictOpenMediaFile(setIndex, direction, slot.title->pict->c_str(), kSlotPicture));
    if (slot.title->wave)
        slot.soundMedia = static_cast<std::uint8_t>(
            DictOpenMediaFile(setIndex, direction, slot.title->wave->c_str(), kSlotSound));
    return static_cast<int>(std::max<std::uint32_t>(slot.entryCount, 1));
}

// Fills in the languages as seen from the direction. With lang1 "en" and lang2 "de", "%1-%2" gives
// "en-de" for direction 0 and "de-en" for direction 1. "%%" gives one percent sign; a percent sign
// before anything else, or at the end, is copied as it is.
std::string ExpandMediaPattern(const DictionarySet& set, int direction, const char* pattern)
{
    const char* source = direction == 0 ? set.lang1 : set.lang2;
    const char* target = direction == 0 ? set.lang2 : set.lang1;
    std::string name;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '%' && p[1] == '1') {
            name += source;
            ++p;
        } else if (*p == '%' && p[1] == '2') {
            name += target;
            ++p;
        } else if (*p == '%' && p[1] == '%') {
            name += '%';
            ++p;
        } else {
            name += *p;
        }
    }
    return name;
}

// Nothing is opened afterwards to prove that the file is there, so this needs BuildPath;
// PathToOpen may hand back a path it has not looked at.
bool MediaExists(const DictionarySet& set, int direction, const char* pattern, char kind)
{
    char path[kPathSize];
    const std::string name = ExpandMediaPattern(set, direction, pattern);
    const auto extension = kind == kSlotPicture ? kExtPicture : kExtSound;
    return BuildPath(
        MediaFolders(*set.config, kind), name.c_str(), set.config->extensions[extension], path);
}

// Notes in the checked flags what a file and its companions could offer, without filling a slot or
// keeping anything open. Each companion is probed even when the data file does not open; the
// result speaks for the data file alone.
int LoadCheckedFile(DictionarySet& set, int direction, const char* name)
{
    const EngineConfig& config = *set.config;
    std::uint32_t& checked = set.flags[kFlagGroupChecked][0];
    char path[kPathSize];
    std::uint16_t headerFlags = 0;
    const bool opened = PathToOpen(config.dataFolders, name, config.extensions[kExtData], path)
        && ReadHeaderFlags(path, headerFlags);
    if (opened)
        MapDataHeaderFlags(headerFlags, checked);
    std::uint32_t fullTextClasses = 0;
    if (PathToOpen(config.dataFolders, name, config.extensions[kExtFullText], path)
        && FtxReadIndexClasses(path, fullTextClasses)) {
        checked |= kCapFullText;
        set.flags[kFlagGroupChecked][kFlagWordFullText] |= fullTextClasses;
    }
    // Only the fact that the file opens counts here; its flags are read into headerFlags and not
    // used.
    if (PathToOpen(config.dataFolders, name, config.extensions[kExtRelations], path)
        && ReadHeaderFlags(path, headerFlags))
        checked |= kCapRelationsFound;
    const DictTitle* title = DictSetBestGroup(State().description, BareName(name));
    if (MediaExists(set, direction, name, kSlotPicture)
        || (title->pict && MediaExists(set, direction, title->pict->c_str(), kSlotPicture)))
        checked |= kCapPicture;
    if (title->wave && MediaExists(set, direction, title->wave->c_str(), kSlotSound))
        checked |= kCapSound;
    return opened ? 1 : 0;
}

// Returns 0 only when no path can be formed. A user file that is missing still gives a slot with a
// UserDictionary in it, and the result is 1. A kSlotUserAsPlus item is stored as kSlotUser, so
// later code meets one kind for both.
int LoadUserSlot(DictionarySet& set, DictionarySlot& slot, const char* name, char kind)
{
    const EngineConfig& config = *set.config;
    const bool relations = kind == kSlotUserRelations;
    SetSlotIdentity(set, slot, name, relations ? kSlotUserRelations : kSlotUser);
    char path[kPathSize];
    if (!DataFilePath(config.userFolder, path, path + kPathSize, name,
            config.extensions[relations ? kExtUserRelations : kExtUserDictionary], 0))
        return 0;
    const std::uint16_t type = relations ? kUserTypeRelations : kUserTypeDictionary;
    slot.user = std::make_unique<UserDictionary>();
    UserDictionary& user = *slot.user;
    UsrOpen(user, path, type);
    // A file marked read-only does not count as missing, so it is never imported over or saved
    // here.
    const bool missing = user.file == INVALID_HANDLE_VALUE && !user.readOnly;
    if (missing && (config.flags & kConfigCreateUserFiles)) {
        if (ImportUserDictionary(user, type) == 0)
            ++user.modifications; // an empty file is written all the same
        SaveUserDictionary(user, true);
    }
    return 1;
}

// The morphology of a direction ('$') from the first morphology folder.
int LoadMorphologySlot(DictionarySet& set, int direction, const char* language)
{
    // Load reports capability bits, and no bits at all is taken as nothing loaded.
    const std::uint32_t capabilities
        = set.morphology[direction].Load(set.config->morphologyFolder, language);
    set.flags[kFlagGroupLoaded][0] |= capabilities;
    return capabilities ? 1 : 0;
}

void UnloadMorphologySlot(DictionarySet& set, int direction)
{
    set.morphology[direction].Unload();
    // The marker is set by LoadDataSlot from a data file's header, but it is cleared here,
    // together with the direction's morphology.
    set.marker[direction] = false;
}

// Fills the slots of one direction in list order, then adds the user slots the configuration asks
// for. At most kDictSlotsPerDirection slots are used; listed items beyond that are left out.
void LoadDirection(DictionarySet& set, int setIndex, int direction, const SetSpecDirection& lists,
    const char* source, const char* target)
{
    const std::uint8_t configFlags = set.config->flags;
    int slot = 0;
    bool hasUserItem = false;
    for (const char* item = lists.files; *item && slot < kDictSlotsPerDirection;
         item += std::strlen(item) + 1) {
        const char kind = item[0];
        hasUserItem = hasUserItem || kind == kSlotUser || kind == kSlotUserAsPlus;
        // The slot number advances even when the file does not load, so a slot keeps the position
        // of its item in the list: if the first of two files is missing, the second still goes to
        // slot 1.
        LoadSlotFiles(item + 1, direction, setIndex, slot++, kind);
    }
    // The kind character of these items is skipped, since all of them are only checked. They take
    // up no slot.
    for (const char* item = lists.extra; *item; item += std::strlen(item) + 1)
        LoadSlotFiles(item + 1, direction, setIndex, slot, kSlotChecked);
    // For "en" to "de" the names are "ende-usr" and "ende-rel"; when both languages are "en" the
    // name is not doubled and they are "en-usr" and "en-rel".
    std::string userName = source;
    if (std::strcmp(source, target) != 0)
        userName += target;
    // Unlike a listed item, an added one takes up its slot only when it loads; otherwise the next
    // one is tried in the same slot. A user dictionary already in the list stops a second one from
    // being added.
    if ((configFlags & kConfigAddUserSlot) && !hasUserItem && slot < kDictSlotsPerDirection
        && LoadSlotFiles((userName + "-usr").c_str(), direction, setIndex, slot, kSlotUser))
        ++slot;
    if ((configFlags & kConfigAddUserRelations) && slot < kDictSlotsPerDirection
        && LoadSlotFiles(
            (userName + "-rel").c_str(), direction, setIndex, slot, kSlotUserRelations))
        ++slot;
    // One count serves both directions, so it is the larger of the two; the direction with fewer
    // slots has empty ones below it.
    set.slotsLoaded = std::max(set.slotsLoaded, slot);
}

} // namespace

// The array is allocated with the first view that is not null, and its other entries start as
// null. Setting null before that, or a view out of range, does nothing.
void DictSlotViews::Set(std::size_t view, const DictView* value)
{
    if (view >= kDictSlotViews || (!m_views && !value))
        return;
    if (!m_views)
        m_views = std::make_unique<const DictView*[]>(kDictSlotViews);
    m_views[view] = value;
}

DictionarySlot::DictionarySlot() = default;
DictionarySlot::~DictionarySlot()
{
    Clear();
}

// Closes what the slot owns and returns it to the empty state, where kind is 0. Media references
// are not given back here, their indexes are just zeroed, so whoever clears a slot of a living set
// has to save them first, as UnloadSlotFiles does.
void DictionarySlot::Clear()
{
    CloseContainer(data);
    CloseContainer(fullText);
    CloseContainer(relations);
    if (user)
        UsrClose(*user);
    user.reset();
    classes.reset();
    title = nullptr;
    views.Clear();
    soundMedia = 0;
    pictureMedia = 0;
    currentView = 0;
    display = 0;
    headerFlags = 0;
    tag = 0;
    entryCount = 0;
    std::fill(std::begin(name), std::end(name), 0);
    kind = 0;
}

MediaFile::MediaFile() = default;
// Resetting an entry of the media table is therefore enough to close its file.
MediaFile::~MediaFile()
{
    CloseContainer(container);
}

namespace {

// A slot's name without the digits that end it.
std::string_view NameStem(const DictionarySlot& slot)
{
    // The view points into the slot's own name, so it holds only as long as the slot is not
    // changed.
    std::string_view name(slot.name, strnlen(slot.name, sizeof slot.name));
    while (!name.empty() && name.back() >= '0' && name.back() <= '9')
        name.remove_suffix(1);
    return name;
}

} // namespace

// Finds the end of a dictionary spread over neighbouring slots: the same title, and names alike up
// to their closing digits. With "eng1", "eng2", "eng3" in slots 0 to 2 and first 0, the result is
// 2. The digits themselves are not compared, so a gap in the numbers does not end the run. The
// result is first itself when the slot holds no such part.
int DictLastPartSlot(const DictionarySlot* slots, int first)
{
    const DictionarySlot& head = slots[first];
    int last = first;
    if (head.kind != kSlotData || !head.title)
        return last;
    const std::string_view stem = NameStem(head);
    // The size is tested first, because a stem filling the whole array would make the index run
    // past its end.
    if (stem.size() == sizeof head.name || head.name[stem.size()] == 0)
        return last; // no closing digits: not a part
    while (last + 1 < kDictSlotsPerDirection) {
        const DictionarySlot& next = slots[last + 1];
        if (next.kind != kSlotData || next.title != head.title || NameStem(next) != stem)
            break;
        ++last;
    }
    return last;
}

EngineConfig& DictEngineConfig()
{
    return State().config;
}
DictDescription& DictEngineDescription()
{
    return State().description;
}

// Calls are counted and only the first does any work; the arguments of later ones are ignored
// until as many DictClose calls have followed. If tags is given it needs one value for each item
// between semicolons, empty items included.
void DictOpen(const char* fileList, const std::uint32_t* tags)
{
    EngineState& state = State();
    if (state.openCount++ > 0)
        return;
    // The optional files probed for (the common container's) are looked up in their folder
    // ignoring case: the folder is read once, not once a probe.
    const FsListingScope listings;
    state.description = DictDescription();
    DictInstallBuiltinViews(state.description);
    state.fileList.clear();
    state.tags.clear();
    std::string list = fileList ? fileList : "";
    std::size_t index = 0;
    // The index advances for empty items too: in "a;;b" the name b takes tags[2]. The condition
    // allows start to equal the size, so an empty list or a closing semicolon yields one empty
    // item, which is skipped.
    for (std::size_t start = 0; start <= list.size(); ++index) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        const char kind = item[0];
        const bool isUser = kind == kSlotUser || kind == kSlotUserAsPlus;
        // A leading character is cut off only when it is one of these kinds; any other item is
        // taken whole as its name.
        const std::string name = isUser || kind == kSlotData ? item.substr(1) : item;
        // A description file listed twice is loaded once, but its name and tag are still recorded.
        // User descriptions are parsed at each mention.
        const bool seen
            = std::find(state.fileList.begin(), state.fileList.end(), name) != state.fileList.end();
        state.fileList.push_back(name);
        state.tags.push_back(tags ? tags[index] : 0);
        char path[kPathSize];
        if (isUser) {
            if (BuildPath(state.config.userFolder, name.c_str(), "", path))
                ParseDictDescription(path, state.description);
        } else if (!seen && PathToOpen(state.config.dataFolders, name.c_str(), "", path)) {
            LoadDescriptionFile(path, state.description);
        }
    }
    // Without this container state.common stays null and DictReadCommonItem finds nothing; opening
    // the engine does not fail.
    char path[kPathSize];
    if (PathToOpen(state.config.dataFolders, kCommonContainerName,
            state.config.extensions[kExtPicture], path))
        state.common = OpenContainer(path, kDictDataOpenFlags); // items are found by name
}

// Only the call that brings the count to 0 closes anything, and it then closes the sets still open
// as well. A call without a matching DictOpen does nothing.
void DictClose()
{
    EngineState& state = State();
    if (state.openCount == 0 || --state.openCount > 0)
        return;
    const EngineConfig config = state.config;
    ResetEngineState();
    state.config = config; // the configuration belongs to the document layer
}

bool DictIsOpen()
{
    return State().openCount > 0;
}

// Folders and extensions are ignored on both sides, case is not. The first match wins, so the tag
// of a later entry with the same bare name is not reached. The result is 0 when nothing matches,
// the same as for a file listed without tags.
std::uint32_t DictSetFindName(const char* fileName)
{
    const EngineState& state = State();
    if (!fileName)
        return 0;
    const std::string wanted = BareName(fileName);
    for (std::size_t i = 0; i < state.fileList.size(); ++i) {
        if (BareName(state.fileList[i].c_str()) == wanted)
            return state.tags[i];
    }
    return 0;
}

// Returns the kind of the item, or 0 when it cannot be read. The buffer belongs to the caller and
// size bounds what is read into it. If several items match the name, the first one found is used.
int DictReadCommonItem(
    const char* name, std::size_t size, std::uint8_t* buffer, std::size_t* length)
{
    if (length)
        *length = 0;
    EngineState& state = State();
    if (!state.common || !name || !buffer)
        return 0;
    std::uint32_t items[kLdMaxItemsFound];
    if (LdFindEntry(name, *state.common, kCommonLookupFlags, items, nullptr) <= 0)
        return 0;
    std::uint8_t kind = 0;
    std::size_t itemLength = 0;
    const bool read
        = LdReadEntry(items[0], *state.common, &kind, std::span(buffer, size), &itemLength);
    if (length)
        *length = itemLength;
    return read ? kind : 0;
}

// Plain pointers to the sets that State() owns, set by DictOpenSet and nulled by DictCloseSet
// before the set is destroyed. Constant initialisation makes them null before any start-up code
// runs.
constinit DictionarySet* g_dictOpenSets[kDictMaxSets] = {};

// Returns the lowest free set number, or -1 when the specification cannot be read or all numbers
// are taken. Files that do not load do not make it fail; the flags tell what was found.
int DictOpenSet(const char* specification, std::uint32_t* flagsOut)
{
    EngineState& state = State();
    SetSpec spec;
    if (!DictParseSetSpec(specification, spec))
        return -1;
    int setIndex = 0;
    while (setIndex < kDictMaxSets && state.sets[setIndex])
        ++setIndex;
    if (setIndex == kDictMaxSets)
        return -1;
    // Every slot probes for its optional files (full text, relations, pictures), each looked up
    // in its folder ignoring case when it is not there as named: each folder is read once for
    // the whole set, not once a probe.
    const FsListingScope listings;
    // The set is entered under its number before anything is loaded, because LoadSlotFiles and
    // DictOpenMediaFile get only the number and look the set up by it.
    state.sets[setIndex] = std::make_unique<DictionarySet>();
    DictionarySet& set = *state.sets[setIndex];
    g_dictOpenSets[setIndex] = &set;
    // Set numbers are used again after closing, opening numbers are not, so this tells a new set
    // from an earlier one with the same index.
    static std::uint64_t openings = 0;
    set.opening = ++openings;
    set.config = &state.config;
    std::memcpy(set.lang1, spec.lang1, sizeof set.lang1);
    std::memcpy(set.lang2, spec.lang2, sizeof set.lang2);
    // With the same language on both sides there is only one direction to load, and the second
    // file list is not looked at.
    const bool twoDirections = std::strcmp(set.lang1, set.lang2) != 0;
    if (twoDirections)
        set.flags[kFlagGroupLoaded][0] |= kCapTwoDirections;
    LoadSlotFiles(set.lang1, 0, setIndex, 0, kSlotMorphology);
    LoadSlotFiles(set.lang2, 1, setIndex, 0, kSlotMorphology);
    LoadDirection(set, setIndex, 0, spec.directions[0], set.lang1, set.lang2);
    if (twoDirections)
        LoadDirection(set, setIndex, 1, spec.directions[1], set.lang2, set.lang1);
    // The caller's array needs six values, loaded and checked words in turn: word 0 goes to places
    // 0 and 1, word 2 to places 4 and 5.
    if (flagsOut) {
        for (int word = 0; word < 3; ++word) {
            flagsOut[2 * word] = set.flags[kFlagGroupLoaded][word];
            flagsOut[2 * word + 1] = set.flags[kFlagGroupChecked][word];
        }
    }
    return setIndex;
}

// Slots are unloaded first, which gives back their media references; an unknown or closed number
// does nothing. The observer hears of each remaining file while the set still exists, then gets
// index 0, which no media file has, for the set as a whole.
void DictCloseSet(int setIndex)
{
    DictionarySet* set = DictGetSet(setIndex);
    if (!set)
        return;
    for (int direction = 0; direction < 2; ++direction) {
        for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
            const char kind = set->Slot(direction, slot)->kind;
            if (kind)
                UnloadSlotFiles(kind, direction, slot, setIndex);
        }
    }
    // What no slot held ('P' and 'Q' items, DictOpenMediaFile calls) closes with the set.
    for (int index = 1; index < kDictMediaTableSize; ++index) {
        if (set->media[index])
            NotifyMediaObserver(setIndex, index);
    }
    NotifyMediaObserver(setIndex, 0);
    g_dictOpenSets[setIndex] = nullptr;
    State().sets[setIndex].reset();
}

// What the result means depends on the kind: the entry count for data, the table index for
// pictures and sounds, 1 for the others, with 0 for failure throughout. Only data and user kinds
// use the slot number.
int LoadSlotFiles(const char* name, int direction, int setIndex, int slot, char kind)
{
    DictionarySet* set = DictGetSet(setIndex);
    if (!set || !name || direction < 0 || direction > 1)
        return 0;
    switch (kind) {
    case kSlotData: {
        DictionarySlot* target = set->Slot(direction, slot);
        return target ? LoadDataSlot(*set, setIndex, direction, *target, name) : 0;
    }
    case kSlotChecked:
        return LoadCheckedFile(*set, direction, name);
    case kSlotUser:
    case kSlotUserAsPlus:
    case kSlotUserRelations: {
        DictionarySlot* target = set->Slot(direction, slot);
        return target ? LoadUserSlot(*set, *target, name, kind) : 0;
    }
    case kSlotMorphology:
        return LoadMorphologySlot(*set, direction, name);
    case kSlotPicture:
    case kSlotSound:
        return DictOpenMediaFile(setIndex, direction, name, kind);
    default:
        return 0;
    }
}

void UnloadSlotFiles(char kind, int direction, int slot, int setIndex)
{
    DictionarySet* set = DictGetSet(setIndex);
    if (!set)
        return;
    // For these kinds the slot argument is the media table index that LoadSlotFiles returned.
    if (kind == kSlotPicture || kind == kSlotSound) {
        DictCloseMediaFile(setIndex, slot);
        return;
    }
    if (kind == kSlotMorphology) {
        if (direction == 0 || direction == 1)
            UnloadMorphologySlot(*set, direction);
        return;
    }
    DictionarySlot* target = set->Slot(direction, slot);
    if (!target)
        return;
    // Clear zeroes both indexes, so they are copied first; otherwise the references would never be
    // given back. An index of 0 is ignored by DictCloseMediaFile.
    const int picture = target->pictureMedia;
    const int sound = target->soundMedia;
    target->Clear();
    ++set->slotChanges;
    DictCloseMediaFile(setIndex, picture);
    DictCloseMediaFile(setIndex, sound);
}

// Falls back to view 1, the view a slot starts with, when there is no such set or slot.
int DictGetSlotView(int setIndex, int direction, int slot, int view)
{
    DictionarySet* set = DictGetSet(setIndex);
    DictionarySlot* target = set ? set->Slot(direction, slot) : nullptr;
    return target ? DictSlotViewOf(*target, view) : 1;
}

// Returns an index into the set's media table, and each successful call has to be matched by one
// DictCloseMediaFile. Index 0 is never given out, so it can mean failure.
int DictOpenMediaFile(int setIndex, int direction, const char* pattern, char kind)
{
    DictionarySet* set = DictGetSet(setIndex);
    if (!set || !pattern || (kind != kSlotPicture && kind != kSlotSound) || direction < 0
        || direction > 1)
        return 0;
    const std::string name = ExpandMediaPattern(*set, direction, pattern);
    for (int index = 1; index < kDictMediaTableSize; ++index) {
        MediaFile* media = set->media[index].get();
        // Files are shared by expanded name and kind, so two patterns that give the same name
        // share one entry. An entry with 255 references takes no more, and the file is then opened
        // again under another index.
        if (media && media->kind == kind && media->name == name && media->references < 0xFF) {
            ++media->references;
            return index;
        }
    }
    int free = 1;
    while (free < kDictMediaTableSize && set->media[free])
        ++free;
    if (free == kDictMediaTableSize)
        return 0;
    char path[kPathSize];
    const auto extension = kind == kSlotPicture ? kExtPicture : kExtSound;
    if (!PathToOpen(MediaFolders(*set->config, kind), name.c_str(),
            set->config->extensions[extension], path))
        return 0;
    auto media = std::make_unique<MediaFile>();
    media->container = OpenContainer(path, kDictDataOpenFlags); // items are found by name
    if (!media->container)
        return 0;
    media->name = name;
    media->kind = kind;
    media->references = 1;
    // The entry goes into the table only once its container is open, so a failed opening leaves
    // neither an entry nor a capability bit behind.
    set->media[free] = std::move(media);
    // One past the highest index used so far. Closing a file does not lower it, so entries below
    // it may be null.
    set->mediaCount = std::max(set->mediaCount, free + 1);
    set->flags[kFlagGroupLoaded][0] |= kind == kSlotPicture ? kCapPicture : kCapSound;
    return free;
}

// There is one observer at a time: a new one replaces the last, and null ends the calls.
void DictSetMediaObserver(DictMediaObserver observer)
{
    State().mediaObserver = observer;
}

// Expands the pattern just as DictOpenMediaFile does, so the result can be compared with the name
// of an open media file. Nothing is opened or looked for.
std::string DictMediaName(int setIndex, int direction, const char* pattern)
{
    const DictionarySet* set = DictGetSet(setIndex);
    if (!set || !pattern || direction < 0 || direction > 1)
        return {};
    return ExpandMediaPattern(*set, direction, pattern);
}

void DictCloseMediaFile(int setIndex, int index)
{
    DictionarySet* set = DictGetSet(setIndex);
    if (!set || index <= 0 || index >= kDictMediaTableSize || !set->media[index])
        return;
    MediaFile& media = *set->media[index];
    if (--media.references > 0)
        return;
    // The observer is called while the file is still open, so that it can let go of what it took
    // from it.
    NotifyMediaObserver(setIndex, index);
    // The kind is copied because media refers to an object that the next line destroys.
    const char kind = media.kind;
    set->media[index].reset();
    // The capability bit belongs to the whole set, so it is cleared only when no other file of the
    // same kind is left in the table.
    for (const auto& other : set->media) {
        if (other && other->kind == kind)
            return;
    }
    set->flags[kFlagGroupLoaded][0] &= ~(kind == kSlotPicture ? kCapPicture : kCapSound);
}

namespace {

// Looks only at data items and stops at the first one installed, so Found means at least one, not
// all. NoneNamed remains when the lists name no data file at all.
SetSpecData SpecData(const SetSpec& spec, const EngineConfig& config)
{
    SetSpecData data = SetSpecData::NoneNamed;
    for (const SetSpecDirection& direction : spec.directions) {
        for (const char* item = direction.files; *item; item += std::strlen(item) + 1) {
            if (item[0] != kSlotData)
                continue;
            char path[kPathSize];
            if (BuildPath(config.dataFolders, item + 1, config.extensions[kExtData], path))
                return SetSpecData::Found;
            data = SetSpecData::NoneFound;
        }
    }
    return data;
}

} // namespace

SetSpecData DictSetSpecData(const char* setText)
{
    SetSpec spec;
    if (!setText || !DictParseSetSpec(setText, spec))
        return SetSpecData::Unreadable;
    return SpecData(spec, State().config);
}

// Writes the offered sets one after another, each zero-terminated, with an empty string after the
// last, and returns their number. The buffer has to hold kDictSetListSize bytes. The given sets
// are not copied into it.
int DictBuildSetList(const char* given, const char* uiLanguage, char* buffer)
{
    if (!buffer)
        return 0;
    EngineState& state = State();
    char* position = buffer;
    const char* end = buffer + kDictSetListSize;
    *position = 0;
    // The language pairs the given sets hold, each set read once. A given set none of whose
    // dictionaries is installed (the files were removed, or a default set names dictionaries that
    // were never installed) does not hold its pair: the sets of the dictionaries installed for the
    // pair are offered beside it.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* text = given; text && *text; text += std::strlen(text) + 1) {
        SetSpec spec;
        // A given set that names no data files still holds its pair; only one whose named files
        // are all missing does not.
        if (DictParseSetSpec(text, spec) && SpecData(spec, state.config) != SetSpecData::NoneFound)
            pairs.emplace_back(spec.lang1, spec.lang2);
    }
    // The order of the languages does not matter: a held "en" and "de" also rules out a group for
    // "de" and "en".
    const auto pairHeld = [&pairs](const DictGroup& group) {
        for (const auto& [lang1, lang2] : pairs) {
            if ((lang1 == group.lang1 && lang2 == group.lang2)
                || (lang1 == group.lang2 && lang2 == group.lang1))
                return true;
        }
        return false;
    };
    int written = 0;
    for (const auto& group : state.description.groups) {
        if (!group->lang1[0] || !group->lang2[0] || pairHeld(*group))
            continue;
        // Starts zeroed, so a direction for which the group has no list stays an empty list.
        SetSpec spec {};
        DictGetLanguageName(
            group->names, uiLanguage ? uiLanguage : "", 0, spec.name, kSetSpecNameChars);
        std::memcpy(spec.lang1, group->lang1, sizeof group->lang1);
        std::memcpy(spec.lang2, group->lang2, sizeof group->lang2);
        if (group->list1)
            DictSplitList(spec.directions[0].files, kSetSpecFilesSize, group->list1->c_str());
        if (group->list2)
            DictSplitList(spec.directions[1].files, kSetSpecFilesSize, group->list2->c_str());
        // A group with no installed file for its lists is not offered, and its pair stays open for
        // a later group.
        if (DictFindSetFiles(spec, state.config.dataFolders, kFindThisDirection) == 0)
            continue;
        char line[kDictSetListSize];
        if (!DictWriteSetSpec(spec, line, sizeof line))
            continue;
        const std::size_t length = std::strlen(line);
        // The 2 stands for the line's own terminator and the zero that closes the list: a line of
        // 10 characters needs 12 free bytes. The first line that does not fit ends the list, even
        // if a later one would be shorter.
        if (length + 2 > static_cast<std::size_t>(end - position))
            break;
        std::memcpy(position, line, length + 1);
        position += length + 1;
        *position = 0;
        ++written;
        // Sets written by this call count as given: a second group of a pair adds no set.
        pairs.emplace_back(spec.lang1, spec.lang2);
    }
    return written;
}
