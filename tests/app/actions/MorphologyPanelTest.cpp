// The morphology panel on the sample skin and the sample morphologies: a word's forms as tab
// buttons and labels, pools that only grow, tab ids of their own range, and the form buffer freed
// on every path.

#include "engine/doc/LanguagePacks.h"
#include "engine/morph/MorphTables.h"
#include "tests/app/actions/SearchPanelsFixture.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/windows/CKvFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace pdkdoctest {
namespace {

using namespace pdkactions;

class MorphologyPanelTest : public SearchPanelsTest {
protected:
    void SetUp() override
    {
        RegisterSearchPanelActions();
        StartSample();
    }
};

using MorphologyPanel = MorphologyPanelTest;

TEST_F(MorphologyPanel, AWordsFormsFillTabsAndCellsAndThePoolsAreReused)
{
    m_document->FindWord(u"go", 0, 0, 0);
    Run(u"OnMorfShow");
    MorphologyPanelState& state = pdkactions::MorphologyPanel();
    ASSERT_TRUE(state.frame);
    EXPECT_TRUE(state.frame->IsVisible(false));
    EXPECT_GT(state.formCount, 0);
    EXPECT_GT(state.buttonsInUse, 0);
    EXPECT_GT(state.labelsInUse, 0);
    ASSERT_TRUE(state.table);
    EXPECT_EQ(state.table->textArea, state.textArea.get());
    // The first tab is selected; every button in use is shown with a text.
    EXPECT_TRUE(state.buttons.front()->IsSelected());
    const std::size_t buttons = state.buttons.size();
    const std::size_t labels = state.labels.size();
    // Reopening for another word reuses what was made: the pools never shrink.
    m_document->FindWord(u"mouse", 0, 0, 0);
    Run(u"OnMorfShow");
    EXPECT_GE(state.buttons.size(), buttons);
    EXPECT_GE(state.labels.size(), labels);
    Run(u"OnMorfShow");
    const std::size_t again = state.labels.size();
    Run(u"OnMorfShow");
    EXPECT_EQ(state.labels.size(), again);
    // Choosing another tab and a paradigm fills from the context; "MorfDone" frees the forms.
    Run(u"MTTab");
    Run(u"MTCombo");
    Run(u"MorfDone");
    EXPECT_FALSE(state.table);
    EXPECT_FALSE(state.textArea);
    Run(u"MTTab");
    Run(u"MTCombo");
    Run(u"MorfDone");
}

// The text a component shows.
template <class T> std::u16string ShownText(T* component)
{
    std::u16string text(256, u'\0');
    component->GetText(text.data(), INT(text.size()));
    return text.c_str();
}

// The sample tables name their tabs, rows and columns by number; the panel shows the names the
// language pack's morphology strings (morf-en.lng) give them, never the numbers.
TEST_F(MorphologyPanel, HeadingsShowTheLanguagePacksNamesNotTheirNumbers)
{
    struct Case {
        const char16_t* word;
        std::vector<std::u16string> tabs;
        std::vector<std::u16string> headings; // among the labels
    };
    const Case cases[] = {
        {u"go", {u"Verb"}, {u"Infinitive", u"Past participle"}},
        {u"house", {u"Noun"}, {u"Singular", u"Plural"}},
    };
    // The interface language as the program opens it.
    ASSERT_GE(DocOpenLanguage("pdk-??"), 0);
    struct Closer {
        ~Closer()
        {
            while (DocCurrentLanguage() >= 0)
                DocCloseLanguage();
        }
    } closer;
    MorphologyPanelState& state = pdkactions::MorphologyPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word)));
        m_document->FindWord(c.word, 0, 0, 0);
        Run(u"OnMorfShow");
        ASSERT_GT(state.buttonsInUse, 0);
        std::vector<std::u16string> tabs;
        for (INT i = 0; i < state.buttonsInUse; ++i)
            tabs.push_back(ShownText(state.buttons[std::size_t(i)]));
        EXPECT_EQ(tabs, c.tabs);
        // Every tab's table is words.
        std::set<std::u16string> labels;
        for (INT tab = 0; tab < state.buttonsInUse; ++tab) {
            FillMorphologyTable(tab);
            for (INT i = 0; i < state.labelsInUse; ++i) {
                const std::u16string text = ShownText(state.labels[std::size_t(i)]);
                EXPECT_FALSE(!text.empty()
                    && std::all_of(text.begin(), text.end(),
                        [](char16_t ch) { return (ch >= u'0' && ch <= u'9') || ch == u'#'; }))
                    << "label " << i << " of tab " << tab << " is a number";
                labels.insert(text);
            }
        }
        for (const std::u16string& heading : c.headings)
            EXPECT_EQ(labels.count(heading), 1u) << std::string(heading.begin(), heading.end());
    }
}

// Nothing of the table is cut off: every label in use and the paradigm chooser lie inside the
// panel, on every tab.
TEST_F(MorphologyPanel, TheTableAndItsChooserLieInsideThePanel)
{
    ASSERT_GE(DocOpenLanguage("pdk-??"), 0);
    struct Closer {
        ~Closer()
        {
            while (DocCurrentLanguage() >= 0)
                DocCloseLanguage();
        }
    } closer;
    MorphologyPanelState& state = pdkactions::MorphologyPanel();
    for (const char16_t* word : {u"go", u"house", u"big"}) {
        SCOPED_TRACE(std::string(word, word + std::char_traits<char16_t>::length(word)));
        m_document->FindWord(word, 0, 0, 0);
        Run(u"OnMorfShow");
        ASSERT_TRUE(state.frame);
        for (INT tab = 0; tab < std::max<INT>(state.buttonsInUse, 1); ++tab) {
            FillMorphologyTable(tab);
            RECT frame {};
            ASSERT_TRUE(GetWindowRect(state.frame->GetSafeHwnd(), &frame));
            std::vector<CKvContainer*> parts(state.labels.begin(), state.labels.begin() + state.labelsInUse);
            parts.push_back(Find<CKvContainer>(u"MorfCombo"));
            for (CKvContainer* part : parts) {
                RECT rect {};
                if (!part || !part->IsVisible(false) || !GetWindowRect(part->GetClientWindow(), &rect))
                    continue;
                EXPECT_LE(rect.right, frame.right) << "tab " << tab;
                EXPECT_LE(rect.bottom, frame.bottom) << "tab " << tab;
                EXPECT_GE(rect.left, frame.left) << "tab " << tab;
                EXPECT_GE(rect.top, frame.top) << "tab " << tab;
            }
        }
    }
}

// A tab of several paradigms shows one at a time: the one its chooser names, standing under the
// tab's title; choosing another in "MorfCombo" ("MTCombo") shows that one alone.
TEST_F(MorphologyPanel, TheChooserShowsTheGroupItNamesAlone)
{
    MorphologyPanelState& state = pdkactions::MorphologyPanel();
    // The shown labels' texts.
    auto shown = [&]() {
        std::multiset<std::u16string> texts;
        for (INT i = 0; i < state.labelsInUse; ++i)
            if (state.labels[std::size_t(i)]->IsVisible(false))
                texts.insert(ShownText(state.labels[std::size_t(i)]));
        return texts;
    };
    bool tried = false;
    for (const char16_t* word : {u"go", u"be", u"big", u"house", u"gehen", u"Haus", u"good"}) {
        SCOPED_TRACE(std::string(word, word + std::char_traits<char16_t>::length(word)));
        m_document->FindWord(word, 0, 0, 0);
        Run(u"OnMorfShow");
        auto* combo = Find<CKvComboBox>(u"MorfCombo");
        if (!state.table || !combo)
            continue;
        for (INT tab = 0; tab < state.buttonsInUse; ++tab) {
            FillMorphologyTable(tab);
            const std::size_t groups = state.table->tabs[std::size_t(tab)].groups.size();
            if (groups < 2)
                continue;
            tried = true;
            ASSERT_TRUE(combo->IsVisible(false));
            ASSERT_EQ(combo->GetItemCount(), INT(groups));
            EXPECT_EQ(combo->GetSelectedIndex(), 0);
            const std::multiset<std::u16string> first = shown();
            EXPECT_FALSE(first.empty());
            std::vector<std::multiset<std::u16string>> each {first};
            for (INT group = 1; group < INT(groups); ++group) {
                combo->SelectItem(group);
                ASSERT_EQ(combo->GetSelectedIndex(), group);
                Run(u"MTCombo");
                each.push_back(shown());
                EXPECT_FALSE(each.back().empty());
            }
            // No group's view holds every group's labels: each shows its own.
            std::multiset<std::u16string> all;
            for (const auto& texts : each)
                all.insert(texts.begin(), texts.end());
            for (const auto& texts : each)
                EXPECT_LT(texts.size(), all.size());
            // Back to the first: as it was.
            combo->SelectItem(0);
            Run(u"MTCombo");
            EXPECT_EQ(shown(), first);
        }
    }
    EXPECT_TRUE(tried) << "no sample word has a tab of several paradigms";
}

TEST_F(MorphologyPanel, AWordWithoutFormsLeavesThePanelEmpty)
{
    ASSERT_TRUE(m_builder->BuildFrame(u"MorfTab"));
    EXPECT_EQ(QueryMorphology(u"zzxqv"), 0);
    MorphologyPanelState& state = pdkactions::MorphologyPanel();
    EXPECT_EQ(state.buttonsInUse, 0);
    EXPECT_EQ(state.labelsInUse, 0);
    auto* row = Find<CKvContainer>(u"MTButs");
    ASSERT_TRUE(row);
    INT width = 0;
    INT height = 0;
    row->GetSizeBXY(&width, &height);
    EXPECT_EQ(height, kMorphButtonRowEmpty);
    // Its context stays until "MorfDone" or the next query frees it.
    Run(u"MorfDone");
    EXPECT_FALSE(state.table);
}

TEST_F(MorphologyPanel, TabButtonsTakeIdsTheApplicationNeverReactsTo)
{
    ASSERT_TRUE(m_builder->BuildFrame(u"MorfTab"));
    MorphologyPanelState& state = pdkactions::MorphologyPanel();
    const MorfCallbacks callbacks = MorphologyPanelCallbacks();
    ASSERT_TRUE(callbacks.tabLabel);
    for (int i = 0; i < 40; ++i)
        callbacks.tabLabel(("tab" + std::to_string(i)).c_str(), &state);
    ASSERT_EQ(state.buttons.size(), 40u);
    const std::set<INT> reserved {5, 6, 106, 107, 501, 502, 503, 1023, 1071, 1072, 1073, 1201, 3232};
    std::set<INT> ids;
    for (CKvCheckBox* button : state.buttons) {
        EXPECT_EQ(reserved.count(button->GetId()), 0u) << button->GetId();
        ids.insert(button->GetId());
    }
    EXPECT_EQ(ids.size(), 40u) << "each tab its own id";
    // Beyond the range, tabs are left out and counted.
    state.buttonsInUse = kMorphTabIdCount;
    callbacks.tabLabel("one too many", &state);
    EXPECT_EQ(state.tabsRefused, 1);
    EXPECT_EQ(state.buttons.size(), 40u);
}

} // namespace
} // namespace pdkdoctest
