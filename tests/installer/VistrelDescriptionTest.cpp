// The description file and the journal's record lines as texts.

#include "installer/vistrel/Description.h"
#include "installer/vistrel/Journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrel_test {
namespace {

using vistrel::LinkRecord;

TEST(VistrelDescription, EachFileGivesItsKeyPathGroupAndLinks)
{
    // Two links above the limit of 259: link0 to link258 are kept, the last with target t258, and
    // the other two are counted as skipped.
    std::string manyLinks;
    for (int i = 0; i < 261; ++i)
        manyLinks += "link" + std::to_string(i) + "=t" + std::to_string(i) + ";n\n";
    // One character over the longest key path accepted, 263.
    const std::string longPath(264, 'k');
    // The skipped count covers empty link records and whatever exceeds a limit, but not lines
    // without = or with an unknown key. A value that is too long leaves the earlier one standing.
    // The limits are tested on both sides: "link" and 59 more characters make a key of 63, which
    // is kept, and 60 make 64, which is not; 25 characters and ";b.lnk" make a record of 31, and
    // 26 make 32.
    const struct {
        const char* name;
        std::string text;
        std::string regs;
        std::string grps;
        std::vector<LinkRecord> links;
        std::size_t skipped;
    } cases[] = {
        {"CR LF", "regs=SOFTWARE\\Kelvor\r\ngrps=Group\r\n", "SOFTWARE\\Kelvor", "Group", {}, 0},
        {"LF and CR alone", "regs=A\ngrps=B\rlink=x;y", "A", "B", {{"x", "y"}}, 0},
        {"no line end at the end", "regs=A", "A", "", {}, 0},
        {"link1 and link2 in file order", "link2=b.exe;B.lnk\nlink1=a.exe;A.lnk\n", "", "",
            {{"b.exe", "B.lnk"}, {"a.exe", "A.lnk"}}, 0},
        {"a later = starts the value again", "regs=one=two=three\n", "three", "", {}, 0},
        {"a line without =", "regs\ngrps=G\n", "", "G", {}, 0},
        {"the last regs and grps win", "regs=A\ngrps=B\nregs=C\ngrps=D\n", "C", "D", {}, 0},
        {"keys are exact", "Regs=A\nregsx=B\ngrps =C\n", "", "", {}, 0},
        {"a link without ;", "link=only\n", "", "", {{"only", ""}}, 0},
        {"an empty link record", "link1=\nlink2=a;b\n", "", "", {{"a", "b"}}, 1},
        {"key of 63 and of 64 characters", "link" + std::string(59, 'x') + "=a;b\nlink" + std::string(60, 'x') + "=c;d\n",
            "", "", {{"a", "b"}}, 1},
        {"value of 511 and of 512 characters",
            "grps=" + std::string(511, 'g') + "\ngrps=" + std::string(512, 'h') + "\n", "",
            std::string(511, 'g'), {}, 1},
        {"key path longer than 263", "regs=short\nregs=" + longPath + "\n", "short", "", {}, 1},
        {"link record of 31 and of 32 characters",
            "link=" + std::string(25, 'a') + ";b.lnk\nlink=" + std::string(26, 'a') + ";b.lnk\n", "", "",
            {{std::string(25, 'a'), "b.lnk"}}, 1},
        {"more than 259 links", manyLinks, "", "", {}, 2},
    };
    for (const auto& entry : cases) {
        const vistrel::Description description = vistrel::ParseDescription(entry.text);
        EXPECT_EQ(description.regs, entry.regs) << entry.name;
        EXPECT_EQ(description.grps, entry.grps) << entry.name;
        // The links of this case are checked by their number and the last one, so its row in the
        // table leaves them empty.
        if (std::string(entry.name) == "more than 259 links") {
            ASSERT_EQ(description.links.size(), 259u);
            EXPECT_EQ(description.links.back(), (LinkRecord {"t258", "n"}));
        } else {
            EXPECT_EQ(description.links, entry.links) << entry.name;
        }
        EXPECT_EQ(description.skipped.size(), entry.skipped) << entry.name;
    }
}

TEST(VistrelJournal, RecordsKeepEveryByteOfTheirFields)
{
    // The fields hold a tab, line ends, single and double backslashes and nothing at all. The last
    // begins with a backslash and the letter t, which must not come back as a tab.
    const vistrel::JournalRecord record {"file", "C:\\a\tb\nc\\\\d\re", "", "\\t literal"};
    const std::string line = vistrel::Journal::Encode(record);
    // A record takes one line of the journal, so a raw line end inside a field would split it in
    // two.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(vistrel::Journal::Decode(line), record);
}

} // namespace
} // namespace vistrel_test
