#pragma once
// The texts of one user-dictionary item: decoding its data into fixed fields and extra texts,
// packing them again, and the UTF-16 form the interface edits (field letters, field texts and
// lines of extra texts).
//
// Limits are checked, never wrapped: a text longer than kUsrTextMax bytes of engine text or an
// item whose data would pass kUserItemDataMax is refused whole, so nothing given is silently
// dropped or cut.

#include "engine/files/UserDictFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct UserDictionary;

inline constexpr std::size_t kUsrTextMax = 511; // bytes of engine text in one packed text
inline constexpr std::size_t kUsrExtraTextsMax = 256;
inline constexpr std::size_t kUsrItemLinesSize = 4096;
inline constexpr unsigned kUsrAngleBrackets = 1; // "<" and ">" stored as the codes 2 and 5

struct UsrExtraText {
    std::string text; // engine text
    std::string value; // for a text beginning with "#" or "?": its value (may be empty)
};

// A decoded item. Fields are in the order of kUserFieldLetters, empty when absent.
struct UsrItemRecord {
    std::string fields[kUserFieldCount];
    std::string fieldLetters; // the letters of the fields present, in data order
    std::vector<UsrExtraText> extras; // at most kUsrExtraTextsMax
};

// True when an extra text carries a value text behind it.
bool UsrTextHasValue(const std::string& text);

// Decodes item `number`; null when the number is out of range or its data cannot be read. With
// kUsrAngleBrackets the codes 2 and 5 read back as "<" and ">".
std::unique_ptr<UsrItemRecord> UsrReadItem(
    const UserDictionary& dictionary, std::uint32_t number, unsigned options);

// Packs a record: the flag byte of the non-empty fields, those fields in bit order, then every
// extra text (and the value of a "#" or "?" text). False, with nothing written, when a text is
// longer than kUsrTextMax or the data would be longer than kUserItemDataMax.
bool UsrPackItem(const UsrItemRecord& record, unsigned options, std::vector<std::uint8_t>& data);

// Packs one text (engine text) behind `data`; false when it is longer than kUsrTextMax or the
// data would pass kUserItemDataMax.
bool UsrPackText(const std::string& text, unsigned options, std::vector<std::uint8_t>& data);

// The field letters, the field texts (one UTF-16 string per letter, each ended by a zero) and the
// extra texts as lines ("text", or "text = value", each ended by "\r\n"; whole lines only, at most
// `linesCapacity` characters). Each output may be null. Returns the number of field letters, 1
// when the letters were not asked for, 0 when the item cannot be read.
int UsrGetItemText(const UserDictionary& dictionary, std::uint32_t number, std::string* letters,
    std::u16string* fieldTexts, std::u16string* lines, std::size_t linesCapacity);

// Stores the interface's texts as item `number`, renamed to `headword` (engine text) when given.
// No field letters and no lines delete the item. Otherwise each text goes to the field of its
// letter (other letters are skipped with their text) and the lines, split at line feeds with a
// trailing carriage return dropped and empty lines skipped, become extra texts; a line beginning
// with "#" or "?" is split at its first " =" into text and value. False when the number is out
// of range, the dictionary is read-only or the texts do not fit (see UsrPackItem).
bool UsrStoreItem(UserDictionary& dictionary, std::uint32_t number, const char* headword,
    const char* letters, const std::u16string& fieldTexts, const std::u16string& lines);

// The extra texts of item `number`, each followed by a line feed, into `out` (kUsrItemLinesSize
// bytes, terminated; whole texts only). 1 on success, 0 otherwise.
int UsrItemLines(const UserDictionary& dictionary, std::uint32_t number, char* out);
