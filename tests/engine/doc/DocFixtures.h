#pragma once
// The document on the sample data: the settings table of a program folder that holds the built
// sample dictionaries (data/), morphologies (morf/) and language packs (lang/).

#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"
#include "tests/support/SampleTree.h"

#include <string>

namespace docfixtures {

// A program folder of the tests' own whose data/ holds the sample set alone, whatever else the
// build tree's data/ holds.
inline std::string SampleProgramFolder()
{
    return testsupport::SampleTree::Of(PDK_SAMPLE_DATA_FOLDER).Path();
}

// A settings table whose empty "DirBin" is the sample's program folder, options loaded.
// The settings of the program in `folder` (the sample's when none is given).
inline void CreateSampleSettings(DocOptions& options, const std::string& folder = {})
{
    const std::string exe = (folder.empty() ? SampleProgramFolder() : folder) + "/Pandrik";
    DocConfigCreate(31, {}, std::u16string(exe.begin(), exe.end()));
    OptLoadSettings(options);
}

} // namespace docfixtures
