/*
 * Serialises keyboard layouts and language strings into complete files. Both builders first gather
 * the data block in memory, since its size belongs in the header, then make a header, store size
 * and counts in it and append the block. Engine text goes through PutPacked, while numbers are
 * written low byte first.
 */
#include "tools/langfiles/LangFileWriter.h"

#include "engine/files/KeyboardFormat.h"
#include "engine/files/LanguageFormat.h"
#include "engine/text/PackedText.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <algorithm>

namespace {

void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Packs into a scratch buffer with room for six bytes per character plus 16, so an empty string
// has room too, then keeps just the bytes before the end that TextPack returns.
void PutPacked(std::vector<std::uint8_t>& out, const std::string& text)
{
    std::vector<std::uint8_t> packed(text.size() * 6 + 16);
    const std::uint8_t* end
        = TextPack(text.c_str(), packed.data(), packed.data() + packed.size(), 0);
    out.insert(out.end(), packed.cbegin(), packed.cbegin() + (end - packed.data()));
}

// Any flags word with a bit among 8-15 passes the header check; the stamp is free.
constexpr std::uint16_t kHeaderFlags = 0x0100;
constexpr std::uint32_t kHeaderStamp = 1;

std::vector<std::uint8_t> Header(std::uint16_t type)
{
    std::vector<std::uint8_t> header(kDataFileHeaderSize, 0);
    WriteDataFileHeader(header.data(), type, kHeaderFlags, kHeaderStamp);
    return header;
}

} // namespace

std::vector<std::uint8_t> BuildKeyboardFile(
    const std::vector<KeyboardLayoutSource>& layouts, std::uint16_t keyCount)
{
    std::vector<std::uint8_t> data;
    for (const KeyboardLayoutSource& layout : layouts) {
        PutPacked(data, layout.name);
        PutPacked(data, layout.deadKeyMarks);
        // The count takes one byte, so a layout has room for at most 255 tables.
        data.push_back(static_cast<std::uint8_t>(layout.tables.size()));
        for (const KeyboardTableSource& table : layout.tables) {
            // One byte identifies the table: the dead key is masked to its own bits, while the
            // shift state is moved up unmasked and so has to be in range already.
            data.push_back(static_cast<std::uint8_t>(
                table.shift << kKeyboardShiftShift | (table.deadKey & kKeyboardDeadKeyMask)));
            // Each table gets exactly keyCount values, so it needs no length of its own: with a
            // key count of 4, two keys are stored as those two and then 0, 0.
            for (std::size_t key = 0; key < keyCount; ++key)
                PutLe16(data, key < table.keys.size() ? table.keys[key] : 0);
        }
    }
    std::vector<std::uint8_t> file = Header(kTypeKeyboard);
    StoreLe32(file.data() + kKeyboardDataSizeField, static_cast<std::uint32_t>(data.size()));
    StoreLe16(file.data() + kKeyboardLayoutCountField, static_cast<std::uint16_t>(layouts.size()));
    StoreLe16(file.data() + kKeyboardKeyCountField, keyCount);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::vector<std::uint8_t> BuildLanguageFile(const LanguageFileSource& source)
{
    std::vector<std::uint8_t> data;
    PutPacked(data, source.title);
    // The index starts at 0, while the header's comments count tables from 1. Indexes 0 and 1
    // carry a second number, 0 to 2 hold packed text, and 3 holds raw bytes.
    for (int table = 0; table < kLanguageTables; ++table) {
        for (const LanguageEntrySource& entry : source.tables[table]) {
            PutLe16(data, entry.first);
            if (table < 2)
                PutLe16(data, entry.second);
            if (table < 3) {
                PutPacked(data, entry.text);
                continue;
            }
            // The length leaves out the terminator: the raw text "abc" becomes 03 00, its three
            // bytes and then the zero bytes.
            PutLe16(data, static_cast<std::uint16_t>(entry.text.size()));
            data.insert(data.end(), entry.text.begin(), entry.text.end());
            data.insert(data.end(), kLanguageRawExtraBytes, 0);
        }
    }
    std::vector<std::uint8_t> file = Header(kTypeLanguage);
    StoreLe32(file.data() + kLanguageDataSizeField, static_cast<std::uint32_t>(data.size()));
    // The entries lie back to back in the data block with no mark between tables, so these counts
    // tell where one table ends and the next starts.
    for (int table = 0; table < kLanguageTables; ++table)
        StoreLe16(file.data() + kLanguageCountFields[table],
            static_cast<std::uint16_t>(source.tables[table].size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}
