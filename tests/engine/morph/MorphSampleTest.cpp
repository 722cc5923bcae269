/*
 * Builds the English and German sample morphologies into loaded files and checks them in both
 * directions: from a word form back to its citation forms, and from a word form to other forms of
 * its lemma chosen by tag words. Both directions start with a lookup that fills a MorphWork; the
 * citation and generation calls then read that same object together with the loaded file.
 * Generated forms arrive either in a caller's buffer or through the callback set on the file.
 */
#include "tests/engine/morph/MorphFixtures.h"

namespace {

using namespace morphfixtures;

// An empty `citations` means the word must give no citation form at all.
struct CitationCase {
    const char* word;
    const char* citations;
};

TEST(MorphSample, EnglishFormsFindTheirLemmas)
{
    LoadedMorphology m(Build(SampleSource("kvmf_en.morph")));
    constexpr CitationCase kCases[] = {
        {"walk", "walk"},
        {"walked", "walk"},
        {"walking", "walk"},
        {"walks", "walk"},
        {"tried", "try"},
        {"tries", "try"},
        {"trying", "try"},
        {"stopped", "stop"},
        {"stopping", "stop"},
        {"stops", "stop"},
        {"went", "go"},
        {"gone", "go"},
        {"goes", "go"},
        {"took", "take"},
        {"taken", "take"},
        {"takes", "take"},
        {"taking", "take"},
        {"saw", "see"},
        {"seen", "see"},
        {"houses", "house"},
        {"boxes", "box"},
        {"cities", "city"},
        {"mice", "mouse"},
        {"men", "man"},
        {"children", "child"},
        {"feet", "foot"},
        {"taller", "tall"},
        {"tallest", "tall"},
        {"walkeded", ""},
        {"xyz", ""},
    };
    // The whole joined string is compared, so a second candidate fails the case even if it has the
    // right lemma: "walk,walk" is not "walk".
    for (const CitationCase& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Citations(m.file, c.word), c.citations);
    }
}

} // namespace

namespace {

TEST(MorphSample, GermanFormsFindTheirLemmas)
{
    LoadedMorphology m(Build(SampleSource("kvmf_de.morph")));
    // A compound must come back whole ("Haustüren" gives "Haustür", not "Tür"), and letter case
    // counts: "Häuser" is found but "häuser" is not. The last two words put known endings or
    // prefixes together in ways the source must not allow.
    constexpr CitationCase kCases[] = {
        {"Häuser", "Haus"},
        {"Hauses", "Haus"},
        {"Männer", "Mann"},
        {"Männern", "Mann"},
        {"Kinder", "Kind"},
        {"Hunde", "Hund"},
        {"Türen", "Tür"},
        {"Frauen", "Frau"},
        {"Haustür", "Haustür"},
        {"Haustüren", "Haustür"},
        {"gemacht", "machen"},
        {"macht", "machen"},
        {"machte", "machen"},
        {"spielst", "spielen"},
        {"sagten", "sagen"},
        {"ging", "gehen"},
        {"gegangen", "gehen"},
        {"gehst", "gehen"},
        {"nahm", "nehmen"},
        {"nimmt", "nehmen"},
        {"genommen", "nehmen"},
        {"sah", "sehen"},
        {"sieht", "sehen"},
        {"war", "sein"},
        {"hatte", "haben"},
        {"größer", "groß"},
        {"häuser", ""},
        {"machtä", ""},
        {"gemachen", ""},
    };
    for (const CitationCase& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Citations(m.file, c.word), c.citations);
    }
}

} // namespace

namespace {

// The low four bits of a tag word hold the word class and decide how bits 8 to 11 are read, which
// is why kPlural and kPresent can both be 0x200. kCategory marks the second tag word, whose low
// bits hold the finer values.
constexpr std::uint32_t kNoun = 0x1;
constexpr std::uint32_t kVerb = 0x2;
constexpr std::uint32_t kPlural = 0x200;
constexpr std::uint32_t kPresent = 0x200;
constexpr std::uint32_t kPast = 0x300;
constexpr std::uint32_t kParticiple = 0x400;
constexpr std::uint32_t kThirdSingular = 0x13;
constexpr std::uint32_t kCategory = 0x40000000;

// The forms of the first candidate of `word` that match the wanted tag words, joined with ",".
std::string Forms(
    MorphologyFile& file, const std::string& word, std::uint32_t tag0, std::uint32_t tag1)
{
    MorphWork work;
    // "(none)" keeps a failed lookup apart from a lookup whose forms match no tag, which gives an
    // empty string.
    if (LookupWithMorphology(Engine(word).c_str(), file, work) == 0)
        return "(none)";
    char list[kFormListBytes];
    const std::uint32_t wanted[2] = {tag0, tag1};
    GenerateCandidateForms(file, work, 0, wanted, list, sizeof list);
    std::string out;
    // The list holds zero-terminated strings one after another and ends with an empty one, so the
    // step is the length plus one: "mouse", "mice", "" becomes "mouse,mice".
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        out += (out.empty() ? "" : ",") + Utf8(p);
    return out;
}

// `forms` is compared in generation order with repeats kept: "walk" asked only for verb forms
// expects ten entries, six of them "walk".
struct FormCase {
    const char* word;
    std::uint32_t tag0;
    std::uint32_t tag1;
    const char* forms;
};

TEST(MorphSample, FormsAreGeneratedFromAnyFormOfTheLemma)
{
    LoadedMorphology en(Build(SampleSource("kvmf_en.morph")));
    constexpr FormCase kEnglish[] = {
        {"go", kVerb | kPast, 0, "went"},
        {"went", kVerb | kParticiple, 0, "gone"},
        {"gone", kVerb | kPresent, kCategory | kThirdSingular, "goes"},
        {"try", kVerb | kPast, 0, "tried"},
        {"stop", kVerb | kParticiple, 0, "stopped"},
        {"stopped", kVerb | 0x500, 0, "stopping"},
        {"mouse", kNoun | kPlural, 0, "mice"},
        {"mice", kNoun, 0, "mouse,mice"}, // a field left 0 matches any value
        {"city", kNoun | kPlural, 0, "cities"},
        {"walk", kVerb, 0, "walk,walk,walk,walk,walk,walk,walks,walked,walked,walking"},
    };
    for (const FormCase& c : kEnglish) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Forms(en.file, c.word, c.tag0, c.tag1), c.forms);
    }
    LoadedMorphology de(Build(SampleSource("kvmf_de.morph")));
    // A value left open in one tag word widens the answer: "Häuser" asked for case 2 without a
    // number gives the singular "Hauses" and the plural "Häuser".
    constexpr FormCase kGerman[] = {
        {"gehen", kVerb | kPast, kCategory | kThirdSingular, "ging"},
        {"gehen", kVerb | kParticiple, 0, "gegangen"},
        {"ging", kVerb | kPresent, kCategory | 0x11, "gehe"},
        {"machen", kVerb | kParticiple, 0, "gemacht"},
        {"nehmen", kVerb | kPresent, kCategory | kThirdSingular, "nimmt"},
        {"Haus", kNoun | kPlural, kCategory | 3, "Häusern"},
        {"Häuser", kNoun, kCategory | 2, "Hauses,Häuser"},
        {"Haustür", kNoun | kPlural, kCategory | 1, "Haustüren"},
        {"groß", 0x3 | 0x200, 0, "größer"},
    };
    for (const FormCase& c : kGerman) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Forms(de.file, c.word, c.tag0, c.tag1), c.forms);
    }
}

// Every form with its tag, through the form callback.
void RecordForm(const char* form, std::uint32_t tag, void* callerValue)
{
    // The void pointer must hold the address of exactly this vector type, since the cast cannot
    // check it. The form is stored as a converted copy, so the engine's buffer need not outlive
    // the call.
    static_cast<std::vector<std::pair<std::string, std::uint32_t>>*>(callerValue)
        ->emplace_back(Utf8(form), tag);
}

TEST(MorphSample, TheFormCallbackReceivesEveryForm)
{
    LoadedMorphology de(Build(SampleSource("kvmf_de.morph")));
    MorphWork work;
    ASSERT_GT(LookupWithMorphology(Engine("Tür").c_str(), de.file, work), 0);
    std::vector<std::pair<std::string, std::uint32_t>> forms;
    de.file.formCallback = RecordForm;
    de.file.formCallbackValue = &forms;
    const std::uint32_t wanted[2] = {kNoun, 0};
    // With no output buffer the forms go to the callback alone, and the return value still counts
    // them: four cases in two numbers make 8. The plurals therefore start at index 4, where the
    // mask 0xF0F drops bits 4 to 7 before the class and number are compared.
    EXPECT_EQ(GenerateCandidateForms(de.file, work, 0, wanted, nullptr, 0), 8);
    de.file.formCallback = nullptr;
    ASSERT_EQ(forms.size(), 8u);
    EXPECT_EQ(forms[0].first, "Tür");
    EXPECT_EQ(forms[4].first, "Türen");
    EXPECT_EQ(forms[4].second & 0xF0F, kNoun | kPlural);
}

} // namespace
