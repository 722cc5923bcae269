/*
 * Sets up tests of the find, options, morphology and translate actions. Registration resets the
 * action modules and binds each handler to its script name; the start method then loads the skin
 * and opens a document over the sample data. Neither is called from here, so a test calls both
 * itself, and afterwards reads the panels' controls through the lookup helpers.
 */
#pragma once
// The search panels' actions on the sample skin and the sample set, run by name with literal
// parameters as a skin's script runs them.

#include "app/actions/FindFrames.h"
#include "app/actions/MorphologyPanel.h"
#include "app/actions/SearchOptions.h"
#include "app/actions/TranslateActions.h"
#include "app/document/Histories.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/KvAlloc.h"
#include "tests/app/document/PdkDocFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pdkdoctest {

class SearchPanelsTest : public PdkDocTest {
protected:
    void RegisterSearchPanelActions()
    {
        // The resets come first, so that a test does not begin with what an earlier one in the
        // same process left in these modules.
        pdkactions::ResetTranslateActions();
        pdkactions::ResetFindFrames();
        pdkactions::ResetMorphologyPanel();
        const std::pair<const WCHAR*, KvActionHandler> handlers[] = {
            {u"ShowEntrFind", &pdkactions::ShowEntrFind},
            {u"ShowEntrFindAdv", &pdkactions::ShowEntrFindAdv},
            {u"InitRelsOpt", &pdkactions::InitRelsOpt},
            {u"ApplyRelsOpt", &pdkactions::ApplyRelsOpt},
            {u"InitFtxiOpt", &pdkactions::InitFtxiOpt},
            {u"ApplyFtxiOpt", &pdkactions::ApplyFtxiOpt},
            {u"InitFindOpt", &pdkactions::InitFindOpt},
            {u"DoneFindOpt", &pdkactions::DoneFindOpt},
            {u"ApplyFindOpt", &pdkactions::ApplyFindOpt},
            {u"InitFindAdvOpt", &pdkactions::InitFindAdvOpt},
            {u"AdvanceSearch", &pdkactions::AdvanceSearch},
            {u"OnMorfShow", &pdkactions::OnMorfShow},
            {u"MTTab", &pdkactions::MTTab},
            {u"MTCombo", &pdkactions::MTCombo},
            {u"MorfDone", &pdkactions::MorfDone},
            {u"MyTranslate", &pdkactions::MyTranslate},
        };
        for (const auto& [name, handler] : handlers)
            m_script.RegisterAction(name, handler);
    }

    // Runs before the base class is destroyed, so the modules are reset while the fixture's
    // inherited members still exist.
    ~SearchPanelsTest() override
    {
        pdkactions::ResetFindFrames();
        pdkactions::ResetMorphologyPanel();
        pdkactions::ResetTranslateActions();
    }

    // The sample skin and set, with the application's own settings rows in the table (the
    // histories of the advanced find among them).
    void StartSampleWithApplicationRows()
    {
        // A failed ASSERT leaves only this method, not the calling test, which goes on unless it
        // checks HasFatalFailure().
        ASSERT_EQ(LoadSkin(), 0);
        BindParts();
        const std::string exe = ProgramFolder() + "/Pandrik";
        DocConfigCreate(31, ApplicationSettingRows(), Wide(exe));
        m_document = std::make_unique<CPdkDoc>();
        m_document->LoadSettings();
        // Set after LoadSettings, so that a loaded folder cannot replace it, and before
        // LoadOptions, after which the document must be open.
        DocConfigSet("DirWbx", 0, (ProgramFolder() + "/data/").c_str());
        m_document->LoadOptions(1, 0, 0, 0);
        ASSERT_TRUE(m_document->IsOpen());
    }

    // Gives null when the named component is not a T, so check the result before using it.
    template <class T> T* Find(const WCHAR* name)
    {
        return dynamic_cast<T*>(m_builder->FindComponent(name));
    }

    std::vector<std::u16string> History(CKvComboBox* combo)
    {
        std::vector<std::u16string> items;
        CollectComboItems(items, combo);
        return items;
    }
};

} // namespace pdkdoctest
