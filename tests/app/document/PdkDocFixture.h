#pragma once
// The application document over the program folder of the build tree: the sample skin parsed on
// the headless backend with the skin layer's script interface, its main frame's parts bound by
// name into a parts block, the settings table of the program folder (the sample set found by the
// data-folder scan), the registry in a temporary folder and the null sound backend. Each test
// gets a document whose options are loaded and whose set is open.

#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/models/AppModels.h"
#include "engine/doc/SettingsTable.h"
#include "entryview/window/CKvEntryWnd.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvBmpCache.h"
#include "platform/reg/Registry.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"
#include "tests/toolkit/ToolkitFixture.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/windows/CKvFrame.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pdkdoctest {

inline std::string ProgramFolder()
{
    return PDK_BUILD_ROOT;
}

// A UTF-8 path as UTF-16 (the build tree's paths are ASCII).
inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Literal parameters of an action, {name, value} in order.
using ActionParams = std::vector<std::pair<std::u16string, std::u16string>>;

class PdkDocTest : public skintest::SkinTest {
protected:
    // Runs the action with literal parameters as a skin's script does; its text, or "<null>".
    std::string Run(const WCHAR* name, const ActionParams& params = {})
    {
        CKvAction action(nullptr, name, nullptr, nullptr);
        for (const auto& [key, value] : params)
            action.SetParam(key.c_str(), new CKvActionParam(value.c_str()));
        BYTE context[8] = {};
        WCHAR* result = m_script.RunAction(&action, context);
        const std::string text = result ? toolkittest::Narrow(result) : "<null>";
        KvFree(result);
        return text;
    }

    PdkDocTest()
    {
        RegistrySetFolder(m_registry.Path());
        RegisterAppModels();
        m_skinContainer
            = std::make_unique<CKvDirMBXLoader>(Wide(ProgramFolder() + "/skin/").c_str(),
                Wide(ProgramFolder() + "/skin/Pandrik.mbx").c_str());
        m_script.SetSkinLoader(m_skinContainer.get());
        GetBmpCache()->SetSkinSource(true);
    }

    ~PdkDocTest() override
    {
        m_document.reset();
        SetPdkMainPartsBlock(nullptr);
        DocConfigFree();
        GetBmpCache()->SetSkinSource(false);
        m_script.SetSkinLoader(nullptr);
    }

    // Parses a skin text, or the sample skin's entry when none is given; 0 when read whole.
    INT LoadSkin(const std::string& text = {})
    {
        if (!text.empty())
            return Parse(text);
        std::vector<BYTE> buffer(1 << 20);
        INT size = 0;
        BYTE type = 0;
        if (!m_skinContainer->ReadFromAny(
                nullptr, u"skin", &type, buffer.data(), &size, INT(buffer.size())))
            return -100;
        return Parse(std::string(reinterpret_cast<const char*>(buffer.data()), std::size_t(size)));
    }

    // The parts of the main frame, bound by name as the application binds them.
    void BindParts()
    {
        m_parts = PdkMainParts {};
        m_parts.mainFrame = m_builder->GetMainFrame();
        ForEachPdkMainPart(m_parts, [&](const WCHAR* name, auto*& slot) {
            using Part = std::remove_reference_t<decltype(*slot)>;
            slot = dynamic_cast<Part*>(m_builder->FindComponent(name));
        });
        m_parts.wordList = dynamic_cast<CKvListExt*>(m_builder->FindComponent(u"WordList"));
        SetPdkMainPartsBlock(&m_parts);
    }

    // The settings table of the program folder (the build tree's unless another is given), then
    // the document with its options loaded (the set opened) as the application starts it.
    void OpenDocument(const std::string& programFolder = ProgramFolder())
    {
        const std::string exe = programFolder + "/Pandrik";
        DocConfigCreate(31, {}, Wide(exe));
        m_document = std::make_unique<CPdkDoc>();
        m_document->LoadSettings();
        // The sounds lie beside the dictionaries.
        DocConfigSet("DirWbx", 0, (programFolder + "/data/").c_str());
        m_document->LoadOptions(1, 0, 0, 0);
        // The table holds none of the program's own rows: the view option the program's
        // default gives for full-text results is set as it would be.
        m_document->SetViewOptions(m_document->GetViewOptions() | CPdkDoc::kViewFullTextResults);
    }

    // The sample skin, its parts bound, the document open.
    void StartSample()
    {
        ASSERT_EQ(LoadSkin(), 0);
        BindParts();
        ASSERT_TRUE(m_parts.mainFrame);
        OpenDocument();
        ASSERT_TRUE(m_document->IsOpen());
    }

    // The headword the document gives for an entry id.
    std::u16string Headword(EntryId id)
    {
        std::u16string text(512, u'\0');
        m_document->GetHeadword(text.data(), INT(text.size()), INT(id));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return text;
    }

    // The text of the word list's row.
    std::u16string RowText(INT row)
    {
        if (!m_parts.wordList || row < 0)
            return {};
        std::u16string text(512, u'\0');
        m_parts.wordList->GetItemText(row, text.data(), INT(text.size()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return text;
    }

    const testsupport::ScopedVariable m_sound {"PANDRIK_SOUND", "null"};
    testsupport::TempDir m_registry;
    std::unique_ptr<CKvDirMBXLoader> m_skinContainer;
    PdkMainParts m_parts;
    std::unique_ptr<CPdkDoc> m_document;
};

} // namespace pdkdoctest
