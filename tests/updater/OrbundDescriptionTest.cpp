// The update description: version lines, the own-package line, the body's scramble, the record
// parser, record validity, path expressions and the installed products and languages.

#include "updater/UpdateDescription.h"

#include "tests/support/Sandbox.h"
#include "tests/updater/OrbundTestFiles.h"
#include "updater/UpdateInstall.h"

#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orbund;
using namespace orbundtest;

namespace {

DescriptionEnvironment Environment()
{
    DescriptionEnvironment environment;
    environment.ownVersion = 0x01000000;
    environment.products = {{"PDK5", "de", "Pandrik 5"}, {"TSL5", "", "Tessil"}};
    environment.languages = {"en", "de"};
    environment.systemName = "";
    // The flag splits the lookups. As a file only "present" exists, which the COND cases use; as a
    // folder everything but "none" resolves, so PATH=pdk becomes "/opt/pdk".
    environment.resolve = [](std::string_view expression, bool file) -> std::vector<std::string> {
        if (file)
            return expression == "present" ? std::vector<std::string> {"present"}
                                           : std::vector<std::string> {};
        if (expression == "none")
            return {};
        return {"/opt/" + std::string(expression)};
    };
    environment.fileVersion = [](const std::string& path) -> std::uint32_t {
        return path == "/opt/pdk/Pandrik.exe" ? 0x05000100u : 0u;
    };
    return environment;
}

// Records that fail the parser's checks are left out of the result, so callers read an empty
// vector as "dropped".
std::vector<UpdateRecord> Parse(
    const std::string& text, const DescriptionEnvironment& environment = Environment())
{
    std::vector<UpdateRecord> records;
    ParseRecords(text, environment, records);
    return records;
}

// The smallest record the tests rely on being accepted. It ends in one line break, so text
// appended to it continues the same record; an appended empty line ends the record and lets
// another follow.
const std::string kRecord = "ID=PDK5\nFILE=p.bin|extra.bin\nPATH=pdk\nTYPE=update\nSYST=win\n";

} // namespace

TEST(OrbundDescription, VersionLines)
{
    struct Case {
        const char* text;
        bool good;
        std::uint32_t version;
    };
    // Four decimal parts, each at most 255, and nothing before, between or after them: 255 passes
    // while 256 and 300 do not. An empty part or a fifth one also refuses the line.
    const Case cases[] = {
        {"1.2.3.4", true, 0x01020304},
        {"255.0.0.255", true, 0xFF0000FF},
        {"1.2.3", false, 0},
        {"1.256.0.0", false, 0},
        {"1.300.0.0", false, 0},
        {" 1.2.3.4", false, 0},
        {"1.2.3.4 ", false, 0},
        {"1.2.3.4x", false, 0},
        {"1..3.4", false, 0},
        {"1.2.3.4.5", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t version = 0;
        EXPECT_EQ(ParseVersion(c.text, version), c.good);
        // Only an accepted line has a version to compare; what a refused one leaves in the
        // variable is not pinned down.
        if (c.good) {
            EXPECT_EQ(version, c.version);
        }
    }
}

TEST(OrbundDescription, WholeDescriptions)
{
    const std::string body = kRecord;
    const auto build = [&](const std::string& version, const std::string& own) {
        return BuildUpdateDescription(version, own, body).value();
    };
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        std::size_t records;
    };
    // Only an equal version delivers the body's records; a newer or older one is reported by its
    // own result code with none. The own-package line may have 259 characters, and 260 make the
    // description malformed.
    const Case cases[] = {
        {"same version", build("1.0.0.0", "Orbund.bin"), kDescriptionRead, 1},
        {"newer center", build("1.0.0.1", "Orbund.bin"), kDescriptionNewerCenter, 0},
        {"older", build("0.9.0.0", "Orbund.bin"), kDescriptionOlder, 0},
        {"three parts", "1.0.0\r\nOrbund.bin\r\n", kDescriptionMalformed, 0},
        {"a part above 255", "1.256.0.0\r\nOrbund.bin\r\n", kDescriptionMalformed, 0},
        {"own package of 259", build("1.0.0.0", std::string(259, 'o')), kDescriptionRead, 1},
        {"own package of 260", "1.0.0.0\r\n" + std::string(260, 'o') + "\r\n",
            kDescriptionMalformed, 0},
        {"empty", "", kDescriptionMalformed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Description description;
        EXPECT_EQ(ReadDescription(c.bytes, Environment(), description), c.result);
        EXPECT_EQ(description.records.size(), c.records);
    }
    Description description;
    // The own-package line may also be a full address, which is kept as written.
    ASSERT_EQ(
        ReadDescription(build("1.0.0.0", "http://host/o.bin"), Environment(), description), 0);
    EXPECT_EQ(description.ownPackage, "http://host/o.bin");
}

TEST(OrbundDescription, TheBodyScrambleRoundTrips)
{
    std::string plain;
    // All byte values but zero go through the scramble. The counter is an int because a char could
    // never reach 256 and the loop would not end.
    for (int i = 1; i < 256; ++i)
        plain += char(i);
    plain += kRecord;
    const std::string stored = ScrambleDescriptionBody(plain).value();
    // Without this check a scramble that changed nothing would pass the round trip as well.
    EXPECT_NE(stored, plain);
    EXPECT_EQ(UnscrambleBody(stored), plain);
}

TEST(OrbundDescription, ParserTable)
{
    struct Case {
        const char* what;
        std::string text;
        std::function<void(const std::vector<UpdateRecord>&)> check;
    };
    // An ASSERT inside a check leaves only that lambda, so the later cases still run; it also
    // guards the r[0] that follows it. In the last case two pieces of 8000 characters are joined,
    // and the overlong line costs the whole record, not just its description.
    const Case cases[] = {
        {"continuation with a space", kRecord + "DESC_en=first \\\n   second\n",
            [](const auto& r) {
                ASSERT_EQ(r.size(), 1u);
                // One space before the backslash and three after the line break shrink to two in
                // the joined text.
                EXPECT_EQ(r[0].description, "first  second");
            }},
        {"DEPS continued into list items",
            kRecord + "DEPS=syst/Sonvel.dll/1.0.0.3:snd.bin\\\n data/x.lld/2.0.0.0:x.bin\n",
            [](const auto& r) {
                ASSERT_EQ(r.size(), 1u);
                ASSERT_EQ(r[0].dependencies.size(), 2u);
                EXPECT_EQ(r[0].dependencies[0].file, "syst/Sonvel.dll");
                EXPECT_EQ(r[0].dependencies[0].version, 0x01000003u);
                EXPECT_EQ(r[0].dependencies[1].package, "x.bin");
            }},
        {"an unknown TYPE drops the record with its lines",
            "ID=PDK5\nTYPE=other\nFILE=p.bin\nPATH=pdk\nSYST=win\n\n" + kRecord,
            [](const auto& r) {
                ASSERT_EQ(r.size(), 1u);
                EXPECT_EQ(r[0].files[0], "p.bin");
            }},
        {"NAME_ and DESC_ by the product's language",
            kRecord
                + "NAME_en=Dictionary\nNAME_de=Woerterbuch\nNAME_fr=Dictionnaire\nDESC_en="
                  "fixes\nDESC_de=Fehler\n",
            [](const auto& r) {
                ASSERT_EQ(r.size(), 1u);
                // The environment gives PDK5 the language "de", so the German texts win although
                // English comes first.
                EXPECT_EQ(r[0].displayName, "Woerterbuch");
                EXPECT_EQ(r[0].nameLanguage, "de");
                EXPECT_EQ(r[0].description, "Fehler");
            }},
        {"an unknown product takes the first name",
            "ID=NEW1\nNAME_en=New\nNAME_cz=Nove\nFILE=n.bin\nPATH=pdk\nTYPE=updall\nSYST=win",
            [](const auto& r) {
                ASSERT_EQ(r.size(), 1u);
                // NEW1 is not among the products and so has no language to choose by; the order in
                // the text decides.
                EXPECT_EQ(r[0].displayName, "New");
            }},
        {"SPEC pairs, as a list and over lines",
            kRecord
                + "SPEC=win:a.bin>a.dat|winXP:b.bin>b.dat\nSPEC=win:c.bin>a.dat|win:d.bin>d.dat\n",
            [](const auto& r) {
                ASSERT_EQ(r.size(), 1u);
                using Pairs = std::vector<std::pair<std::string, std::string>>;
                // Of four pairs two remain. The winXP pair does not apply while the system name is
                // empty, and "c.bin" comes too late because "a.dat" already has its source; the
                // second line still adds "d.bin".
                EXPECT_EQ(r[0].renames, (Pairs {{"a.bin", "a.dat"}, {"d.bin", "d.dat"}}));
            }},
        {"COND on a file that exists, and one that does not",
            kRecord + "COND=present\n\n" + kRecord + "COND=absent\n",
            [](const auto& r) { EXPECT_EQ(r.size(), 1u); }},
        {"a PATH that resolves to nothing", "ID=PDK5\nFILE=p.bin\nPATH=none\nTYPE=update\nSYST=win",
            [](const auto& r) { EXPECT_TRUE(r.empty()); }},
        {"comments and runs of empty lines", "; note\n\n\n" + kRecord + "\n\n\n; end\n",
            [](const auto& r) { EXPECT_EQ(r.size(), 1u); }},
        {"a VERS part above 255", kRecord + "VERS=Pandrik.exe/5.300.0.0\n",
            [](const auto& r) { EXPECT_TRUE(r.empty()); }},
        {"a continuation growing past a line",
            kRecord + "DESC_en=" + std::string(8000, 'x') + "\\\n" + std::string(8000, 'y') + "\n",
            [](const auto& r) { EXPECT_TRUE(r.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(Parse(c.text));
    }
    // The empty line after each copy makes 70 separate records. Those beyond the limit are
    // dropped, and the ones already read stay.
    std::string many;
    for (int i = 0; i < 70; ++i)
        many += kRecord + "\n";
    EXPECT_EQ(Parse(many).size(), kMaxRecords);
}

TEST(OrbundDescription, RecordValidity)
{
    struct Case {
        const char* what;
        std::string extra;
        std::function<void(DescriptionEnvironment&)> change;
        bool valid;
    };
    // Language and appl comparisons ignore case: "DE" matches "de", and "pdk5" the record's PDK5.
    // With no installed languages, LANG excludes nothing.
    const Case cases[] = {
        {"plain", "", nullptr, true},
        {"a shared language", "LANG=cz|DE\n", nullptr, true},
        {"no shared language", "LANG=cz|fr\n", nullptr, false},
        {"no installed languages", "LANG=cz\n", [](auto& e) { e.languages.clear(); }, true},
        {"another system only", "SYST=winXP\n", nullptr, false},
        {"the running system", "SYST=winXP\n", [](auto& e) { e.systemName = "winXP"; }, true},
        {"an unknown system name", "SYST=linux\n", nullptr, false},
        {"an older installed version", "VERS=Pandrik.exe/5.0.2.0\n",
            [](auto& e) {
                e.resolve
                    = [](std::string_view, bool) { return std::vector<std::string> {"/opt/pdk"}; };
            },
            true},
        {"the same installed version", "VERS=Pandrik.exe/5.0.1.0\n",
            [](auto& e) {
                e.resolve
                    = [](std::string_view, bool) { return std::vector<std::string> {"/opt/pdk"}; };
            },
            false},
        {"no installed version file", "VERS=Missing.exe/9.0.0.0\n", nullptr, false},
        {"the medium's appl", "",
            [](auto& e) {
                e.medium = true;
                e.mediumFolder = "/media/cd";
                e.mediumAppl = "pdk5";
            },
            true},
        {"another medium's appl", "",
            [](auto& e) {
                e.medium = true;
                e.mediumFolder = "/media/cd";
                e.mediumAppl = "TSL5";
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DescriptionEnvironment environment = Environment();
        if (c.change)
            c.change(environment);
        std::string text = kRecord;
        // The base record's own SYST line, nine characters with its line break, has to go first,
        // or the case would test two SYST lines together.
        if (c.extra.starts_with("SYST="))
            text.replace(text.find("SYST=win\n"), 9, "");
        const auto records = Parse(text + c.extra, environment);
        EXPECT_EQ(records.size(), c.valid ? 1u : 0u);
        // On a medium the target is the medium's folder, not the "/opt/pdk" that PATH would give.
        if (c.valid && environment.medium) {
            EXPECT_EQ(records[0].folders, std::vector<std::string> {"/media/cd"});
        }
    }
}

TEST(OrbundDescription, PathExpressionsProductsAndLanguages)
{
    testsupport::Sandbox::Options options;
    options.sampleData = false;
    testsupport::Sandbox sandbox(options);
    const std::string root = sandbox.Root();
    std::filesystem::create_directories(root + "/pdk/data");
    std::filesystem::create_directories(root + "/pdk/lang");
    std::filesystem::create_directories(root + "/updates dir");
    // The languages expected at the end come from these file names: "en" from the .lld pair, "cz"
    // and "fr" from the .lng names.
    WriteFile(root + "/pdk/data/en-de_ende.lld", "x");
    WriteFile(root + "/pdk/lang/pdk_cz.lng", "x");
    WriteFile(root + "/pdk/Pandrik.exe", "x");
    std::filesystem::create_directories(root + "/other/lang");
    WriteFile(root + "/other/lang/orb_fr-1.lng", "x");
    const std::u16string pdk = Utf8ToWide(root + "/pdk");
    const std::u16string other = Utf8ToWide(root + "/other");
    // One InstDir holds two folders separated by a semicolon, and "Only" exists just under
    // HKEY_LOCAL_MACHINE, for the fallback case below.
    ASSERT_TRUE(sandbox.Seed({
        {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"InstDir", pdk},
        {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"ActLang", u"de"},
        {REG_SZ, HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", u"ProductId", u"PDK5"},
        {REG_SZ, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kelvor\\Tessil", u"InstDir", other + u";" + pdk},
        {REG_SZ, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kelvor\\Tessil", u"DisplayName", u"Lookup server"},
        {REG_SZ, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", u"Only", pdk},
    }));
    struct Case {
        std::string expression;
        bool file;
        std::vector<std::string> items;
    };
    // "$" finds a product by its id in either case, "#" reads a registry value whose name is the
    // last part, and a colon adds a path below the result. The colon of a drive is no such
    // separator: "C:\" yields "C:". Unknown roots, values, products and folders give an empty
    // list.
    const Case cases[] = {
        {"$PDK5", false, {root + "/pdk"}},
        {"$pdk5:data", false, {root + "/pdk/data"}},
        {"$PDK5:Pandrik.exe", true, {root + "/pdk/Pandrik.exe"}},
        {"#HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Pandrik\\5.0\\InstDir:lang", false,
            {root + "/pdk/lang"}},
        {"#HKEY_CURRENT_USER\\SOFTWARE\\Test\\Only", false, {root + "/pdk"}}, // from HKLM
        {"#HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvor\\Tessil\\InstDir", false,
            {root + "/other", root + "/pdk"}},
        {"#HKEY_NOWHERE\\SOFTWARE\\Test\\Only", false, {}},
        {"#HKEY_CURRENT_USER\\SOFTWARE\\Test\\Missing", false, {}},
        {"$NOPE", false, {}},
        {root + "/updates dir", false, {root + "/updates dir"}},
        {root + "/pdk:data", false, {root + "/pdk/data"}},
        {"C:\\", false, {"C:"}},
        {root + "/absent", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(ResolvePathExpression(c.expression, c.file), c.items);
    }
    // The temporary folder differs between machines, so only its presence is checked.
    EXPECT_FALSE(ResolvePathExpression("$temp", false).empty());

    const auto products = InstalledProducts();
    ASSERT_EQ(products.size(), 2u);
    // This key has no ProductId, so the key's own name serves as the id.
    EXPECT_EQ(products[0].id, "Tessil"); // HKEY_LOCAL_MACHINE first
    EXPECT_EQ(products[0].name, "Lookup server");
    EXPECT_EQ(products[1].id, "PDK5");
    EXPECT_EQ(products[1].language, "de");
    // Without a DisplayName the name is put together from the last two parts of the key's path.
    EXPECT_EQ(products[1].name, "Pandrik 5.0");
    // "/pdk" belongs to both products and "de" is also an ActLang, yet each language is listed
    // once.
    EXPECT_EQ(InstalledLanguages(), (std::vector<std::string> {"fr", "en", "de", "cz"}));
}
