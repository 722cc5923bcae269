#include "tests/engine/morph/MorphFixtures.h"

namespace {

using namespace morphfixtures;

struct CitationCase {
    const char* word;
    const char* citations;
};

TEST(MorphSample, EnglishFormsFindTheirLemmas)
{
    LoadedMorphology m(Build(SampleSource("kvmf_en.morph")));
    constexpr CitationCase kCases[] = {
        {"walk", "walk"}, {"walked", "walk"}, {"walking", "walk"}, {"walks", "walk"},
        {"tried", "try"}, {"tries", "try"}, {"trying", "try"},
        {"stopped", "stop"}, {"stopping", "stop"}, {"stops", "stop"},
        {"went", "go"}, {"gone", "go"}, {"goes", "go"},
        {"took", "take"}, {"taken", "take"}, {"takes", "take"}, {"taking", "take"},
        {"saw", "see"}, {"seen", "see"},
        {"houses", "house"}, {"boxes", "box"}, {"cities", "city"},
        {"mice", "mouse"}, {"men", "man"}, {"children", "child"}, {"feet", "foot"},
        {"taller", "tall"}, {"tallest", "tall"},
        {"walkeded", ""}, {"xyz", ""},
    };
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
    constexpr CitationCase kCases[] = {
        {"Häuser", "Haus"}, {"Hauses", "Haus"}, {"Männer", "Mann"}, {"Männern", "Mann"},
        {"Kinder", "Kind"}, {"Hunde", "Hund"}, {"Türen", "Tür"}, {"Frauen", "Frau"},
        {"Haustür", "Haustür"}, {"Haustüren", "Haustür"},
        {"gemacht", "machen"}, {"macht", "machen"}, {"machte", "machen"}, {"spielst", "spielen"},
        {"sagten", "sagen"}, {"ging", "gehen"}, {"gegangen", "gehen"}, {"gehst", "gehen"},
        {"nahm", "nehmen"}, {"nimmt", "nehmen"}, {"genommen", "nehmen"}, {"sah", "sehen"},
        {"sieht", "sehen"}, {"war", "sein"}, {"hatte", "haben"}, {"größer", "groß"},
        {"häuser", ""}, {"machtä", ""}, {"gemachen", ""},
    };
    for (const CitationCase& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Citations(m.file, c.word), c.citations);
    }
}

} // namespace
