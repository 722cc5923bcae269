#pragma once
// EntryRecord: one dictionary entry decoded from its stored record (engine/files/EntryFormat.h)
// into unpacked engine-text fields, and the reading of entries through the container's read-ahead
// window.
//
// The decoder trusts nothing in the record: every read is bounded by the bytes actually read, a
// field or a list that reaches the end ends there, counts that run past the end stop decoding, and
// the record's tables (sub-list strings, translation records, id words) cap what is kept.

#include "engine/files/EntryFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct LdContainer;

inline constexpr std::size_t kEntrySubListStrings = 4096;
inline constexpr std::size_t kEntryTranslations = 1024;
inline constexpr std::size_t kEntryIdWords = 512;

// Read modes of EntrRead.
inline constexpr int kEntrReadAll = 0;
inline constexpr int kEntrReadHeadword = 1; // cut to 16 x header 134, the first head field
inline constexpr int kEntrReadHeading = 2; // cut to 16 x header 135, head fields 0-4
inline constexpr int kEntrReadFirstPart = 3; // the first part's fields, no lists, no groups
inline constexpr int kEntrReadAllMarked = 5; // modes 3, 5 and 6 remember the entry in the container
// As kEntrReadAllMarked, with the fields kept in their display form where they have one (see
// EntryDisplayText); read their slots through EntrFieldText.
inline constexpr int kEntrReadDisplay = 6;
inline constexpr int kEntrHeadwordFields = 1;
inline constexpr int kEntrHeadingFields = 5;

// Texts are null when absent; id lists end with a 0 word.
struct EntryPart {
    const char* texts[kPartTextCount] = {};
    const std::uint32_t* ids[2] = {};
    std::uint32_t value = 0;
};

struct EntrySubList {
    std::uint8_t kind = 0; // kSubListCounted, kSubListTranslations, kSubListFixed; 0 = absent
    std::uint16_t start = 0; // index into the string table, or the translation table for kind 2
    std::uint8_t count = 0;
};

struct EntrySenseBlock {
    const char* fields[kSenseFieldCount] = {};
    // With header 131 != 0 the bit-0 field is a list in the string table; fields[0] is its first.
    EntrySubList firstFieldList;
    EntrySubList subLists[kSubListCount];
};

struct EntryTranslation {
    std::uint8_t count = 0; // pairs kept (at most five)
    const char* fields[2] = {};
    const char* firstClass[kTranslationMaxPairs] = {};
    const char* secondClass[kTranslationMaxPairs] = {};
};

struct EntryRelationBlock {
    const char* texts[kRelationTextCount] = {};
};

struct EntryGroup {
    std::unique_ptr<EntryPart> subPart;
    std::unique_ptr<EntrySenseBlock> senses[2];
    std::unique_ptr<EntryRelationBlock> relations[2];
};

// A field that a display read kept as the characters its engine text reads as (TextUnpackWide),
// without its engine text: that is unpacked from its codes when first asked for. Its embedded
// codes are kept as the engine text holds them (characters 0x02 and 0x05 stand for nothing else).
struct EntryDisplayText {
    std::uint32_t charsAt = 0; // in the record's display characters
    std::uint32_t length = 0;
    std::uint32_t packedAt = 0; // its codes in the record's copy of the stored bytes
    std::uint8_t initialClass = 0;
    bool codes = false; // holds an embedded code
    const char* text = nullptr; // its engine text, once asked for
};

// Owns every string and table it points into; freed by EntrFreeRecord.
struct EntryRecord {
    std::uint8_t partCount = 0;
    std::uint8_t extra = 0;
    std::uint16_t groupCount = 0;
    std::vector<EntryPart> parts;
    std::vector<EntryGroup> groups;
    std::unique_ptr<char[]> strings;
    std::size_t stringCapacity = 0; // the part of the buffer the decoder may fill
    std::size_t stringBytes = 0; // the buffer's size (a reused record's may be larger)
    std::vector<const char*> subListStrings; // at most kEntrySubListStrings
    std::vector<EntryTranslation> translations; // at most kEntryTranslations
    std::unique_ptr<std::uint32_t[]> idWords; // kEntryIdWords, from the first id list on
    std::size_t idWordsUsed = 0;
    mutable std::size_t stringsUsed = 0; // of the string buffer

    // Display reads: the stored bytes (unscrambled) that the fields were read from, and the
    // fields kept in display form. The slot of such a field points at its own zero byte in
    // `displayTags`, an empty text to a reader that does not ask EntrFieldText.
    std::unique_ptr<std::uint8_t[]> packed;
    std::size_t packedCapacity = 0;
    std::size_t packedSize = 0;
    std::unique_ptr<char16_t[]> displayChars;
    std::size_t displayCapacity = 0;
    std::unique_ptr<char[]> displayTags; // zero bytes
    std::size_t displayTagCapacity = 0;
    mutable std::vector<EntryDisplayText> displayTexts; // at most displayTagCapacity
};

// The engine text of a field slot of `record`: the slot itself, or for a field kept in display
// form its text, unpacked (in the engine's present encoding mode) when first asked for.
const char* EntrFieldText(const EntryRecord& record, const char* slot);

// The first byte of a field slot's engine text when it is an ASCII character other than the
// backslash, else 0 (an absent or empty text, or one that starts otherwise); for a field kept in
// display form told from its characters and first codes, without unpacking it.
char EntrFieldFirstAscii(const EntryRecord& record, const char* slot);

// The display form of a field slot: its characters; null for a slot that holds engine text.
// Inline: the formatter asks it of every field it shows.
inline const EntryDisplayText* EntrDisplayText(const EntryRecord& record, const char* slot)
{
    // One unsigned comparison: a slot below the tags wraps round to far more than their count,
    // and a record that kept no field in display form has none.
    const auto at = reinterpret_cast<std::uintptr_t>(slot)
        - reinterpret_cast<std::uintptr_t>(record.displayTags.get());
    if (!slot || at >= record.displayTexts.size())
        return nullptr;
    return &record.displayTexts[at];
}
inline const char16_t* EntrDisplayChars(const EntryRecord& record, const EntryDisplayText& text)
{
    return record.displayChars.get() + text.charsAt;
}

// A key string prepared for unscrambling fields: its length, and for a key of at most kMaxKey
// bytes its bytes followed by its first kBlock bytes again (repeated as often as it takes), so
// that the key of any kBlock bytes in a row is read at once from any start.
struct EntryFieldKey {
    static constexpr std::size_t kMaxKey = 64;
    static constexpr std::size_t kWord = 6; // two groups of three bytes
    static constexpr std::size_t kBlock = 16; // five groups of three bytes and one more
    const char* key = nullptr;
    std::size_t length = 0; // 0 until prepared (an empty key scrambles nothing)
    bool repeated = false;
    std::uint8_t bytes[kMaxKey + kBlock]; // set by Prepare when `repeated`

    void Prepare(const char* text);
};

// Unscrambles the stored field at `bytes` in place, reading at most `count` bytes: byte i with
// key byte (keyAt + i) % length after the permutations of `flags` (kFieldFlagPermute1/2); a
// byte equal to its key byte stays. The field ends before a zero byte or behind a group of three
// bytes whose last code is the end code; the bytes behind it are left as they are.
void EntryUnscrambleField(std::uint8_t* bytes, std::size_t count, const EntryFieldKey& key,
    std::size_t keyAt, unsigned flags);

// Reads entry n of the container in `mode` (kEntrRead...). Null when the entry is empty, not an
// entry of the container, or memory runs out. Free the result with EntrFreeRecord.
EntryRecord* EntrRead(LdContainer& container, std::uint32_t n, int mode);

// Decodes the stored bytes of a record whose item lies `offsetFromDataBase` bytes behind the
// container's data base, unscrambling them in place (a display read copies them into the record
// first and unscrambles its copy); what EntrRead does once the bytes are read. Null for an empty
// record.
EntryRecord* EntrDecode(const LdContainer& container, std::span<std::uint8_t> bytes,
    std::uint32_t offsetFromDataBase, int mode);

// The first head field of entry n, with the special signs 1, 2 and 8-11 dropped, copied into `out`
// (at most `size` bytes, terminated), read in `mode` (kEntrReadHeadword or kEntrReadHeading).
// Returns the text's length; 0 and an empty text when the entry has no headword.
std::size_t EntrHeadword(LdContainer& container, std::uint32_t n, char* out, std::size_t size,
    int mode = kEntrReadHeadword);

void EntrFreeRecord(EntryRecord* record);

struct EntryRecordDeleter {
    void operator()(EntryRecord* record) const { EntrFreeRecord(record); }
};
// A record that frees itself.
using EntryRecordPtr = std::unique_ptr<EntryRecord, EntryRecordDeleter>;

// Field i of group g's first (or, with `second`, second) sense block; null when absent.
const char* EntrGetPartField(const EntryRecord* record, int g, bool second, int i);

// Copies the strings of sub-list k (0-5) of that sense block into `out` (at most `capacity`) and
// returns how many were copied. A list of translation records gives each record's first
// key-class text.
int EntrGetSubList(
    const EntryRecord* record, int g, bool second, int k, const char** out, std::size_t capacity);

// The container's read-ahead window: a request inside the window moves the cursor; otherwise the
// window grows, when `length` exceeds it, to `length` rounded down to 512 plus 512, and is
// refilled from `offset`. False when the bytes are not in the file or the read fails.
bool EntrReadAhead(LdContainer& container, std::uint64_t offset, std::size_t length);
// Copies `length` bytes at the window's cursor and moves it; false when the window has fewer.
bool EntrReadBytes(LdContainer& container, std::uint8_t* out, std::size_t length);
