#pragma once
// The document on the sample data: the settings table of the program folder that holds the
// built sample dictionaries (data/) and language pack (lang/).

#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"

#include <string>

namespace docfixtures {

inline std::string SampleProgramFolder()
{
    const std::string data = PDK_SAMPLE_DATA_FOLDER;
    return data.substr(0, data.rfind('/'));
}

// A settings table whose empty "DirBin" is the sample's program folder, options loaded.
inline void CreateSampleSettings(DocOptions& options)
{
    const std::string exe = SampleProgramFolder() + "/Pandrik";
    DocConfigCreate(31, {}, std::u16string(exe.begin(), exe.end()));
    OptLoadSettings(options);
}

} // namespace docfixtures
