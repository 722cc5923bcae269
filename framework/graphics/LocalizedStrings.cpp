/*
 * Turns language numbers and skin texts into the strings the interface shows. ParseStringReference
 * splits a leading reference off a skin text; CreateLocalizedString then looks a name up in the
 * configuration, or gives the number to the string and has it load its text. GetLanguageString
 * does the lookup by number in the table its caller passes. The current table is a borrowed
 * pointer, so it must stay alive while it is set.
 */
#include "framework/graphics/LocalizedStrings.h"

#include "engine/files/LanguageStrings.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvString.h"
#include "framework/base/KvAlloc.h"

#include <array>
#include <span>
#include <string>

namespace {

constexpr INT kSecondTableBase = 4000000;
constexpr INT kThirdTableBase = 2000000;
// Room for a group's texts, the longest that the tables hand out.
constexpr std::size_t kWorkUnits = 2048;
constexpr INT kNameUnits = 256;

const LanguageStrings* g_currentTable = nullptr;

} // namespace

void GetLanguageString(INT number, const LanguageStrings* table, WCHAR* buffer, INT capacity)
{
    if (!buffer || capacity <= 0)
        return;
    buffer[0] = 0;
    if (!table)
        return;
    std::array<char16_t, kWorkUnits> work {};
    const std::span<char16_t> out(work);
    // A first-table text that holds "|" is marked: the interface shows what follows it.
    bool marked = false;
    // The larger base is tested first, since its numbers exceed the smaller one too. 4000012 asks
    // for entry 12 of the second table and 2000012 for part 2 of entry 12; exactly 2000000 still
    // belongs to the first table.
    if (number > kSecondTableBase) {
        TextLngGetExtraText(out, *table, number - kSecondTableBase);
    } else if (number > kThirdTableBase) {
        TextLngGetTextPart(out, *table, number - kThirdTableBase, 2);
    } else {
        marked = true;
        // Tries the two-part text, then the group, then the plain text, and stops at the first
        // that yields something.
        if (!TextLngGetTextPart(out, *table, number, 1)
            && TextLngGetGroupTexts(out, *table, number) == 0)
            TextLngGetText(out, *table, number);
    }
    std::u16string_view text(work.data());
    if (marked) {
        const std::size_t bar = text.find(u'|');
        if (bar != std::u16string_view::npos)
            text.remove_prefix(bar + 1);
    }
    INT written = 0;
    for (const char16_t c : text) {
        if (c == u'&')
            continue;
        // One unit stays free for the terminator, and a skipped "&" takes no room: with capacity
        // 4, "&Open" becomes "Ope".
        if (written + 1 >= capacity)
            break;
        buffer[written++] = c;
    }
    buffer[written] = 0;
}

const WCHAR* ParseStringReference(const WCHAR* text, INT* number, WCHAR* name, INT nameCapacity)
{
    if (number)
        *number = 0;
    if (name && nameCapacity > 0)
        name[0] = 0;
    if (!text || text[0] != u'#')
        return text;
    const WCHAR* end = text + 1;
    while (*end && *end != u';')
        ++end;
    // Without a closing ";" this is ordinary text and comes back whole, "#" included.
    if (*end != u';')
        return text;
    // The first unit alone decides between number and name: "#12ab;Open" gives 12 and drops "ab",
    // while "#a12;Open" is the name "a12".
    if (text[1] >= u'0' && text[1] <= u'9') {
        long long value = 0;
        for (const WCHAR* digit = text + 1; digit < end && *digit >= u'0' && *digit <= u'9';
             ++digit)
            if (value <= 0x7FFFFFFF)
                value = value * 10 + (*digit - u'0');
        if (number)
            *number = INT(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
        return end + 1;
    }
    if (name && nameCapacity > 0) {
        INT copied = 0;
        for (const WCHAR* c = text + 1; c < end && copied + 1 < nameCapacity; ++c)
            name[copied++] = *c;
        name[copied] = 0;
    }
    if (number)
        *number = -1;
    return end + 1;
}

void CreateLocalizedString(std::unique_ptr<CKvString>* string, INT* number, const WCHAR* text)
{
    WCHAR name[kNameUnits];
    INT found = 0;
    const WCHAR* rest = ParseStringReference(text, &found, name, kNameUnits);
    std::u16string value(rest ? rest : u"");
    // "#;Open" parses as -1 with an empty name, which must not be looked up.
    if (found == -1 && name[0]) {
        if (const CKvConfigFile* config = GetConfigFile()) {
            KvWideText configured(config->DupString(u"strings", name));
            if (configured)
                value = configured.get();
        }
    }
    // An empty value neither creates a string nor clears the text of an existing one.
    if (string && !value.empty()) {
        if (!*string)
            *string = std::make_unique<CKvString>(value.c_str());
        else
            (*string)->SetText(value.c_str());
    }
    if (string && *string) {
        if (found == -1) {
            (*string)->SetStringKey(name);
        } else if (found > 0) {
            (*string)->SetStringNumber(found);
            (*string)->LoadLocalizedText();
        }
    }
    if (number)
        *number = found;
}

const LanguageStrings* GetCurrentLanguageTable()
{
    return g_currentTable;
}

void SetCurrentLanguageTable(const LanguageStrings* table)
{
    g_currentTable = table;
}
