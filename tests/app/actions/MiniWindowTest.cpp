// The mini window, the quick view, the stored window rectangles and the view and automatic
// options, on the sample skin and the sample set.

#include "engine/doc/SettingsTable.h"
#include "platform/gdi/SystemMetrics.h"
#include "app/actions/PanelSupport.h"
#include "tests/app/actions/PanelsFixture.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/windows/CKvFrame.h"
#include "entryview/record/CKvBaseEntry.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "entryview/window/CKvEntryWnd.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "platform/headless/Headless.h"
#include "tests/app/shell/IntegrationFixture.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace pdkdoctest {
namespace {

// The application's side as a recording fake.
struct HostRecord {
    int hookInstalls = 0;
    int hookRemovals = 0;
    bool hookInstalled = false;
    bool hookWorks = true;
    int clipboardJoins = 0;
    int clipboardLeaves = 0;
    CKvFrame* mini = nullptr;
    bool miniActive = false;
};
HostRecord g_host;

bool FakeHook(bool install)
{
    if (!install) {
        ++g_host.hookRemovals;
        g_host.hookInstalled = false;
        return true;
    }
    ++g_host.hookInstalls;
    g_host.hookInstalled = g_host.hookWorks;
    return g_host.hookWorks;
}
bool FakeHookInstalled()
{
    return g_host.hookInstalled;
}
bool FakeClipboard(bool join)
{
    ++(join ? g_host.clipboardJoins : g_host.clipboardLeaves);
    return true;
}
void FakeMini(CKvFrame* mini, bool active)
{
    g_host.mini = mini;
    g_host.miniActive = active;
}
constexpr PdkPanelHost kFakeHost {&FakeHook, &FakeHookInstalled, &FakeClipboard, &FakeMini};

class MiniWindow : public PanelsTest {
protected:
    void SetUp() override
    {
        g_host = HostRecord {};
        pdkactions::SetPanelHost(&kFakeHost);
        PanelsTest::SetUp();
        m_parts.mainFrame->SetVisible(true, true, false);
    }
    void TearDown() override
    {
        pdkactions::SetPanelHost(nullptr);
        PanelsTest::TearDown();
    }
    static RECT WindowRect(CKvFrame* frame)
    {
        RECT rect {};
        GetWindowRect(frame->GetSafeHwnd(), &rect);
        return rect;
    }
};

TEST(MiniWindowRects, AStoredRectangleIsUsedOnlyWholeAndOnAMonitor)
{
    struct Case {
        const char* text;
        bool used;
    };
    const Case cases[] = {
        {"10,10,400,300", true},
        {"10, 20, 300, 240", true},
        {"0,0,1,1", true},
        {"-5,10,400,300", false}, // negative
        {"400,10,10,300", false}, // reversed
        {"10,300,400,10", false},
        {"1,2,3", false}, // fewer than four numbers
        {"a,b,c,d", false},
        {"10,10,400,300x", false},
        {"0,0,99999,99999", false}, // beyond 32,767
        {"30000,30000,30100,30100", false}, // on no monitor
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        const auto rect = pdkactions::StoredWindowRect(c.text);
        EXPECT_EQ(rect.has_value(), c.used);
    }
    const auto rect = pdkactions::StoredWindowRect("10,20,400,300");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->left, 10);
    EXPECT_EQ(rect->top, 20);
    EXPECT_EQ(rect->right, 400);
    EXPECT_EQ(rect->bottom, 300);
}

TEST(MiniWindowQuickView, TheSizeFollowsTheEntrysLines)
{
    const std::u16string lineBreak = u"\x7Fn";
    EXPECT_EQ(pdkactions::QuickViewSize(std::u16string(20, u'a')).cx, 200);
    EXPECT_EQ(pdkactions::QuickViewSize(std::u16string(20, u'a')).cy, 150);
    EXPECT_EQ(pdkactions::QuickViewSize(std::u16string(40, u'a')).cx, 240);
    EXPECT_EQ(pdkactions::QuickViewSize(std::u16string(58, u'a')).cx, 348);
    EXPECT_EQ(pdkactions::QuickViewSize(std::u16string(59, u'a')).cx, 380);
    std::u16string lines;
    for (int i = 0; i < 10; ++i)
        lines += u"word" + lineBreak;
    EXPECT_EQ(pdkactions::QuickViewSize(lines).cy, 120); // ten lines
    // Every 50 characters of a line count one more line.
    EXPECT_EQ(pdkactions::QuickViewSize(std::u16string(499, u'a') + lineBreak + lines).cy, 240);
    std::u16string many;
    for (int i = 0; i < 40; ++i)
        many += u"w" + lineBreak;
    EXPECT_EQ(pdkactions::QuickViewSize(many).cy, 350);
    EXPECT_EQ(pdkactions::QuickViewSize(u"").cx, 200);
}

TEST_F(MiniWindow, SwitchingMovesTheHistoryAndTheEntryAndBack)
{
    m_parts.dictCombo->AddItem(u"first", nullptr, false);
    m_parts.dictCombo->AddItem(u"second", nullptr, false);
    Run(u"MyTranslate", {{u"word", u"house"}});
    Run(u"Switch2Easy", {{u"easy", u"true"}});
    ASSERT_TRUE(m_miniWindow.miniFrame);
    EXPECT_TRUE(m_miniWindow.mini);
    EXPECT_TRUE(m_miniWindow.miniFrame->IsVisible(false));
    EXPECT_FALSE(m_parts.mainFrame->IsVisible(false));
    // On screen: its top-right corner at the screen's when no rectangle was stored.
    const RECT rect = WindowRect(m_miniWindow.miniFrame);
    EXPECT_GT(rect.right - rect.left, 0);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.top, 0);
    EXPECT_TRUE(DocConfigGet("WinMini", 0) && *DocConfigGet("WinMini", 0));
    ASSERT_TRUE(m_miniWindow.easyCombo);
    EXPECT_EQ(m_miniWindow.easyCombo->GetItemCount(), 2);
    ASSERT_TRUE(m_miniWindow.easyEntry);
    EXPECT_NE(m_miniWindow.easyEntry->GetEntryIndex(), 0u);
    EXPECT_EQ(m_miniWindow.easyEntry->GetEntryIndex(), m_parts.dictEntry->GetEntryIndex());
    EXPECT_EQ(g_host.mini, m_miniWindow.miniFrame);
    EXPECT_TRUE(g_host.miniActive);
    EXPECT_EQ(g_host.hookInstalls, 1);
    // A word typed in the mini window is in the main search field after the switch back.
    m_miniWindow.easyCombo->SetText(u"garden", false);
    Run(u"Switch2Easy", {{u"easy", u"false"}});
    std::u16string text(64, u'\0');
    m_parts.dictCombo->GetText(text.data(), INT(text.size()));
    EXPECT_EQ(std::u16string(text.c_str()), u"garden");
    EXPECT_FALSE(m_miniWindow.mini);
    EXPECT_FALSE(m_miniWindow.miniFrame->IsVisible(false));
    EXPECT_TRUE(m_parts.mainFrame->IsVisible(false));
    EXPECT_EQ(g_host.hookRemovals, 1); // "EasyGet" is off
    EXPECT_EQ(m_parts.dictCombo->GetItemCount(), 2);
}

// The rows of the mini window's index list in row order (the template left out), and the texts
// of the visible ones.
std::vector<CKvCheckBox*> IndexRows(CKvContainer* list)
{
    auto* first = pdkpanels::ByName<CKvCheckBox>(u"IndexItem");
    std::vector<CKvCheckBox*> rows;
    for (CKvContainer* child = list ? list->GetFirstChild() : nullptr; child; child = child->GetNextSibling(false))
        if (auto* row = dynamic_cast<CKvCheckBox*>(child); row && row != first)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end(), [](CKvCheckBox* a, CKvCheckBox* b) { return a->GetId() < b->GetId(); });
    return rows;
}
std::vector<std::u16string> ShownRows(CKvContainer* list)
{
    std::vector<std::u16string> texts;
    for (CKvCheckBox* row : IndexRows(list)) {
        if (!row->IsVisible(false))
            continue;
        std::u16string text(256, u'\0');
        row->GetText(text.data(), INT(text.size()));
        texts.push_back(text.c_str());
    }
    return texts;
}

TEST_F(MiniWindow, TheIndexListFollowsTheSearchesAndARowShowsItsEntry)
{
    // The two entries of "bank" before the switch: the list starts with them.
    Run(u"MyTranslate", {{u"word", u"bank"}});
    const std::vector<std::uint32_t> banks = m_document->GetOptions().context.results;
    ASSERT_GE(banks.size(), 2u);
    Run(u"Switch2Easy", {{u"easy", u"true"}});
    CKvContainer* list = m_miniWindow.indexList;
    ASSERT_TRUE(list && m_miniWindow.easyEntry);
    EXPECT_TRUE(list->IsVisible(true));
    std::vector<std::u16string> shown = ShownRows(list);
    ASSERT_EQ(shown.size(), banks.size());
    for (const std::u16string& text : shown) { // the entry's list line, "bank" or "Bank", plain
        EXPECT_NE(text.find(u"ank"), std::u16string::npos) << toolkittest::Narrow(text.c_str());
        EXPECT_EQ(text.find_first_of(u"\x02\x05\x7F="), std::u16string::npos) << "no mark-up shows";
    }
    // A row chosen: its entry in the mini window's entry window.
    std::vector<CKvCheckBox*> rows = IndexRows(list);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->IsSelected()); // the first row is the shown entry's
    rows[1]->SetSelected(true, true);
    EXPECT_EQ(m_miniWindow.easyEntry->GetEntryIndex(), banks[1]);
    EXPECT_FALSE(rows[0]->IsSelected());
    rows[0]->SetSelected(true, true);
    EXPECT_EQ(m_miniWindow.easyEntry->GetEntryIndex(), banks[0]);
    // The arrow steps to the next row: the first goes out of sight, the second shows its entry;
    // after a shorter list and a longer one again it steps from the first row again.
    Run(u"ShowItem", {{u"next", u"true"}});
    EXPECT_FALSE(rows[0]->IsVisible(false));
    EXPECT_TRUE(rows[1]->IsVisible(false));
    EXPECT_EQ(m_miniWindow.easyEntry->GetEntryIndex(), banks[1]);
    Run(u"MyTranslate", {{u"word", u"house"}});
    Run(u"MyTranslate", {{u"word", u"bank"}});
    Run(u"ShowItem", {{u"next", u"true"}});
    EXPECT_FALSE(rows[0]->IsVisible(false));
    EXPECT_TRUE(rows[1]->IsVisible(false) && rows[2]->IsVisible(false));
    EXPECT_EQ(m_miniWindow.easyEntry->GetEntryIndex(), banks[1]);
    Run(u"ShowItem", {{u"next", u"false"}});
    EXPECT_TRUE(rows[0]->IsVisible(false));
    EXPECT_EQ(m_miniWindow.easyEntry->GetEntryIndex(), banks[0]);
    // A search typed in the mini window refills the list: one row now, the others hidden.
    Run(u"MyTranslate", {{u"word", u"river"}});
    shown = ShownRows(list);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(u"river"), std::u16string::npos);
    EXPECT_NE(m_miniWindow.easyEntry->GetEntryIndex(), 0u);
    // Back in the main frame the results tree has the searches again, the list keeps still.
    Run(u"Switch2Easy", {{u"easy", u"false"}});
    EXPECT_EQ(m_parts.indexMode, 0);
    Run(u"MyTranslate", {{u"word", u"house"}});
    shown = ShownRows(list);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(u"river"), std::u16string::npos);
}

TEST_F(MiniWindow, SavingAndRestoringTheRectanglesIsAnExactRoundTrip)
{
    Run(u"Switch2Easy", {{u"easy", u"true"}});
    ASSERT_TRUE(m_miniWindow.miniFrame);
    SetWindowPos(m_miniWindow.miniFrame->GetSafeHwnd(), nullptr, 100, 120, 310, 250,
        SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(m_parts.mainFrame->GetSafeHwnd(), nullptr, 40, 30, 700, 500,
        SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT mini = WindowRect(m_miniWindow.miniFrame);
    const RECT main = WindowRect(m_parts.mainFrame);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        pdkactions::SaveWindowRects();
        // Moved away, then put back from what was stored.
        SetWindowPos(m_miniWindow.miniFrame->GetSafeHwnd(), nullptr, 0, 0, 50, 50, SWP_NOZORDER);
        SetWindowPos(m_parts.mainFrame->GetSafeHwnd(), nullptr, 0, 0, 60, 60, SWP_NOZORDER);
        EXPECT_TRUE(pdkactions::RestoreFrameRect(m_miniWindow.miniFrame, "WinMini", true));
        EXPECT_TRUE(pdkactions::RestoreFrameRect(m_parts.mainFrame, "WinStnd", false));
        const RECT miniAgain = WindowRect(m_miniWindow.miniFrame);
        const RECT mainAgain = WindowRect(m_parts.mainFrame);
        EXPECT_EQ(miniAgain.right - miniAgain.left, mini.right - mini.left);
        EXPECT_EQ(miniAgain.bottom - miniAgain.top, mini.bottom - mini.top);
        EXPECT_EQ(miniAgain.left, mini.left);
        EXPECT_EQ(mainAgain.left, main.left);
        EXPECT_EQ(mainAgain.bottom, main.bottom);
    }
    // A value that is not usable centres the frame instead.
    DocConfigSet("WinMini", 0, "400,10,10,300");
    EXPECT_FALSE(pdkactions::RestoreFrameRect(m_miniWindow.miniFrame, "WinMini", true));
}

TEST_F(MiniWindow, TheQuickViewShowsTheCurrentEntrySizedToIt)
{
    Run(u"MyTranslate", {{u"word", u"house"}});
    m_document->SetViewOptions(m_document->GetViewOptions() | pdkactions::kViewResMini);
    ASSERT_NE(m_parts.dictEntry->GetEntryIndex(), 0u);
    Run(u"ViewMini");
    ASSERT_TRUE(m_miniWindow.quickFrame);
    ASSERT_TRUE(m_miniWindow.quickEntry);
    EXPECT_TRUE(m_miniWindow.quickFrame->IsVisible(false));
    EXPECT_GT(m_miniWindow.quickEntry->GetTextBufferLength(), 0);
    const RECT rect = WindowRect(m_miniWindow.quickFrame);
    const SIZE size = pdkactions::QuickViewSize(std::u16string_view(
        m_miniWindow.quickEntry->GetTextBuffer(),
        std::size_t(m_miniWindow.quickEntry->GetTextBufferLength())));
    EXPECT_EQ(rect.right - rect.left, size.cx);
    EXPECT_EQ(rect.bottom - rect.top, size.cy);
}

TEST_F(MiniWindow, ViewOptionsAnswerTheLastParameterGiven)
{
    m_document->SetViewOptions(0);
    Run(u"SetOptView", {{u"ResMini", u"1"}, {u"TipDay", u"1"}, {u"HelpList", u"0"}});
    EXPECT_EQ(m_document->GetViewOptions(), pdkactions::kViewResMini | pdkactions::kViewTipDay);
    EXPECT_EQ(Run(u"GetOptView", {{u"ResMini", u"1"}, {u"TipDay", u"1"}}), "1");
    EXPECT_EQ(Run(u"GetOptView", {{u"TipDay", u"1"}, {u"OnTop", u"1"}}), "1");
    EXPECT_EQ(Run(u"GetOptView", {{u"ResNavi", u"1"}}), "0");
    EXPECT_EQ(Run(u"GetOptView"), "");
    Run(u"SetOptView", {{u"OnTop", u"1"}});
    EXPECT_TRUE(m_parts.mainFrame->IsOnTop());
    Run(u"SetOptView", {{u"OnTop", u"0"}});
    EXPECT_FALSE(m_parts.mainFrame->IsOnTop());

    m_document->SetAutoOptions(0);
    Run(u"SetOptAuto", {{u"AutoPlay", u"1"}});
    EXPECT_EQ(Run(u"GetOptAuto", {{u"AutoPlay", u"1"}, {u"AutoGet", u"1"}}), "0");
    EXPECT_EQ(Run(u"GetOptAuto", {{u"AutoGet", u"1"}, {u"AutoPlay", u"1"}}), "0"); // order fixed
    EXPECT_EQ(Run(u"GetOptAuto", {{u"AutoPlay", u"1"}}), "1");
    EXPECT_EQ(Run(u"GetOptAuto"), "");
}

TEST_F(MiniWindow, TheClipboardChainIsJoinedOnceAndTheHookUsesTheMainWindow)
{
    m_document->SetAutoOptions(0);
    Run(u"SetOptAuto", {{u"AutoGet", u"1"}});
    Run(u"SetOptAuto", {{u"AutoGet", u"1"}});
    EXPECT_EQ(g_host.clipboardJoins, 1);
    Run(u"SetOptAuto", {{u"AutoGet", u"0"}});
    Run(u"SetOptAuto", {{u"AutoGet", u"0"}});
    EXPECT_EQ(g_host.clipboardLeaves, 1);
    EXPECT_EQ(Run(u"GetOptAuto", {{u"AutoGet", u"1"}}), "0");
    // "EasyGet" before the mini window exists: installed all the same (with the main window,
    // which the application's side takes).
    EXPECT_FALSE(m_miniWindow.miniFrame);
    Run(u"SetOptAuto", {{u"EasyGet", u"1"}});
    EXPECT_EQ(g_host.hookInstalls, 1);
    EXPECT_EQ(Run(u"GetOptAuto", {{u"EasyGet", u"1"}}), "1");
    Run(u"SetOptAuto", {{u"EasyGet", u"0"}});
    EXPECT_EQ(g_host.hookRemovals, 1);
    // A hook that cannot be installed leaves the option off and is told once.
    g_host.hookWorks = false;
    Run(u"SetOptAuto", {{u"EasyGet", u"1"}});
    Run(u"SetOptAuto", {{u"EasyGet", u"1"}});
    EXPECT_EQ(Run(u"GetOptAuto", {{u"EasyGet", u"1"}}), "0");
    EXPECT_TRUE(m_viewOptions.hookFailureTold);
}

// The mini window's "More" drops the appendix list under itself as the main frame's does; a
// switch of window closes the lists dropped down in the window that goes away and releases their
// buttons.
TEST_F(MiniWindow, ItsMoreButtonDropsTheAppendixListAndASwitchClosesTheLists)
{
    ASSERT_TRUE(m_document->GetDisplayFlags() & pdkactions::kGrammarBit);
    Run(u"Switch2Easy", {{u"easy", u"true"}});
    ASSERT_TRUE(m_miniWindow.mini);
    auto* more = pdkpanels::ByName<CKvToggleButton>(u"EasyAppe");
    ASSERT_TRUE(more);
    EXPECT_EQ(more->GetFrame(), static_cast<CKvContainer*>(m_miniWindow.miniFrame));
    EXPECT_TRUE(more->IsVisible(false));
    // As a click on the button does.
    more->SetSelected(true, true);
    auto* list = pdkpanels::ByName<CKvFrame>(u"AppeListFrame");
    auto* gram = pdkpanels::ByName<CKvToggleButton>(u"Gram");
    ASSERT_TRUE(list && gram);
    EXPECT_TRUE(list->IsVisible(false));
    RECT anchor {};
    RECT placed {};
    ASSERT_TRUE(pdkpanels::ScreenRect(more, &anchor));
    ASSERT_TRUE(GetWindowRect(list->GetSafeHwnd(), &placed));
    EXPECT_EQ(placed.top, anchor.bottom - 3);
    // The mini window sits in the screen's top right corner: the list is moved left as far as
    // it must to be seen whole, no farther.
    EXPECT_EQ(placed.right, std::min<LONG>(anchor.left - 3 + (placed.right - placed.left),
                                GetSystemMetrics(SM_CXSCREEN)));
    // Its item chosen: the grammar, the list closed, the button up.
    SendMessageW(gram->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(gram->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(m_document->IsGrammarMode());
    EXPECT_FALSE(list->IsVisible(false));
    EXPECT_FALSE(more->IsSelected());

    // Both lists open in the mini window, then back to the main frame: neither stays on screen
    // without its window, and no button of either frame stays down.
    more->SetSelected(true, true);
    auto* sets = pdkpanels::ByName<CKvToggleButton>(u"EasyDicts");
    ASSERT_TRUE(sets);
    sets->SetSelected(true, true);
    ASSERT_TRUE(m_dictionaryList.setsFrame);
    EXPECT_TRUE(m_dictionaryList.setsFrame->IsVisible(false));
    EXPECT_TRUE(list->IsVisible(false));
    Run(u"Switch2Easy", {{u"easy", u"false"}});
    EXPECT_FALSE(list->IsVisible(false));
    EXPECT_FALSE(m_dictionaryList.setsFrame->IsVisible(false));
    for (const char16_t* name : {u"Appe", u"EasyAppe", u"Dicts", u"EasyDicts"}) {
        SCOPED_TRACE(toolkittest::Narrow(name));
        auto* button = pdkpanels::ByName<CKvToggleButton>(name);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->IsSelected());
    }
    // The main frame's button drops the list under itself again.
    auto* appe = pdkpanels::ByName<CKvToggleButton>(u"Appe");
    appe->SetSelected(true, true);
    EXPECT_TRUE(list->IsVisible(false));
    ASSERT_TRUE(pdkpanels::ScreenRect(appe, &anchor));
    ASSERT_TRUE(GetWindowRect(list->GetSafeHwnd(), &placed));
    EXPECT_EQ(placed.left, anchor.left - 3);
    // Closing the lists builds nothing that was not built.
    pdkactions::ClosePopupLists();
    EXPECT_FALSE(list->IsVisible(false));
    EXPECT_FALSE(appe->IsSelected());
}

// Alt and the left button over the main entry window, in the program as it ships: the quick
// view opens beside the pointer with the entry of the word clicked, while the main window keeps
// its entry; without Alt nothing opens. The capture ends with the button both ways.
class MiniWindowQuickViewClick : public integtest::IntegrationTest {
protected:
    static std::u16string TextOf(CKvBaseEntryWnd* window)
    {
        return window ? std::u16string(window->GetTextBuffer(), std::size_t(std::max(window->GetTextBufferLength(), 0)))
                      : std::u16string();
    }
    // A client point of the view where its entry shows the word; nullopt when it shows none.
    static std::optional<POINT> PointOfWord(CKvBaseEntryView* view, std::u16string_view wanted)
    {
        CKvBaseEntry* record = view->GetEntryObject(0);
        RECT client {};
        if (!record || !GetClientRect(view->GetSafeHwnd(), &client))
            return std::nullopt;
        std::array<WCHAR, CKvBaseEntryView::kWordUnits + 1> word {};
        for (INT y = 2; y < client.bottom; y += 2)
            for (INT x = 2; x < client.right; x += 3) {
                word.fill(0);
                if (record->HitTest(x + view->GetScrollX(), y + view->GetScrollY(), word.data())
                    && wanted == word.data())
                    return POINT {x, y};
            }
        return std::nullopt;
    }
    // The left button pressed and let go at the point of the view, the view holding the capture
    // in between as a drag selection does; Alt held or not.
    static void ClickWithCapture(CKvBaseEntryView* view, POINT client, bool alt)
    {
        POINT screen = client;
        ClientToScreen(view->GetSafeHwnd(), &screen);
        if (alt)
            headless::Key(VK_MENU, true);
        headless::MoveMouse(screen);
        headless::Press(headless::Left, true, screen);
        headless::RunUntilIdle();
        SetCapture(view->GetSafeHwnd());
        headless::Press(headless::Left, false, screen);
        headless::RunUntilIdle();
        if (alt)
            headless::Key(VK_MENU, false);
        headless::RunUntilIdle();
    }
};

TEST_F(MiniWindowQuickViewClick, AltAndTheLeftButtonOpenTheQuickViewForTheWordUnderThePointer)
{
    StartOnSample();
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    PdkMiniWindowState* state = pdkactions::MiniWindowRecord();
    CKvBaseEntryWnd* main = PdkBoundParts().dictEntry;
    ASSERT_TRUE(document && document->IsOpen() && state && main && main->GetBodyView());
    // The sense of "bank" that speaks of a river.
    document->FindWord(u"bank", 0, 0, 0);
    const std::vector<std::uint32_t> banks = document->GetOptions().context.results;
    for (const std::uint32_t id : banks) {
        if (TextOf(main).find(u"river") != std::u16string::npos)
            break;
        document->ShowEntry(id, 0, CPdkDoc::kShowIndex, main);
    }
    ASSERT_NE(TextOf(main).find(u"river"), std::u16string::npos);
    UpdateWindow(PdkBoundParts().mainFrame->GetSafeHwnd());
    PumpWaitingMessages();
    CKvBaseEntryView* view = main->GetBodyView();
    const std::optional<POINT> river = PointOfWord(view, u"river");
    ASSERT_TRUE(river) << "the entry shows the word";
    const std::u16string mainText = TextOf(main);
    const EntryId current = document->GetOptions().context.currentEntry;

    // Without Alt: a click, and no quick view.
    ClickWithCapture(view, *river, false);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(state->quickFrame && state->quickFrame->IsVisible(false));

    // With Alt: the quick view shows the entry of "river", beside the pointer.
    ClickWithCapture(view, *river, true);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_TRUE(state->quickFrame && state->quickEntry);
    EXPECT_TRUE(state->quickFrame->IsVisible(false));
    const std::u16string quick = TextOf(state->quickEntry);
    EXPECT_NE(quick.find(u"river"), std::u16string::npos) << toolkittest::Narrow(quick.c_str());
    EXPECT_NE(quick.find(u"Fluss"), std::u16string::npos) << toolkittest::Narrow(quick.c_str());
    EXPECT_EQ(quick.find(u"Ufer"), std::u16string::npos) << "the word's entry, not the shown one";
    POINT screen = *river;
    ClientToScreen(view->GetSafeHwnd(), &screen);
    RECT placed {};
    ASSERT_TRUE(GetWindowRect(state->quickFrame->GetSafeHwnd(), &placed));
    // At the pointer, moved left and up only as far as the screen needs.
    EXPECT_LE(placed.left, screen.x);
    EXPECT_LE(placed.top, screen.y);
    EXPECT_GT(placed.right, screen.x);
    // The main window keeps its entry, and the document its current one.
    EXPECT_EQ(TextOf(main), mainText);
    EXPECT_EQ(document->GetOptions().context.currentEntry, current);

    // A word that finds nothing opens nothing.
    state->quickFrame->SetVisible(false, false, false);
    EXPECT_FALSE(pdkactions::ViewMiniForWord(u"zzqqxx"));
    EXPECT_FALSE(state->quickFrame->IsVisible(false));
}

// The frames that stand as windows of their own, the drop-down lists among them, carry the title
// the skin gives them in the user's language, never the window class's name; the quick view's
// names what it is.
TEST_F(MiniWindowQuickViewClick, OwnWindowsAreTitledInTheUsersLanguage)
{
    StartOnSample();
    ASSERT_TRUE(pdkactions::ViewMiniForWord(u"house"));
    for (const WCHAR* name : {u"QuickViewFrm", u"KeybFrm", u"UsrDict", u"UsrThm", u"PdkEasy",
             u"DictsListFrm", u"AppeListFrame"}) {
        SCOPED_TRACE(toolkittest::Narrow(name));
        CKvFrame* frame = pdkpanels::FrameOf(name);
        ASSERT_TRUE(frame);
        std::array<WCHAR, 128> title {};
        GetWindowTextW(frame->GetSafeHwnd(), title.data(), INT(title.size()));
        EXPECT_NE(std::u16string(title.data()), u"");
        EXPECT_NE(std::u16string(title.data()), u"KvFrame");
        if (std::u16string_view(name) == u"QuickViewFrm") {
            EXPECT_EQ(std::u16string(title.data()), u"Quick view");
        }
    }
}

// The quick view of an entry longer than its frame: laid out at the width its body keeps once
// the scroll bar shows, with a scroll range over the whole entry, and painted without a trace of
// a layout at another width (the same picture as the entry shown afresh at that width).
TEST_F(MiniWindowQuickViewClick, ALongEntryScrollsAndIsPaintedAtTheFinalWidth)
{
    StartOnSample();
    PdkMiniWindowState* state = pdkactions::MiniWindowRecord();
    ASSERT_TRUE(state);
    ASSERT_TRUE(pdkactions::ViewMiniForWord(u"house"));
    headless::RunUntilIdle();
    auto* quick = dynamic_cast<CKvEntryWnd*>(state->quickEntry);
    ASSERT_TRUE(quick && quick->GetBodyView() && quick->GetBodyScrollPanel());
    CKvEntryView* view = quick->GetBodyView();
    CKvScrollPanel* panel = quick->GetBodyScrollPanel();
    CKvScrollBar* bar = panel->GetScrollBar(1);
    ASSERT_TRUE(bar);
    RECT client {};
    ASSERT_TRUE(GetClientRect(view->GetSafeHwnd(), &client));
    INT minimum = -1;
    INT maximum = -1;
    panel->GetRange(1, &minimum, &maximum);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_GT(maximum - minimum + 1, client.bottom) << "the entry is longer than the frame";
    EXPECT_EQ(panel->GetPage(1), client.bottom);
    // The body with its bar: a line laid out wider ran on under the bar.
    const std::unique_ptr<Surface> shown = headless::Capture(panel->GetSafeHwnd());
    ASSERT_TRUE(shown);

    // The same text shown afresh in the frame as it now stands, all of it painted again.
    const std::u16string text = TextOf(quick);
    quick->SetText(text.c_str(), false);
    RedrawWindow(state->quickFrame->GetSafeHwnd(), nullptr, nullptr,
        RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    headless::RunUntilIdle();
    RECT again {};
    ASSERT_TRUE(GetClientRect(view->GetSafeHwnd(), &again));
    EXPECT_EQ(again.right, client.right);
    INT freshMinimum = -1;
    INT freshMaximum = -1;
    panel->GetRange(1, &freshMinimum, &freshMaximum);
    EXPECT_EQ(freshMinimum, minimum);
    EXPECT_EQ(freshMaximum, maximum) << "the range covers the entry as laid out at this width";
    const std::unique_ptr<Surface> fresh = headless::Capture(panel->GetSafeHwnd());
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->Width(), shown->Width());
    ASSERT_EQ(fresh->Height(), shown->Height());
    int differing = 0;
    for (int y = 0; y < fresh->Height(); ++y)
        for (int x = 0; x < fresh->Width(); ++x)
            differing += fresh->Pixel(x, y) != shown->Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels drawn at another width";
    // The bar's strip shows the bar as it paints itself (its arrows, track and thumb), no line
    // that ran on under it.
    RECT strip {};
    ASSERT_TRUE(GetWindowRect(bar->GetSafeHwnd(), &strip));
    RECT body {};
    ASSERT_TRUE(GetWindowRect(panel->GetSafeHwnd(), &body));
    const int stripLeft = std::max(0, int(strip.left - body.left));
    const int stripRight = std::min(shown->Width(), int(strip.right - body.left));
    const int stripTop = std::max(0, int(strip.top - body.top));
    const int stripBottom = std::min(shown->Height(), int(strip.bottom - body.top));
    ASSERT_LT(stripLeft, stripRight);
    ASSERT_LT(stripTop, stripBottom);
    const std::unique_ptr<Surface> barAlone = headless::Capture(bar->GetSafeHwnd());
    ASSERT_TRUE(barAlone);
    int inked = 0;
    for (int y = stripTop; y < stripBottom; ++y)
        for (int x = stripLeft; x < stripRight; ++x)
            inked += shown->Pixel(x, y)
                    != barAlone->Pixel(x - int(strip.left - body.left), y - int(strip.top - body.top))
                ? 1
                : 0;
    EXPECT_EQ(inked, 0) << "a line laid out wider shows under the bar";

    // The bottom of the entry is reached by scrolling.
    panel->ScrollTo(1, maximum, true);
    headless::RunUntilIdle();
    EXPECT_EQ(view->GetScrollY(), maximum - panel->GetPage(1) + 1);
}

} // namespace
} // namespace pdkdoctest

