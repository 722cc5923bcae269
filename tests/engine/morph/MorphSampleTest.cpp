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
