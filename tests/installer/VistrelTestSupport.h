#pragma once
// The installer in a sandbox: a product folder with syst/ and its description file, a home with
// a desktop, an applications folder and the state folder, an empty search path, and the
// registration program behind "regsvr32.exe". Runs the installer in this process and gives its
// report lines with the sandbox's folders written as "<product>", "<home>" and "<other>".

#include "installer/vistrel/Installer.h"

#include "tests/support/Sandbox.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"

#include "platform/reg/Registry.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vistrel_test {

inline constexpr const char* kDefaultDescription
    = "regs=SOFTWARE\\Kelvor\\Pandrik\\5.0\r\ngrps=Kelvor Pandrik\r\nlink1=Pandrik.exe;Pandrik.lnk\r\n";

struct RunResult {
    int exitCode = -1;
    std::vector<std::string> lines;
};

class VistrelTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Product() const { return m_sandbox.ProductFolder(); }
    std::string Home() const { return m_home.File("home"); }
    std::string Other() const { return m_home.File("other"); }
    std::string State() const { return m_home.File("state"); }
    std::string Bin() const { return m_home.File("bin"); }
    std::string Desktop() const { return Home() + "/Desktop"; }
    std::string Applications() const { return Home() + "/.local/share/applications"; }

    void WriteDescription(const std::string& text, const std::string& folder = "syst");
    // A file of the product (relative path) with some content.
    void PlaceProductFile(const std::string& relative, const std::string& content = "data");
    void PlaceFile(const std::string& path, const std::string& content);
    std::optional<std::string> ReadFile(const std::string& path) const;

    RunResult Run(const std::vector<std::string>& arguments, const std::string& programFolder = "syst");

    // Registry helpers.
    bool SetText(HKEY root, const std::string& key, const std::string& name, const std::string& text);
    std::optional<std::string> Text(HKEY root, const std::string& key, const std::string& name) const;

    // The folder tree under the temporary root (home, state, product, other): path -> content
    // ("<folder>" for folders, the bytes for files, "-> target" for links).
    std::map<std::string, std::string> FileTree() const;
    // Every stored key and value of HKCU and HKLM: "root\\key" -> "" and "root\\key name" -> data.
    std::map<std::string, std::string> RegistryTree() const;

    testsupport::Sandbox m_sandbox {testsupport::Sandbox::Options {false, {}}};
    testsupport::TempDir m_home;
    vistrel::Options m_options;

private:
    std::deque<testsupport::ScopedVariable> m_environment; // home, XDG folders, search path
};

} // namespace vistrel_test
