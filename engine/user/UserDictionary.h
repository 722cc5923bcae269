#pragma once
// UserDictionary: a user dictionary ("UD") or user relations file ("UT") loaded into memory
// (format: engine/files/UserDictFormat.h). The index is read whole, item data on demand; items
// appended or changed keep their data in memory until the next save.
//
// Item numbers (from 1) are entry ids that histories, result lists and the interface hold, so
// they never change while the dictionary is loaded: a save writes the items in sorted order
// through a separate order array, and the next load numbers them in file order.
//
// A save never loses data: the whole new file is written under the temporary name (the last
// character of the name replaced by "~"), every write checked, flushed and closed, then renamed
// over the dictionary file in one step and the folder flushed. Any failure before the rename
// removes the temporary file and leaves the file, the open handle, the items and the
// modification counter as they were. A file that exists but cannot be opened or does not
// validate makes the dictionary read-only: its changes are refused and it is never saved over.

#include "engine/files/UserDictFormat.h"

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct UserItem {
    std::uint32_t offset = 0; // of the data, from the data area of the open file
    std::uint16_t flags = 0; // kUserItem...: the data length, in memory, deleted
    std::vector<std::uint8_t> packed; // the headword's packed text as stored, without its zero
    std::vector<std::uint8_t> codes; // the same codes one a byte, for comparing
    std::vector<std::uint8_t> data; // the data, when flags has kUserItemInMemory
};

struct UserDictionary {
    UserDictionary();
    ~UserDictionary();
    UserDictionary(const UserDictionary&) = delete;
    UserDictionary& operator=(const UserDictionary&) = delete;

    std::uint32_t ItemCount() const { return static_cast<std::uint32_t>(items.size()); }
    std::uint32_t SortedCount() const { return static_cast<std::uint32_t>(order.size()); }
    // Item `number` (from 1), null outside 1 to the item count.
    UserItem* Item(std::uint32_t number) const;

    std::string fileName; // engine text
    HANDLE file; // open for reading while the file exists; INVALID_HANDLE_VALUE otherwise
    std::vector<std::unique_ptr<UserItem>> items; // item n is items[n - 1]
    // The numbers of the sorted part in sorted order, and the numbers of the items appended or
    // renamed since the last sort, which searches cover one by one.
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> tail;
    std::uint16_t type = 0;
    std::uint32_t modifications = 0;
    std::uint32_t deletedCount = 0;
    std::uint32_t dataBase = kUserHeaderSize;
    std::uint32_t longestData = 0;
    bool readOnly = false;
};

// Clears the record, keeps the name and type and opens the file: an existing file is read with
// UsrReadFile; a missing one gives an empty, writable dictionary of that type. A file that exists
// but does not open (a folder of that name, no permission, an I/O error) gives an empty,
// read-only dictionary. Returns false when the dictionary is read-only.
bool UsrOpen(UserDictionary& dictionary, const char* fileName, std::uint16_t type);

// Reads the header and the index of the open file again, dropping the changes in memory (without a
// file the dictionary is empty). A wrong type code, a header or index that does not validate, or
// records that disagree with the header's count make the dictionary read-only (with the items read
// before the damage). Returns false when the dictionary is read-only.
bool UsrReadFile(UserDictionary& dictionary);

// Saves the changes (without reopening), closes the file and frees the items. Returns the result
// of the save, so the caller can report changes that could not be written.
bool UsrClose(UserDictionary& dictionary);

// Writes the dictionary when it has changes (see the header comment); true when nothing needed
// saving or the file was replaced. With `reopen` the new file is opened for reading and the items
// take their new offsets; when that open fails, the old handle (which still reads the replaced
// file's data) and the items' data stay, and the save still counts as done.
bool SaveUserDictionary(UserDictionary& dictionary, bool reopen);

// Writes what a save would write (every live item, changes included) into a new file `path`,
// which must not exist yet; the dictionary, its file and its count of changes stay as they are.
// Used to keep the changes somewhere when the dictionary's own file cannot be written.
bool UsrWriteCopy(const UserDictionary& dictionary, const std::u16string& path);

// Frees the items and the order arrays.
void UsrFreeItems(UserDictionary& dictionary);

// Sorts every live item into the order array; the tail becomes empty. Numbers do not change.
void UsrSortItems(UserDictionary& dictionary);

// Appends an item with `headword` (engine text) and its data in memory; it joins the unsorted
// tail. Returns its number, or 0 when the dictionary is read-only or the data is longer than
// kUserItemDataMax.
std::uint32_t UsrAppendItem(
    UserDictionary& dictionary, const char* headword, std::span<const std::uint8_t> data);

// Replaces item `number`: it takes `headword` (engine text), or keeps its own when null, and
// `data`, or without data keeps what it holds in memory (or in the file). A renamed item leaves
// the sorted part for the tail. False for a number outside 1 to the count, a read-only dictionary
// or data longer than kUserItemDataMax.
bool UsrReplaceItem(UserDictionary& dictionary, std::uint32_t number, const char* headword,
    const std::uint8_t* data, std::size_t length);

// Sets the deleted flag of item `number` and counts the change once; marking a deleted item again
// changes nothing. False for a number outside 1 to the count or a read-only dictionary.
bool UsrMarkItemDeleted(UserDictionary& dictionary, std::uint32_t number);

// The number of the live item whose headword equals `headword` in search mode (capitals ignored):
// a binary search over the sorted part, then the tail one by one. 0 when none.
std::uint32_t UsrFindItem(const UserDictionary& dictionary, const char* headword);

// The position in `order` of an item whose key compares equal to `key`, or -1; with `nearest`, the
// position where the key would stand.
long UsrBinarySearch(std::span<const std::uint8_t> key, const UserDictionary& dictionary,
    std::span<const std::uint32_t> order, bool nearest);

// Headword codes compared in search mode (capitals ignored) and in sort mode (capitals after
// their small letters).
int UsrCompareKey(std::span<const std::uint8_t> key, const UserItem& item);
int UsrCompareItems(const UserItem& a, const UserItem& b);

// The headword of item `number` unpacked into `out` (engine text, at most `capacity` bytes with
// the terminator). Returns its length; 0 and nothing written outside 1 to the count.
std::size_t UsrGetHeadword(
    const UserDictionary& dictionary, std::uint32_t number, char* out, std::size_t capacity);

// The data of item `number`, from memory or from the file. False when the number is out of range
// or the data cannot be read whole.
bool UsrReadItemData(
    const UserDictionary& dictionary, std::uint32_t number, std::vector<std::uint8_t>& data);

// The packed form of a headword (engine text), bounded to kUserHeadwordPackedMax bytes, and its
// codes one a byte.
void UsrPackHeadword(
    const char* headword, std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& codes);
