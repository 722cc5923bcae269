/*
 * Writes small language, help, morphology and keyboard files into a temporary folder and checks
 * what the engine makes of them. Before each test the fixture fills that folder and creates a
 * configuration whose path lies in it. A test picks a language through the ActLang setting or by
 * switching, then reads the pack back by the place number that opening returned. The current
 * language, the open packs and the settings are shared state reached without a handle, so the
 * calls within a test build on one another and their order matters.
 */
#include "engine/doc/LanguagePacks.h"

#include "engine/doc/DocFormat.h"

#include "engine/doc/SettingsTable.h"
#include "tests/support/TempDir.h"
#include "tools/langfiles/LangFileWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The one string is numbered 61411, the number Text61411 asks for, so a test can tell by the text
// which file a pack came from.
std::vector<std::uint8_t> StringsFile(const std::string& title, const std::string& text)
{
    LanguageFileSource source;
    source.title = title;
    source.tables[0] = {{0, 61411, text}};
    return BuildLanguageFile(source);
}

// Item 1's headword "#12" is what makes DocFindHelpTopic(12) answer 1; item 0 is the index that
// also means "no topic".
std::vector<std::uint8_t> HelpFile()
{
    std::vector<LdBuildItem> items(3);
    items[0].data = {'?'};
    items[1].headword = "#12";
    items[1].data = {'p', 'a', 'g', 'e'};
    items[1].kind = 4;
    items[2].headword = "tips";
    items[2].data = {'t'};
    items[2].kind = 5;
    LdBuildOptions options;
    options.itemsWithoutKind = 0;
    auto built = LdBuild(items, options);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; a failed build yields an empty file.
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
    return built ? *built : std::vector<std::uint8_t> {};
}

// All layouts get the same keys, so only the names tell them apart.
std::vector<std::uint8_t> KeyboardFile(const std::vector<std::string>& names)
{
    std::vector<KeyboardLayoutSource> layouts;
    for (const std::string& name : names)
        layouts.push_back({name, "", {{0, 0, {u'q', u'w', u'e'}}}});
    return BuildKeyboardFile(layouts, 54);
}

class LanguagePacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_bin.File("lang"));
        std::filesystem::create_directories(m_bin.File("morf"));
        Write("lang/pdk-en.lng", StringsFile("English", "Senses"));
        Write("lang/pdk-de.lng", StringsFile("Deutsch", "Bedeutungen"));
        // Three bytes are no valid language file, but the name fits the pattern: "cs" is listed
        // and has a code, yet cannot be opened.
        Write("lang/pdk-cs.lng", {1, 2, 3});
        Write("lang/pdk-en.hlp", HelpFile());
        Write("lang/other.lng", StringsFile("Not matching", "x"));
        // Only German gets morphology strings and only English gets help, so each pack lacks one
        // optional part.
        Write("morf/morf-de.lng", StringsFile("Morphologie", "Formen"));
        DocConfigCreate(31, {}, m_bin.WidePath() + u"/Pandrik");
    }

    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_TRUE(WriteWholeFile(m_bin.WideFile(name), bytes)) << name;
    }

    static std::u16string Text61411(int place)
    {
        std::array<char16_t, 64> text {};
        const LanguagePack* pack = DocLanguagePack(place);
        // A marker text makes the comparison fail readably where a null pack would otherwise be
        // dereferenced.
        if (!pack)
            return u"<no pack>";
        TextLngGetText(text, pack->strings, 61411);
        return text.data();
    }

    testsupport::TempDir m_bin;
};

TEST_F(LanguagePacksTest, FilePaths)
{
    std::array<char, 512> path {};
    ASSERT_TRUE(DocLangFilePath(path, "de", "lang", "pdk-??", ".hlp"));
    EXPECT_EQ(std::string(path.data()), m_bin.Path() + "/lang\\\\pdk-de.hlp");
    ASSERT_TRUE(DocLangFilePath(path, "de", "morf", "morf-??", ".lng"));
    EXPECT_EQ(std::string(path.data()), m_bin.Path() + "/morf\\\\morf-de.lng");

    struct Bad {
        const char* code;
        const char* pattern;
        const char* extension;
    };
    // Refused are patterns without exactly the two question marks ("x", "", "?"), codes of one or
    // three letters, and a null code.
    const Bad bad[] = {{"de", "x", ""}, {"de", "", "x"}, {"de", "", ".lng"}, {"de", "?", ".lng"},
        {"d", "pdk-??", ".lng"}, {"deu", "pdk-??", ".lng"}, {nullptr, "pdk-??", ".lng"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.pattern);
        // Filled beforehand, so that the zero found afterwards must come from the failed call.
        path[0] = 'x';
        EXPECT_FALSE(DocLangFilePath(path, b.code, "lang", b.pattern, b.extension));
        EXPECT_EQ(path[0], 0);
    }
    // Eight characters cannot hold even the bare name "pdk-de.lng", which has ten.
    std::array<char, 8> small {};
    EXPECT_FALSE(DocLangFilePath(small, "de", "lang", "pdk-??", ".lng"));
}

TEST_F(LanguagePacksTest, OpenShareSwitchAndClose)
{
    const int english = DocOpenLanguage("pdk-??");
    ASSERT_GE(english, 0);
    EXPECT_EQ(Text61411(english), u"Senses");
    EXPECT_STREQ(DocInterfaceLanguage(), "en");
    EXPECT_EQ(DocLanguagePack(english)->help.errorCode, kLdOpenOk);
    EXPECT_TRUE(DocLanguagePack(english)->morphologyStrings.title.empty());
    // Opening the same language again returns the same place and only raises its reference count
    // to 2.
    EXPECT_EQ(DocOpenLanguage("pdk-??"), english);
    EXPECT_EQ(DocLanguagePack(english)->references, 2);

    // Codes are numbered in alphabetical order: cs 0, de 1, en 2; index 3 is past the end.
    EXPECT_EQ(DocFindLanguageCode("de"), 1);
    EXPECT_EQ(DocFindLanguageCode("xx"), -1);
    std::array<char, 3> code {};
    ASSERT_TRUE(DocGetLanguageCode(0, code));
    EXPECT_STREQ(code.data(), "cs");
    EXPECT_FALSE(DocGetLanguageCode(3, code));

    EXPECT_FALSE(DocSwitchLanguage(DocFindLanguageCode("en"))); // already current
    // A file that does not load leaves everything as it was.
    EXPECT_FALSE(DocSwitchLanguage(DocFindLanguageCode("cs")));
    EXPECT_EQ(DocCurrentLanguage(), english);
    EXPECT_STREQ(DocConfigGet("ActLang", 0), "en");

    ASSERT_TRUE(DocSwitchLanguage(DocFindLanguageCode("de")));
    const int german = DocCurrentLanguage();
    EXPECT_NE(german, english);
    EXPECT_EQ(Text61411(german), u"Bedeutungen");
    EXPECT_EQ(DocLanguagePack(german)->morphologyStrings.title, "Morphologie");
    EXPECT_NE(DocLanguagePack(german)->help.errorCode, kLdOpenOk); // no help file
    EXPECT_STREQ(DocConfigGet("ActLang", 0), "de");
    EXPECT_STREQ(DocInterfaceLanguage(), "de");
    // The other holder of the English pack still has it as it was.
    EXPECT_EQ(Text61411(english), u"Senses");
    // The switch gave back one of the two references taken above.
    EXPECT_EQ(DocLanguagePack(english)->references, 1);

    // German had a single reference, so closing frees its pack; English keeps the one left to its
    // other holder.
    DocCloseLanguage();
    EXPECT_EQ(DocCurrentLanguage(), -1);
    EXPECT_EQ(DocLanguagePack(german), nullptr);
    EXPECT_NE(DocLanguagePack(english), nullptr);
}

TEST_F(LanguagePacksTest, MissingFilesAndANinthLanguage)
{
    DocConfigSet("ActLang", 0, "cs");
    EXPECT_EQ(DocOpenLanguage("pdk-??"), -1); // damaged
    DocConfigSet("ActLang", 0, "fr");
    EXPECT_EQ(DocOpenLanguage("pdk-??"), -1); // missing
    // A longer code is not cut down to "en", whose file does exist.
    DocConfigSet("ActLang", 0, "english");
    EXPECT_EQ(DocOpenLanguage("pdk-??"), -1);
    EXPECT_EQ(DocCurrentLanguage(), -1);

    const char* codes[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    for (const char* code : codes)
        Write(std::string("lang/pdk-") + code + ".lng", StringsFile(code, code));
    // Each open takes the next place without releasing the one before, so eight languages fill
    // places 0 to 7. The numbers hold only if no pack is open at the start.
    for (int i = 0; i < 8; ++i) {
        DocConfigSet("ActLang", 0, codes[i]);
        EXPECT_EQ(DocOpenLanguage("pdk-??"), i);
    }
    DocConfigSet("ActLang", 0, codes[8]);
    EXPECT_EQ(DocOpenLanguage("pdk-??"), -1);
    // Switching needs a free place too while the old pack is still held, so it fails and a8 stays
    // the interface language, although ActLang was set to a9.
    EXPECT_FALSE(DocSwitchLanguage(DocFindLanguageCode("a9")));
    EXPECT_STREQ(DocInterfaceLanguage(), "a8");
}

TEST_F(LanguagePacksTest, ListsLanguagesAndReadsHelp)
{
    DocConfigSet("ActLang", 0, "de");
    const int german = DocOpenLanguage("pdk-??");
    ASSERT_GE(german, 0);
    std::array<char16_t, 64> list {};
    // The result is the position of the given pack's language in the list, here 1 for German.
    EXPECT_EQ(DocListLanguages(german, list), 1);
    std::vector<std::u16string> names;
    // The names lie one after another, each with its own terminator, and an empty name ends the
    // list.
    for (const char16_t* name = list.data(); *name; name += std::u16string(name).size() + 1)
        names.emplace_back(name);
    // The damaged file has no readable title, so its code stands in for it.
    EXPECT_EQ(names, (std::vector<std::u16string> {u"cs", u"Deutsch", u"English"}));
    // "cs" takes 3 units with its terminator and "Deutsch" 8, which leaves just the last of the 12
    // for the empty name that ends the list.
    std::array<char16_t, 12> small {};
    EXPECT_EQ(DocListLanguages(-1, small), -1);
    EXPECT_EQ(std::u16string(small.data() + 3), u"Deutsch"); // "English" does not fit
    EXPECT_EQ(small[11], 0);
    EXPECT_EQ(DocFindHelpTopic(12), 0u); // German has no help

    DocConfigSet("ActLang", 0, "en");
    // Succeeds although ActLang already says "en": what counts as current is the open pack, not
    // the setting.
    ASSERT_TRUE(DocSwitchLanguage(DocFindLanguageCode("en")));
    EXPECT_EQ(DocFindHelpTopic(12), 1u);
    EXPECT_EQ(DocFindHelpTopic(13), 0u);
    std::array<std::uint8_t, 16> item {};
    std::size_t length = 0;
    EXPECT_EQ(DocReadHelpItem(1, item, &length), 4);
    EXPECT_EQ(std::string(item.begin(), item.begin() + 4), "page");
    EXPECT_EQ(length, 4u);
    // Too small a buffer reads nothing but still says how long the item is.
    std::array<std::uint8_t, 2> tooSmall {};
    EXPECT_EQ(DocReadHelpItem(1, tooSmall, &length), 0);
    EXPECT_EQ(length, 4u);
    // An index past the three items sets the length to 0 instead of leaving the 4 from the call
    // before.
    EXPECT_EQ(DocReadHelpItem(99, item, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(DocReadHelpItem(1, item, nullptr), 4);
}

TEST_F(LanguagePacksTest, TipsAndPagesWithoutTheirParts)
{
    // The help holds a "tips" item without sub-items, and the pack has no views at first.
    DocOpenLanguage("pdk-??");
    // The first character is set so that the check below shows an empty result is still
    // terminated.
    std::array<char16_t, 64> out {u'x'};
    EXPECT_EQ(EntrFormatTip(out, 5), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(DocFormatHelpPage(1, out), 0u);
    DocCloseLanguage();
    // With no pack open, the same calls give nothing instead of failing.
    EXPECT_EQ(EntrFormatTip(out, 5), 0u);
    EXPECT_EQ(DocShowHelpEntry(1, kHelpRemember, out), 0u);
}

TEST_F(LanguagePacksTest, Keyboards)
{
    EXPECT_EQ(DocLoadKeyboards(), 0);
    Write("lang/us.kbd", KeyboardFile({"US", "Intl"}));
    Write("lang/de.kbd", KeyboardFile({"DE"}));
    Write("lang/bad.kbd", {0});
    // US, Intl and DE make three; the damaged file adds nothing and does not stop the others from
    // loading.
    EXPECT_EQ(DocLoadKeyboards(), 3);
    // DE comes first although us.kbd was written earlier, so the order does not follow the writing
    // of the files.
    EXPECT_EQ(DocKeyboards().layouts[0]->name, "DE");
    EXPECT_EQ(DocLoadKeyboards(), 3); // loaded anew, not added twice
}

} // namespace
