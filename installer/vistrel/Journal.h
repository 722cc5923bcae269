#pragma once
// The install journal: what an installation added, one record per change, written (and flushed)
// before the change is made, so that a removal undoes exactly that and nothing the user had. One
// journal per installation folder, in $XDG_STATE_HOME/pandrik/, named from a hash of the folder.
//
// Records are lines of tab-separated fields (tab, line break, carriage return and backslash
// escaped as \t, \n, \r and \\):
//   file <path>                       a file about to be created
//   folder <path>                     a folder about to be created
//   key <root> <path>                 a registry key about to be created
//   value <root> <key> <name> <previous> <written>
//                                     a registry value about to be set: its previous state
//                                     ("absent", or "<type>:<hex bytes>") and what is written
//   list <root> <key> <name> <element> <previous>
//                                     an element about to be merged into a ";"-list; previous is
//                                     "absent" when the value did not exist, else "present"
// A library's registration is journaled after it ran, as the keys and values it made or changed.
//   made <path>                       a folder made for the journal itself (its first records);
//                                     it goes, when empty, with the journal

#include <string>
#include <vector>

namespace vistrel {

using JournalRecord = std::vector<std::string>;

class Journal {
public:
    // The journal of the installation in `folder`.
    explicit Journal(const std::string& folder);

    const std::string& Path() const { return m_path; }
    bool Exists() const;
    // Appends one record and flushes it; false when it cannot be written. A record the journal
    // holds already (a change a later install makes again) is not written twice: it moves to the
    // end.
    bool Append(const JournalRecord& record);
    // Takes back the record of the last Append (its change was not made), when that Append wrote
    // a new one; a record that was there before stays.
    void DropLast();
    // Every record, oldest first; lines that do not read as a record are skipped.
    std::vector<JournalRecord> Read() const;
    // Replaces the journal with these records; with none (or only the journal's own folders),
    // deletes it, and its folders as far as they are empty.
    bool Rewrite(const std::vector<JournalRecord>& records);

    static std::string Escape(const std::string& field);
    static std::string Unescape(const std::string& field);
    static std::string Encode(const JournalRecord& record);
    static JournalRecord Decode(const std::string& line);

private:
    std::string m_folder;
    std::string m_path;
    bool m_appended = false; // the last Append wrote its record
};

} // namespace vistrel
