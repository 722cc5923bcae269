// The fields of an entry row that a full-text hit lies in: one element of a list, every element
// of a list, and the walk over a hit part's field codes, one case per field kind, over a row
// built by hand (a first and a second sense block with plain and translated lists).

#include "engine/dict/DescriptionText.h"
#include "engine/dict/DictDescription.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/FieldCodes.h"
#include "engine/files/EntryRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Every field of a row through a template that names it.
constexpr const char* kView = "View: hits\n#item\nentr: E(%s)\nnote1: n(%s)\nnote2: N(%s)\n"
                              "user1: u(%s)\nuser2: U(%s)\ncoll1: c(%s)\ncoll2: C(%s=%t)\n"
                              "samp1: x(%s)\nsamp2: X(%s=%t)\nidis1: i(%s)\nidis2: I(%s=%t)\n"
                              "desc1: d(%s)\ndesc2: D(%s)\n\n";

class HitFields : public testing::Test {
protected:
    HitFields()
    {
        ParseDictDescriptionText(kView, m_description);
        m_view = DictFindView(m_description, "hits", false);
        m_record.parts.resize(1);
        m_record.parts[0].texts[0] = "*Haus";
        m_record.groups.resize(2); // row 0 stays empty
        EntryGroup& row = m_record.groups[1];
        row.subPart = std::make_unique<EntryPart>();
        row.subPart->texts[0] = "#im Haus";
        row.senses[0] = std::make_unique<EntrySenseBlock>();
        row.senses[1] = std::make_unique<EntrySenseBlock>();
        row.senses[0]->fields[1] = "first desc";
        row.senses[1]->fields[0] = "second text";
        row.senses[1]->fields[1] = "second desc";
        // First-part lists 1-5 and second-part lists 1-2: plain strings, two each.
        for (int part = 0; part < 2; ++part) {
            for (int list = 1; list <= (part == 0 ? 5 : 2); ++list) {
                EntrySubList& sub = row.senses[part]->subLists[list - 1];
                sub.kind = kSubListCounted;
                sub.start = static_cast<std::uint16_t>(m_texts.size());
                sub.count = 2;
                for (int element = 0; element < 2; ++element) {
                    m_texts.push_back("p" + std::to_string(part) + "l" + std::to_string(list) + "e"
                        + std::to_string(element));
                }
            }
        }
        for (const std::string& text : m_texts)
            m_record.subListStrings.push_back(text.c_str());
        // Second-part lists 3-5: translated pairs; the first element has two pairs.
        for (int list = 3; list <= 5; ++list) {
            EntrySubList& sub = row.senses[1]->subLists[list - 1];
            sub.kind = kSubListTranslations;
            sub.start = static_cast<std::uint16_t>(m_record.translations.size());
            sub.count = 2;
            EntryTranslation two;
            two.count = 2;
            two.firstClass[0] = kPairs[list][0];
            two.secondClass[0] = kPairs[list][1];
            two.firstClass[1] = kPairs[list][2];
            two.secondClass[1] = kPairs[list][3];
            EntryTranslation one;
            one.count = 1;
            one.firstClass[0] = kPairs[list][4];
            one.secondClass[0] = kPairs[list][5];
            m_record.translations.push_back(two);
            m_record.translations.push_back(one);
        }
    }

    // What the walk over `codes` writes for row 1 and attribute `attribute`.
    std::u16string Walk(std::string_view codes, int attribute = 1, std::size_t capacity = 256)
    {
        std::u16string buffer(capacity, u'#');
        EntrOutput state;
        state.out = buffer.data();
        state.end = buffer.data() + buffer.size();
        state.view = m_view;
        char16_t* end = EntrExpandHitFields(state, codes, m_record, 1, attribute);
        EXPECT_LT(end, buffer.data() + buffer.size());
        return std::u16string(buffer.data(), end);
    }

    static constexpr const char* kPairs[6][6]
        = {{}, {}, {}, {"Haus", "house", "Heim", "home", "Hof", "yard"},
            {"Tuer", "door", "Tor", "gate", "Dach", "roof"},
            {"Wand", "wall", "Mauer", "wall2", "Boden", "floor"}};

    DictDescription m_description;
    const DictView* m_view = nullptr;
    EntryRecord m_record;
    std::vector<std::string> m_texts;
};

TEST_F(HitFields, EachFieldCodeWritesWhatItsKindShows)
{
    ASSERT_NE(m_view, nullptr);
    const struct {
        std::string codes;
        std::u16string expected;
    } cases[] = {
        // The headword without its "*"; the row's name in style "X" with the second part's
        // first member.
        {std::string(1, static_cast<char>(kFieldEntr)), u"E(Haus)"},
        {"#", u"X(im Haus=second text)"},
        // Single elements chosen by the attribute: second part lists 1, 2; first part 1-5.
        {"N", u"N(p1l1e1)"},
        {"U", u"U(p1l2e1)"},
        {"n", u"n(p0l1e1)"},
        {"u", u"u(p0l2e1)"},
        {"c", u"c(p0l3e1)"},
        {"x", u"x(p0l4e1)"},
        {"i", u"i(p0l5e1)"},
        // Every element of a translated list, each pair with its own second text.
        {"C", u"C(Haus=house)C(Heim=home)C(Hof=yard)"},
        {"X", u"X(Tuer=door)X(Tor=gate)X(Dach=roof)"},
        {"I", u"I(Wand=wall)I(Mauer=wall2)I(Boden=floor)"},
        // The second members of the two parts.
        {"D", u"D(second desc)"},
        {"d", u"d(first desc)"},
        // Codes follow one another; unknown codes write nothing.
        {"dZN", u"d(first desc)N(p1l1e1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.codes), c.expected) << c.codes;
}

TEST_F(HitFields, MissingRowsElementsAndRoomWriteNothingOrStop)
{
    EXPECT_EQ(Walk("n", 2), u"") << "no element 2";
    EXPECT_EQ(Walk("n", -1), u"");
    std::u16string buffer(64, u'#');
    EntrOutput state;
    state.out = buffer.data();
    state.end = buffer.data() + buffer.size();
    state.view = m_view;
    EXPECT_EQ(EntrExpandFieldText(state, m_record, 0, 0, "<%s>", 0, 1), buffer.data())
        << "row 0 has no sense blocks";
    EXPECT_EQ(EntrExpandFieldText(state, m_record, 7, 0, "<%s>", 0, 1), buffer.data());
    EXPECT_EQ(EntrExpandFieldText(state, m_record, 1, 0, "<%s>", 0, 6), buffer.data());
    EXPECT_EQ(EntrExpandFieldList(state, m_record, 1, nullptr, 0, 1), buffer.data());
    // A plain list element by element and whole; a translated element alone takes its first pair.
    EXPECT_EQ(EntrExpandFieldList(state, m_record, 1, "<%s>", 0, 2) - buffer.data(), 16);
    EXPECT_EQ(std::u16string(buffer.data(), 16), u"<p0l2e0><p0l2e1>");
    state.out = buffer.data();
    EXPECT_EQ(EntrExpandFieldText(state, m_record, 1, 0, "<%s|%t>", 1, 3) - buffer.data(), 12);
    EXPECT_EQ(
        std::u16string(buffer.data(), 12), std::u16string(u"<Haus") + char16_t(0x7F) + u"house>");
    // The output never passes its end.
    EXPECT_LE(Walk("CXI", 1, 20).size(), 19u);
}

} // namespace
