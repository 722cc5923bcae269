#pragma once
// The sample set's own program folder for the tests that open "what is on disk": data/ holds the
// sample dictionaries and nothing else, morf/ and lang/ are those of the build tree. The data/
// folder of a build tree may also hold other sets (a converted FreeDict, files left by an older
// build), which a folder scan would find; the tests see only the files named here.

#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>

namespace testsupport {

// Every file the sample build writes into data/.
inline constexpr const char* kSampleDataFiles[] = {"en-de-sample.lld", "en-de-sample.ftx",
    "en-de-sample.mbx", "en-de-sample.wbx", "de-en-sample.lld", "de-en-sample.ftx",
    "en-de-grammar.lld", "en-de-grammar.ftx", "sample.ddf"};

// Links the sample's files of `buildData` (the build tree's data/) into `folder`; a missing one
// is left out, as the build would have.
inline void LinkSampleData(const std::string& buildData, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    for (const char* file : kSampleDataFiles) {
        const fs::path from = fs::path(buildData) / file;
        if (fs::exists(from, error))
            fs::create_symlink(from, fs::path(folder) / file, error);
    }
}

class SampleTree {
public:
    // `buildData`: the build tree's data/ folder; its siblings morf/ and lang/ are linked.
    explicit SampleTree(const std::string& buildData)
    {
        namespace fs = std::filesystem;
        LinkSampleData(buildData, m_dir.File("data"));
        const fs::path buildRoot = fs::path(buildData).parent_path();
        std::error_code error;
        for (const char* folder : {"morf", "lang"}) {
            if (fs::is_directory(buildRoot / folder, error))
                fs::create_directory_symlink(buildRoot / folder, m_dir.File(folder), error);
        }
    }

    // The program folder (no trailing '/') and its data folder (with one).
    const std::string& Path() const { return m_dir.Path(); }
    std::string DataFolder() const { return m_dir.File("data") + "/"; }

    // One tree for the whole test process, made on first use.
    static const SampleTree& Of(const std::string& buildData)
    {
        static const SampleTree tree(buildData);
        return tree;
    }

private:
    TempDir m_dir;
};

} // namespace testsupport
