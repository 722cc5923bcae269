/*
 * Stores an ordered list of field records in a text file whose path the constructor derives from
 * the installation folder. No records stay in memory: Append, DropLast and a caller's own edits
 * start from Read, and the changed list goes back through Rewrite, while a new record is simply
 * added at the end of the file. Encode and Decode turn a record into one line and back. The only
 * state between calls is m_appended, so DropLast has to be called on the same object as the Append
 * it takes back.
 */
#include "installer/vistrel/Journal.h"

#include "platform/xdg/SpecialFolders.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vistrel {
namespace {

std::string FolderHash(const std::string& folder)
{
    // FNV-1a, 64 bits.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The path is hashed byte for byte as spelled, so a later run must pass the same spelling to
    // find the same journal.
    for (const unsigned char byte : folder) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    // Sixteen hex digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

constexpr const char* kOwnFolder = "made";

bool IsOwnFolder(const JournalRecord& record)
{
    // The size check also guarantees that Rewrite can read record[1].
    return record.size() == 2 && record[0] == kOwnFolder;
}

} // namespace

Journal::Journal(const std::string& folder)
    : m_folder(XdgStateHome() + "/pandrik")
    , m_path(m_folder + "/vistrel-" + FolderHash(folder) + ".journal")
{
}

bool Journal::Exists() const
{
    std::error_code error;
    return std::filesystem::is_regular_file(m_path, error);
}

std::string Journal::Escape(const std::string& field)
{
    std::string escaped;
    for (const char c : field) {
        switch (c) {
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\\':
            // Without this, a field holding a real backslash followed by "t" would come back from
            // Unescape as a tab.
            escaped += "\\\\";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string Journal::Unescape(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash that ends the field has nothing to escape and is kept as it is.
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char next = field[++i];
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text;
}

std::string Journal::Encode(const JournalRecord& record)
{
    std::string line;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i > 0)
            line += '\t';
        line += Escape(record[i]);
    }
    return line;
}

JournalRecord Journal::Decode(const std::string& line)
{
    JournalRecord record;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // On the last field tab is npos, so the count is huge and substr stops at the end of the
        // line.
        record.push_back(Unescape(line.substr(start, tab - start)));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return record;
}

bool Journal::Append(const JournalRecord& record)
{
    m_appended = false;
    // A record the journal holds already moves to the end, where a removal takes it back before
    // what was made before it (its folder, its key).
    std::vector<JournalRecord> records = Read();
    if (const auto present = std::find(records.begin(), records.end(), record); present != records.end()) {
        // Already last, so nothing is written, and m_appended stays false to keep DropLast from
        // removing it.
        if (present + 1 == records.end())
            return true;
        records.erase(present);
        records.push_back(record);
        return Rewrite(records);
    }
    // The folders made for the journal itself are its first records, so that they go with it.
    std::error_code error;
    std::vector<std::string> made;
    // Walks upwards to the first existing folder and must run before create_directories. With
    // m_folder "/a/b/c" and only "/a" present, made becomes "/a/b", "/a/b/c", outermost first.
    for (std::filesystem::path folder = m_folder;
         !folder.empty() && folder != folder.parent_path() && !std::filesystem::exists(folder, error);
         folder = folder.parent_path())
        made.insert(made.begin(), folder.string());
    // An error here is not checked, as opening the file below then fails.
    std::filesystem::create_directories(m_folder, error);
    std::ofstream file(m_path, std::ios::app | std::ios::binary);
    if (!file)
        return false;
    for (const std::string& folder : made)
        file << Encode({kOwnFolder, folder}) << '\n';
    file << Encode(record) << '\n';
    file.flush();
    m_appended = static_cast<bool>(file);
    return m_appended;
}

void Journal::DropLast()
{
    if (!m_appended)
        return;
    // Cleared first, so a second call does not take back an older record.
    m_appended = false;
    std::vector<JournalRecord> records = Read();
    if (!records.empty())
        records.pop_back();
    Rewrite(records);
}

std::vector<JournalRecord> Journal::Read() const
{
    std::vector<JournalRecord> records;
    std::ifstream file(m_path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty())
            continue;
        JournalRecord record = Decode(line);
        if (record.size() >= 2)
            records.push_back(std::move(record));
    }
    return records;
}

bool Journal::Rewrite(const std::vector<JournalRecord>& records)
{
    std::error_code error;
    // Also true for an empty list.
    if (std::all_of(records.begin(), records.end(), IsOwnFolder)) {
        std::filesystem::remove(m_path, error);
        if (error)
            return false;
        if (std::filesystem::is_empty(m_folder, error))
            std::filesystem::remove(m_folder, error);
        // The folders made for the journal, innermost first, as far as nothing else is in them.
        for (auto record = records.rbegin(); record != records.rend(); ++record) {
            const std::string& folder = (*record)[1];
            // The innermost folder may be the m_folder just removed above.
            if (!std::filesystem::exists(folder, error))
                continue;
            // A folder that stays keeps its parents non-empty, so going further out is pointless.
            if (!std::filesystem::is_empty(folder, error) || error)
                break;
            std::filesystem::remove(folder, error);
        }
        return true;
    }
    // The new list is written in full beside the journal and then renamed over it, so a failed
    // write leaves the old journal intact. The inner block closes the stream before the rename.
    const std::string temporary = m_path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::trunc | std::ios::binary);
        for (const JournalRecord& record : records)
            file << Encode(record) << '\n';
        file.flush();
        if (!file)
            return false;
    }
    std::filesystem::rename(temporary, m_path, error);
    return !error;
}

} // namespace vistrel
