#include "engine/dict/EntryMarkup.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/files/LdContainer.h"
#include "tests/engine/dict/DictFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dictfixtures::Show;

std::string Nested(int depth, const std::string& inner)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "%[";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "%]";
    return text;
}

std::string Description()
{
    return "Group: xy\nlang1: xx\nlang2: yy\n\n"
           "Title: xx-yy-test\nvlist: plain\nvfull: plain\nvmini: numbered\nvcorp: limited\nvprnt: "
           "counted\n"
           "vusr0: deep\nvusr1: deepnumber\nvusr2: unbalanced\nvusr3: plain\nvusr4: toempty\n\n"
           "View: plain\nhead: %entr\nsens: %trans\nvlnk: %segm\n#item\nentr: <%s>\n"
           "trans: [%s]\n\n"
           "View: numbered\nsens: %[%numb%]%trans\ngrps: {%phrs}\n#item\nnumb: %s.\n"
           "trans: [%s]\nphrs: %s\n\n"
           "View: limited\nsens: %numb%trans\ngrps: {%phrs}\nsep2: /\nrsens: 2\n#item\n"
           "numb: %s.\ntrans: [%s]\nphrs: %s\n\n"
           "View: counted\nsens: %numb%trans\n#item\nnumb: %s.\ntrans: [%s]\n\n"
           "View: deep\nsens: "
        + Nested(20, "%trans") + "\n#item\ntrans: [%s]\n\n"
        + "View: deepnumber\nsens: " + Nested(20, "%numb") + "\n#item\nnumb: %s.\n\n"
        + "View: unbalanced\nsens: %]%]%trans%[%[%[\n#item\ntrans: [%s]\n\n"
        + "View: toempty\nhead: %entr\nvlnk: %segm\n#item\nentr: (%s)\n";
}

std::string Entries()
{
    std::string text = "entry self\nsegm 3\nsense\ntrans a\n\n"
                       "entry empty\nsegm 8\nsense\ntrans b\n\n"
                       "entry grouped\ngroup G1\n";
    for (int i = 1; i <= 5; ++i)
        text += "sense\ntrans s" + std::to_string(i) + "\n";
    text += "group G2\nsense\ntrans t1\n\nentry many\n";
    for (int i = 1; i <= 105; ++i)
        text += "sense\ntrans m" + std::to_string(i) + "\n";
    return text + "\nentry single\nsense\ntrans only\n\n"
        + "entry words\nsense\ntrans one two three four\nsense\ntrans five six\n";
}

class EntryMarkupTest : public dictfixtures::TestSet {
protected:
    void SetUp() override { OpenTestSet(Entries(), Description()); }

    std::string Format(const char* headword, int view, std::uint32_t flags = 3, int subItem = 0,
        std::size_t size = 8192)
    {
        FormatRequest request;
        request.view = view;
        request.flags = flags;
        request.subItem = subItem;
        std::vector<char16_t> out(size);
        const std::size_t length
            = EntrFormatView(m_context, request, Entry(headword), out.data(), out.size());
        EXPECT_LT(length, size);
        EXPECT_EQ(out[length], 0);
        return Show(std::u16string_view(out.data(), length));
    }
};

TEST_F(EntryMarkupTest, RedirectsAtMostOnce)
{
    // "self" names view 9, which is the view that redirected it: used as it stands.
    EXPECT_EQ(Format("self", 1), "<self>[a]");
    // View 10 redirects "empty" to view 14, which the title does not set: view 1.
    EXPECT_EQ(Format("empty", 10), "<empty>[b]");
    EXPECT_EQ(Format("single", 10), "(single)");
}

TEST_F(EntryMarkupTest, OptionalGroupsAndTheirDepth)
{
    // A group around "numb" alone writes nothing, even for numbered senses.
    EXPECT_EQ(Format("grouped", 2), "{G1}[s1][s2][s3][s4][s5]{G2}[t1]");
    // Deeper than the tracked groups: the deeper ones are transparent.
    EXPECT_EQ(Format("single", 6), "[only]");
    EXPECT_EQ(Format("grouped", 7), "");
    // A "%]" without its "%[" and groups never closed change nothing.
    EXPECT_EQ(Format("single", 8), "[only]");
}

TEST_F(EntryMarkupTest, SenseLimitsAndNumbers)
{
    EXPECT_EQ(Format("grouped", 3), "{G1} 1.[s1] 2.[s2]/{G2}[t1]");
    EXPECT_EQ(Format("many", 3), " 1.[m1] 2.[m2]");
    // Two characters with a blank for a leading zero; every digit from 100 on.
    const std::string all = Format("many", 5);
    EXPECT_NE(all.find("[m9]"), std::string::npos);
    EXPECT_NE(all.find("100.[m100]"), std::string::npos);
    EXPECT_NE(all.find("105.[m105]"), std::string::npos);
    EXPECT_NE(all.find(" 9.[m9]10.[m10]"), std::string::npos);
}

TEST_F(EntryMarkupTest, MarkedSubItemAndBoundedOutput)
{
    EXPECT_EQ(Format("grouped", 2, kFormatSubItems | kFormatMarkSubItem, 2),
        "{G1}[s1]|C#[s2]|C.[s3][s4][s5]{G2}[t1]");
    EXPECT_EQ(Format("grouped", 2, kFormatHeading), "");
    const std::string whole = Format("many", 2);
    for (std::size_t size = 1; size < 40; ++size) {
        SCOPED_TRACE(size);
        const std::string cut = Format("many", 2, 3, 0, size);
        EXPECT_EQ(cut, whole.substr(0, cut.size()));
    }
}

// The words of the current full-text query are marked wherever its hits put them, in whatever
// order the hit list gives them: a few, each in its own place, and more than a few with repeats.
TEST_F(EntryMarkupTest, HitWordsMarkedInAnyOrder)
{
    const std::uint32_t id = Entry("words");
    // (sense, word): the senses are the entry's sub-items, counted from 4 in a hit.
    const auto hitsOf = [id](const std::vector<std::pair<int, int>>& words) {
        std::vector<FtxHit> hits;
        for (const auto& [sense, word] : words) {
            FtxHit hit;
            hit.entry = id;
            hit.instance = static_cast<std::int16_t>(sense + kSubItemNumberOffset);
            hit.position = static_cast<std::int16_t>(word);
            hit.part = 16; // "trans"
            hits.push_back(hit);
        }
        hits.push_back(FtxHit {}); // the end
        return hits;
    };
    const struct {
        std::vector<std::pair<int, int>> words;
        const char* shown;
    } cases[] = {
        {{}, "[one two three four][five six]"},
        {{{0, 3}, {1, 1}}, "[one two |c!three|c. four][|c!five|c. six]"},
        {{{1, 2}, {0, 4}, {0, 1}}, "[|c!one|c. two three |c!four|c.][five |c!six|c.]"},
        {{{1, 1}, {1, 2}, {0, 4}, {0, 3}, {0, 2}, {0, 1}},
            "[|c!one|c. |c!two|c. |c!three|c. |c!four|c.][|c!five|c. |c!six|c.]"},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> words = c.words;
        // As given, reversed, and each word forty times over from the last to the first.
        std::vector<std::pair<int, int>> repeated;
        for (int i = 0; i < 40; ++i)
            repeated.insert(repeated.end(), words.rbegin(), words.rend());
        for (const auto& order : {words, std::vector(words.rbegin(), words.rend()), repeated}) {
            const std::vector<FtxHit> hits = hitsOf(order);
            m_context.hits = hits.data();
            m_context.hitCapacity = hits.size();
            SCOPED_TRACE(testing::Message() << c.shown << " from " << order.size() << " hits");
            EXPECT_EQ(Format("words", 1), std::string("<words>") + c.shown);
        }
    }
    m_context.hits = nullptr;
    m_context.hitCapacity = 0;
}

} // namespace
