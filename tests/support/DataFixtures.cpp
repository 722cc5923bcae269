/*
 * Builds data files in memory for tests and writes them to disk. TypedDataFile puts a header
 * before a given body, while StringsSource feeds LanguageFile, which can damage the finished file
 * in one chosen way.
 */
#include "tests/support/DataFixtures.h"

#include "engine/files/DataFileFormat.h"
#include "engine/files/LanguageFormat.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <fstream>

namespace testsupport {

namespace {

constexpr std::size_t kVersionField = 92;
constexpr std::uint16_t kFlags = 0x0100; // a bit among 8-15, as the header check wants
constexpr std::size_t kTruncatedBytes = 3;

} // namespace

std::vector<std::uint8_t> TypedDataFile(
    std::uint16_t type, std::uint32_t version, std::span<const std::uint8_t> body)
{
    std::vector<std::uint8_t> file(kDataFileHeaderSize, 0);
    // Stored before WriteDataFileHeader, so the header is completed with the version already in
    // place.
    StoreLe32(file.data() + kVersionField, version);
    WriteDataFileHeader(file.data(), type, kFlags, 1);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

LanguageFileSource StringsSource(
    const std::string& title, const std::vector<std::pair<std::uint16_t, std::string>>& strings)
{
    LanguageFileSource source;
    source.title = title;
    for (const auto& [number, text] : strings)
        source.tables[0].push_back({0, number, text});
    return source;
}

std::vector<std::uint8_t> LanguageFile(const LanguageFileSource& source, LanguageDamage damage)
{
    std::vector<std::uint8_t> file = BuildLanguageFile(source);
    std::uint8_t* header = file.data();
    const std::uint32_t body = LoadLe32(header + kLanguageDataSizeField);
    switch (damage) {
    case LanguageDamage::None:
        break;
    case LanguageDamage::BodyPastFile:
        // Only the claim changes: a body of 1000 bytes is declared as 5096 while the file keeps
        // its size.
        StoreLe32(header + kLanguageDataSizeField, body + 4096);
        break;
    case LanguageDamage::CountsPastBody:
        StoreLe16(header + kLanguageCountFields[0],
            std::uint16_t(LoadLe16(header + kLanguageCountFields[0]) + 1000));
        break;
    case LanguageDamage::TruncatedText:
        // The last text loses its end and its last characters (the body length follows the cut,
        // so only the text is damaged).
        if (body > kTruncatedBytes) {
            file.resize(file.size() - kTruncatedBytes);
            header = file.data();
            StoreLe32(header + kLanguageDataSizeField, body - std::uint32_t(kTruncatedBytes));
        }
        break;
    }
    // Sealed again after the change, so that a reader gets past the header check and meets the
    // damage itself.
    SealDataFileHeader(file.data());
    return file;
}

bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing brings out a late write error; a failed open also ends here as false.
    return bool(file.flush());
}

} // namespace testsupport
