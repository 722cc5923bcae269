#pragma once
// Morphology files for the tests, built by the morphology builder from a source text (a sample
// source of sample/morf or a small one written in the test) into a test's temporary folder.

#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphologyFile.h"
#include "tests/support/TempDir.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/morphbuilder/MorphBuilder.h"

#include <gtest/gtest.h>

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

inline std::vector<std::uint8_t> Build(const std::string& source, const MorphBuildOptions& options = {})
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

// The citation forms of every candidate of `word`, joined with ",".
inline std::string Citations(MorphologyFile& file, const std::string& word)
{
    MorphWork work;
    const int count = LookupWithMorphology(word.c_str(), file, work);
    std::string out;
    for (int i = 0; i < count; ++i) {
        char text[512];
        if (MakeCitationForm(file, work, i, 0, text, sizeof text) < 0)
            continue;
        if (!out.empty())
            out += ",";
        out += text;
    }
    return out;
}

} // namespace morphfixtures
