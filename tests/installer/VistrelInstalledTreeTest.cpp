// The program folder's syst/ as cmake --install lays it out: the same files as the build tree's,
// the programs and libraries finding the platform library one folder up (not in the build tree),
// the installer run from there writing the browser's manifest for the host beside it and
// registering the lookup server beside it, and the host there loading the module beside it.

#include "tests/installer/VistrelTestSupport.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(PDK_CMAKE_COMMAND)

namespace vistrel_test {
namespace {

using testing::Contains;
using testing::HasSubstr;

using VistrelInstalledTree = VistrelTest;

std::string Framed(const std::string& json)
{
    const auto length = static_cast<std::uint32_t>(json.size());
    std::string frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);
    return frame + json;
}

TEST_F(VistrelInstalledTree, TheInstallLaysOutSystAsTheBuildTreeAndItsProgramsRunFromThere)
{
    namespace fs = std::filesystem;
    const std::string prefix = m_home.File("prefix");
    const std::string log = m_home.File("install.log");
    const std::string install = std::string(PDK_CMAKE_COMMAND) + " --install '" + PDK_BUILD_ROOT
        + "' --prefix '" + prefix + "' --component syst >'" + log + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << "cmake --install failed; see " << log;
    const std::string folder = prefix + "/lib/pandrik";

    const struct {
        const char* path;
        const char* link; // the link's target; null for a file of its own
    } files[] = {
        {"syst/Brisel.dll", nullptr},
        {"syst/BriselHost", nullptr},
        {"syst/KV_Mozilla2.xpi", nullptr},
        {"syst/Tessil.dll", nullptr},
        {"syst/Vistrel.exe", nullptr},
        {"syst/Vistrel.inf", nullptr},
        {"syst/pdkregsvr", nullptr},
        {"syst/vistrel", "Vistrel.exe"},
        {"README.md", nullptr},
        {"Pandrik.exe", "Pandrik"},
        {"Orbund.exe", nullptr},
        {"orbund", "Orbund.exe"},
        {"tessil-lookup", nullptr},
    };
    for (const auto& file : files) {
        const fs::path path = folder + "/" + file.path;
        if (file.link) {
            ASSERT_TRUE(fs::is_symlink(path)) << file.path;
            EXPECT_EQ(fs::read_symlink(path).string(), file.link) << file.path;
            continue;
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << file.path;
    }
    for (const char* same : {"syst/Vistrel.inf", "syst/KV_Mozilla2.xpi"})
        EXPECT_EQ(ReadFile(folder + "/" + same), ReadFile(std::string(PDK_BUILD_ROOT) + "/" + same)) << same;

    // Every program and library of syst/ looks for the platform library one folder up.
    if (std::system("command -v readelf >/dev/null 2>&1") == 0) {
        // The search-path line of an installed binary (empty when readelf or the line fails).
        const auto runpathOf = [&](const std::string& path) {
            const std::string output = m_home.File("runpath");
            const std::string command
                = "readelf -d '" + path + "' | grep -E 'RUNPATH|RPATH' >'" + output + "'";
            if (std::system(command.c_str()) != 0)
                return std::string();
            return ReadFile(output).value_or(std::string());
        };
        for (const char* binary : {"Brisel.dll", "BriselHost", "Tessil.dll", "Vistrel.exe", "pdkregsvr"}) {
            const std::string runpath = runpathOf(folder + "/syst/" + binary);
            ASSERT_FALSE(runpath.empty()) << binary;
            EXPECT_THAT(runpath, HasSubstr("[$ORIGIN/..]")) << binary;
            EXPECT_THAT(runpath, testing::Not(HasSubstr(PDK_BUILD_ROOT))) << binary;
        }
        // The programs at the program folder's root find it beside them.
        for (const char* binary : {"Orbund.exe", "tessil-lookup"}) {
            const std::string runpath = runpathOf(folder + "/" + binary);
            ASSERT_FALSE(runpath.empty()) << binary;
            EXPECT_THAT(runpath, HasSubstr("[$ORIGIN]")) << binary;
        }
    }

    // The rest of the install: the platform library in the program folder.
    fs::create_symlink(PDK_PLATFORM_LIBRARY, folder + "/" + fs::path(PDK_PLATFORM_LIBRARY).filename().string());

    // The installer from there: the manifest names the host beside it, and the lookup server
    // beside it is registered by the registration program beside it.
    const std::string installer = folder + "/syst/vistrel";
    const std::string report = m_home.File("report");
    ASSERT_EQ(std::system(("'" + installer + "' /E:firefox,office >'" + report + "' 2>&1").c_str()), 0)
        << ReadFile(report).value_or("");
    std::vector<std::string> lines;
    std::istringstream reportText(ReadFile(report).value_or(""));
    for (std::string line; std::getline(reportText, line);)
        lines.push_back(line);
    EXPECT_THAT(lines, Contains("firefox: " + Home() + "/.mozilla/native-messaging-hosts/kelvor_brisel.json: done"));
    EXPECT_THAT(lines, Contains("office: " + folder + "/syst/Tessil.dll: done"));
    const std::optional<std::string> manifest = ReadFile(Home() + "/.mozilla/native-messaging-hosts/kelvor_brisel.json");
    ASSERT_TRUE(manifest);
    EXPECT_THAT(*manifest, HasSubstr("\"" + folder + "/syst/BriselHost\""));

    // The host from there loads the module beside it (without it, it ends at once with 1) and
    // serves its input to the end.
    {
        std::ofstream input(m_home.File("input"), std::ios::binary);
        input << Framed(R"({"text": "word", "value": 1})");
    }
    fs::create_directories(m_home.File("runtime"));
    const std::string host = "PANDRIK_BACKEND=headless XDG_RUNTIME_DIR='" + m_home.File("runtime") + "' '"
        + folder + "/syst/BriselHost' <'" + m_home.File("input") + "' 2>/dev/null";
    EXPECT_EQ(std::system(host.c_str()), 0);

    // And takes back what it did.
    EXPECT_EQ(std::system(("'" + installer + "' /U >/dev/null 2>&1").c_str()), 0);
    EXPECT_FALSE(fs::exists(Home() + "/.mozilla/native-messaging-hosts/kelvor_brisel.json"));
}

} // namespace
} // namespace vistrel_test

#endif
