#include "tests/engine/morph/MorphFixtures.h"

#include "engine/files/DataFileFormat.h"
#include "engine/morph/MorphFormat.h"
#include "engine/text/PackedText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace morphfixtures;

// A toy language with every kind of rule list, prefix, particle and class the analysis knows.
constexpr char kToySource[] = R"(
tag n 0x1
tag v 0x2
citation 1 0x001
citation 2 0x002
prefix G "ge"
prefix N "un"
particle "zu"
sequence "G"
sequence "N"
class plain 0x0
class takes-n 0x80
class takes-g 0x4
class swap 0x40
class exclusive 0x80000
class extra 0x0 extra 5
class compound 0x10000
rule a
string "a" n
rule b
string "b" v
rule s1
string "x" n
rule s2
string "y" n
rule c1
string "z" n
rule part
string "t" v
rule joint
string ""
set0 needs-prefix-g part
set1 0 part
set2 0 a
set5 0 a
endings alt 1
ending "" : a | b
endings seq 1
ending "" : s1 + s2
endings cont 1
ending "" : a | b ; c1
endings level 1
ending "" : @alt
endings loop 1
ending "" : @loop
endings joint 1
ending "" : joint
endings part 2
ending "" : part
stem "k" takes-n alt
stem "q" plain seq
stem "r" plain cont
stem "l" plain level
stem "o" plain loop
stem "mach" takes-g part
stem "sw" plain 0
stem "sw" swap 0
stem "ex" plain 0
stem "ex" exclusive 0
stem "xt" extra 0
stem "h" compound joint part ""
)";

std::string Many()
{
    std::string source = kToySource;
    for (int i = 0; i < 9; ++i)
        source += "stem \"w\" plain 0\n";
    return source;
}

struct AnalysisCase {
    const char* word;
    int candidates;
};

TEST(MorphAnalysis, RuleListsPrefixesParticlesAndClasses)
{
    LoadedMorphology m(Build(Many()));
    constexpr AnalysisCase kCases[] = {
        {"ka", 1},
        {"kb", 1},
        {"kc", 0}, // alternatives
        {"qxy", 1},
        {"qx", 0},
        {"qy", 0}, // a sequence: every step
        {"raz", 1},
        {"rbz", 1},
        {"ra", 0}, // the continuation list after the last alternative
        {"la", 1},
        {"lb", 1}, // an ending-level rule
        {"o", 0}, // an ending list that refers to itself ends
        {"gemacht", 1},
        {"macht", 0}, // a rule that needs a G prefix
        {"unka", 1},
        {"unkb", 0},
        {"unqxy", 0}, // an N prefix: classes with 0x80, its set's rules
        {"kazu", 1},
        {"kbzu", 0}, // a particle after the rules of its set
        {"hka", 1},
        {"hk", 0}, // a compound
        {"w", 8}, // nine explanations give exactly eight
        {"", 0},
    };
    for (const AnalysisCase& c : kCases) {
        SCOPED_TRACE(c.word);
        MorphWork work;
        EXPECT_EQ(LookupWithMorphology(c.word, m.file, work), c.candidates);
        EXPECT_LE(work.formCount, kMorphForms);
    }
}

// What an analysis left in `work` that its readers read: the counts, each candidate and its
// forms, and the citation forms the candidates make.
std::string AnalysisText(MorphologyFile& file, MorphWork& work, int count)
{
    std::string text = std::to_string(count) + "/" + std::to_string(work.candidateCount) + "/"
        + std::to_string(work.formCount) + "/" + std::to_string(work.options);
    const auto formText = [&work](int number) {
        if (number < 0)
            return std::string("-");
        const FormAnalysis& form = work.forms[static_cast<std::size_t>(number)];
        std::string out = std::to_string(form.stemStart) + "," + std::to_string(form.stemEnd) + ","
            + std::to_string(form.lemmaNumber) + "," + std::to_string(form.mask) + ","
            + std::to_string(form.classFlags) + "," + std::to_string(form.valueA);
        for (std::size_t t = 0; t < form.tags.size() && form.tags[t] != 0; ++t)
            out += "," + std::to_string(form.tags[t]);
        return out;
    };
    for (int i = 0; i < count; ++i) {
        const LemmaCandidate& c = work.candidates[static_cast<std::size_t>(i)];
        text += " [" + std::string(reinterpret_cast<const char*>(c.word.data())) + ","
            + std::to_string(c.length) + "," + std::to_string(c.lemmaNumber) + ","
            + std::to_string(c.mask) + "," + std::to_string(c.classFlags) + ","
            + std::to_string(c.segmentation) + " " + formText(c.form) + " "
            + formText(c.secondForm) + "]";
        for (const unsigned option : {1u, 2u, 3u, kCitationKeepPrefixN | kCitationCategory}) {
            char citation[kMorphWordBytes * 4];
            if (MakeCitationForm(file, work, i, option, citation, sizeof citation) > 0)
                text += " " + std::string(citation);
        }
    }
    return text;
}

TEST(MorphAnalysis, AKeptWorkRestartedAnalysesAsANewOne)
{
    // Each word after one that left more candidates, forms, a prefix, a compound or an infix
    // behind; both orders.
    LoadedMorphology toy(Build(Many()));
    LoadedMorphology english(Build(SampleSource("kvmf_en.morph")));
    LoadedMorphology german(Build(SampleSource("kvmf_de.morph")));
    struct Words {
        MorphologyFile* file;
        std::vector<std::u16string> words;
    };
    const Words kWords[] = {
        {&toy.file,
            {u"w", u"ka", u"hka", u"gemacht", u"unka", u"kazu", u"sw", u"raz", u"qxy", u"abzuc",
                u"", u"xt", u"ex", u"GEMACHT", u"Hka", u"w", u"kc"}},
        {&english.file,
            {u"went", u"mice", u"xyz", u"Went", u"MICE", u"went home", u"taller", u"go"}},
        {&german.file, {u"nimmt", u"kleinen", u"Häuser", u"NIMMT", u"nimmt mit", u"haus"}},
    };
    for (const Words& set : kWords) {
        for (const bool reversed : {false, true}) {
            std::vector<std::u16string> words = set.words;
            if (reversed)
                std::reverse(words.begin(), words.end());
            MorphWork kept;
            for (const std::u16string& word : words) {
                const std::string text = EngineTextFromWide(word, kMaxQueryChars);
                SCOPED_TRACE(text);
                MorphWork fresh;
                const int freshCount = LookupWithMorphology(text.c_str(), *set.file, fresh);
                MorphWorkRestart(kept);
                const int keptCount = LookupWithMorphology(text.c_str(), *set.file, kept);
                EXPECT_EQ(AnalysisText(*set.file, kept, keptCount),
                    AnalysisText(*set.file, fresh, freshCount));
            }
        }
    }
    // The query expansion through a kept work.
    MorphWork kept;
    for (const char* query : {"went mice xyz", "mice", "a b c d e f g", "went went", ""}) {
        SCOPED_TRACE(query);
        char own[512] {};
        char through[512] {};
        EXPECT_EQ(ExpandQueryWords(english.file, query, through, sizeof through, kept),
            ExpandQueryWords(english.file, query, own, sizeof own));
        EXPECT_EQ(std::memcmp(through, own, sizeof own), 0);
    }
}

// The first-code table answers for a word whose first code begins no stem and no first prefix:
// for every first code before a few tails, what the analysis finds and leaves in the work is what
// it finds and leaves analysing the word through.
TEST(MorphAnalysis, FirstCodesAnswerAsTheWholeAnalysis)
{
    LoadedMorphology toy(Build(Many()));
    LoadedMorphology english(Build(SampleSource("kvmf_en.morph")));
    LoadedMorphology german(Build(SampleSource("kvmf_de.morph")));
    const char* const kTails[] = {"", "a", "ka", "emacht", "nka", "ent", "ice", "immt", "aus"};
    for (MorphologyFile* file : {&toy.file, &english.file, &german.file}) {
        const bool known = file->firstCodesKnown;
        const auto taken = std::count(file->firstCodes.begin(), file->firstCodes.end(), true);
        EXPECT_TRUE(!known || (taken > 0 && taken < 255)) << taken;
        for (unsigned code = 0; code < 256; ++code) {
            for (const char* tail : kTails) {
                SCOPED_TRACE(testing::Message() << code << " " << tail);
                MorphWork quick;
                quick.word[0] = static_cast<std::uint8_t>(code);
                TextIndexKey(
                    tail, quick.word.data() + 1, kMaxWordCodes + 1, file->alphabet, nullptr);
                MorphWork whole = quick;
                const int quickCount = AnalyseWord(quick, *file);
                file->firstCodesKnown = false;
                const int wholeCount = AnalyseWord(whole, *file);
                file->firstCodesKnown = known;
                ASSERT_EQ(AnalysisText(*file, quick, quickCount),
                    AnalysisText(*file, whole, wholeCount));
                EXPECT_EQ(quick.mask, whole.mask);
                EXPECT_EQ(quick.prefixNumbers, whole.prefixNumbers);
                EXPECT_EQ(quick.startPosition, whole.startPosition);
                EXPECT_EQ(quick.restartPosition, whole.restartPosition);
                EXPECT_EQ(quick.passFlags, whole.passFlags);
                EXPECT_EQ(quick.infixPosition, whole.infixPosition);
                EXPECT_EQ(quick.infixLength, whole.infixLength);
                EXPECT_EQ(quick.word, whole.word);
            }
        }
    }
    EXPECT_TRUE(toy.file.firstCodesKnown);
    EXPECT_TRUE(toy.file.firstCodes['g' - 'a' + 1]); // no stem, but the G prefix "ge"
    EXPECT_FALSE(toy.file.firstCodes['z' - 'a' + 1]);
    EXPECT_TRUE(toy.file.prefixFirstCodes['g' - 'a' + 1]);
    EXPECT_TRUE(toy.file.prefixFirstCodes['u' - 'a' + 1]);
    EXPECT_FALSE(toy.file.prefixFirstCodes['m' - 'a' + 1]); // a stem's alone
    // A file that takes infixes out may put any code first: each word is analysed.
    LoadedMorphology infixes(Build("options 1\n" + std::string(kToySource)));
    EXPECT_FALSE(infixes.file.firstCodesKnown);
}

// A query that its first letters alone answer finds nothing in the whole analysis either,
// whichever preparation its tail takes (one pass, mixed case, cut, too long) in each encoding
// mode, whether its first letters leave the trie at once or further on.
TEST(MorphAnalysis, LeadingLettersAnswerAsTheWholeLookup)
{
    LoadedMorphology toy(Build(Many()));
    LoadedMorphology english(Build(SampleSource("kvmf_en.morph")));
    LoadedMorphology german(Build(SampleSource("kvmf_de.morph")));
    const std::string kTails[] = {"", "a", "aA", "A", "Ka", "emacht", " kb", "'s", "-ka", "x2",
        "\\'a", ", kb", "a b c d e f g", std::string(130, 'k'), "ach", "achen", "w", "wim", "xit",
        "at", "mxyz", "nd", "ent", "ice", "immt"};
    const int previous = TextGetEncodingMode();
    for (const int mode : {kEncodingEscapes, kEncodingCodePageOrPlain, kEncodingRaw}) {
        TextSetEncodingMode(mode);
        for (MorphologyFile* file : {&toy.file, &english.file, &german.file}) {
            const bool known = file->firstCodesKnown;
            int answered = 0;
            for (unsigned byte = 1; byte < 256; ++byte) {
                for (const std::string& tail : kTails) {
                    const std::string query = static_cast<char>(byte) + tail;
                    if (!MorphLeadEndsLookup(query.c_str(), *file))
                        continue;
                    SCOPED_TRACE(testing::Message() << query << " mode " << mode);
                    ++answered;
                    MorphWork work;
                    file->firstCodesKnown = false;
                    EXPECT_EQ(LookupWithMorphology(query.c_str(), *file, work), 0);
                    file->firstCodesKnown = known;
                }
            }
            EXPECT_EQ(answered > 0, known);
        }
    }
    TextSetEncodingMode(previous);

    // The toy's stems begin with k, q, r, l, o, m(ach), s(w), e(x), x(t), h and w; its prefixes
    // with g(e) and u(n).
    struct LeadCase {
        const char* query;
        bool ends;
    };
    constexpr LeadCase kCases[] = {
        {"zebra", true}, // no stem, no prefix begins with z
        {"Zebra", true}, // a capital is its small letter
        {"Mxyz", true},
        {"MxYz", true}, // mixed case: the capitals' pack ends at its first code
        {"Machen", false},
        {"Gxyz", false},
        {"mxyz", true}, // leaves the trie at its second letter
        {"smile", true},
        {"eat", true},
        {"machen", false}, // a stem ends on the way
        {"swim", false},
        {"exit", false},
        {"kx", false}, // a stem of one letter
        {"gxyz", false}, // a prefix may begin it: the prefix passes are left to the lookup
        {"uxyz", false},
        {"mac", false}, // the walk ends with the word, inside the trie
        {"ma-xy", false}, // a letter other than a small plain one ends what is walked
    };
    for (const LeadCase& c : kCases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(MorphLeadEndsLookup(c.query, toy.file), c.ends);
        MorphWork work;
        if (c.ends) {
            EXPECT_EQ(LookupWithMorphology(c.query, toy.file, work), 0);
        }
    }
}

TEST(MorphAnalysis, CandidatesCarryTheirForms)
{
    LoadedMorphology m(Build(kToySource));
    MorphWork work;
    ASSERT_EQ(LookupWithMorphology("sw", m.file, work), 2);
    EXPECT_EQ(work.candidates[0].classFlags & 0x40, 0u); // the 0x40 reading comes second
    EXPECT_EQ(work.candidates[1].classFlags & 0x40, 0x40u);

    ASSERT_EQ(LookupWithMorphology("ex", m.file, work), 1);
    EXPECT_EQ(work.candidates[0].classFlags, kClassExclusive);

    ASSERT_EQ(LookupWithMorphology("xt", m.file, work), 1);
    EXPECT_EQ(work.forms[0].extra, 5u);
    EXPECT_EQ(work.candidates[0].classFlags, kClassExtraCell | 0x2u); // 5 has neither 0x20 nor 0x40

    ASSERT_EQ(LookupWithMorphology("hka", m.file, work), 1);
    const LemmaCandidate& compound = work.candidates[0];
    EXPECT_EQ(compound.length, 3);
    EXPECT_EQ(compound.segmentation, 1u | (3u << 5)); // one segment of kind 3: the second part at 1
    ASSERT_GE(compound.secondForm, 0);
    EXPECT_EQ(work.forms[static_cast<std::size_t>(compound.secondForm)].stemStart, 1);

    ASSERT_EQ(LookupWithMorphology("gemacht", m.file, work), 1);
    const FormAnalysis& form = work.forms[0];
    EXPECT_EQ(form.mask, kMaskPrefixG);
    EXPECT_EQ(form.stemStart, 2);
    EXPECT_EQ(form.stemEnd, 6);
    EXPECT_EQ(form.tags[0] & 0xF, 2u);
    EXPECT_EQ(form.tags[1], 0u);
    char text[64];
    ASSERT_GT(MakeCitationForm(m.file, work, 0, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "macht");
}

TEST(MorphAnalysis, QueryPreparation)
{
    LoadedMorphology m(Build(kToySource));
    struct Case {
        const char* query;
        int candidates;
        std::uint32_t options;
    };
    constexpr Case kCases[] = {
        {"ka", 1, 0}, {"Ka", 1, kAnalyseCapitalised},
        {"KA", 1, kAnalyseCapitalised | kAnalyseCapitals},
        {"ka, kb", 1, 0}, // the comma ends the word
        {"ka;kb", 1, 0}, {"kA", 1, 0}, // mixed case: analysed unfolded first, then folded
        // A symbol ends the word by its class, whatever its byte.
        {"ka(x", 1, 0}, {"ka!x", 1, 0}, {"ka:x", 1, 0}, {"ka?x", 1, 0}, {"ka=x", 1, 0},
        {"ka>x", 1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        MorphWork work;
        EXPECT_EQ(LookupWithMorphology(c.query, m.file, work), c.candidates);
        if (c.candidates > 0) {
            EXPECT_EQ(work.options, c.options);
        }
    }
    // At most 127 codes reach the analysis, whatever the query's length.
    MorphWork work;
    const std::string longQuery(400, 'k');
    EXPECT_EQ(LookupWithMorphology(longQuery.c_str(), m.file, work), 0);
    EXPECT_EQ(work.word[kMorphWordBytes - 1], 0);
}

// The one-pass codes of a query are the codes the whole preparation gives (copy, cut, case class,
// index key), and its case class that one's, in each encoding mode and for the alphabets a file
// may name; any other query is left to the whole preparation.
TEST(MorphAnalysis, PlainQueryCodesAreThoseOfTheWholePreparation)
{
    struct Case {
        std::string query;
        bool plain; // taken by the one pass in the default alphabet
    };
    const Case kCases[] = {
        {"", true}, {"ka", true}, {"blue temper heat", true}, {"ka  kb", true}, {" ka ", true},
        {"a b c d e f", true}, {std::string(127, 'k'), true},
        {"a b c d e f g", false}, // cut at the sixth blank
        {std::string(128, 'k'), false}, // cut by the copy
        {"Ka", true}, {"KA", true}, {"K", true}, {"Ka kb", true}, {"KA KB", true},
        {"kA", false}, {"Ka Kb", false}, {"k Ka", false}, // mixed case
        {"ka.", true}, {"a b. c", true}, {"a b c d.", true}, {"a.b c d.e", true},
        {"a b c. d", false}, // cut after the full stop
        {"don't", true}, {"We're", true}, {"'ka'", true}, {"well-known", true}, {"-ka-", true},
        {std::string(125, 'k') + "'", true}, {std::string(126, 'k') + "'", false},
        {std::string(120, 'k') + std::string(7, '\''), false}, // the key is cut
        {"ka, kb", false}, {"x2", false}, {"k\\'a", false}, {"k\\\\a", false},
        {"k\xe9" "a", false}, {"ka\x7f", false}, {"stra\xdf" "e", false}, {"ka;kb", false},
        {"ka>x", false}, {"ka\tkb", false}, {"ka&kb", false}, {"ka/kb", false}, {"ka!", false},
    };
    const int previous = TextGetEncodingMode();
    for (const int mode : {kEncodingEscapes, kEncodingCodePageOrPlain, kEncodingRaw}) {
        TextSetEncodingMode(mode);
        for (const int alphabet : {0, kClassPlain, 1, 40}) {
            for (const Case& c : kCases) {
                SCOPED_TRACE(testing::Message() << c.query << " mode " << mode << " alphabet "
                                                << alphabet);
                char text[kMaxQueryChars + 1];
                TextCopyBounded(text, c.query.c_str(), kMaxQueryChars, text + sizeof text);
                MorphCutQuery(text);
                std::uint8_t whole[kMaxWordCodes + 2] = {};
                TextIndexKey(text, whole, sizeof whole, alphabet, nullptr);
                std::uint8_t quick[kMaxQueryChars + 1];
                const int caseClass = MorphPlainQueryCodes(c.query.c_str(), alphabet, quick);
                if (caseClass >= 0) {
                    EXPECT_EQ(caseClass, TextCaseKind(text));
                    EXPECT_STREQ(reinterpret_cast<const char*>(quick),
                        reinterpret_cast<const char*>(whole));
                }
                if (mode == kEncodingEscapes && (alphabet == 0 || alphabet == kClassPlain)) {
                    EXPECT_EQ(caseClass >= 0, c.plain);
                }
            }
        }
    }
    TextSetEncodingMode(previous);
}

TEST(MorphAnalysis, InfixRetriesAndAnEmptyInfix)
{
    constexpr char kInfixSource[] = R"(
options 1
tag v 0x2
infix 1 "zu"
class infixed 0x1 extra 2
rule takes1
string "c" v
set0 infix1 takes1
endings e 2
ending "" : takes1
stem "ab" infixed e
)";
    const std::vector<std::uint8_t> good = Build(kInfixSource);
    {
        LoadedMorphology m(good);
        MorphWork work;
        ASSERT_EQ(LookupWithMorphology("abzuc", m.file, work), 1);
        EXPECT_EQ(work.candidates[0].length, 5);
        EXPECT_EQ(work.forms[0].mask, kMaskInfix1);
        EXPECT_EQ(LookupWithMorphology("abc", m.file, work), 0); // the rule takes infix 1
        EXPECT_EQ(LookupWithMorphology("azuzubc", m.file, work), 0);
    }
    // An infix list that holds an empty string counts as no infix, and the retries end.
    std::vector<std::uint8_t> bytes = good;
    StoreLe16(bytes.data() + kExtensionAt + kXStringLists[kListInfix1], 0);
    LoadedMorphology m(bytes);
    MorphWork work;
    EXPECT_EQ(LookupWithMorphology("abzuc", m.file, work), 0);
}

TEST(MorphAnalysis, ACellLinkPastTheCellCountIsNoMatch)
{
    std::vector<std::uint8_t> bytes = Build(kToySource);
    const std::size_t cells = LoadLe32(bytes.data() + kMorphCellOffsetField);
    const std::uint8_t k = 11;
    std::uint32_t cell = LoadLe32(bytes.data() + cells + 4 * k);
    ASSERT_EQ(cell & kCellCodeMask, k);
    StoreLe32(bytes.data() + cells + 4 * k, k | (kCellLinkMask << kCellLinkShift));
    LoadedMorphology m(bytes);
    MorphWork work;
    EXPECT_EQ(LookupWithMorphology("ka", m.file, work), 0);
    EXPECT_EQ(LookupWithMorphology("qxy", m.file, work), 1);
}

struct Refusal {
    const char* what;
    std::string source;
    const char* message;
};

TEST(MorphBuilder, RefusesSourcesThatBreakALimit)
{
    std::string matches = "class c 0\n";
    for (int i = 0; i < 65; ++i)
        matches += "stem \"w\" c 0\n";
    std::string classes;
    for (int i = 0; i < 1025; ++i)
        classes += "class c" + std::to_string(i) + " 0\n";
    std::string numbers;
    for (int i = 0; i < 2048; ++i)
        numbers += "endings e" + std::to_string(i) + " 1\n";
    std::string set0 = "rule r\nstring \"a\" 1\nset0 not-flag2 r\n";
    std::string set1 = "rule r\nstring \"a\" 1\nset1 16 r\n";
    std::string longWord = "class c 0\nstem \"" + std::string(128, 'a') + "\" c 0\n";
    std::string t3 = "rule r\nstring \"\" 1\nendings e 1\n";
    for (int i = 0; i < 1200; ++i)
        t3 += "ending \"abcdefghijklmn\" : r\n";
    const Refusal kRefusals[] = {
        {"65 matches for one walk", matches, "line 66: more than 64 matches"},
        {"a class above 10 bits", classes, "line 1025: more than 1024 classes"},
        {"a lemma-ending number above 11 bits", numbers,
            "line 2048: a lemma-ending number above 11 bits"},
        {"a word of more than 127 codes", longWord, "line 2: "},
        {"an empty infix", "infix 1 \"\"\n", "line 1: an empty infix"},
        {"a category map of 16 values after the first",
            "map k 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", "line 1: "},
        {"a T3 offset above 14 bits", t3, "a T3 offset above 14 bits"},
        {"more than 16 lists in set 1", set1, "line 3: more than 16 lists"},
        {"a compound node with a child \"-\"",
            "class c 0x10000\nclass p 0\nendings e 1\nstem \"ab\" c e part \"\"\nstem \"ab-c\" p "
            "0\n",
            "line 4: a node with a compound class and a child"},
        {"an unknown rule", "endings e 1\nending \"\" : nosuch\n", "line 2: unknown rule"},
    };
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        auto built = BuildMorphologyFile(r.source);
        ASSERT_FALSE(built);
        EXPECT_NE(built.error().find(r.message), std::string::npos) << built.error();
    }
    // Seventeen roles of set 0 are allowed; the builder never writes more.
    EXPECT_TRUE(BuildMorphologyFile(set0));
}

} // namespace

namespace {

TEST(MorphAnalysis, TagGroupsAreExpandedAndBounded)
{
    // A head tag with a zero low nibble opens a group (bits 6-7); the combinations of the groups
    // are written with the first tag of group 0.
    constexpr char kGroups[] = R"(
options 4
class plain 0x0
rule r
string "a" 0x2 0x40 0x40000001 0x40000002 0x80 0x40000010 0x40000020
endings e 2
ending "" : r
stem "k" plain e
)";
    LoadedMorphology m(Build(kGroups));
    MorphWork work;
    ASSERT_EQ(LookupWithMorphology("ka", m.file, work), 1);
    const auto& tags = work.forms[0].tags;
    EXPECT_EQ(tags[0], 0x2u);
    EXPECT_EQ(tags[1], 0x2u | 0x40u | 0x40000001u | 0x80u | 0x40000010u);
    EXPECT_EQ(tags[4], 0x2u | 0x40u | 0x40000002u | 0x80u | 0x40000020u);
    EXPECT_EQ(tags[5], 0u);

    // Many tags in many runs stop at 47 and the terminator.
    std::string many = "class plain 0x0\nrule r\n";
    for (int i = 0; i < 12; ++i)
        many += "string \"a\" 0x2 0x40000001 0x40000002 0x40000003 0x40000004 0x40000005\n";
    many += "endings e 2\nending \"\" : r\nstem \"k\" plain e\n";
    LoadedMorphology full(Build(many));
    ASSERT_EQ(LookupWithMorphology("ka", full.file, work), 1);
    EXPECT_EQ(work.forms[0].tags[kMaxTagsWithTerminator - 1], 0u);
    EXPECT_NE(work.forms[0].tags[kMaxTagsWithTerminator - 2], 0u);
}

TEST(MorphSynthesis, QueryExpansionKeepsItsLimits)
{
    LoadedMorphology m(Build(SampleSource("kvmf_en.morph")));
    char out[512];
    EXPECT_EQ(ExpandQueryWords(m.file, "went mice xyz", out, sizeof out), 3);
    EXPECT_STREQ(out, "go");
    EXPECT_STREQ(out + 3, "mouse");
    EXPECT_STREQ(out + 9, "xyz");
    // Seven words: the seventh is not taken; the same entry of one word is left out once.
    EXPECT_EQ(ExpandQueryWords(m.file, "a b c d e f g", out, sizeof out), 6);
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "w" + std::to_string(i) + " ";
    EXPECT_EQ(ExpandQueryWords(m.file, sixteen.c_str(), out, sizeof out), 6);
    char tiny[8];
    EXPECT_LE(ExpandQueryWords(m.file, "went mice", tiny, sizeof tiny), 2);
    EXPECT_STREQ(tiny, "go");
}

TEST(MorphSynthesis, WordClassThreeIsAskedAgainWithoutCategories)
{
    constexpr char kAdjective[] = R"(
class plain 0x0
citation 3 0x103
rule pos
string "" 0x103 0x40000001
rule comp
string "er" 0x203 0x40000001
endings a 3
ending "" : pos | comp
stem "tall" plain a
)";
    LoadedMorphology m(Build(kAdjective));
    MorphWork work;
    ASSERT_EQ(LookupWithMorphology("taller", m.file, work), 1);
    char list[kFormListBytes];
    const std::uint32_t wanted[2] = {0x203, 0x40000002}; // a category value the forms do not have
    EXPECT_EQ(GenerateCandidateForms(m.file, work, 0, wanted, list, sizeof list), 1);
    EXPECT_STREQ(list, "taller");
}

} // namespace

namespace {

TEST(MorphSynthesis, EndingsOfAnotherValueAAreNotGenerated)
{
    constexpr char kValues[] = R"(
class plain 0x0
citation 3 0x103
rule r
string "" 0x103
endings a 3
ending "e" A=1 : r
ending "en" A=2 : r
ending "es" : r
stem "klein" plain a
)";
    LoadedMorphology m(Build(kValues));
    MorphWork work;
    ASSERT_EQ(LookupWithMorphology("kleinen", m.file, work), 1);
    EXPECT_EQ(work.forms[0].valueA, 2);
    EXPECT_EQ(work.forms[0].tags[0], 0x103u | (2u << kTagValueAShift));
    char list[kFormListBytes];
    const std::uint32_t wanted[2] = {0x3, 0};
    EXPECT_EQ(GenerateCandidateForms(m.file, work, 0, wanted, list, sizeof list), 2);
    EXPECT_STREQ(list, "kleinen");
    EXPECT_STREQ(list + 8, "kleines");
}

} // namespace
