// The application's listeners of its components: the dictionary list kept in step with the
// search combo boxes, the set editor's language boxes, the trees' selections, and the fonts
// reloaded in the current face.

#include "app/actions/DictionarySets.h"
#include "app/shell/AppListeners.h"
#include "app/shell/PdkApp.h"
#include "app/models/CPdkListDataModel.h"
#include "app/models/tree_data.h"
#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/KvAlloc.h"
#include "engine/text/EngineText.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/graphics/CKvFont.h"
#include "tests/app/shell/IntegrationFixture.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace integtest {
namespace {

// The integration skin with the lists 1071 and 1072 and the set editor's list and language
// boxes beside the search combo box.
std::string ListenerSkin()
{
    std::string skin = IntegrationSkin();
    const std::string anchor = "</comboBox>\n";
    const std::size_t at = skin.find(anchor);
    skin.insert(at + anchor.size(),
        "    <listExt name=\"DictionaryList\" id=\"1071\" width=\"60\" height=\"22\"/>\n"
        "    <listExt name=\"OtherList\" id=\"1072\" width=\"60\" height=\"22\"/>\n"
        "    <listExt name=\"DictList\" id=\"900\" width=\"60\" height=\"22\"/>\n"
        "    <comboBox name=\"SourceCombo\" id=\"901\" width=\"60\" height=\"22\"/>\n"
        "    <comboBox name=\"TargetCombo\" id=\"902\" width=\"60\" height=\"22\"/>\n");
    return skin;
}

class AppListeners : public IntegrationTest {
protected:
    IntegrationApp& StartListening()
    {
        WriteSkinText(ListenerSkin());
        IntegrationApp& app = CreateIntegration();
        EXPECT_TRUE(Start());
        PumpWaitingMessages();
        return app;
    }
    template <class T> T* Named(const char16_t* name)
    {
        return dynamic_cast<T*>(m_app->FindComponent(name));
    }
    std::string Run(const char16_t* name)
    {
        CKvAction action(nullptr, name, nullptr, nullptr);
        BYTE context[8] = {};
        KvFree(m_app->RunAction(&action, context));
        return {};
    }
};

TEST_F(AppListeners, TheDictionaryListSelectsItsTextInTheSearchComboBoxesThatListIt)
{
    StartListening();
    auto* list = Named<CKvListExt>(u"DictionaryList");
    auto* other = Named<CKvListExt>(u"OtherList");
    CKvComboBox* combo = PdkBoundParts().dictCombo;
    ASSERT_TRUE(list && other && combo);
    list->SetModel(new CPdkListDataModel());
    other->SetModel(new CPdkListDataModel());
    for (const char16_t* text : {u"house", u"bank"}) {
        list->AddItem(text, nullptr, true);
        other->AddItem(text, nullptr, true);
    }
    for (const char16_t* text : {u"car", u"bank"})
        combo->AddItem(text, nullptr, true);
    combo->SetSelectedIndex(0, false);
    list->SetSelectedIndex(1, true);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(combo->GetSelectedIndex(), combo->FindString(u"bank"));
    // A text the combo box does not list leaves its selection.
    combo->SetSelectedIndex(0, false);
    list->SetSelectedIndex(0, true);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    // Another list keeps only its own selection.
    other->SetSelectedIndex(1, true);
    EXPECT_EQ(other->GetSelectedIndex(), 1);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    // Nothing was looked up on the way.
    EXPECT_TRUE(Lookups().empty());
}

// A language code chosen in the set editor goes into the selected set's 12-byte field as at most
// 11 bytes of engine text and the terminator, whatever the box holds.
TEST_F(AppListeners, ALanguageCodeFromTheSetEditorKeepsItsTerminator)
{
    StartListening();
    Run(u"InitDictSet");
    Run(u"AddNewDictSet");
    PdkDictionarySetsState* sets = pdkactions::DictionarySetsRecord();
    ASSERT_TRUE(sets && sets->list && sets->source && sets->target);
    const INT index = pdkactions::SetIndexOfItem(sets->list, sets->list->GetSelectedIndex());
    ASSERT_GE(index, 0);
    const SetSpec& set = *sets->sets[std::size_t(index)];
    struct Case {
        const char* what;
        CKvComboBox* box;
        const char16_t* text;
        std::string stored;
    };
    const Case cases[] = {
        {"a short code", sets->source, u"de", "de"},
        {"twelve letters", sets->source, u"abcdefghijkl", "abcdefghijk"},
        {"a long text", sets->target, u"abcdefghijklmnopqrstuvwxyz", "abcdefghijk"},
        {"the other box", sets->target, u"en", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.box->RemoveAllItems(true);
        c.box->AddItem(c.text, nullptr, false);
        c.box->SetSelectedIndex(0, true);
        const char* field = c.box == sets->source ? set.lang1 : set.lang2;
        EXPECT_EQ(field[kSetSpecLanguageSize - 1], 0);
        EXPECT_EQ(std::string(field), c.stored);
    }
    // Letters outside ASCII are escapes in engine text: none is cut in half.
    sets->source->RemoveAllItems(true);
    sets->source->AddItem(u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
        nullptr, false);
    sets->source->SetSelectedIndex(0, true);
    const std::string stored(set.lang1);
    EXPECT_LE(stored.size(), kSetSpecLanguageSize - 1);
    EXPECT_EQ(set.lang1[kSetSpecLanguageSize - 1], 0);
    std::array<char16_t, 32> wide {};
    TextToWide(stored.c_str(), wide.data(), wide.data() + wide.size(), 0);
    const std::u16string letters(wide.data());
    EXPECT_FALSE(letters.empty());
    EXPECT_EQ(letters.find_first_not_of(u'\u00e9'), std::u16string::npos);
}

TEST_F(AppListeners, ReloadedFontsTakeTheCurrentFace)
{
    IntegrationApp& app = StartListening();
    // New defaults reload the fonts at once.
    app.SetFontDefaults(u"DejaVu Serif", 12, -1, 700, -1, -1);
    CKvFont* current = app.GetNamedFont(u"current");
    ASSERT_TRUE(current);
    EXPECT_EQ(std::u16string(current->GetLogFont().lfFaceName), u"DejaVu Serif");
    // The skin's operation reaches the application's reload.
    app.CurrentFont().face = u"DejaVu Sans Mono";
    Run(u"UpdateFont");
    current = app.GetNamedFont(u"current");
    ASSERT_TRUE(current);
    EXPECT_EQ(std::u16string(current->GetLogFont().lfFaceName), u"DejaVu Sans Mono");
    EXPECT_EQ(current->GetLogFont().lfWeight, 700);
    CKvFont* edit = app.GetNamedFont(u"edit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(std::u16string(edit->GetLogFont().lfFaceName), u"DejaVu Sans Mono");
    EXPECT_EQ(edit->GetPointSize(), kCurrentEditPoints);
}

// The relations tree shows the entry of a selected item (the lists are idle); an item without an
// entry shows nothing.
class AppListenersOnSample : public IntegrationTest {
protected:
    void SetUp() override { StartOnSample(); }
};

TEST_F(AppListenersOnSample, TheRelationsTreeShowsTheSelectedEntry)
{
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    ASSERT_TRUE(document && document->IsOpen());
    CKvTree* tree = PdkBoundParts().relsTree;
    ASSERT_TRUE(tree);
    document->FindWord(u"house", 0, 0, 0);
    const std::uint32_t house = document->GetOptions().context.currentEntry;
    document->FindWord(u"bank", 0, 0, 0);
    ASSERT_NE(document->GetOptions().context.currentEntry, house);
    const KvTreeNode label = tree->InsertItem(kTreeNodeRoot, kTreeNodeLast, u"label", nullptr, 0);
    const KvTreeNode item
        = tree->InsertItem(kTreeNodeRoot, kTreeNodeLast, u"house", new tree_data(house, 0), 0);
    const std::uint32_t bank = document->GetOptions().context.currentEntry;
    tree->SelectItem(label, false);
    EXPECT_EQ(document->GetOptions().context.currentEntry, bank);
    tree->SelectItem(item, false);
    EXPECT_EQ(document->GetOptions().context.currentEntry, house);
}

// Escape typed in the main frame, outside the search field (the results tree, the word list,
// the entry: where the focus lands when a frame over it closes on that key), ends nothing: the
// program goes on with its main frame shown.
TEST_F(AppListenersOnSample, EscapeInTheMainFrameLeavesTheProgramRunning)
{
    const PdkMainParts& parts = PdkBoundParts();
    ASSERT_TRUE(parts.findTree && parts.wordList && parts.dictEntry && parts.dictEntry->GetBodyView());
    const HWND main = MainWindow();
    ASSERT_TRUE(main && IsWindowVisible(main));
    struct Case {
        const char* name;
        HWND window;
    };
    const Case cases[] = {
        {"results tree", parts.findTree->GetSafeHwnd()},
        {"word list", parts.wordList->GetSafeHwnd()},
        {"entry", parts.dictEntry->GetBodyView()->GetSafeHwnd()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.window);
        MSG message {};
        message.hwnd = c.window;
        message.message = WM_CHAR;
        message.wParam = VK_ESCAPE;
        message.lParam = 0x00010001;
        if (!m_app->PreTranslateMessage(&message))
            DispatchMessageW(&message);
        PumpWaitingMessages();
        EXPECT_TRUE(IsWindow(main) && IsWindowVisible(main));
        MSG quit {};
        EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    }
}

} // namespace
} // namespace integtest
