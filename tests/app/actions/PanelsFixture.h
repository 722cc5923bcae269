#pragma once
// The search panels' actions on the sample skin and the sample set: each subject's record
// installed as the application installs its own, the handlers registered by name, and the
// actions run with literal parameters as a skin's script runs them.

#include "app/actions/DictionaryList.h"
#include "app/actions/DictionarySets.h"
#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/MiniWindow.h"
#include "app/actions/TranslateActions.h"
#include "app/actions/UserDictionaryPanels.h"
#include "app/actions/ViewOptions.h"
#include "app/shell/ActionRegistry.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/KvAlloc.h"
#include "app/document/KelvorDocument.h"
#include "tests/app/document/PdkDocFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pdkdoctest {

using PanelParams = ActionParams;

class PanelsTest : public PdkDocTest {
protected:
    void SetUp() override
    {
        pdkactions::ResetTranslateActions();
        InstallRecords(true);
        for (const PdkActionRow& row : PdkApplicationActions())
            m_script.RegisterAction(row.name, row.handler);
        StartPanels();
    }

    // The skin (the sample one when none is given), its parts bound, the settings table with the
    // application's rows as the program makes it, the document open.
    void StartPanels(const std::string& skin = {})
    {
        ASSERT_EQ(LoadSkin(skin), 0);
        BindParts();
        ASSERT_TRUE(m_parts.mainFrame);
        const std::string exe = ProgramFolder() + "/Pandrik";
        DocConfigCreate(31, ApplicationSettingRows(), Wide(exe));
        m_document = std::make_unique<CPdkDoc>();
        m_document->LoadSettings();
        DocConfigSet("DirWbx", 0, (ProgramFolder() + "/data/").c_str());
        m_document->LoadOptions(1, 0, 0, 0);
        ASSERT_TRUE(m_document->IsOpen());
    }
    void TearDown() override
    {
        InstallRecords(false);
        pdkactions::ResetTranslateActions();
    }

    void InstallRecords(bool install)
    {
        if (!install)
            pdkactions::ResetTranslateActions();
        pdkactions::SetDictionaryListRecord(install ? &m_dictionaryList : nullptr);
        pdkactions::SetDictionarySetsRecord(install ? &m_dictionarySets : nullptr);
        pdkactions::SetMiniWindowRecord(install ? &m_miniWindow : nullptr);
        pdkactions::SetViewOptionsRecord(install ? &m_viewOptions : nullptr);
        pdkactions::SetKeyboardRecord(install ? &m_keyboard : nullptr);
        pdkactions::SetUserPanelsRecord(install ? &m_userPanels : nullptr);
    }

    static std::u16string Number(long long value)
    {
        const std::string text = std::to_string(value);
        return std::u16string(text.begin(), text.end());
    }

    PdkDictionaryListState m_dictionaryList;
    PdkDictionarySetsState m_dictionarySets;
    PdkMiniWindowState m_miniWindow;
    PdkViewOptionsState m_viewOptions;
    PdkKeyboardState m_keyboard;
    PdkUserPanelsState m_userPanels;
};

} // namespace pdkdoctest
