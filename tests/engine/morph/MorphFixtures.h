#pragma once
// Morphology files for the tests, built by the morphology builder from a source text (a sample
// source of sample/morf or a small one written in the test) into a test's temporary folder.

#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/text/EngineText.h"
#include "tests/support/TempDir.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/morphbuilder/MorphBuilder.h"
#include "tools/morphbuilder/SourceText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace morphfixtures {

inline std::string SampleSource(const std::string& name)
{
    std::ifstream in(std::string(PANDRIK_SAMPLE_DIR) + "/morf/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A found input kept as a source text under tests/regressions/.
inline std::string RegressionSource(const std::string& name)
{
    std::ifstream in(std::string(PANDRIK_REGRESSION_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::uint8_t> Build(
    const std::string& source, const MorphBuildOptions& options = {})
{
    auto built = BuildMorphologyFile(source, options);
    if (!built) {
        ADD_FAILURE() << built.error();
        return {};
    }
    return *built;
}

inline std::string WriteFile(const testsupport::TempDir& dir, const std::string& name,
    const std::vector<std::uint8_t>& bytes)
{
    EXPECT_TRUE(WriteWholeFile(dir.WideFile(name), bytes));
    return dir.File(name);
}

// A loaded morphology in its own folder.
struct LoadedMorphology {
    testsupport::TempDir dir;
    MorphologyFile file;

    explicit LoadedMorphology(const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = WriteFile(dir, "kvmf_xx.pdk", bytes);
        EXPECT_EQ(LoadMorphologyFile(path.c_str(), file), 0);
    }
};

// UTF-8 to engine text and back (the tests write their words in UTF-8).
inline std::string Engine(const std::string& utf8)
{
    return EngineTextOfUtf8(utf8);
}

inline std::string Utf8(const char* engineText)
{
    char16_t wide[512];
    TextToWide(engineText, wide, wide + 512, 0);
    std::string out;
    for (const char16_t* p = wide; *p; ++p) {
        const unsigned c = *p;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The citation forms of every candidate of `word`, joined with ",".
inline std::string Citations(MorphologyFile& file, const std::string& word)
{
    MorphWork work;
    const int count = LookupWithMorphology(Engine(word).c_str(), file, work);
    std::string out;
    for (int i = 0; i < count; ++i) {
        char text[512];
        if (MakeCitationForm(file, work, i, 0, text, sizeof text) < 0)
            continue;
        if (!out.empty())
            out += ",";
        out += Utf8(text);
    }
    return out;
}

} // namespace morphfixtures
