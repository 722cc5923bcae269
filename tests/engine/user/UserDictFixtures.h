#pragma once
// User dictionaries in a test's own folder: items added with their texts, read back as headwords
// and lines, the file's bytes, and a dictionary given to a slot of an open set.

#include "engine/dict/DictionarySet.h"
#include "engine/files/UserDictFormat.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace userfixtures {

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Appends an item with `lines` as its extra texts; its number.
inline std::uint32_t Add(
    UserDictionary& dictionary, const char* headword, const std::u16string& lines)
{
    const std::uint32_t number = UsrAppendItem(dictionary, headword, {});
    EXPECT_NE(number, 0u) << headword;
    EXPECT_TRUE(UsrStoreItem(dictionary, number, nullptr, "", u"", lines)) << headword;
    return number;
}

inline std::string Headword(const UserDictionary& dictionary, std::uint32_t number)
{
    char text[256];
    UsrGetHeadword(dictionary, number, text, sizeof text);
    return text;
}

inline std::u16string Lines(const UserDictionary& dictionary, std::uint32_t number)
{
    std::u16string lines;
    EXPECT_NE(UsrGetItemText(dictionary, number, nullptr, nullptr, &lines, 4096), 0);
    return lines;
}

// Every live item as headword -> lines.
inline std::map<std::string, std::u16string> Contents(const UserDictionary& dictionary)
{
    std::map<std::string, std::u16string> contents;
    for (std::uint32_t number = 1; number <= dictionary.ItemCount(); ++number) {
        if (!(dictionary.Item(number)->flags & kUserItemDeleted))
            contents[Headword(dictionary, number)] = Lines(dictionary, number);
    }
    return contents;
}

inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives `slot` of `set` the kind `kind` as loading or unloading a slot does: the set's count of
// slot changes rises, so what a search worked out of the slots before is made again.
inline void SetSlotKind(DictionarySet& set, DictionarySlot& slot, char kind)
{
    slot.kind = kind;
    ++set.slotChanges;
}

// Gives slot (direction, slot) of the open set `setIndex` an empty user dictionary of its own,
// kept in `folder`: a word list for kSlotUser, relation groups for kSlotUserRelations.
inline UserDictionary& AttachToSlot(const testsupport::TempDir& folder, int setIndex,
    int direction, int slot, char kind)
{
    DictionarySet& set = *DictGetSet(setIndex);
    DictionarySlot* target = set.Slot(direction, slot);
    SetSlotKind(set, *target, kind);
    target->user = std::make_unique<UserDictionary>();
    const std::string path = folder.Path() + "/slot" + std::to_string(direction) + "-"
        + std::to_string(slot) + (kind == kSlotUserRelations ? ".rel" : ".usr");
    EXPECT_TRUE(UsrOpen(*target->user, path.c_str(),
        kind == kSlotUserRelations ? kUserTypeRelations : kUserTypeDictionary));
    return *target->user;
}

// Takes the user dictionary AttachToSlot gave slot (direction, slot) away again, the slot empty.
inline void DetachFromSlot(int setIndex, int direction, int slot)
{
    DictionarySet& set = *DictGetSet(setIndex);
    DictionarySlot* target = set.Slot(direction, slot);
    SetSlotKind(set, *target, 0);
    target->user.reset();
}

} // namespace userfixtures
