#pragma once
// What the document tests share: the toolkit's headless window system with the real script
// interface and its recording handlers, the registry in the test's own folder, silent sound, and
// a program folder whose data/ holds a copy of the sample set (a test may change or add files
// before the document opens it). The document is made by the test.

#include "app/document/KelvorDocument.h"
#include "engine/dict/DictionarySet.h"
#include "engine/doc/SettingsTable.h"
#include "entryview/window/CKvEntryWnd.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvDictMediaSet.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/headless/Headless.h"
#include "platform/reg/Registry.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"
#include "tests/toolkit/ComponentFixture.h"
#include "tools/sampledict/SampleMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace doctest {

inline const char16_t kDefaultKey[] = u"SOFTWARE\\Kelvor\\Pandrik\\5.0";

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A REG_SZ value under a key of the root.
inline void SetRegistryText(
    HKEY root, const char16_t* key, const char16_t* name, const std::u16string& value)
{
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
        DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(opened);
}

// The REG_SZ value, or nothing when the key or the value is missing.
inline std::optional<std::u16string> RegistryText(
    HKEY root, const char16_t* key, const char16_t* name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<char16_t> buffer(1024, 0);
    DWORD type = 0;
    DWORD size = DWORD(buffer.size() * sizeof(char16_t));
    const LSTATUS status = RegQueryValueExW(
        opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    buffer.back() = 0;
    return std::u16string(buffer.data());
}

inline std::u16string Wide(const std::string& text)
{
    return Utf8ToWide(text);
}

class DocumentTest : public toolkittest::ToolkitTest {
protected:
    DocumentTest()
    {
        RegistrySetFolder(m_registry.Path());
        DestroyConfigFile();
        std::filesystem::create_directories(DataFolder());
        for (const char* file : {"en-de-sample.lld", "en-de-sample.mbx", "en-de-sample.wbx",
                 "de-en-sample.lld", "sample.ddf"})
            std::filesystem::copy_file(std::string(PDK_SAMPLE_DATA_FOLDER) + "/" + file,
                DataFolder() + file, std::filesystem::copy_options::overwrite_existing);
        m_script.SetProgramPath(m_program.WideFile("Pandrik").c_str());
        m_script.SetProgramFolder((m_program.WidePath() + u"/").c_str());
    }
    ~DocumentTest() override
    {
        m_document.reset();
        DocConfigFree();
        while (DictIsOpen())
            DictClose();
        CKvDictMediaSet::ResetForTests();
        DictEngineConfig().flags = 0;
        m_script.SetSkinLoader(nullptr);
        DestroyConfigFile();
    }

    std::string DataFolder() const { return m_program.File("data/"); }

    // The main program's table: the engine's rows of group mask 31 and the application's rows.
    void CreateTable() { DocConfigCreate(31, ApplicationSettingRows(), m_script.GetProgramPath()); }
    // Sound containers are searched in "DirWbx"; the sample keeps them beside its dictionaries.
    void SoundsInDataFolder()
    {
        SetRegistryText(HKEY_LOCAL_MACHINE, kDefaultKey, u"DirWbx", Wide(DataFolder()));
    }
    // A new document, its table made and its settings loaded as the main program does it, then
    // its options loaded and its set opened.
    CKvKelvorDocument& Start()
    {
        m_document.reset();
        m_document = std::make_unique<CKvKelvorDocument>();
        CreateTable();
        m_document->LoadSettings();
        m_document->LoadOptions(1, 0, 1, 1);
        return *m_document;
    }
    // A frame with an entry window filling it (owned by its window).
    CKvEntryWnd* MakeWindow()
    {
        toolkittest::TestFrame* frame = toolkittest::MakeFrame(u"main", 400, 300);
        if (!frame)
            return nullptr;
        CKvEntryWndSetup setup;
        CKvEntryWnd* window = MakeEntryWnd(7, setup);
        window->SetName(KvDuplicateWide(u"EntryWnd"));
        if (!window->Create(
                RECT {0, 0, 400, 300}, frame, u"", u"EntryWnd", WS_CHILD | WS_VISIBLE)) {
            delete window;
            return nullptr;
        }
        ApplyEntryWndSetup(*window, setup);
        return window;
    }
    // Actions of the application's script interface recording the events named.
    void RecordAppEvents(const WCHAR* events)
    {
        m_script.AddAction(toolkittest::MakeAction(events, u"Record", u"app"));
    }
    // The first result of a typed lookup through the document.
    EntryId Find(const std::u16string& word)
    {
        if (m_document->FindWordSimple(word.c_str(), 0) <= 0
            || m_document->GetOptions().context.results.empty())
            return 0;
        return m_document->GetOptions().context.results.front();
    }

    const testsupport::ScopedVariable m_sound {"PANDRIK_SOUND", "null"};
    testsupport::TempDir m_registry;
    testsupport::TempDir m_program;
    std::unique_ptr<CKvKelvorDocument> m_document;
};

} // namespace doctest
