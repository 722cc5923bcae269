// The entry window's text for a group of full-text hits: the view's hit template with its "@"
// standing for the hit type's code letter (cut there for a type without one), one row per hit,
// ids that name no group, and an output buffer too small.

#include "comserver/server/HitEntry.h"

#include "engine/dict/DescriptionText.h"
#include "engine/dict/DictDescription.h"
#include "tests/engine/dict/DictFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The entry-window view ("vmini") holds the hit template, the hit's field in parentheses.
constexpr char kDescription[] = "Group: xy\nlang1: xx\nlang2: yy\n\n"
                                "Title: xx-yy-test\nt_en: Test\nvlist: plain\nvfull: plain\n"
                                "vmini: hits\nvcorp: agg\n\n"
                                "View: plain\nhead: %entr\nsens: %trans\n#item\nentr: %s\ntrans: %s\n\n"
                                "View: hits\nhead: %entr\n#item\nhit: (%@)\nentr: %s\n"
                                "note1: <%s>\nnote2: [%s]\n\n"
                                "View: agg\naggr: %note1\n#item\nnote1: <%s>\n";

constexpr char kEntries[] = R"(
entry alpha
sense
trans one
note1 a small black cat
sense
trans two
note1 another note

entry beta
sense
trans three
note1 a beta note
)";

constexpr int kNoCodeType = 12;

class TessilHitEntry : public dictfixtures::TestSet {
protected:
    void SetUp() override { OpenTestSet(kEntries, kDescription); }
    // A group of `hits` (ended by a zero record) as group 0 of the context; its hit id of `type`.
    std::uint32_t Group(std::vector<FtxHit>& hits, std::uint32_t type)
    {
        m_context.hits = hits.data();
        m_context.hitCapacity = hits.size();
        m_context.groups[0] = HitGroup {0, std::uint16_t(hits.size() - 2), 1, std::uint16_t(hits.size() - 1)};
        m_context.groupCount = 1;
        return (EntryIdMake(0, 0, 0) & ~kEntryNumberMask) | kEntrySpecial | type;
    }
    std::string Format(std::uint32_t id, std::size_t size = 1024)
    {
        std::vector<char16_t> out(size + 8, u'#');
        const std::size_t length = TessilFormatHitEntry(m_context, id, std::span<char16_t>(out.data(), size));
        EXPECT_LT(length, size);
        for (std::size_t i = size; i < out.size(); ++i)
            EXPECT_EQ(out[i], u'#') << "written past the buffer at " << i;
        EXPECT_EQ(out[length], 0);
        return dictfixtures::Show(std::u16string_view(out.data(), length));
    }
};

TEST_F(TessilHitEntry, TheHitTemplatesAtStandsForTheTypesCodeOrCutsTheTemplate)
{
    DictDescription description;
    ParseDictDescriptionText("View: v\n#item\nhit: a%@b@\n", description);
    const DictView* view = DictFindView(description, "v", false);
    ASSERT_NE(view, nullptr);
    const struct {
        std::uint32_t type;
        const char* expected;
    } cases[] = {
        {2, "a%nb@"}, // a field number: its letter, only the first "@" replaced
        {'n', "a%nb@"}, // the letter a hit id carries
        {11, "a%Ib@"},
        {18, "a%db@"},
        {19, "a%Db@"},
        {std::uint32_t(kNoCodeType), "a%"}, // no letter: cut at the "@"
        {0, "a%"},
        {'z', "a%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitTemplateFor(view, c.type), c.expected) << c.type;
    EXPECT_EQ(HitTemplateFor(nullptr, 2), "");
    EXPECT_EQ(HitTemplateFor(DictFindView(description, "vn_def", true), 2), "") << "no hit template";
}

TEST_F(TessilHitEntry, EachRowAndAttributeIsWrittenOnceThroughTheTemplate)
{
    const std::uint32_t alpha = Entry("alpha");
    const std::uint32_t beta = Entry("beta");
    std::vector<FtxHit> hits = {
        {alpha, 4, 2, 2, 0, 0, 0}, // "small" in the first sense's note
        {alpha, 4, 3, 2, 0, 0, 0}, // "black": the same row and attribute, written once
        {alpha, 5, 1, 2, 0, 0, 0}, // the second sense's note
        {alpha, 4, 4, 3, 0, 0, 0}, // another type: passed over
        {beta, 4, 1, 2, 0, 0, 0},
        {},
    };
    const std::uint32_t id = Group(hits, 'n');
    EXPECT_EQ(Format(id), "(<a small black cat>)(<another note>)(<a beta note>)");
    EXPECT_EQ(m_context.lastId, id);
}

TEST_F(TessilHitEntry, AHitTypeWithoutACodeCutsTheTemplateAtTheAt)
{
    const std::uint32_t alpha = Entry("alpha");
    std::vector<FtxHit> hits = {
        {alpha, 4, 1, std::uint8_t(kNoCodeType), 0, 0, 0},
        {alpha, 4, 2, std::uint8_t(kNoCodeType), 0, 0, 0}, // the same row
        {alpha, 5, 1, std::uint8_t(kNoCodeType), 0, 0, 0},
        {alpha, 5, 1, 2, 0, 0, 0}, // a typed hit is not of this group's type
        {},
    };
    EXPECT_EQ(Format(Group(hits, kNoCodeType)), "((");
}

TEST_F(TessilHitEntry, IdsThatNameNoGroupAndSmallBuffersWriteWithinBounds)
{
    const std::uint32_t alpha = Entry("alpha");
    std::vector<FtxHit> hits = {{alpha, 4, 2, 2, 0, 0, 0}, {alpha, 5, 1, 2, 0, 0, 0}, {}};
    const std::uint32_t id = Group(hits, 'n');
    // A buffer too small is cut, terminated inside it.
    for (const std::size_t size : {1u, 2u, 10u, 30u})
        EXPECT_EQ(Format(id, size), std::string("(<a small black cat>)(<another note>)").substr(0, size - 1))
            << size;
    std::array<char16_t, 4> none {};
    EXPECT_EQ(TessilFormatHitEntry(m_context, id, std::span<char16_t>()), 0u);
    // A group beyond the context's, an ordinary entry, a slot not loaded, no hit list.
    for (const std::uint32_t bad : {id + (1u << kEntrySpecialGroupShift), alpha,
             (id & ~(kEntrySlotMask << kEntrySlotShift)) | (5u << kEntrySlotShift)}) {
        none.fill(u'#');
        EXPECT_EQ(TessilFormatHitEntry(m_context, bad, none), 0u) << std::hex << bad;
        EXPECT_EQ(none[0], 0);
    }
    m_context.hits = nullptr;
    EXPECT_EQ(TessilFormatHitEntry(m_context, id, none), 0u);
}

} // namespace
