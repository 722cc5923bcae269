#include "tools/langfiles/LangFileWriter.h"

#include "engine/files/KeyboardFormat.h"
#include "engine/files/LanguageFormat.h"
#include "engine/text/PackedText.h"

#include <algorithm>

namespace {

void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void StoreLe16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void StoreLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutPacked(std::vector<std::uint8_t>& out, const std::string& text)
{
    std::vector<std::uint8_t> packed(text.size() * 6 + 16);
    const std::uint8_t* end = TextPack(text.c_str(), packed.data(), packed.data() + packed.size(), 0);
    out.insert(out.end(), packed.cbegin(), packed.cbegin() + (end - packed.data()));
}

std::vector<std::uint8_t> Header(std::uint16_t type)
{
    std::vector<std::uint8_t> header(kKeyboardHeaderSize, 0);
    StoreLe16(header, kKeyboardTypeField, type);
    return header;
}

} // namespace

std::vector<std::uint8_t> BuildKeyboardFile(const std::vector<KeyboardLayoutSource>& layouts,
                                            std::uint16_t keyCount)
{
    std::vector<std::uint8_t> data;
    for (const KeyboardLayoutSource& layout : layouts) {
        PutPacked(data, layout.name);
        PutPacked(data, layout.deadKeyMarks);
        data.push_back(static_cast<std::uint8_t>(layout.tables.size()));
        for (const KeyboardTableSource& table : layout.tables) {
            data.push_back(static_cast<std::uint8_t>(table.shift << kKeyboardShiftShift |
                                                     (table.deadKey & kKeyboardDeadKeyMask)));
            for (std::size_t key = 0; key < keyCount; ++key)
                PutLe16(data, key < table.keys.size() ? table.keys[key] : 0);
        }
    }
    std::vector<std::uint8_t> file = Header(kKeyboardFileType);
    StoreLe32(file, kKeyboardDataSizeField, static_cast<std::uint32_t>(data.size()));
    StoreLe16(file, kKeyboardLayoutCountField, static_cast<std::uint16_t>(layouts.size()));
    StoreLe16(file, kKeyboardKeyCountField, keyCount);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::vector<std::uint8_t> BuildLanguageFile(const LanguageFileSource& source)
{
    std::vector<std::uint8_t> data;
    PutPacked(data, source.title);
    for (int table = 0; table < kLanguageTables; ++table) {
        for (const LanguageEntrySource& entry : source.tables[table]) {
            PutLe16(data, entry.first);
            if (table < 2)
                PutLe16(data, entry.second);
            if (table < 3) {
                PutPacked(data, entry.text);
                continue;
            }
            PutLe16(data, static_cast<std::uint16_t>(entry.text.size()));
            data.insert(data.end(), entry.text.begin(), entry.text.end());
            data.insert(data.end(), kLanguageRawExtraBytes, 0);
        }
    }
    std::vector<std::uint8_t> file = Header(kLanguageFileType);
    StoreLe32(file, kLanguageDataSizeField, static_cast<std::uint32_t>(data.size()));
    for (int table = 0; table < kLanguageTables; ++table)
        StoreLe16(file, kLanguageCountFields[table],
                  static_cast<std::uint16_t>(source.tables[table].size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}
