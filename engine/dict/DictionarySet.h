#pragma once
// DictionarySet: the engine's open dictionaries. The engine is opened once (DictOpen reads the
// set descriptions; nested calls only count), then up to 32 sets are opened from set
// specifications, each with two directions of 32 slots, the picture and sound containers its
// slots share by name, and the capability flags of what was found.
//
// Numbers that come from outside (set indexes, slot numbers, media indexes, view numbers) are
// checked before use: out of range means "none". Fixed tables stop at their size: 32 slots a
// direction, 31 media containers a set, 16 class items of each kind in a relations file.
// Slots of user dictionaries ('+' and '%' loaded as '+', '#') hold their user dictionary
// (engine/user/UserDictionary.h).

#include "engine/dict/DictDescription.h"
#include "engine/dict/DirectionMorphology.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct LdContainer;
struct UserDictionary;

inline constexpr int kDictMaxSets = 32;
inline constexpr int kDictSlotsPerDirection = 32;
inline constexpr int kDictMediaTableSize = 32; // entry 0 stays empty
inline constexpr int kDictSlotViews = 16;
inline constexpr int kDictCurrentView = 30;
inline constexpr std::size_t kDictSlotNameSize = 16;
inline constexpr std::size_t kDictFolderSize = 256;
inline constexpr std::size_t kDictSetListSize = 2048;
inline constexpr int kDictRelationClasses = 16;
inline constexpr std::uint32_t kDictDataOpenFlags = 0x5008;
inline constexpr std::uint32_t kDictFullTextOpenFlags = 0x1000;

// Slot kinds.
inline constexpr char kSlotData = '*';
inline constexpr char kSlotUser = '+';
inline constexpr char kSlotUserAsPlus = '%';
inline constexpr char kSlotUserRelations = '#';
inline constexpr char kSlotMorphology = '$';
inline constexpr char kSlotChecked = '?';
inline constexpr char kSlotPicture = 'P';
inline constexpr char kSlotSound = 'Q';

// Capability bits (word 0 of each flag group).
inline constexpr std::uint32_t kCapTwoDirections = 0x1;
inline constexpr std::uint32_t kCapMorphology = 0x2;
inline constexpr std::uint32_t kCapPhonetic = 0x4; // a dictionary offers the phonetic find
inline constexpr std::uint32_t kCapFullText = 0x8;
inline constexpr std::uint32_t kCapMorphologyCompanion = 0x10;
inline constexpr std::uint32_t kCapRelationsFound = 0x20;
inline constexpr std::uint32_t kCapRelationsLoaded = 0x40;
inline constexpr std::uint32_t kCapHeaderFlagPassedOn = 0x80; // kDataHeaderPassedOn, for the panels
inline constexpr std::uint32_t kCapSound = 0x100;
inline constexpr std::uint32_t kCapPicture = 0x200;
inline constexpr std::uint32_t kCapMoreViews = 0x400;

// Data-file header flags the loader maps (the u16 at the header's flags field).
inline constexpr std::uint16_t kDataHeaderPhonetic = 0x04; // gives kCapPhonetic
// Passed on as kCapHeaderFlagPassedOn as it stands; nothing in the engine reads it.
inline constexpr std::uint16_t kDataHeaderPassedOn = 0x10;
inline constexpr std::uint16_t kDataHeaderMarker = 0x80;
// The dictionary offers itself for browsing and tips (the document's "flagged" dictionary).
inline constexpr std::uint16_t kDataHeaderFlagged = 0x08;

// Configuration flags.
inline constexpr std::uint8_t kConfigAddUserSlot = 0x1;
inline constexpr std::uint8_t kConfigAddUserRelations = 0x2;
inline constexpr std::uint8_t kConfigCreateUserFiles = 0x4;

// File extensions, in the configuration's order.
enum DictExtension {
    kExtData,
    kExtFullText,
    kExtRelations,
    kExtUserDictionary,
    kExtUserRelations,
    kExtMorphology,
    kExtMorphologyCompanion,
    kExtSound,
    kExtPicture,
    kExtSetDescription,
    kExtUserDescription,
    kExtCount
};

struct EngineConfig {
    // Folder lists: NUL-terminated folder names (each ending in a separator), ended by an empty
    // name; the data folder list may hold several folders.
    char dataFolders[kDictFolderSize] = {};
    char morphologyFolder[kDictFolderSize] = {};
    char userFolder[kDictFolderSize] = {};
    char audioFolder[kDictFolderSize] = {};
    char extensions[kExtCount][5]
        = {".lld", ".ftx", ".rel", ".udx", ".uth", ".pdk", ".mdf", ".wbx", ".mbx", ".ddf", ".udf"};
    char morphologyPrefix[8] = "kvmf_";
    char shareScheme[8] = "pdksmb";
    std::uint8_t flags = 0;
    char uiLanguage[kDictLanguageCodeSize] = "en"; // names of dictionaries are shown in it
};

// The relation classes of a relations file: class names and second names by class number, and
// the item numbers of the class items (kind 0, and kinds 1-2).
struct RelationClasses {
    std::string names[kDictRelationClasses];
    std::string secondNames[kDictRelationClasses];
    std::uint32_t classZeroItems[kDictRelationClasses] = {};
    int classZeroCount = 0;
    std::uint32_t otherItems[kDictRelationClasses] = {};
    int otherCount = 0;
    bool hasSecondName = false;
};

// A slot's views by number, none until one is set: a set has 64 slots and uses a few, so the
// views of a slot in use are kept apart from it (an opening then zeroes 7.5 KB less of a set).
class DictSlotViews {
public:
    // View `view`; null when none is set or the number is not below kDictSlotViews.
    const DictView* operator[](std::size_t view) const
    {
        return m_views && view < kDictSlotViews ? m_views[view] : nullptr;
    }
    void Set(std::size_t view, const DictView* value);
    void Clear() { m_views.reset(); }

private:
    std::unique_ptr<const DictView*[]> m_views;
};

struct DictionarySlot {
    DictionarySlot();
    ~DictionarySlot();
    DictionarySlot(const DictionarySlot&) = delete;
    DictionarySlot& operator=(const DictionarySlot&) = delete;
    // Closes what the slot holds and empties it.
    void Clear();

    std::unique_ptr<LdContainer> data; // '*': the dictionary container; null when not open
    std::unique_ptr<LdContainer> fullText;
    std::unique_ptr<LdContainer> relations;
    std::unique_ptr<UserDictionary> user; // '+' and '#': the user dictionary; null when not open
    std::unique_ptr<RelationClasses> classes;
    const DictTitle* title = nullptr;
    DictSlotViews views;
    std::uint8_t soundMedia = 0; // index into the media table; 0: none
    std::uint8_t pictureMedia = 0;
    std::uint8_t currentView = 0;
    std::uint8_t display = 0; // the application's display byte of the slot, kept for it
    std::uint16_t headerFlags = 0; // '*': the flag word of the dictionary container's header
    std::uint32_t tag = 0;
    std::uint32_t entryCount = 0;
    char name[kDictSlotNameSize] = {}; // without folder, cut to 15 bytes
    char kind = 0; // 0: the slot is empty
};

struct MediaFile {
    MediaFile();
    ~MediaFile();
    std::unique_ptr<LdContainer> container;
    std::string name; // the whole name: two containers are never shared by a common prefix
    char kind = 0; // 'P' or 'Q'
    std::uint8_t references = 0;
};

// Flag words, group A (loaded files) and B (files only checked): capabilities, relation
// classes, full-text classes. Each word is the OR over the files of its group as they were
// found; unloading a slot takes nothing back (only the last picture or sound container to close
// clears its capability bit). The full-text classes are the part categories the indexes hold
// (bit n: category n, the bits of a full-text query's part mask,
// engine/search/FullTextIndex.h).
inline constexpr int kFlagGroupLoaded = 0;
inline constexpr int kFlagGroupChecked = 1;
inline constexpr int kFlagWordCapabilities = 0;
inline constexpr int kFlagWordRelationClasses = 1;
inline constexpr int kFlagWordFullText = 2;

struct DictionarySet {
    const EngineConfig* config = nullptr;
    char lang1[12] = {};
    char lang2[12] = {};
    DictionarySlot slots[2 * kDictSlotsPerDirection]; // direction d, slot s: d * 32 + s
    std::unique_ptr<MediaFile> media[kDictMediaTableSize];
    int mediaCount = 1;
    DirectionMorphology morphology[2];
    bool marker[2] = {}; // a loaded container's header has flag 0x80
    int slotsLoaded = 0; // highest slot number loaded plus one
    std::uint32_t flags[2][3] = {};
    // Which opening this is: a set opened later under the same index has another number, so
    // work left for later on the old one can tell it is gone.
    std::uint64_t opening = 0;
    // Counts the slots loaded and unloaded: what is worked out from the slots' kinds and names
    // holds while it stays the same.
    std::uint64_t slotChanges = 0;

    // Inline: asked for on every lookup, often for slots that hold nothing.
    DictionarySlot* Slot(int direction, int slot)
    {
        if (direction < 0 || direction > 1 || slot < 0 || slot >= kDictSlotsPerDirection)
            return nullptr;
        return &slots[direction * kDictSlotsPerDirection + slot];
    }
};

// The parts of a dictionary too large for one word index, which is written as several: data
// slots of a direction one after the other with the same title and names that differ only in
// their closing digits. `slots` are the direction's slots (kDictSlotsPerDirection of them).
// The last slot from `first` on that holds a part of the same dictionary as `first`; `first`
// itself when it holds no part, or the last one.
int DictLastPartSlot(const DictionarySlot* slots, int first);

// The engine's configuration, filled by the document layer before sets open.
EngineConfig& DictEngineConfig();
// The engine-wide description (set descriptions and the built-in views).
DictDescription& DictEngineDescription();

// Opens the engine (the first call reads the descriptions of `fileList`: items separated by
// ';', each a kind character and a file name; '%' and '+' are text descriptions in the user
// folder, anything else an "LE" description in the data folders). `tags` holds one value per
// item (may be null). Later calls only count.
void DictOpen(const char* fileList, const std::uint32_t* tags);
// Lowers the open count; at zero closes every set and frees the engine-wide state.
void DictClose();
bool DictIsOpen();
// The tag kept for the item of the open list whose name, without kind and extension, is
// `fileName`; 0 when none.
std::uint32_t DictSetFindName(const char* fileName);

// Reads the named item of the engine's common container into `buffer`; returns its kind byte,
// 0 when missing or when it does not fit. `length` (may be null) receives the item's whole
// length (0 when missing), also when it did not fit.
int DictReadCommonItem(
    const char* name, std::size_t size, std::uint8_t* buffer, std::size_t* length);

// Opens a set from a set specification and returns its index (0-31), or -1 when the text does
// not parse or all sets are in use (nothing is allocated). `flagsOut` (six words, may be null)
// receives A0, B0, A1, B1, A2, B2.
int DictOpenSet(const char* specification, std::uint32_t* flagsOut);
void DictCloseSet(int setIndex);
// The open sets by index, null where free; only DictOpenSet and DictCloseSet write them. A plain
// array set up before any code runs, so that reading it needs no first-use check: the lookups ask
// for their set on every slot call, most of them for slots that hold nothing.
extern DictionarySet* g_dictOpenSets[kDictMaxSets];

// The open set of that index; null when out of range or free.
inline DictionarySet* DictGetSet(int setIndex)
{
    if (setIndex < 0 || setIndex >= kDictMaxSets)
        return nullptr;
    return g_dictOpenSets[setIndex];
}

// Loads one slot by kind; returns the entry count of a '*' container (at least 1), the media
// index for 'P' and 'Q', 1 for a checked file or a user dictionary, 0 when nothing opened. A user
// dictionary whose file is missing is imported or created when configuration flag 0x4 says so.
// Unloading a user dictionary saves it; the document layer saves first to learn the result.
int LoadSlotFiles(const char* name, int direction, int setIndex, int slot, char kind);
void UnloadSlotFiles(char kind, int direction, int slot, int setIndex);

// The view number `view` of a slot (30: its current view); above 15 or an empty entry gives 1.
int DictGetSlotView(int setIndex, int direction, int slot, int view);
// The same for a slot at hand.
inline int DictSlotViewOf(const DictionarySlot& slot, int view)
{
    if (view == kDictCurrentView)
        view = slot.currentView;
    if (view < 0 || view >= kDictSlotViews || !slot.views[static_cast<std::size_t>(view)])
        return 1;
    return view;
}

// Opens (or shares) the media container named by `pattern` ("%1" source, "%2" target language
// of the direction, "%%" a percent sign) of kind 'P' or 'Q'; returns its index, 0 when it does
// not open or the table is full.
int DictOpenMediaFile(int setIndex, int direction, const char* pattern, char kind);
// Lowers the count of media entry `index`; index 0 (none) and free entries are ignored.
void DictCloseMediaFile(int setIndex, int index);

// How an upper layer that borrows a set's media containers learns that they go. The observer is
// called with a media index just before the container of that entry closes for good (its last
// reference dropped, by DictCloseMediaFile, unloading a slot, DictCloseSet or DictClose), while
// the entry still holds it; and with index 0 just before the set itself goes (DictCloseSet,
// DictClose), after each of its containers was announced. It must not open or close sets or
// media. One observer at a time (null: none); the engine reset clears it.
using DictMediaObserver = void (*)(int setIndex, int mediaIndex);
void DictSetMediaObserver(DictMediaObserver observer);

// The container name (without folder list and extension) that the media pattern gives in a
// direction of the set, as DictOpenMediaFile names it; empty when the set is not open.
std::string DictMediaName(int setIndex, int direction, const char* pattern);

// The specifications of the sets the descriptions offer whose language pair none of `given`
// (NUL-separated specification texts ended by an empty one) has, named for `uiLanguage`, each
// written when the data folders hold files for it. Written into `buffer` (2048 bytes) as
// NUL-separated texts ended by an empty one. Returns the number written.
// A given set whose dictionaries ("*" items) are all missing from the data folders does not
// count as having its pair.
int DictBuildSetList(const char* given, const char* uiLanguage, char* buffer);

// How the dictionaries ("*" items) a set's text loads stand in the data folders.
enum class SetSpecData {
    Unreadable, // the set's text does not read
    NoneNamed, // it loads no dictionary (user files only, or nothing)
    NoneFound, // it names dictionaries, none of them installed
    Found, // at least one of them is installed
};
SetSpecData DictSetSpecData(const char* setText);
