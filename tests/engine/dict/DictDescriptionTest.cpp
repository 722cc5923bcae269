/*
 * Checks how dictionary descriptions are read, from a text form and a binary form, into one
 * DictDescription structure of groups, help items, titles and views. A sample is written out in
 * both forms and the same expectations run on each result, so a change to one reader that the
 * other does not follow shows up here. Further tests pin the rules of the text form, field codes
 * in layouts, fallbacks among built-in views, title masks and localised names. The last two feed
 * damaged bytes and random text to the readers and check that results stay within their limits.
 */
#include "engine/dict/DictDescription.h"

#include "engine/dict/BuiltinViews.h"
#include "engine/dict/DescriptionFile.h"
#include "engine/dict/DescriptionFormat.h"
#include "engine/dict/DescriptionText.h"
#include "engine/dict/FieldCodes.h"
#include "engine/files/DataFile.h"
#include "engine/files/DataFileFormat.h"
#include "tests/support/TempDir.h"
#include "tools/descwriter/DescriptionWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Code(int code)
{
    return std::string(1, static_cast<char>(code));
}

// One description in the text form ...
constexpr char kText[] = "; a comment line\r\n"
                         "Group: en-de\n"
                         "lang1: english\n"
                         "lang2: de\n"
                         "t_en: \"English - German|EN-DE\"\n"
                         "list1: a;b\n"
                         "\n"
                         "Help: manual\n"
                         "ucmd: x\n"
                         "mask: *.hlp\n"
                         "lang: en\n"
                         "ukey: F1\n"
                         "t_en: Manual\n"
                         "\n"
                         "Title: sample.lld\n"
                         "t_en: \"Sample dictionary|Sample\"\n"
                         "t_de: Beispiel\n"
                         "icon: d-1\n"
                         "wave: sample.wbx\n"
                         "vfull: full\n"
                         "\n"
                         "View: full\n"
                         "opti: MH\n"
                         "head: |d0%entr%(pron)x%%\n"
                         "sens: %numb%[%trans%]\n"
                         "vlnk: %morf\n"
                         "indt: 2\n"
                         "sep2: \"|n1\"\n"
                         "rsens: n>10?M5;M8\n"
                         "#item\n"
                         "entr: \"|cX%s|c.\"\n"
                         "trans: |l2%s|l.\n"
                         "#mtra\n"
                         "a: [%s]\n"
                         "#emph\n"
                         "E: |yE%s|y.\n"
                         "#list\n"
                         "tb: (%s)\n"
                         "#colo\n"
                         "X: 1A,2B,3C,\n"
                         "#tabs\n"
                         "t1: 20\n"
                         "\n";

// ... and in the binary form.
LeDescriptionSource BinarySource()
{
    // Localised strings carry their language as a prefix here: the text line t_en: Manual is the
    // string "en:Manual" in this form. Both must load to the same list, so the sample has to be
    // changed in both places together.
    LeDescriptionSource source;
    LeGroupSource group;
    group.name = "en-de";
    group.names = {"en:English - German|EN-DE"};
    group.lang1 = "english";
    group.lang2 = "de";
    group.list1 = "a;b";
    source.groups.push_back(group);
    LeHelpSource help;
    help.name = "manual";
    help.texts = {"en:Manual"};
    help.mask = "*.hlp";
    help.language = "en";
    help.ucmd = 'x';
    help.ukey = "F1";
    source.help.push_back(help);
    LeTitleSource title;
    title.name = "sample.lld";
    title.names = {"en:Sample dictionary|Sample", "de:Beispiel"};
    // The empty first name keeps place 0 free, because the text line vfull sets view 1. The loaded
    // title then has a view count of 2, one more than the highest place set.
    title.views = {"", "full"};
    title.icon = "d-1";
    title.wave = "sample.wbx";
    source.titles.push_back(title);
    LeViewSource view;
    view.name = "full";
    view.options = kDictOptionModifiable | kDictOptionH;
    // Layouts go by position: the first is read back as kLayoutHead, the second as kLayoutSens.
    // They are written with field names, as in the text, and the loaded view must hold codes in
    // their place.
    view.layouts = {"|d0%entr%(pron)x%%", "%numb%[%trans%]"};
    view.templates = {{kSectionItem, "entr", "|cX%s|c."}, {kSectionItem, "trans", "|l2%s|l."},
        {kSectionMtra, "a", "[%s]"}, {kSectionEmph, "E", "|yE%s|y."}, {kSectionList, "tb", "(%s)"}};
    view.indt = "2";
    // A colour takes four bytes, its key and then three values; the text line X: 1A,2B,3C, gives
    // the same four.
    view.colours = {'X', 0x1A, 0x2B, 0x3C};
    view.tabs = {"t1:20"};
    view.vlnk = "%morf";
    view.sep2 = "|n1";
    view.rsens = "n>10?M5;M8";
    source.views.push_back(view);
    return source;
}

// Compares a loaded description with the sample, field by field. Each size is asserted before
// element 0 is used; a failed assertion leaves just this function, so the calling test still goes
// on to its next form.
void ExpectSampleDescription(const DictDescription& d, bool fromText)
{
    ASSERT_EQ(d.groups.size(), 1u);
    const DictGroup& group = *d.groups[0];
    EXPECT_EQ(group.name, "en-de");
    EXPECT_STREQ(group.lang1, "engl") << "a language code keeps four characters";
    EXPECT_STREQ(group.lang2, "de");
    EXPECT_EQ(group.names, std::vector<std::string> {"en:English - German|EN-DE"});
    EXPECT_EQ(group.list1, "a;b");
    EXPECT_FALSE(group.list2);

    ASSERT_EQ(d.help.size(), 1u);
    const DictHelp& help = *d.help[0];
    EXPECT_EQ(help.name, "manual");
    EXPECT_EQ(help.ucmd, 'x');
    EXPECT_EQ(help.mask, "*.hlp");
    EXPECT_STREQ(help.language, "en");
    EXPECT_EQ(help.ukey, "F1");
    EXPECT_EQ(help.texts, std::vector<std::string> {"en:Manual"});

    ASSERT_EQ(d.titles.size(), 1u);
    const DictTitle& title = *d.titles[0];
    EXPECT_EQ(title.name, "sample.lld");
    EXPECT_EQ(
        title.names, (std::vector<std::string> {"en:Sample dictionary|Sample", "de:Beispiel"}));
    EXPECT_EQ(title.icon, "d-1");
    EXPECT_EQ(title.wave, "sample.wbx");
    EXPECT_FALSE(title.pict);
    EXPECT_EQ(title.viewCount, 2);
    EXPECT_EQ(title.views[1], "full");

    ASSERT_EQ(d.views.size(), 1u);
    const DictView& view = *d.views[0];
    EXPECT_EQ(view.name, "full");
    EXPECT_EQ(view.options, kDictOptionModifiable | kDictOptionH);
    // The name entr becomes its code after the '%'. In %(pron)x the parentheses mark the end of
    // the name, so the x stays as plain text behind code 0x1B, and %% is left as it is.
    EXPECT_EQ(view.layouts[kLayoutHead], "|d0%" + Code(kFieldEntr) + "%" + Code(0x1B) + "x%%");
    EXPECT_EQ(view.layouts[kLayoutSens], "%" + Code(kFieldNumb) + "%[%T%]");
    EXPECT_FALSE(view.layouts[kLayoutGrps]);
    EXPECT_EQ(view.vlnk, "%" + Code(0x0F));
    EXPECT_EQ(view.indt, "2");
    EXPECT_EQ(view.sep2, "|n1");
    EXPECT_EQ(view.rsens, "n>10?M5;M8");
    EXPECT_FALSE(view.rcoll);
    EXPECT_STREQ(DictFindFieldTemplate(&view, kFieldEntr), "|cX%s|c.");
    // The template written under the name trans is found under 'T', the same code that the sens
    // layout holds; this is what links the two.
    EXPECT_STREQ(DictFindFieldTemplate(&view, 'T'), "|l2%s|l.");
    EXPECT_STREQ(DictFindFieldTemplate(&view, kFieldMorphTable, 'a'), "[%s]");
    EXPECT_STREQ(DictFindTemplate(&view, kSectionEmph, 'E'), "|yE%s|y.");
    EXPECT_STREQ(DictFindTemplate(&view, kSectionList, 1 + 1), "(%s)") << "\"tb\" is 1 + 1";
    EXPECT_EQ(view.colours, (Bytes {'X', 0x1A, 0x2B, 0x3C}));
    EXPECT_EQ(view.tabs, std::vector<std::string> {"t1:20"});
    (void)fromText;
}

TEST(DictDescription, TextAndBinaryFormsReadTheSame)
{
    {
        SCOPED_TRACE("text");
        DictDescription d;
        ParseDictDescriptionText(kText, d);
        ExpectSampleDescription(d, true);
    }
    {
        SCOPED_TRACE("binary");
        DictDescription d;
        ASSERT_EQ(LoadDescriptionBytes(WriteDescriptionFile(BinarySource()), d), 0);
        ExpectSampleDescription(d, false);
    }
    {
        SCOPED_TRACE("both files, appended");
        testsupport::TempDir dir;
        const Bytes binary = WriteDescriptionFile(BinarySource());
        ASSERT_TRUE(WriteWholeFile(dir.WideFile("d.le"), binary));
        ASSERT_TRUE(WriteWholeFile(dir.WideFile("d.txt"), Bytes(kText, kText + sizeof(kText) - 1)));
        DictDescription d;
        // Both loads go into one description. The second adds to the first: even the view "full",
        // named in both, is then held twice.
        ASSERT_EQ(ParseDictDescription(dir.File("d.txt").c_str(), d), 0);
        ASSERT_EQ(LoadDescriptionFile(dir.File("d.le").c_str(), d), 0);
        EXPECT_EQ(d.groups.size(), 2u);
        EXPECT_EQ(d.views.size(), 2u);
        // Failed loads return -1 and leave the two groups already there, as the last check shows.
        EXPECT_EQ(ParseDictDescription(dir.File("missing.txt").c_str(), d), -1);
        EXPECT_EQ(LoadDescriptionFile(dir.File("d.txt").c_str(), d), -1);
        EXPECT_EQ(EngineErrorNumber(), kErrorBadCheck) << "a text file has no valid header";
        EXPECT_EQ(d.groups.size(), 2u);
    }
}

TEST(DictDescription, TextFormRules)
{
    // The checks are lambdas without captures, since they are stored as plain function pointers;
    // what they need must come from the description passed in.
    const struct {
        const char* what;
        const char* text;
        void (*check)(const DictDescription&);
    } cases[] = {
        {"the last line counts only with its line feed", "Title: a\nicon: one\nwave: two",
            [](const DictDescription& d) {
                ASSERT_EQ(d.titles.size(), 1u);
                EXPECT_EQ(d.titles[0]->icon, "one");
                EXPECT_FALSE(d.titles[0]->wave);
            }},
        {"vusr and a digit set view d + 6; vusrX is no view", "Title: a\nvusr3: mine\nvusrX: no\n",
            [](const DictDescription& d) {
                // The digit 3 gives place 3 + 6 = 9, and the count of views becomes 10; vusrX has
                // no digit and changes neither.
                EXPECT_EQ(d.titles[0]->views[9], "mine");
                EXPECT_EQ(d.titles[0]->viewCount, 10);
            }},
        {"a second View without 'M' leaves the first unchanged",
            "View: v\nindt: 1\n#item\nentr: one\n#colo\nA: 010203\n\nView: v\nindt: 2\n#item\n"
            "entr: two\n#colo\nB: 040506\n\n",
            [](const DictDescription& d) {
                // The repeated View makes no second view, and its indt and entr are dropped. Its
                // colour B still joins A in the table, giving 2 * 4 = 8 bytes.
                ASSERT_EQ(d.views.size(), 1u);
                EXPECT_EQ(d.views[0]->indt, "1");
                EXPECT_STREQ(DictFindFieldTemplate(d.views[0].get(), kFieldEntr), "one");
                EXPECT_EQ(d.views[0]->colours.size(), 8u) << "#colo adds even then";
            }},
        {"a view with 'M' takes later settings", "View: v\nopti: M\nindt: 1\n\nView: v\nindt: 2\n",
            [](const DictDescription& d) { EXPECT_EQ(d.views[0]->indt, "2"); }},
        {"quotes keep spaces, '=' separates, sections end at empty lines",
            "Group = g\nt_en = \"A B\"\n\nlang1: xx\n",
            [](const DictDescription& d) {
                // The empty line closes the group, so the lang1 after it belongs to nothing and
                // the language code stays empty.
                EXPECT_EQ(d.groups[0]->names, std::vector<std::string> {"en:A B"});
                EXPECT_STREQ(d.groups[0]->lang1, "");
            }},
        {"26 colours keep 25; short values read missing digits as 0",
            "View: v\n#colo\na:1\nb:2\nc:3\nd:4\ne:5\nf:6\ng:7\nh:8\ni:9\nj:10\nk:11\nl:12\nm:13\n"
            "n:14\no:15\np:16\nq:17\nr:18\ns:19\nt:20\nu:21\nv:22\nw:23\nx:24\ny:25\nz:26\n"
            "a:F\n",
            [](const DictDescription& d) {
                // The 26 keys a to z would need 104 bytes; the table stops at 25 * 4 = 100, so y,
                // at 24 * 4 = 96, is the last and z is dropped. A key already there can still
                // change when the table is full: a:F comes last and replaces a:1, and reads as F0
                // 00 00.
                const Bytes& colours = d.views[0]->colours;
                ASSERT_EQ(colours.size(), kDictMaxColours * kDictColourSize);
                EXPECT_EQ(colours[0], 'a');
                EXPECT_EQ(colours[1], 0xF0) << "overwritten, missing digits 0";
                EXPECT_EQ(colours[2], 0);
                EXPECT_EQ(colours[96], 'y');
            }},
        {"an unknown template key is skipped; later templates still count",
            "View: v\n#item\nnope: bad\nentr: good\n/H: one\n/H: two\nentr: better\n",
            [](const DictDescription& d) {
                // Three templates remain of five lines: nope is dropped, the second entr replaces
                // the text of the first in place, and the /H lines stay as two entries at 1 and 2.
                const DictView& view = *d.views[0];
                ASSERT_EQ(view.templates.size(), 3u);
                EXPECT_STREQ(DictFindFieldTemplate(&view, kFieldEntr), "better") << "replaced";
                EXPECT_EQ(view.templates[1].text, "one") << "'/' keys are always added";
                EXPECT_EQ(view.templates[2].text, "two");
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DictDescription d;
        // Keeps what the reader may write to stderr out of the test output. The capture has to be
        // ended before the next round, as gtest allows one at a time.
        testing::internal::CaptureStderr();
        ParseDictDescriptionText(c.text, d);
        testing::internal::GetCapturedStderr();
        c.check(d);
    }
}

TEST(DictDescription, LayoutsTakeFieldCodes)
{
    // Field names become codes; %%, %#, %[ and %] and the single capital in %Mx are left alone. An
    // unknown name goes together with its '%' and is reported, so a%bogus|b gives a|b. A name
    // whose parenthesis is not closed still counts, and a lone '%' at the end is kept.
    const struct {
        const char* layout;
        std::string converted;
        const char* message;
    } cases[] = {
        {"%entr%vari", "%" + Code(0x0B) + "%" + Code(0x0E), ""},
        {"%(entr)x %%%#%[%]", "%" + Code(0x0B) + "x %%%#%[%]", ""},
        {"%/H%hit%Mx", "%1%@%Mx", ""},
        {"a%bogus|b", "a|b", "!! bogus not valid\n"},
        {"%(entr", "%" + Code(0x0B), ""},
        {"end%", "end%", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        testing::internal::CaptureStderr();
        EXPECT_EQ(DictConvertLayout(c.layout), c.converted);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

TEST(DictDescription, BuiltinViewsAndTheirFallbacks)
{
    DictDescription d;
    DictInstallBuiltinViews(d);
    // The last argument chooses what an unknown name gives: null for false, the built-in vn_def
    // for true, as the checks further down show.
    const DictView* def = DictFindView(d, "vn_def", false);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->layouts[kLayoutHead],
        "|d0%" + Code(0x0B) + "%" + Code(0x0E) + "%" + Code(0x1B) + "%" + Code(0x0F) + "%"
            + Code(0x10) + "|n1");
    EXPECT_STREQ(DictFindFieldTemplate(def, kFieldEntr), "|cX|s6|b+|l1%s|l.|b.|s.|c.|x1");
    EXPECT_STREQ(DictFindFieldTemplate(def, 'C'), "|d3|l1|b+|i+%s|i.|b.|l.|h1|l2%t|l.|n1");
    EXPECT_STREQ(DictFindFieldTemplate(def, 'I'), DictFindFieldTemplate(def, 'X')) << "falls back";
    EXPECT_STREQ(DictFindFieldTemplate(def, 'i'), "|d3|l1%s|l.|n1") << "to samp1";
    EXPECT_STREQ(DictFindTemplate(def, kSectionEmph, 'w'), "|cB|b-|i+%s|i.|b.|c.");
    const DictView* tit = DictFindView(d, "vn_tit", false);
    ASSERT_NE(tit, nullptr);
    EXPECT_STREQ(DictFindTemplate(tit, kSectionEmph, 'B'), "|D\x02t=pict;num=%s\x05");
    EXPECT_FALSE(tit->layouts[kLayoutHead]);
    const DictView* usr = DictFindView(d, "vn_usr", false);
    ASSERT_NE(usr, nullptr);
    EXPECT_STREQ(DictFindFieldTemplate(usr, 0x0E), "|hB, |cX|s7|b+%s|b.|s.|c.|h1");
    EXPECT_STREQ(DictFindTemplate(usr, kSectionEmph, '%'), "|cG|i+%s|i.|c.");

    EXPECT_EQ(DictFindView(d, nullptr, true), def);
    EXPECT_EQ(DictFindView(d, "", false), nullptr);
    EXPECT_EQ(DictFindView(d, "nothing", true), def);
    EXPECT_EQ(DictFindView(d, "nothing", false), nullptr);
    // The pointer is kept to tell the built-in view from the one described next: the text makes a
    // view of its own under the same name, and the lookup then prefers it.
    const DictView* builtinList = DictFindView(d, "vn_lst", false);
    ASSERT_NE(builtinList, nullptr);
    ParseDictDescriptionText("View: vn_lst\nindt: 9\n", d);
    EXPECT_NE(DictFindView(d, "vn_lst", false), builtinList)
        << "a described view hides the built-in";
    EXPECT_EQ(DictFindView(d, "vn_lst", false)->indt, "9");

    EXPECT_EQ(d.defaultTitle.name, "vn_def");
    EXPECT_EQ(d.defaultTitle.icon, "d-0");
    EXPECT_EQ(d.defaultTitle.views[1], "vn_def");
    EXPECT_EQ(d.defaultTitle.names, std::vector<std::string> {"en:unknown"});
}

TEST(DictDescription, BestTitleScores)
{
    // An exact match scores 50; a '?' takes off 1 and a '*' takes off 5, so s?mple.lld gives 49,
    // *.lld gives 45, and en*de.* with two stars gives 40. The length of the name makes no
    // difference. The mask must cover the whole name, and a '*' must stand for at least one
    // character, so *.lld does not match .lld.
    const struct {
        const char* mask;
        const char* name;
        int score;
    } scores[] = {
        {"*.lld", "sample.lld", 45},
        {"*.lld", "x.lld", 45},
        {"sample.lld", "sample.lld", 50},
        {"s?mple.lld", "sample.lld", 49},
        {"*.lld", ".lld", 0},
        {"*.lld", "sample.lldx", 0},
        {"sample", "sample.lld", 0},
        {"*", "anything", 45},
        {"en*de.*", "en-de.lld", 40},
    };
    for (const auto& s : scores) {
        SCOPED_TRACE(testing::Message() << s.mask << " against " << s.name);
        EXPECT_EQ(DictMaskScore(s.mask, s.name), s.score);
    }
    DictDescription d;
    DictInstallBuiltinViews(d);
    // The title star stands first, so the win of sample.lld below is by score, 50 against 45, and
    // not by order.
    ParseDictDescriptionText(
        "Title: star\nmask: *.lld\n\nTitle: sample.lld\n\nTitle: other\n\n", d);
    EXPECT_EQ(DictSetBestGroup(d, "sample.lld")->name, "sample.lld") << "exact scores 50 and wins";
    EXPECT_EQ(DictSetBestGroup(d, "more.lld")->name, "star");
    EXPECT_EQ(DictSetBestGroup(d, "none.txt"), &d.defaultTitle);
}

TEST(DictDescription, LanguageNames)
{
    const std::vector<std::string> names = {"en:Sample dictionary|Sample", "de:Beispiel"};
    // Form 0 gives the whole name, form 1 the part before the '|' and form 2 the part after it. A
    // name with no '|' has a first part alone, so form 2 of the German name is empty. French is
    // not in the list and gets the English name, which is also the first one.
    const struct {
        const char* language;
        int form;
        std::u16string expected;
    } cases[] = {
        {"en", 0, u"Sample dictionary|Sample"},
        {"en", 1, u"Sample dictionary"},
        {"en", 2, u"Sample"},
        {"de", 2, u""},
        {"de", 1, u"Beispiel"},
        {"fr", 0, u"Sample dictionary|Sample"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " form " << c.form);
        char16_t out[128];
        EXPECT_EQ(DictGetLanguageName(names, c.language, c.form, out, 128), c.expected.size());
        EXPECT_EQ(std::u16string(out), c.expected);
    }
    const std::vector<std::string> longName = {"en:" + std::string(300, 'n')};
    char16_t out[400];
    // Two limits apply: 300 letters are cut at kDictLanguageNameMax though the buffer has room for
    // 400, and a buffer of 10 gives 9 letters and the closing zero.
    EXPECT_EQ(DictGetLanguageName(longName, "en", 0, out, 400), kDictLanguageNameMax);
    EXPECT_EQ(DictGetLanguageName(longName, "en", 0, out, 10), 9u);
}

TEST(DictDescription, DamagedBinaryDescriptionsAddNothing)
{
    const Bytes good = WriteDescriptionFile(BinarySource());
    // Each case overwrites a single byte of a good file, at a place counted from a field of the
    // format or from the end of the header, so a failure points to one check in the loader.
    const struct {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    } damages[] = {
        {"body size past the end", kLeBodySizeField + 3, 0x7F},
        {"65,535 views", kLeViewCountField + 1, 0xFF},
        {"255 localised names", kDataFileHeaderSize + 6, 0xFF},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes bytes = good;
        bytes[d.at] = d.value;
        DictDescription description;
        EXPECT_EQ(LoadDescriptionBytes(bytes, description), -1);
        EXPECT_TRUE(description.groups.empty() && description.views.empty());
    }
    // Cuts the file at each length from 0 to one byte short of the whole; none of these may load.
    for (std::size_t size = 0; size < good.size(); ++size) {
        DictDescription description;
        EXPECT_EQ(LoadDescriptionBytes(std::span(good).first(size), description), -1) << size;
    }

    // A colour table longer than 25 colours keeps 100 bytes.
    LeDescriptionSource source;
    LeViewSource view;
    view.name = "many colours";
    // The keys run from 'A' to 'h', 40 different ones, so no colour repeats another's key and the
    // table handed to the writer is 160 bytes long. Loading cuts it and still succeeds.
    for (int i = 0; i < 40; ++i)
        view.colours.insert(view.colours.end(), {static_cast<std::uint8_t>('A' + i), 1, 2, 3});
    source.views.push_back(view);
    DictDescription many;
    ASSERT_EQ(LoadDescriptionBytes(WriteDescriptionFile(source), many), 0);
    EXPECT_EQ(many.views[0]->colours.size(), kLeMaxColourBytes);

    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes = good;
        // The header is kept as written so that the damage falls in the body. The assignment
        // evaluates its right side first, so a value is drawn before its place; with the fixed
        // seed a failing round can be repeated.
        for (int i = 0; i < 4; ++i)
            bytes[kDataFileHeaderSize + random() % (bytes.size() - kDataFileHeaderSize)]
                = static_cast<std::uint8_t>(random());
        DictDescription description;
        testing::internal::CaptureStderr();
        (void)LoadDescriptionBytes(bytes, description);
        testing::internal::GetCapturedStderr();
        // The result of the load is not checked, since some damage may leave a readable file. The
        // sample has one view, and a damaged count must not produce more.
        EXPECT_LE(description.views.size(), 1u);
    }
}

TEST(DictDescription, RandomTextNeverBreaksTheReader)
{
    std::mt19937 random(5);
    // The characters come from section names, separators and digits of the text form, so that
    // changes tend to make new or broken syntax and not just odd values.
    const std::string alphabet
        = "GroupHelpTitleView#itemcolotabs:=\";\n\r %()|MHvusr0123456789abcdef";
    for (int round = 0; round < 500; ++round) {
        std::string text = kText;
        for (int i = 0; i < 20; ++i)
            text[random() % text.size()] = alphabet[random() % alphabet.size()];
        DictDescription d;
        testing::internal::CaptureStderr();
        ParseDictDescriptionText(text, d);
        testing::internal::GetCapturedStderr();
        EXPECT_LE(d.views.size(), kDictMaxViews);
    }
}

} // namespace
