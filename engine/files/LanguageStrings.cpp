/*
 * Loads a language file into a title and four tables, then answers text lookups by scanning a
 * table in file order. LoadLanguageFile hands the bytes to LoadLanguageBytes, which checks the
 * block, unpacks the title and lets ReadTables continue from the same cursor, since the data are
 * purely sequential. Texts pass through one TextBudget that limits their total size. The lookups
 * for main, extra and two-part texts convert to UTF-16, while TextLngGetVariant stays in engine
 * text. Titles can also be read alone, without the tables.
 */
#include "engine/files/LanguageStrings.h"

#include "engine/files/PackedFileCursor.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kTextChars = 1024; // 1,023 characters and the terminator
constexpr std::size_t kGroupTextChars = 1024; // the 2,048-byte multi-string buffer
constexpr std::size_t kTextBudgetFactor = 3;
constexpr std::size_t kTitleBytes = 1024; // of the data block, read for the title alone
constexpr char kVariantStart = 0x02;
constexpr char kPartSeparator = '|';

// Checks the data size against the file and sets `block` to the data block.
bool DataBlock(std::span<const std::uint8_t> file, std::span<const std::uint8_t>& block)
{
    if (file.size() < kDataFileHeaderSize)
        return false;
    const std::uint32_t dataSize = LoadLe32(file.data() + kLanguageDataSizeField);
    // Bytes after the declared block are tolerated and ignored; a block longer than the file is
    // refused.
    if (dataSize > file.size() - kDataFileHeaderSize)
        return false;
    block = file.subspan(kDataFileHeaderSize, dataSize);
    return true;
}

// Unpacks texts into one budget of three times the data block's size, as the stored form allows.
class TextBudget {
public:
    // The extra byte leaves space for a terminator even when the budget is used up. A block of 10
    // bytes gives a budget of 30 and a buffer of 31.
    explicit TextBudget(std::size_t size)
        : m_buffer(size + 1)
    {
    }

    std::string Unpack(PackedFileCursor& cursor)
    {
        char* out = m_buffer.data() + m_used;
        cursor.UnpackText(out, m_buffer.data() + m_buffer.size());
        const std::size_t length = std::strlen(out);
        // Texts lie one behind another, so one of 5 bytes advances m_used by 6. The limit keeps
        // m_used on the last byte at most, so out stays inside the buffer and an exhausted budget
        // leaves room for a terminator only.
        m_used = std::min(m_buffer.size() - 1, m_used + length + 1);
        return std::string(out, length);
    }

private:
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

bool ReadTables(PackedFileCursor& cursor, std::span<const std::uint8_t> file, TextBudget& budget,
    LanguageStrings& record)
{
    // The index is one less than the table number in the format: 0 and 1 have two numbers before
    // the text, 2 has one, and 3 has a number, a length and raw bytes.
    for (int table = 0; table < kLanguageTables; ++table) {
        const std::uint16_t count = LoadLe16(file.data() + kLanguageCountFields[table]);
        for (std::uint16_t index = 0; index < count; ++index) {
            LanguageEntry entry;
            if (!cursor.ReadU16(entry.first))
                return false;
            if (table < 2 && !cursor.ReadU16(entry.second))
                return false;
            if (table < 3) {
                // Without this check, counts larger than the data could add entries with no stored
                // text behind them.
                if (cursor.Remaining() == 0)
                    return false;
                entry.text = budget.Unpack(cursor);
            } else {
                std::span<const std::uint8_t> raw;
                // The stored length leaves out the terminator: a length of 10 reads 12 bytes, and
                // all 12 go into the text.
                if (!cursor.ReadU16(entry.second)
                    || !cursor.ReadArray(
                        std::size_t {entry.second} + kLanguageRawExtraBytes, 1, raw))
                    return false;
                entry.text.assign(raw.begin(), raw.end());
            }
            record.tables[table].push_back(std::move(entry));
        }
    }
    return true;
}

// Engine text to UTF-16 in `out`, at most `maxChars` - 1 characters and what `out` holds.
void ToWide(const std::string& text, std::span<char16_t> out, std::size_t maxChars)
{
    if (out.empty())
        return;
    const std::size_t room = std::min(out.size(), maxChars);
    TextToWide(text.c_str(), out.data(), out.data() + room, 0);
}

void Clear(std::span<char16_t> out)
{
    if (!out.empty())
        out[0] = 0;
}

// The first entry wins when a number occurs twice. A number outside 0-65535 matches nothing, as
// the stored value is 16 bits wide.
const LanguageEntry* FindEntry(const std::vector<LanguageEntry>& table, int number)
{
    for (const LanguageEntry& entry : table) {
        if (entry.first == number)
            return &entry;
    }
    return nullptr;
}

} // namespace

int LoadLanguageBytes(LanguageStrings& record, std::span<const std::uint8_t> file)
{
    // Emptying the record first means every failure below leaves it empty.
    TextLngFree(record);
    std::span<const std::uint8_t> block;
    if (!DataBlock(file, block) || block.empty())
        return -1;
    PackedFileCursor cursor(block);
    TextBudget budget(block.size() * kTextBudgetFactor);
    // Filled apart from the record, so a table that breaks off halfway never shows up in it.
    LanguageStrings loaded;
    loaded.title = budget.Unpack(cursor);
    if (!ReadTables(cursor, file, budget, loaded))
        return -1;
    record = std::move(loaded);
    return 0;
}

int LoadLanguageFile(LanguageStrings& record, const char* name)
{
    // Needed here as well, because a file that does not open returns before LoadLanguageBytes can
    // empty the record.
    TextLngFree(record);
    const auto file = ReadSmallDataFile(name, kTypeLanguage, kLanguageDataSizeField, SIZE_MAX);
    if (!file)
        return -1;
    return LoadLanguageBytes(record, *file);
}

void TextLngFree(LanguageStrings& record)
{
    record = LanguageStrings {};
}

int LanguageTitleFromBytes(std::span<char16_t> out, std::span<const std::uint8_t> file)
{
    Clear(out);
    if (file.size() <= kDataFileHeaderSize)
        return 0;
    // The title stands at the start of the block, which may be given only in part.
    const std::uint32_t dataSize = LoadLe32(file.data() + kLanguageDataSizeField);
    // Unlike DataBlock, this accepts a block cut short: a declared size of 5,000 with 1,024 bytes
    // present gives a block of 1,024.
    const std::span<const std::uint8_t> block = file.subspan(
        kDataFileHeaderSize, std::min<std::size_t>(dataSize, file.size() - kDataFileHeaderSize));
    if (block.empty())
        return 0;
    PackedFileCursor cursor(block);
    TextBudget budget(block.size() * kTextBudgetFactor);
    ToWide(budget.Unpack(cursor), out, out.size());
    return 1;
}

int TextLanguageTitle(char16_t* out, std::size_t size, const char* name)
{
    // A null out becomes an empty span, so the return value still tells whether the title could be
    // read.
    const std::span<char16_t> text(out, out ? size : 0);
    Clear(text);
    const auto file = ReadSmallDataFile(name, kTypeLanguage, kLanguageDataSizeField, kTitleBytes);
    if (!file)
        return 0;
    return LanguageTitleFromBytes(text, *file);
}

int TextLngGetText(std::span<char16_t> out, const LanguageStrings& record, int number)
{
    Clear(out);
    for (const LanguageEntry& entry : record.tables[0]) {
        // In the main table the first value is the group and the second the text's number, so
        // FindEntry, which compares the first, does not serve here.
        if (entry.first == 0 && entry.second == number) {
            ToWide(entry.text, out, kTextChars);
            return 1;
        }
    }
    return 0;
}

int TextLngGetGroupTexts(std::span<char16_t> out, const LanguageStrings& record, int group)
{
    const std::size_t capacity = std::min(out.size(), kGroupTextChars);
    if (capacity == 0)
        return 0;
    std::size_t used = 0;
    int count = 0;
    std::vector<char16_t> wide(kGroupTextChars);
    for (const LanguageEntry& entry : record.tables[0]) {
        if (entry.first != group)
            continue;
        const char16_t* end = TextToWide(
            entry.text.c_str(), wide.data(), wide.data() + wide.size(), kTextToWideReturnEnd);
        const auto length = static_cast<std::size_t>(end - wide.data());
        // Keeps used below capacity after each text. "Yes" and "No" move it to 4 and then 7, which
        // takes a capacity of 8 with the closing zero. The first text that does not fit ends the
        // list.
        if (used + length + 2 > capacity) // the text's zero and the list's closing zero
            break;
        std::copy(static_cast<const char16_t*>(wide.data()), end,
            out.begin() + static_cast<std::ptrdiff_t>(used));
        used += length;
        out[used++] = 0;
        ++count;
    }
    // In bounds even when no text was copied, since capacity is at least 1 here.
    out[used] = 0;
    return count;
}

int TextLngGetExtraText(std::span<char16_t> out, const LanguageStrings& record, int number)
{
    Clear(out);
    const LanguageEntry* fallback = nullptr;
    for (const LanguageEntry& entry : record.tables[1]) {
        if (entry.second != 0)
            continue;
        if (entry.first == number) {
            ToWide(entry.text, out, kTextChars);
            return 1;
        }
        // Only remembered, not returned at once, because the exact number may still follow later
        // in the table.
        if (entry.first == 0 && !fallback)
            fallback = &entry;
    }
    if (!fallback)
        return 0;
    ToWide(fallback->text, out, kTextChars);
    return 1;
}

int TextLngGetTextPart(std::span<char16_t> out, const LanguageStrings& record, int number, int part)
{
    Clear(out);
    const LanguageEntry* entry = FindEntry(record.tables[2], number);
    if (!entry)
        return 0;
    const std::size_t separator = entry->text.find(kPartSeparator);
    std::string text;
    // "Open|Close" gives "Open" for part 1 and "Close" for any other part number. Without a
    // separator, substr takes the whole text for part 1, and the other part is empty though the
    // result is still 1.
    if (part == 1)
        text = entry->text.substr(0, separator);
    else if (separator != std::string::npos)
        text = entry->text.substr(separator + 1);
    ToWide(text, out, kTextChars);
    return 1;
}

int TextLngGetVariant(
    std::span<char> out, const LanguageStrings& record, int number, char selector, unsigned flags)
{
    if (!out.empty())
        out[0] = '\0';
    const LanguageEntry* entry = FindEntry(record.tables[2], number);
    if (!entry)
        return 0;
    // A view into the record's own string; nothing is copied until the chosen piece goes to out.
    const std::string_view text = entry->text;
    std::string_view chosen;
    bool found = false;
    // Take "Save", 0x02, "p.Saved", 0x05: selector "p" yields "Saved", while "q" finds nothing and
    // yields "Save". Selector 0 skips the loop altogether.
    for (std::size_t at = text.find(kVariantStart); selector != 0 && at != std::string_view::npos;
         at = text.find(kVariantStart, at + 1)) {
        // A 0x02 as the last byte has no selector behind it and is passed over.
        if (at + 1 >= text.size() || text[at + 1] != selector)
            continue;
        std::size_t begin = at + 2;
        if (begin < text.size() && text[begin] == '.')
            ++begin;
        const std::size_t end = text.find_first_of(std::string_view("\x02\x05", 2), begin);
        chosen = text.substr(
            begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        found = true;
        break;
    }
    if (!found) {
        // Without any 0x02, find gives npos and the whole text is taken. Blanks are trimmed only
        // on this path; a matched variant keeps its own.
        chosen = text.substr(0, text.find(kVariantStart));
        while (!chosen.empty() && chosen.back() == ' ')
            chosen.remove_suffix(1);
    }
    // The text exists, so the answer is 1 even when there is no space to copy it.
    if (out.empty())
        return 1;
    const std::size_t length = std::min(chosen.size(), out.size() - 1);
    std::copy_n(chosen.begin(), length, out.begin());
    out[length] = '\0';
    if (flags & kVariantLowerFirst) {
        // The first letter stands behind an escape's backslash and mark.
        const std::size_t letter = length >= 3 && out[0] == '\\' ? 2 : 0;
        // Skips an empty result. The cast to unsigned char keeps bytes above 127 from reaching
        // TextToLower as negative values.
        if (letter < length)
            out[letter] = static_cast<char>(TextToLower(static_cast<unsigned char>(out[letter])));
    }
    return 1;
}
