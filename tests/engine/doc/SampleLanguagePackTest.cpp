// The English language pack that ships with the program, as the build makes it from sample/lang.

#include "engine/doc/DocFormat.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/SettingsTable.h"
#include "tests/engine/doc/DocFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class SampleLanguagePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        docfixtures::CreateSampleSettings(m_options);
        m_place = DocOpenLanguage("pdk-??");
        ASSERT_GE(m_place, 0);
    }

    DocOptions m_options;
    int m_place = -1;
};

TEST_F(SampleLanguagePackTest, StringsAndLanguageName)
{
    const LanguagePack* pack = DocLanguagePack(m_place);
    EXPECT_EQ(pack->strings.title, "English");
    const struct {
        int number;
        const char16_t* text;
    } texts[] = {{61411, u"Senses"}, {61412, u"Derived forms"}, {61413, u"Compounds"},
        {61414, u"Index"}, {61415, u"TOC"}};
    for (const auto& t : texts) {
        std::array<char16_t, 64> text {};
        EXPECT_EQ(TextLngGetText(text, pack->strings, t.number), 1) << t.number;
        EXPECT_EQ(std::u16string(text.data()), t.text);
    }
    // The program folder holds the German pack beside the English one, in file-name order.
    std::array<char16_t, 64> names {};
    EXPECT_EQ(DocListLanguages(m_place, names), 1);
    EXPECT_EQ(std::u16string(names.data()), u"Deutsch");
    EXPECT_EQ(std::u16string(names.data() + std::char_traits<char16_t>::length(names.data()) + 1),
        u"English");
    ASSERT_EQ(DocLoadKeyboards(), 2);
    EXPECT_EQ(DocKeyboards().layouts[0]->name, "DE");
    EXPECT_EQ(DocKeyboards().layouts[1]->name, "US");
}

TEST_F(SampleLanguagePackTest, HelpPagesAndTips)
{
    const std::uint32_t page = DocFindHelpTopic(2);
    ASSERT_NE(page, 0u);
    std::array<char16_t, 2048> out {};
    ASSERT_GT(DocShowHelpEntry(page, kHelpRemember, out), 0u);
    const std::u16string text(out.data());
    EXPECT_NE(text.find(u"Searching in both directions"), std::u16string::npos)
        << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(u"other direction is searched"), std::u16string::npos);
    EXPECT_EQ(HistCommand(page, kHistContains, DocLanguagePack(m_place)->helpHistory), 1);
    EXPECT_EQ(DocFindHelpTopic(99), 0u);

    // Five tips: asked for the same one again and again, the history moves on to the others.
    constexpr int kTips = 5;
    std::u16string tips[kTips + 1];
    for (std::u16string& tip : tips) {
        ASSERT_GT(EntrFormatTip(out, 0), 0u);
        tip = out.data();
    }
    for (int i = 0; i < kTips; ++i)
        for (int j = i + 1; j < kTips; ++j)
            EXPECT_NE(tips[i], tips[j]) << i << " " << j;
    EXPECT_NE(tips[0].find(u"Press Enter"), std::u16string::npos);
    // Once every tip was shown, the 32nd candidate (31 places on, tip 31 mod 5 = 1) is taken and
    // the history starts anew.
    EXPECT_EQ(tips[kTips], tips[1]);
    ASSERT_GT(EntrFormatTip(out, 0), 0u);
    EXPECT_EQ(std::u16string(out.data()), tips[0]);
}

// Both packs lay their help pages out alike (the same codes around their own words), so a
// German page is indented and wrapped as an English one is.
TEST_F(SampleLanguagePackTest, EveryPackLaysItsHelpPagesOutAlike)
{
    const auto codesOfPage = [](const char* language) {
        while (DocCurrentLanguage() >= 0)
            DocCloseLanguage();
        DocConfigSet("ActLang", 0, language);
        std::string codes;
        if (DocOpenLanguage("pdk-??") < 0)
            return codes;
        std::array<char16_t, 2048> out {};
        if (DocShowHelpEntry(DocFindHelpTopic(2), 0, out) == 0)
            return codes;
        // The code mark and the two characters after it: the layout, without the text.
        for (std::size_t at = 0; out[at] && at + 2 < out.size(); ++at)
            if (out[at] == 0x7F)
                codes += {char(out[at + 1]), char(out[at + 2]), ' '};
        return codes;
    };
    const std::string english = codesOfPage("en");
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(codesOfPage("de"), english);
    // The German contents keep their letters.
    ResultList contents;
    ASSERT_GT(DocFillHelpContents(contents), 0);
    EXPECT_NE(std::find(contents.texts.begin(), contents.texts.end(), u"W\u00f6rterbuchgruppen"),
        contents.texts.end());
}

// The sample's text sources are engine text (ASCII, a letter beyond it written as an escape):
// a letter typed as it stands would be read as two foreign characters, or lost.
TEST(SampleTextSources, AreEngineText)
{
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* folder : {"", "lang", "morf"}) {
        for (const fs::directory_entry& file :
            fs::directory_iterator(fs::path(PANDRIK_SAMPLE_DIR) / folder)) {
            const std::string extension = file.path().extension().string();
            if (extension != ".dict" && extension != ".strings")
                continue;
            ++files;
            std::ifstream in(file.path(), std::ios::binary);
            const std::string text(
                (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto foreign = std::find_if(text.begin(), text.end(),
                [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            EXPECT_EQ(foreign, text.end())
                << file.path().filename().string() << " at byte " << (foreign - text.begin());
        }
    }
    EXPECT_GE(files, 8);
}

// The contents list opens the help pages in its order; without a pack it is empty.
TEST_F(SampleLanguagePackTest, HelpContentsListTheTopics)
{
    ResultList contents;
    ASSERT_EQ(DocFillHelpContents(contents), 12);
    EXPECT_EQ(std::vector<std::u16string>(contents.texts.begin(), contents.texts.begin() + 4),
        (std::vector<std::u16string> {u"Contents", u"Searching in both directions",
            u"Your recent words", u"Getting started"}));
    EXPECT_EQ(contents.texts.back(), u"System information");
    for (int line = 0; line < 12; ++line)
        EXPECT_EQ(contents.ids[std::size_t(line)], DocFindHelpTopic(line + 1)) << line;
    EXPECT_NE(contents.ids[0], 0u);
    EXPECT_EQ(contents.flags, (std::vector<std::uint16_t>(12, 0)));
    DocCloseLanguage();
    EXPECT_EQ(DocFillHelpContents(contents), 0);
    EXPECT_TRUE(contents.ids.empty());
}

} // namespace
