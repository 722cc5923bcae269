#pragma once
// The in-memory form of one registry root: a tree of keys, each with named values. Key and value
// names compare ignoring case (RegNamesEqual) and keep the case they were first written with.
// Subkeys are kept sorted by their folded names, so enumeration lists them in that order; values
// keep the order in which they were first set.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Folds a name for comparison: upper case for ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic letters (the scripts of the Windows code pages the system reads); other characters
// compare as they are.
std::u16string FoldRegName(std::u16string_view name);
bool RegNamesEqual(std::u16string_view a, std::u16string_view b);

// A name the registry file can hold: valid UTF-16 without control characters other than tab.
// Key names additionally never contain a backslash, the path separator.
bool IsStorableRegName(std::u16string_view name);
bool IsStorableKeyName(std::u16string_view name);

struct RegValue {
    std::u16string name; // empty: the key's default value
    DWORD type = 0;
    std::vector<std::uint8_t> data;
};

// The value data as the registry keeps it. A REG_SZ that is plain text (storable characters,
// optionally followed by any number of NULs) is kept as that text with exactly one terminating
// NUL, which is how the file stores it; every other value is kept byte for byte.
std::vector<std::uint8_t> NormalizeRegData(DWORD type, std::vector<std::uint8_t> data);

// The text of REG_SZ data kept as plain text (see NormalizeRegData); false for anything else.
bool PlainRegText(const std::vector<std::uint8_t>& data, std::u16string& text);

class RegKey {
public:
    explicit RegKey(std::u16string name)
        : m_name(std::move(name))
    {
    }

    const std::u16string& Name() const { return m_name; }

    std::size_t SubkeyCount() const { return m_subkeys.size(); }
    const RegKey& SubkeyAt(std::size_t index) const { return *m_subkeys[index]; }
    RegKey* FindSubkey(std::u16string_view name);
    const RegKey* FindSubkey(std::u16string_view name) const;
    // The subkey of that name, made when missing; `created` says which.
    RegKey& AddSubkey(std::u16string_view name, bool& created);
    bool RemoveSubkey(std::u16string_view name);

    const std::vector<RegValue>& Values() const { return m_values; }
    const RegValue* FindValue(std::u16string_view name) const;
    // Sets the value (data already normalized); false when it held exactly that already. An
    // existing value keeps the case of its name.
    bool SetValue(std::u16string_view name, DWORD type, std::vector<std::uint8_t> data);
    bool RemoveValue(std::u16string_view name);

private:
    std::size_t LowerBound(std::u16string_view folded) const;

    std::u16string m_name;
    std::u16string m_folded = FoldRegName(m_name);
    std::vector<std::unique_ptr<RegKey>> m_subkeys; // sorted by m_folded
    std::vector<RegValue> m_values; // in the order first set
};

// The key at `path` below `root` (each element one key name), or null.
RegKey* FindRegKey(RegKey& root, const std::vector<std::u16string>& path);
const RegKey* FindRegKey(const RegKey& root, const std::vector<std::u16string>& path);
