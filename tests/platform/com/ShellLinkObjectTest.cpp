// The shell-link class writes the same desktop entry as the link writer it goes through.

#include "platform/base/CodePage.h"
#include "platform/com/Com.h"
#include "platform/com/ShellLinkObject.h"
#include "platform/shelllink/ShellLink.h"
#include "tests/support/TempDir.h"

#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Both links are named alike (the entry's name is the link's), in two folders.
class ShellLinkClass : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    void TearDown() override { CoUninitialize(); }
    testsupport::TempDir m_expected;
    testsupport::TempDir m_saved;
};

TEST_F(ShellLinkClass, TheWideFormSavesWhatTheLinkWriterWrites)
{
    ShellLinkSpec spec {u"/usr/bin/env", u"--help \"two words\"", u"/tmp", u"Pandrik Wörterbuch", u"/usr/share/icon.png"};
    ASSERT_TRUE(ShellLinkSave(Utf8ToWide(m_expected.File("link.lnk")), spec));

    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                  reinterpret_cast<void**>(&link)),
        S_OK);
    link->SetPath(spec.target.c_str());
    link->SetArguments(spec.arguments.c_str());
    link->SetWorkingDirectory(spec.workingFolder.c_str());
    link->SetDescription(spec.description.c_str());
    link->SetIconLocation(spec.iconFile.c_str(), 0);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    const std::u16string saved = Utf8ToWide(m_saved.File("link.lnk"));
    EXPECT_EQ(file->Save(saved.c_str(), TRUE), S_OK);
    // A save that fails says why, as the writer's last error.
    EXPECT_EQ(file->Save(Utf8ToWide(m_saved.File("missing/link.lnk")).c_str(), TRUE),
        HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    file->Release();
    link->Release();
    EXPECT_EQ(ReadFile(m_saved.File("link.desktop")), ReadFile(m_expected.File("link.desktop")));
}

TEST_F(ShellLinkClass, TheAnsiFormConvertsThroughTheCodePage)
{
    ASSERT_TRUE(SetAnsiCodePage(CP_UTF8));
    ShellLinkSpec spec {u"/usr/bin/env", u"", u"/tmp/Ordner ä", u"Beschreibung ü", u""};
    ASSERT_TRUE(ShellLinkSave(Utf8ToWide(m_expected.File("link.lnk")), spec));
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                  reinterpret_cast<void**>(&link)),
        S_OK);
    link->SetPath("/usr/bin/env");
    link->SetWorkingDirectory("/tmp/Ordner ä");
    link->SetDescription("Beschreibung ü");
    char folder[64];
    EXPECT_EQ(link->GetWorkingDirectory(folder, 64), S_OK);
    EXPECT_EQ(std::string(folder), "/tmp/Ordner ä");
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    const std::u16string saved = Utf8ToWide(m_saved.File("link.lnk"));
    EXPECT_EQ(file->Save(saved.c_str(), TRUE), S_OK);
    file->Release();
    link->Release();
    EXPECT_EQ(ReadFile(m_saved.File("link.desktop")), ReadFile(m_expected.File("link.desktop")));

    // The built-in class refuses aggregation like every class of ours.
    IShellLinkA* aggregated = nullptr;
    IUnknown* outer = reinterpret_cast<IUnknown*>(&aggregated); // never called
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, outer, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                  reinterpret_cast<void**>(&aggregated)),
        CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated, nullptr);
}

// A writer that ended half way (its process gone) leaves a hidden temporary, which the next save
// of that entry removes; a running writer's stays, and no other entry's is touched.
TEST_F(ShellLinkClass, TheNextSaveRemovesATemporaryThatAnEndedWriterLeft)
{
    const std::string live = ".link.desktop.tmp-" + std::to_string(::getpid()) + "-7";
    // No process has the largest id.
    const std::string ended = ".link.desktop.tmp-2147483647-0";
    const std::string other = ".other.desktop.tmp-2147483647-0";
    for (const std::string& name : {live, ended, other})
        std::ofstream(m_saved.File(name)) << "[Desktop Entry]\nName=li";
    ShellLinkSpec spec {u"/usr/bin/env", u"", u"", u"", u""};
    ASSERT_TRUE(ShellLinkSave(Utf8ToWide(m_saved.File("link.lnk")), spec));
    EXPECT_NE(ReadFile(m_saved.File("link.desktop")).find("Exec=/usr/bin/env"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(m_saved.File(live)));
    EXPECT_FALSE(std::filesystem::exists(m_saved.File(ended)));
    EXPECT_TRUE(std::filesystem::exists(m_saved.File(other)));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_saved.Path()))
        ++entries;
    EXPECT_EQ(entries, 3u) << "the entry and the two temporaries that stay";
}

} // namespace
