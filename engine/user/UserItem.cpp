/*
 * Translates user-dictionary items between packed data, decoded records and the UTF-16 texts the
 * interface edits. Packed data is one flag byte followed by texts that carry no tags, so position
 * alone says what each text is; UsrReadItem and UsrPackItem must therefore walk fields and extras
 * in the same order. Reading goes from the dictionary through UsrReadItem to the interface strings
 * or to plain lines. Storing parses the strings into a record, packs it and replaces the item only
 * once everything fits.
 */
#include "engine/user/UserItem.h"

#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "engine/user/UserDictionary.h"

#include <algorithm>
#include <cstring>

namespace {

// The separator bytes that stand for angle brackets in stored texts.
constexpr char kStoredOpen = 0x02;
constexpr char kStoredClose = 0x05;
// Unpacking writes at most this many bytes of engine text a packed byte (a numeric reference of
// eight bytes from two codes), plus room for short texts.
constexpr std::size_t kUnpackedPerByte = 8;
constexpr std::size_t kUnpackSlack = 16;
// A packed text of kUsrTextMax bytes: at most two codes a byte, with the end code and zero byte.
constexpr std::size_t kPackedTextMax = (2 * kUsrTextMax + 1) * 3 / 4 + 4;

// Both replacements happen in one pass with an else, so a byte just written is not examined again.
std::string ReplaceBytes(std::string text, char from, char to, char from2, char to2)
{
    for (char& byte : text) {
        if (byte == from)
            byte = to;
        else if (byte == from2)
            byte = to2;
    }
    return text;
}

// Unpacks the next text of an item's data; `scratch` holds the longest text the data can give.
std::string UnpackNext(const std::uint8_t*& cursor, const std::uint8_t* end, unsigned options,
    std::vector<char>& scratch)
{
    // TextUnpack gets the caller's cursor itself; the loops in UsrReadItem depend on it moving to
    // the next text.
    TextUnpack(scratch.data(), scratch.data() + scratch.size(), cursor, end, 0);
    std::string result(scratch.data());
    if (options & kUsrAngleBrackets)
        result = ReplaceBytes(std::move(result), kStoredOpen, '<', kStoredClose, '>');
    return result;
}

std::u16string Wide(const std::string& text)
{
    // Allows one UTF-16 unit for each byte of engine text, plus the terminating zero that the
    // result string is read up to.
    std::vector<char16_t> wide(text.size() + 1);
    TextToWide(text.c_str(), wide.data(), wide.data() + wide.size(), 0);
    return std::u16string(wide.data());
}

inline constexpr std::size_t kEncodedCharMax = 16; // more than the longest escape

// UTF-16 to engine text. The copy is bounded by more than an item's data can hold, so a text too
// long is still refused whole by the packing and never cut into one that fits.
std::string EngineText(std::u16string_view wide)
{
    return EngineTextFromWide(wide, kUserItemDataMax + kEncodedCharMax);
}

// The next string of a multi-string (texts each ended by a zero), moving the cursor behind it.
std::u16string_view NextString(std::u16string_view& strings)
{
    // A missing final zero makes find return npos, which is clamped to the size. "ab\0c" gives
    // "ab", then "c", then empty strings for every further call.
    const std::size_t end = std::min(strings.find(u'\0'), strings.size());
    const std::u16string_view text = strings.substr(0, end);
    strings.remove_prefix(std::min(end + 1, strings.size()));
    return text;
}

// For "?a = b" the split is at 2: the text is "?a", the search for the value starts at 4, skips
// the blank and yields "b". Without " =" the whole line is the text and the value stays empty.
UsrExtraText ExtraFromLine(std::string line)
{
    UsrExtraText extra;
    const std::size_t split = UsrTextHasValue(line) ? line.find(" =") : std::string::npos;
    if (split == std::string::npos) {
        extra.text = std::move(line);
        return extra;
    }
    extra.text = line.substr(0, split);
    const std::size_t value = line.find_first_not_of(' ', split + 2);
    extra.value = value == std::string::npos ? std::string() : line.substr(value);
    return extra;
}

} // namespace

// The reader, the packer and the line splitter all decide by this test whether a second text
// follows; changing the marks would make data already stored decode out of step.
bool UsrTextHasValue(const std::string& text)
{
    return !text.empty() && (text[0] == '#' || text[0] == '?');
}

std::unique_ptr<UsrItemRecord> UsrReadItem(
    const UserDictionary& dictionary, std::uint32_t number, unsigned options)
{
    std::vector<std::uint8_t> data;
    if (!UsrReadItemData(dictionary, number, data))
        return nullptr;
    auto record = std::make_unique<UsrItemRecord>();
    // Data without even a flag byte counts as an item with no texts, not as a failure.
    if (data.empty())
        return record;
    const std::uint8_t* cursor = data.data() + 1;
    const std::uint8_t* end = data.data() + data.size();
    // Sized once from the whole item, so any single text fits: 10 bytes of data give 10 * 8 + 16 =
    // 96 characters.
    std::vector<char> scratch(data.size() * kUnpackedPerByte + kUnpackSlack);
    for (int bit = 0; bit < kUserFieldCount; ++bit) {
        // A flagged field whose text would start past the end is left out along with its letter.
        if (!(data[0] & (1u << bit)) || cursor >= end)
            continue;
        record->fields[bit] = UnpackNext(cursor, end, options, scratch);
        record->fieldLetters += kUserFieldLetters[bit];
    }
    while (cursor < end && record->extras.size() < kUsrExtraTextsMax) {
        UsrExtraText extra;
        extra.text = UnpackNext(cursor, end, options, scratch);
        // The value must be taken right here, or it would be read as the next extra text. Data
        // ending after the marked text leaves the value empty.
        if (UsrTextHasValue(extra.text) && cursor < end)
            extra.value = UnpackNext(cursor, end, options, scratch);
        record->extras.push_back(std::move(extra));
    }
    return record;
}

bool UsrPackText(const std::string& text, unsigned options, std::vector<std::uint8_t>& data)
{
    // This limit is also what makes the fixed buffer below sufficient: 511 bytes need at most 1023
    // * 3 / 4 + 4 = 771.
    if (text.size() > kUsrTextMax)
        return false;
    const std::string stored = (options & kUsrAngleBrackets)
        ? ReplaceBytes(text, '<', kStoredOpen, '>', kStoredClose)
        : text;
    std::uint8_t packed[kPackedTextMax];
    const std::uint8_t* zero = TextPack(stored.c_str(), packed, packed + sizeof packed, 0);
    const auto length = static_cast<std::size_t>(zero - packed);
    // The size already in `data` counts, flag byte and earlier texts included; on refusal `data`
    // is unchanged.
    if (data.size() + length > kUserItemDataMax)
        return false;
    data.insert(data.end(), packed, packed + length);
    return true;
}

bool UsrPackItem(const UsrItemRecord& record, unsigned options, std::vector<std::uint8_t>& data)
{
    // Byte 0 is reserved for the flags and filled in as fields are found: fields 0 and 2 alone
    // give 5. Working in a local vector keeps the caller's data untouched on failure.
    std::vector<std::uint8_t> packed(1, 0);
    for (int bit = 0; bit < kUserFieldCount; ++bit) {
        if (record.fields[bit].empty())
            continue;
        packed[0] = static_cast<std::uint8_t>(packed[0] | (1u << bit));
        if (!UsrPackText(record.fields[bit], options, packed))
            return false;
    }
    for (const UsrExtraText& extra : record.extras) {
        // An empty value is packed too, because the reader expects a text behind every "#" or "?"
        // text.
        if (!UsrPackText(extra.text, options, packed)
            || (UsrTextHasValue(extra.text) && !UsrPackText(extra.value, options, packed)))
            return false;
    }
    data = std::move(packed);
    return true;
}

int UsrGetItemText(const UserDictionary& dictionary, std::uint32_t number, std::string* letters,
    std::u16string* fieldTexts, std::u16string* lines, std::size_t linesCapacity)
{
    const std::unique_ptr<UsrItemRecord> record
        = UsrReadItem(dictionary, number, kUsrAngleBrackets);
    if (!record)
        return 0;
    if (letters)
        *letters = record->fieldLetters;
    if (fieldTexts) {
        fieldTexts->clear();
        for (const char letter : record->fieldLetters) {
            // The letters were copied from kUserFieldLetters by UsrReadItem, so the search
            // succeeds and gives the field's index.
            const auto bit = std::strchr(kUserFieldLetters, letter) - kUserFieldLetters;
            *fieldTexts += Wide(record->fields[bit]);
            *fieldTexts += u'\0';
        }
    }
    if (lines) {
        lines->clear();
        for (const UsrExtraText& extra : record->extras) {
            std::u16string line = Wide(extra.text);
            if (UsrTextHasValue(extra.text))
                line += u" = " + Wide(extra.value);
            line += u"\r\n";
            // The line is counted with its "\r\n", so "ab" needs 4 characters. The first line that
            // does not fit ends the output, even if a later one is shorter.
            if (lines->size() + line.size() > linesCapacity)
                break;
            *lines += line;
        }
    }
    return letters ? static_cast<int>(record->fieldLetters.size()) : 1;
}

bool UsrStoreItem(UserDictionary& dictionary, std::uint32_t number, const char* headword,
    const char* letters, const std::u16string& fieldTexts, const std::u16string& lines)
{
    if (!dictionary.Item(number) || dictionary.readOnly)
        return false;
    const std::string_view letterList = letters ? letters : "";
    // Field texts are not looked at here, since without letters they belong to no field.
    if (letterList.empty() && lines.empty())
        return UsrMarkItemDeleted(dictionary, number);
    UsrItemRecord record;
    std::u16string_view texts = fieldTexts;
    for (const char letter : letterList) {
        // The text is taken before its letter is checked, so an unknown letter uses up its own
        // text and later pairs stay aligned. A repeated letter overwrites the earlier text.
        const std::u16string_view text = NextString(texts);
        const char* field = std::strchr(kUserFieldLetters, letter);
        // The zero test is there because strchr also matches the terminator of the letter list.
        if (letter != 0 && field)
            record.fields[field - kUserFieldLetters] = EngineText(text);
    }
    std::u16string_view rest = lines;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(u'\n'), rest.size());
        std::u16string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1); // lines read with "\r\n" and stored again do not grow
        if (line.empty())
            continue;
        // Checked after empty lines are skipped, so only the 257th line with content refuses the
        // store.
        if (record.extras.size() == kUsrExtraTextsMax)
            return false;
        record.extras.push_back(ExtraFromLine(EngineText(line)));
    }
    std::vector<std::uint8_t> data;
    if (!UsrPackItem(record, kUsrAngleBrackets, data))
        return false;
    return UsrReplaceItem(dictionary, number, headword, data.data(), data.size());
}

// Reads without the angle-bracket option, so codes 2 and 5 reach the caller as stored, and values
// are left out.
int UsrItemLines(const UserDictionary& dictionary, std::uint32_t number, char* out)
{
    if (!out)
        return 0;
    // Terminated before the item is read, so a failed read leaves an empty string.
    out[0] = 0;
    const std::unique_ptr<UsrItemRecord> record = UsrReadItem(dictionary, number, 0);
    if (!record)
        return 0;
    std::size_t used = 0;
    for (const UsrExtraText& extra : record->extras) {
        // The 2 covers the line feed and the terminating zero: with 4000 bytes used, a text of 94
        // still fits and one of 95 ends the loop.
        if (used + extra.text.size() + 2 > kUsrItemLinesSize)
            break;
        std::memcpy(out + used, extra.text.data(), extra.text.size());
        used += extra.text.size();
        out[used++] = '\n';
        out[used] = 0;
    }
    return 1;
}
