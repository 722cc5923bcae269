/*
 * Implements the key tree of a registry root together with the name and data rules it depends on.
 * Names are folded one UTF-16 unit at a time; subkeys are found by binary search on the folded
 * form, values by a search from first to last. SetValue does not normalize, so callers pass its
 * data through NormalizeRegData first. A key pointer lasts until that key or one above it is
 * removed; a value pointer is good until the key's value list changes.
 */
#include "platform/reg/RegKey.h"

#include <algorithm>

namespace {

bool IsOdd(char16_t c)
{
    return (c & 1) != 0;
}

// Maps one unit to exactly one unit, so folding keeps a name's length and RegNamesEqual can
// compare lengths first. Characters outside the ranges below, such as 0xDF, stay as they are.
char16_t FoldChar(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - 0x20;
    if (c < 0xE0)
        return c;
    if (c <= 0xFE) // Latin-1 lower case, except the division sign
        return c == 0xF7 ? c : c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x137) // Latin Extended-A: upper case on even code points...
        return (c != 0x130 && c != 0x131 && IsOdd(c)) ? c - 1 : c;
    if (c >= 0x139 && c <= 0x148) // ...then on odd ones...
        return IsOdd(c) ? c : c - 1;
    if (c >= 0x14A && c <= 0x177) // ...even again...
        return IsOdd(c) ? c - 1 : c;
    if (c >= 0x179 && c <= 0x17E) // ...and odd for the last three pairs
        return IsOdd(c) ? c : c - 1;
    if (c >= 0x3B1 && c <= 0x3C9) // Greek; final sigma folds like sigma
        return c == 0x3C2 ? 0x3A3 : c - 0x20;
    if (c == 0x3AC)
        return 0x386;
    // 0x3AD to 0x3AF become 0x388 to 0x38A.
    if (c >= 0x3AD && c <= 0x3AF)
        return c - 0x25;
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x3CD || c == 0x3CE)
        return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) // Cyrillic
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

bool IsStorableChar(char16_t c)
{
    return c >= 0x20 || c == u'\t';
}

} // namespace

std::u16string FoldRegName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = FoldChar(c);
    return folded;
}

bool RegNamesEqual(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i]) != FoldChar(b[i]))
            return false;
    }
    return true;
}

bool IsStorableRegName(std::u16string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (!IsStorableChar(c))
            return false;
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false; // a low surrogate without its high one
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF)
                return false;
            // The pair is complete; step over its low half, which the check above would refuse on
            // its own.
            ++i;
        }
    }
    return true;
}

bool IsStorableKeyName(std::u16string_view name)
{
    return !name.empty() && name.find(u'\\') == std::u16string_view::npos
        && IsStorableRegName(name);
}

// Reads little-endian units and drops trailing NULs. No data at all gives an empty text and true;
// on false, text is left untouched.
bool PlainRegText(const std::vector<std::uint8_t>& data, std::u16string& text)
{
    if (data.size() % 2 != 0)
        return false;
    std::u16string units(data.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::size_t end = units.find_last_not_of(u'\0');
    units.resize(end == std::u16string::npos ? 0 : end + 1);
    if (!IsStorableRegName(units)) // also rules out NULs inside the text
        return false;
    text = std::move(units);
    return true;
}

// For example 61 00 62 00, with no terminator or with three, becomes 61 00 62 00 00 00. Doing it
// twice changes nothing, so stored data and freshly normalized data compare equal in SetValue.
std::vector<std::uint8_t> NormalizeRegData(DWORD type, std::vector<std::uint8_t> data)
{
    constexpr DWORD kRegSz = 1;
    std::u16string text;
    if (type != kRegSz || !PlainRegText(data, text))
        return data;
    std::vector<std::uint8_t> normalized;
    normalized.reserve(2 * (text.size() + 1));
    for (char16_t c : text) {
        normalized.push_back(static_cast<std::uint8_t>(c & 0xFF));
        normalized.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    normalized.push_back(0);
    normalized.push_back(0);
    return normalized;
}

// The index of the first subkey whose folded name is not less than the argument, or the count when
// there is none. It serves both as the place to look for a name and as the place to insert it; the
// argument must already be folded.
std::size_t RegKey::LowerBound(std::u16string_view folded) const
{
    const auto at = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), folded,
        [](const std::unique_ptr<RegKey>& key, std::u16string_view name) {
            return key->m_folded < name;
        });
    return static_cast<std::size_t>(at - m_subkeys.begin());
}

RegKey* RegKey::FindSubkey(std::u16string_view name)
{
    const std::u16string folded = FoldRegName(name);
    const std::size_t at = LowerBound(folded);
    if (at == m_subkeys.size() || m_subkeys[at]->m_folded != folded)
        return nullptr;
    return m_subkeys[at].get();
}

const RegKey* RegKey::FindSubkey(std::u16string_view name) const
{
    return const_cast<RegKey*>(this)->FindSubkey(name);
}

RegKey& RegKey::AddSubkey(std::u16string_view name, bool& created)
{
    const std::u16string folded = FoldRegName(name);
    const std::size_t at = LowerBound(folded);
    created = at == m_subkeys.size() || m_subkeys[at]->m_folded != folded;
    // Inserting at the lower bound keeps the list sorted, which the binary search relies on.
    // Insertion moves the owning pointers but not the keys, so references to sibling keys stay
    // good.
    if (created)
        m_subkeys.insert(m_subkeys.begin() + static_cast<std::ptrdiff_t>(at),
            std::make_unique<RegKey>(std::u16string(name)));
    return *m_subkeys[at];
}

bool RegKey::RemoveSubkey(std::u16string_view name)
{
    const std::u16string folded = FoldRegName(name);
    const std::size_t at = LowerBound(folded);
    if (at == m_subkeys.size() || m_subkeys[at]->m_folded != folded)
        return false;
    m_subkeys.erase(m_subkeys.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

const RegValue* RegKey::FindValue(std::u16string_view name) const
{
    for (const RegValue& value : m_values) {
        if (RegNamesEqual(value.name, name))
            return &value;
    }
    return nullptr;
}

bool RegKey::SetValue(std::u16string_view name, DWORD type, std::vector<std::uint8_t> data)
{
    RegValue* existing = const_cast<RegValue*>(FindValue(name));
    if (!existing) {
        m_values.push_back(RegValue {std::u16string(name), type, std::move(data)});
        return true;
    }
    // The comparison is byte for byte, so the same text with a different number of terminators
    // would count as a change.
    if (existing->type == type && existing->data == data)
        return false;
    existing->type = type;
    existing->data = std::move(data);
    return true;
}

bool RegKey::RemoveValue(std::u16string_view name)
{
    const auto at = std::find_if(m_values.begin(), m_values.end(),
        [&](const RegValue& value) { return RegNamesEqual(value.name, name); });
    if (at == m_values.end())
        return false;
    m_values.erase(at);
    return true;
}

// An empty path gives the root itself. Missing keys are not created; the walk stops at the first
// one.
RegKey* FindRegKey(RegKey& root, const std::vector<std::u16string>& path)
{
    RegKey* key = &root;
    for (const std::u16string& name : path) {
        key = key->FindSubkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

const RegKey* FindRegKey(const RegKey& root, const std::vector<std::u16string>& path)
{
    return FindRegKey(const_cast<RegKey&>(root), path);
}
