/*
 * Checks how numbered interface texts are read from language tables and how the toolkit moves
 * between two languages. Table descriptions written in code are turned into bytes and loaded
 * again, so the writer and the loader have to agree before a lookup can succeed. The later tests
 * put two loaded packs behind a set of callbacks; the localisation object selects a pack through
 * them, and strings then take their texts from the table that is current when they are loaded. The
 * callbacks have to be installed before a language is selected.
 */
#include "engine/files/LanguageStrings.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvString.h"
#include "framework/base/EngineHooks.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUILocalization.h"
#include "framework/graphics/KvLanguagePacks.h"
#include "framework/graphics/LocalizedStrings.h"
#include "platform/base/Utf.h"
#include "tools/langfiles/LangFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value. A
// failed load is therefore recorded, and the record is still handed back.
LanguageStrings LoadPack(const LanguageFileSource& source)
{
    LanguageStrings record;
    EXPECT_EQ(LoadLanguageBytes(record, BuildLanguageFile(source)), 0);
    return record;
}

// The entries are chosen for their edge cases: an ampersand at the start and one inside a word, a
// text far longer than the usual buffer, a group with two texts, and a two-part text next to one
// without a bar.
LanguageFileSource English()
{
    LanguageFileSource source;
    source.title = "English";
    source.tables[0] = {
        {0, 1, "&File"},
        {0, 2, "menu|&Save"},
        {0, 3, std::string(1000, 'w')},
        {4, 1, "First of four"},
        {4, 2, "Second of four"},
    };
    source.tables[1] = {{7, 0, "E&xtra seven"}};
    source.tables[2] = {{9, 0, "ship|&Ships"}, {10, 0, "no part"}};
    return source;
}

// Shares just the text numbered 1 with the English pack, so that one number shows which pack
// answered.
LanguageFileSource German()
{
    LanguageFileSource source;
    source.title = "Deutsch";
    source.tables[0] = {{0, 1, "&Datei"}};
    return source;
}

// The buffer is one unit longer than the capacity passed on and is filled with '#'. With capacity
// 3, units 0 to 2 may be written and unit 3 must still be '#'. The result is read up to the first
// null, so the lookup has to end its text within the capacity.
std::u16string LanguageText(INT number, const LanguageStrings* table, INT capacity = 256)
{
    std::vector<WCHAR> buffer(std::size_t(capacity) + 1, u'#');
    GetLanguageString(number, table, buffer.data(), capacity);
    EXPECT_EQ(buffer[std::size_t(capacity)], u'#'); // nothing written past the capacity
    return buffer.data();
}

TEST(LanguageString, TablesByNumberAmpersandsAndMarks)
{
    const LanguageStrings english = LoadPack(English());
    struct Case {
        INT number;
        const char16_t* text;
    };
    // Numbers 9 and 2000009 read the same entry, "ship|&Ships": the first gives the part before
    // the bar, the second the part after it. Number 2 differs, as the first table shows what
    // follows the bar. 4000007 reaches entry 7 of the second table.
    const Case cases[] = {
        {1, u"File"},
        {2, u"Save"},
        {4, u"First of four"}, // a group's first text
        {9, u"ship"}, // the first part of a two-part text
        {4000007, u"Extra seven"},
        {2000009, u"Ships"},
        {2000010, u""}, // no "|": nothing after it
        {2000099, u""},
        {55, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(LanguageText(c.number, &english), c.text);
    }
    EXPECT_EQ(LanguageText(1, nullptr), u"");
    // The capacity includes the closing null: 3 leaves room for two letters, 256 for 255 of the
    // 1000 'w', and 1 for none.
    EXPECT_EQ(LanguageText(1, &english, 3), u"Fi");
    EXPECT_EQ(LanguageText(3, &english), std::u16string(255, u'w'));
    EXPECT_EQ(LanguageText(3, &english, 1), u"");
}

TEST(LanguageString, StringReferences)
{
    struct Case {
        const WCHAR* text;
        INT number;
        const char16_t* name;
        const char16_t* rest;
    };
    // The number tells the kinds apart: a positive value for a numbered reference, -1 for a named
    // one, even if the name is empty, and 0 for plain text, which comes back whole.
    const Case cases[] = {
        {u"#12;Open", 12, u"", u"Open"},
        {u"#title;Open", -1, u"title", u"Open"},
        {u"Open", 0, u"", u"Open"},
        {u"#12Open", 0, u"", u"#12Open"}, // no ";": no reference
        {u"#;Open", -1, u"", u"Open"},
        {u"#averyveryverylongname;x", -1, u"averyve", u"x"}, // cut to the name's capacity
        {u"", 0, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        // The number and the name start with values no case expects, so a result that was left
        // unwritten shows up, also for plain and empty text. The array of 8 holds seven units and
        // the null, hence "averyve".
        INT number = 99;
        WCHAR name[8] = u"junk";
        const WCHAR* rest = ParseStringReference(c.text, &number, name, 8);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(std::u16string(rest), c.rest);
    }
    INT number = 0;
    // The name is optional: without a buffer the reference is still skipped and the rest returned.
    EXPECT_EQ(std::u16string(ParseStringReference(u"#x;y", &number, nullptr, 0)), u"y");
    EXPECT_EQ(ParseStringReference(nullptr, &number, nullptr, 0), nullptr);
}

// The document's language packs over two loaded files.
struct FakePacks {
    // The callbacks below capture nothing, so they reach the object through this pointer. A second
    // FakePacks would take it over, so one at a time can be in use.
    static FakePacks*& Current()
    {
        static FakePacks* current = nullptr;
        return current;
    }

    // Both arrays must keep the same order, because an index found in the codes is used to pick
    // the pack.
    LanguageStrings packs[2] = {LoadPack(English()), LoadPack(German())};
    const char* codes[2] = {"en", "de"};
    // -1 means that no language is open, and the current table is then null.
    int current = -1;
    int closes = 0;
    std::vector<std::string> actLang;

    FakePacks()
    {
        Current() = this;
        KvLanguagePacks hooks;
        // An unknown code returns before the index is touched, which is what lets the "fr" case
        // keep the English table.
        hooks.openLanguage = [](const char* code) -> INT {
            for (int i = 0; i < 2; ++i)
                if (std::string(code) == Current()->codes[i]) {
                    Current()->current = i;
                    return 1;
                }
            return 0;
        };
        hooks.switchLanguage = [](INT index) -> INT {
            if (index < 0 || index > 1)
                return 0;
            Current()->current = index;
            return 1;
        };
        hooks.findLanguageCode = [](const char* code) -> INT {
            for (int i = 0; i < 2; ++i)
                if (std::string(code) == Current()->codes[i])
                    return i;
            return -1;
        };
        // Two letters and the null need three units, so a smaller size is refused and nothing is
        // written.
        hooks.getLanguageCode = [](INT index, char* buffer, INT size) -> INT {
            if (index < 0 || index > 1 || size < 3)
                return 0;
            // std::string::copy adds no null, so the next line has to write it.
            std::string(Current()->codes[index]).copy(buffer, 2);
            buffer[2] = 0;
            return 1;
        };
        hooks.closeLanguage = [] { ++Current()->closes; };
        hooks.currentTable = []() -> const LanguageStrings* {
            return Current()->current < 0 ? nullptr : &Current()->packs[Current()->current];
        };
        SetLanguagePacks(hooks);
    }
    ~FakePacks() { Current() = nullptr; }
};

TEST(UILocalization, SwitchesByCodeAndByIndex)
{
    // Declared before the language object and so destroyed after it. Closing a language runs
    // through the callbacks, which still need the object behind Current().
    FakePacks packs;
    EngineHooks engine = GetEngineHooks();
    engine.setActLang = [](const char* code) { FakePacks::Current()->actLang.push_back(code); };
    ScopedEngineHooks scoped(engine);
    CKvGUIUtils::Get(); // the strings' localised texts come from the graphics resources
    {
        // The inner scope ends this object before the last two checks: its end must close the
        // language once and leave no current table.
        CKvUILocalization language;
        EXPECT_EQ(language.FindLanguage(u"de"), 1);
        EXPECT_EQ(language.FindLanguage(u"fr"), -1);
        WCHAR name[CKvUILocalization::kNameUnits];
        EXPECT_EQ(std::u16string(language.GetLanguageName(0, 8, name)), u"en");
        EXPECT_EQ(std::u16string(language.GetLanguageName(5, 8, name)), u"");
        // The callback refuses sizes below 3, so "d" cannot come from passing the 2 straight on;
        // the code has to be fetched in full and then cut.
        EXPECT_EQ(std::u16string(language.GetLanguageName(1, 2, name)), u"d");

        EXPECT_EQ(language.SetLanguage(u"de"), 1);
        EXPECT_EQ(language.GetTable(), &packs.packs[1]);
        // Text 1 exists in both packs, so the same label reads "Datei" and then "File" once it is
        // loaded again after the switch.
        CKvString label(u"placeholder", 1);
        label.LoadLocalizedText();
        EXPECT_EQ(std::u16string(label.GetText()), u"Datei");

        EXPECT_EQ(language.SetLanguageByIndex(0), 1);
        EXPECT_EQ(language.GetTable(), &packs.packs[0]);
        label.LoadLocalizedText();
        EXPECT_EQ(std::u16string(label.GetText()), u"File");

        // A language the document cannot open leaves the table as it was.
        EXPECT_EQ(language.SetLanguage(u"fr"), 0);
        EXPECT_EQ(language.GetTable(), &packs.packs[0]);
        // The engine is told the code after a switch by index too, and also for "fr", which could
        // not be opened.
        EXPECT_EQ(packs.actLang, (std::vector<std::string> {"de", "en", "fr"}));
    }
    EXPECT_EQ(packs.closes, 1);
    EXPECT_EQ(GetCurrentLanguageTable(), nullptr);
}

TEST(UILocalization, LocalizedStringsFromSkinTexts)
{
    FakePacks packs;
    CKvGUIUtils::Get();
    CKvUILocalization language;
    language.SetLanguage(u"en");
    ASSERT_TRUE(GetConfigFile()->SetValueA(u"strings", u"title", "Dictionary"));

    struct Case {
        const WCHAR* text;
        INT number;
        const char16_t* shown;
        const char16_t* key;
    };
    // A named reference takes the skin's text and falls back to the words after the semicolon; the
    // key is kept even when nothing was found under it. A numbered one reads the language table,
    // and its own words are not shown.
    const Case cases[] = {
        {u"#title;Open", -1, u"Dictionary", u"title"},
        {u"#absent;Open", -1, u"Open", u"absent"},
        {u"#1;Whatever", 1, u"File", nullptr},
        {u"Plain", 0, u"Plain", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        // Starts empty in each round, so the function has to create the string itself.
        std::unique_ptr<CKvString> string;
        INT number = 99;
        CreateLocalizedString(&string, &number, c.text);
        EXPECT_EQ(number, c.number);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(std::u16string(string->GetText()), c.shown);
        if (c.key) {
            EXPECT_EQ(std::u16string(string->GetStringKey()), c.key);
        }
    }
    // An existing string takes the new text.
    auto existing = std::make_unique<CKvString>(u"old");
    // The raw address is kept to show that the same object is updated and not replaced by a new
    // one.
    CKvString* kept = existing.get();
    CreateLocalizedString(&existing, nullptr, u"new");
    EXPECT_EQ(existing.get(), kept);
    EXPECT_EQ(std::u16string(existing->GetText()), u"new");
    // With no string to update, an empty text creates none.
    std::unique_ptr<CKvString> none;
    CreateLocalizedString(&none, nullptr, u"");
    EXPECT_EQ(none, nullptr);
}

} // namespace
