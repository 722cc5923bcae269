// Headwords as the host reads them (`WordRead`): a headword longer than the host's limit of 256
// characters is written as its first 256, also when its engine text spells characters with
// escapes, and never past the caller's buffer.

#include "comserver/server/PdkWord.h"

#include "platform/com/Automation.h"
#include "tests/engine/dict/DictFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kDescription[] = "Group: xy\nlang1: xx\nlang2: yy\n\n"
                                "Title: xx-yy-test\nt_en: Test\nvlist: plain\nvfull: plain\n\n"
                                "View: plain\nhead: %entr\n#item\nentr: %s\n";

class TessilHeadword : public dictfixtures::TestSet {};

TEST_F(TessilHeadword, AHeadwordLongerThan256CharactersIsWrittenAs256)
{
    // Two characters spelled with escapes ahead of 298 letters.
    const std::string accented = "\\u00e4\\u0161" + std::string(298, 'v');
    const std::u16string accentedWide = u"\u00E4\u0161" + std::u16string(298, u'v');
    const std::string plain(300, 'w');
    OpenTestSet("\nentry " + accented + "\nsense\ntrans one\n\nentry " + plain + "\nsense\ntrans two\n",
        kDescription);
    struct Case {
        const char* what;
        std::uint32_t id;
        std::u16string headword;
        UINT units; // the host's buffer
        std::size_t written;
    };
    const std::uint32_t plainId = Entry(plain.c_str());
    const std::uint32_t accentedId = plainId == EntryIdMake(0, 0, 1) ? EntryIdMake(0, 0, 2) : EntryIdMake(0, 0, 1);
    const Case cases[] = {
        {"300 letters into the limit", plainId, std::u16string(300, u'w'), 257, 256},
        {"300 letters into a larger buffer", plainId, std::u16string(300, u'w'), 400, 256},
        {"escaped letters into the limit", accentedId, accentedWide, 257, 256},
        {"300 letters into 100 units", plainId, std::u16string(300, u'w'), 100, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string read = HostHeadword(m_context, c.id);
        EXPECT_EQ(read, c.headword.substr(0, 256));
        VARIANT out = MakeOutBuffer(c.units);
        OutText text(&out);
        EXPECT_EQ(WriteOutText(text, read), std::int32_t(c.written));
        EXPECT_EQ(std::u16string(out.bstrVal), c.headword.substr(0, c.written));
        VariantClear(&out);
    }
}

} // namespace
