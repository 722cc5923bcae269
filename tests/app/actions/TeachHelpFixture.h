#pragma once
// The teacher, help and settings actions on the sample skin and the sample set, with a user
// folder of the test's own that holds two entry lists of sample words ("Kitchen": apple, bread,
// beer; "Body": arm, back, body, bone), made through the engine as the user's panels make them.
// Actions run by name with literal parameters, as a skin's script runs them; the clock is the
// headless backend's virtual one.

#include "app/actions/HelpNavigation.h"
#include "app/actions/HelpWindow.h"
#include "app/actions/SettingsFrames.h"
#include "app/actions/TeacherActions.h"
#include "app/models/tree_data.h"
#include "engine/dict/DictionarySet.h"
#include "engine/doc/SettingsTable.h"
#include "engine/doc/UserGroups.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/KvAlloc.h"
#include "platform/headless/Headless.h"
#include "tests/app/document/PdkDocFixture.h"
#include "tests/support/TempDir.h"
#include "toolkit/windows/CKvFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pdkdoctest {

class TeachHelpTest : public PdkDocTest {
protected:
    void SetUp() override
    {
        ResetAll();
        const std::pair<const WCHAR*, KvActionHandler> handlers[] = {
            {u"ShowTeach", &pdkactions::ShowTeach},
            {u"TeachNext", &pdkactions::TeachNext},
            {u"TeachPlay", &pdkactions::TeachPlay},
            {u"TeachPause", &pdkactions::TeachPause},
            {u"TeachStop", &pdkactions::TeachStop},
            {u"TeachEject", &pdkactions::TeachEject},
            {u"InitTeacOpt", &pdkactions::InitTeacOpt},
            {u"StartTeach", &pdkactions::StartTeach},
            {u"ShowFtx", &pdkactions::ShowFtx},
            {u"ExamYes", &pdkactions::ExamYes},
            {u"ExamNo", &pdkactions::ExamNo},
            {u"ExamShow", &pdkactions::ExamShow},
            {u"ExamTest", &pdkactions::ExamTest},
            {u"MyShowHelp", &pdkactions::MyShowHelp},
            {u"SetHelpMode", &pdkactions::SetHelpMode},
            {u"ShowTip", &pdkactions::ShowTip},
            {u"ShowNextTip", &pdkactions::ShowNextTip},
            {u"HideHelpTree", &pdkactions::HideHelpTree},
            {u"StepTree", &pdkactions::StepTree},
            {u"HelpHistory", &pdkactions::HelpHistory},
            {u"ShowSettings", &pdkactions::ShowSettings},
            {u"ShowAbout", &pdkactions::ShowAbout},
            {u"ShowSystInfo", &pdkactions::ShowSystInfo},
            {u"CopySystInfo", &pdkactions::CopySystInfo},
            {u"GetVersion", &pdkactions::GetVersion},
        };
        for (const auto& [name, handler] : handlers)
            m_script.RegisterAction(name, handler);
        ASSERT_EQ(LoadSkin(), 0);
        BindParts();
        ASSERT_TRUE(m_parts.mainFrame);
        OpenWithLessons();
    }

    void TearDown() override
    {
        headless::SetIdleHandler(nullptr);
        ResetAll();
        DictEngineConfig().flags = 0;
    }

    static void ResetAll()
    {
        pdkactions::ResetTeacherActions();
        pdkactions::ResetHelpWindow();
        pdkactions::ResetSettingsFrames();
    }

    // The document opened over the user folder (unless the settings name one), the two entry
    // lists recorded.
    void OpenWithLessons(bool ownUserFolder = true)
    {
        DictEngineConfig().flags = kConfigAddUserRelations | kConfigCreateUserFiles;
        const std::string exe = ProgramFolder() + "/Pandrik";
        DocConfigCreate(31, {}, Wide(exe));
        m_document = std::make_unique<CPdkDoc>();
        m_document->LoadSettings();
        DocConfigSet("DirWbx", 0, (ProgramFolder() + "/data/").c_str());
        if (ownUserFolder)
            DocConfigSet("DirUsr", 0, (m_user.Path() + "/").c_str());
        m_document->LoadOptions(1, 0, 0, 0);
        ASSERT_TRUE(m_document->IsOpen());
        if (!ownUserFolder)
            return;
        DictContext& context = m_document->GetOptions().context;
        for (const char16_t* word : {u"apple", u"bread", u"beer"})
            ASSERT_TRUE(UsrAddWord("Kitchen", context, kModeContextDirection, word));
        for (const char16_t* word : {u"arm", u"back", u"body", u"bone"})
            ASSERT_TRUE(UsrAddWord("Body", context, kModeContextDirection, word));
    }

    // A component by name, in the main frame or in a frame built later.
    template <class T> T* Find(const WCHAR* name)
    {
        if (T* found = dynamic_cast<T*>(m_script.FindComponent(name)))
            return found;
        return dynamic_cast<T*>(m_builder->FindComponent(name));
    }

    CKvTree* TeachTree() { return Find<CKvTree>(u"TeachTree"); }

    // The texts of a tree's top-level items.
    static std::vector<std::u16string> TopTexts(CKvTree* tree)
    {
        std::vector<std::u16string> texts;
        for (KvTreeNode item = tree->GetFirstChild(kTreeNodeRoot); item;
             item = tree->GetNextSibling(item)) {
            WCHAR text[256] = {};
            tree->GetItemText(item, text, 255);
            texts.emplace_back(text);
        }
        return texts;
    }

    // Selects the top-level items of the texts (the first one as the current item).
    static void SelectByText(CKvTree* tree, std::initializer_list<const char16_t*> texts)
    {
        tree->ClearSelection();
        bool first = true;
        for (const char16_t* wanted : texts)
            for (KvTreeNode item = tree->GetFirstChild(kTreeNodeRoot); item;
                 item = tree->GetNextSibling(item)) {
                WCHAR text[256] = {};
                tree->GetItemText(item, text, 255);
                if (std::u16string(text) == wanted) {
                    tree->SelectItem(item, !first);
                    first = false;
                }
            }
    }

    // The headword of the word the teacher shows (empty when none).
    std::u16string Shown() { return m_document->Teacher().shownWord ? Headword(m_document->Teacher().shownWord) : u""; }

    // The default entry window's text for the shown word.
    std::u16string EntryText(EntryId id)
    {
        std::u16string text(8192, u'\0');
        m_document->GetEntryText(text.data(), INT(text.size()), id, -1, 0);
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return text;
    }

    testsupport::TempDir m_user;
};

} // namespace pdkdoctest
