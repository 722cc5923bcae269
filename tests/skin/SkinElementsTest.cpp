// The element handlers of layouts, items and components: the constraints the items write, the
// stacks balanced at every end (split dividers included), the components built with their
// attributes, the parts of combo boxes and pop-up lists, tabs, check-box groups and elements
// outside any frame.

#include "entryview/window/CKvEntryWnd.h"
#include "skin/loader/CKvSkinListener.h"
#include "tests/skin/SkinFixture.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvProgressBar.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvMultiEdit.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvSlideBar.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvCheckBoxSettings.h"
#include "toolkit/core/CKvToggleButtonSettings.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "toolkit/layout/CKvBoxLayout.h"
#include "toolkit/layout/CKvFlowLayout.h"
#include "toolkit/layout/CKvGridLayout.h"
#include "toolkit/layout/CKvSplitLayout.h"
#include "toolkit/layout/CKvTabbedLayout.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/lists/CKvTree.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/gdi/SurfaceDc.h"
#include "entryview/view/CKvEntryView.h"
#include "toolkit/core/CKvButtonSettings.h"
#include "tools/imagebuilder/BmpBuilder.h"
#include "framework/base/CKvString.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/models/CKvBasicListDataModel.h"
#include "toolkit/windows/CKvPanel.h"

#include <string>
#include <vector>

namespace skintest {
namespace {

// Sees "probe" elements and records the constraint the current record holds there.
class ConstraintProbe : public CKvSkinElementListener {
public:
    // Keeps a reference, so the builder must outlive the probe.
    explicit ConstraintProbe(CKvSkinBuilder& builder)
        : m_builder(builder)
    {
    }
    // Runs while the enclosing item is still open. That is the moment to look, because the item's
    // constraint sits on the top component record and the stack is empty again once the skin ends.
    INT StartElement(const WCHAR*, CKvMapStringToString*) override
    {
        const CKvSkinBuilder::ComponentRecord* record = m_builder.TopComponent();
        // -99 stands for "no record at all" and cannot be confused with -1, which the cases expect
        // where no constraint was written.
        constraints.push_back(record ? record->constraint : -99);
        return 1;
    }
    INT EndElement(const WCHAR*) override { return 1; }
    // One entry for each probe element met, in document order; the test clears it between skins.
    std::vector<INT> constraints;

private:
    CKvSkinBuilder& m_builder;
};

// Wraps a piece of skin in a main frame "F", so that the components in it have a container to be
// built into.
class SkinElements : public SkinTest {
protected:
    std::string Frame(const std::string& content)
    {
        return "<skin><frame name=\"F\" type=\"main\">" + content + "</frame></skin>";
    }
};

// Puts a probe element inside each kind of item and reads the constraint the item left for its
// child. The same item name has an effect in one layout and none in another, which the last three
// cases show.
TEST_F(SkinElements, ItemsWriteTheirConstraintsByTheEnclosingLayout)
{
    // Registered once, the probe serves all the cases, since they are parsed with the same
    // builder.
    ConstraintProbe probe(*m_builder);
    m_builder->SetElementListener(u"probe", &probe);
    struct Case {
        const char* skin;
        INT constraint;
    };
    // A position packs y into the high and x into the low 16 bits: x 10 and y 20 give 20 * 65536 +
    // 10 = 1310730. A negative x must be cut to 16 bits first: -5 becomes 0xfffb, and with y 20
    // the result is 1376251. Sign-extended, it would overwrite y with ones.
    const std::vector<Case> cases {
        {"<panel><borderLayout><north><probe/></north></borderLayout></panel>", 1},
        {"<panel><borderLayout><west><probe/></west></borderLayout></panel>", 4},
        {"<panel><borderLayout><middle><probe/></middle></borderLayout></panel>", -1},
        {"<panel><boxLayout><boxItem index=\"3\"><probe/></boxItem></boxLayout></panel>", 3},
        {"<panel><flowLayout><flowItem><probe/></flowItem></flowLayout></panel>", -1},
        {"<panel><gridLayout rows=\"1\" columns=\"2\"><gridItem index=\"1\"><probe/></gridItem></gridLayout></panel>", 1},
        {"<panel><positionLayout><positionItem posX=\"10\" posY=\"20\"><probe/></positionItem></positionLayout></panel>",
            20 * 65536 + 10},
        // A negative x keeps y.
        {"<panel><positionLayout><positionItem posX=\"-5\" posY=\"20\"><probe/></positionItem></positionLayout></panel>",
            INT(20u << 16 | 0xfffbu)},
        {"<splitPanel><topLeftItem><probe/></topLeftItem></splitPanel>", 0},
        {"<splitPanel><bottomRightItem><probe/></bottomRightItem></splitPanel>", 1},
        {"<panel><scrollBarVert><scrollTop><probe/></scrollTop></scrollBarVert></panel>", 1},
        {"<panel><scrollBarHorz><scrollRight><probe/></scrollRight></scrollBarHorz></panel>", 2},
        {"<panel><scrollBarVert><scrollThumb><probe/></scrollThumb></scrollBarVert></panel>", 3},
        {"<panel><scrollBarHorz><scrollPageLeft><probe/></scrollPageLeft></scrollBarHorz></panel>", 4},
        {"<panel><scrollBarVert><scrollPageDown><probe/></scrollPageDown></scrollBarVert></panel>", 5},
        // Outside any layout, and under "binderLayout", nothing is written.
        {"<panel><north><probe/></north></panel>", -1},
        {"<panel><binderLayout><boxItem index=\"2\"><probe/></boxItem></binderLayout></panel>", -1},
        {"<tabbedPanel><tabItem><probe/></tabItem></tabbedPanel>", -1},
    };
    for (const Case& c : cases) {
        // Without this the size check below would also count the probes of earlier skins.
        probe.constraints.clear();
        ASSERT_EQ(Parse(Frame(c.skin)), 0) << c.skin;
        // Exactly one entry proves that the parser reached the probe and reported it once; an
        // unreached probe would otherwise leave nothing to index.
        ASSERT_EQ(probe.constraints.size(), 1u) << c.skin;
        EXPECT_EQ(probe.constraints[0], c.constraint) << c.skin;
        EXPECT_TRUE(m_builder->ElementStack().empty());
        // Items and layouts that have no effect must still take back what they pushed, so the
        // check also covers the cases with -1.
        EXPECT_TRUE(m_builder->ComponentStack().empty()) << c.skin;
    }
}

// One panel for each layout element; the type of the installed manager is read back through the
// panel's name.
TEST_F(SkinElements, LayoutElementsInstallTheirManagers)
{
    ASSERT_EQ(Parse(Frame("<panel name=\"B\"><borderLayout hGap=\"2\"/></panel>"
                          "<panel name=\"W\"><flowLayout align=\"right\" horzFill=\"all\"/></panel>"
                          "<panel name=\"X\"><boxLayout axis=\"y_axis\"/></panel>"
                          "<panel name=\"G\"><gridLayout rows=\"2\" columns=\"2\"/></panel>"
                          "<panel name=\"T\"><tabbedLayout/></panel>"
                          "<panel name=\"P\"><positionLayout/></panel>"
                          "<panel name=\"S\"><splitLayout orientation=\"vertical\" resizeWeight=\"250\""
                          " dividerMinPos=\"5\" dividerMaxPos=\"300\" dividerPos=\"40\"/></panel>")),
        0);
    EXPECT_TRUE(dynamic_cast<CKvBorderLayout*>(Find(u"B")->GetLayout()));
    EXPECT_TRUE(dynamic_cast<CKvFlowLayout*>(Find(u"W")->GetLayout()));
    EXPECT_TRUE(dynamic_cast<CKvBoxLayout*>(Find(u"X")->GetLayout()));
    EXPECT_TRUE(dynamic_cast<CKvGridLayout*>(Find(u"G")->GetLayout()));
    EXPECT_TRUE(dynamic_cast<CKvTabbedLayout*>(Find(u"T")->GetLayout()));
    // Positions need no manager: the panel keeps a null layout, and the item's constraint carries
    // the coordinates.
    EXPECT_EQ(Find(u"P")->GetLayout(), nullptr);
    auto* split = dynamic_cast<CKvSplitLayout*>(Find(u"S")->GetLayout());
    ASSERT_TRUE(split);
    // The word "vertical" in the skin arrives as code 1.
    EXPECT_EQ(split->GetOrientation(), 1);
    EXPECT_EQ(split->GetMinimumLocation(), 5);
    EXPECT_EQ(split->GetMaximumLocation(), 300);
    EXPECT_EQ(split->GetDividerLocation(), 40);
    // The skin gives no divider size, so this is the value a new split layout starts with.
    EXPECT_EQ(split->GetDividerSize(), 5);
}

// Dividers occur in three places: in a split panel, in a split layout inside a plain panel, and in
// a split entry window. An element follows each one, so a push or pop too many would show up as a
// wrong parent or as stacks left unbalanced.
TEST_F(SkinElements, SplitDividersLeaveTheStacksBalanced)
{
    ASSERT_EQ(Parse(Frame("<splitPanel name=\"S\" width=\"100\" height=\"50\" orientation=\"1\">"
                          "<topLeftItem><panel name=\"L\"/></topLeftItem>"
                          "<dividerItem name=\"SD\"><panel name=\"InDivider\"/></dividerItem>"
                          "<bottomRightItem><panel name=\"R\"/></bottomRightItem></splitPanel>"
                          "<panel name=\"C\"><splitLayout><dividerItem name=\"CD\"/></splitLayout>"
                          "<panel name=\"AfterDivider\"/></panel>"
                          "<entryWnd name=\"E\" split=\"true\"><entryHead/>"
                          "<dividerItem name=\"ED\"/><entryBody/></entryWnd>"
                          "<panel name=\"Last\"/>")),
        0);
    // The frame's end found its own container: the main frame was bound.
    EXPECT_EQ(m_listener.events.back(), "bind");
    EXPECT_TRUE(m_builder->ElementStack().empty());
    EXPECT_TRUE(m_builder->ComponentStack().empty());
    auto* split = dynamic_cast<CKvSplitPanel*>(Find(u"S"));
    ASSERT_TRUE(split);
    // The split panel already owns a divider; the element names that one and does not add a
    // second.
    EXPECT_EQ(Find(u"SD"), split->GetDivider());
    CKvContainer* made = Find(u"CD");
    ASSERT_TRUE(made);
    // A bare split layout has no divider of its own, so the element makes one as a child of the
    // panel, with the fixed id 1001.
    EXPECT_EQ(made->GetId(), 1001);
    EXPECT_EQ(made->GetParentComponent(), Find(u"C"));
    // The panel after the divider must land in "C" and not inside the divider.
    EXPECT_EQ(Find(u"AfterDivider")->GetParentComponent(), Find(u"C"));
    auto* entry = dynamic_cast<CKvEntryWnd*>(Find(u"E"));
    ASSERT_TRUE(entry && entry->GetSplitPanel());
    EXPECT_EQ(Find(u"ED"), entry->GetSplitPanel()->GetDivider());
    // After three dividers the current container must again be the frame itself.
    EXPECT_EQ(Find(u"Last")->GetParentComponent(), m_builder->GetMainFrame());
}

// Builds one component of each kind with attributes set and reads them back through the
// component's own getters. Values that are left out or unknown must fall back without failing the
// parse.
TEST_F(SkinElements, ComponentsCarryTheirAttributes)
{
    ASSERT_EQ(Parse(Frame("<panel name=\"P\" id=\"7\"/>"
                          "<panel name=\"Hidden\" visible=\"false\" width=\"30\" height=\"20\" minWidth=\"5\"/>"
                          "<panel name=\"K\" type=\"KEYBOARD\"/>"
                          "<label name=\"L\" text=\"Hello\\nworld\" hAlign=\"center\" vAlign=\"bottom\" multiline=\"true\"/>"
                          "<label name=\"L2\" hAlign=\"nowhere\"/>"
                          "<pushButton name=\"B\" id=\"3\" checkAble=\"true\" default=\"true\" text=\"Go\"/>"
                          "<toggleButton name=\"T\" strOn=\"On\" strOff=\"Off\" uncheckAble=\"false\"/>"
                          "<edit name=\"E\" editable=\"true\" text=\"abc\"/>"
                          "<edit name=\"M\" multiline=\"true\"/>"
                          "<tree name=\"Tr\" indent=\"12\"/>"
                          "<slideBar name=\"Sl\" width=\"100\" height=\"20\"/>"
                          "<progressBar name=\"Pr\" min=\"0\" max=\"10\"/>")),
        0);
    EXPECT_EQ(Find(u"P")->GetId(), 7);
    EXPECT_EQ(Find(u"P")->GetPreferredWidth(), 10); // the panel's default size
    CKvContainer* hidden = Find(u"Hidden");
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(hidden->GetPreferredWidth(), 30);
    SIZE minimum {};
    // The minimum is separate from the preferred size: the width stays 30 while the minimum width
    // is 5.
    hidden->GetMinimumSize(&minimum);
    EXPECT_EQ(minimum.cx, 5);
    // The type is written in capitals here and must still select the special panel class.
    EXPECT_TRUE(dynamic_cast<CKvKeybPanel*>(Find(u"K")));

    auto* label = dynamic_cast<CKvLabel*>(Find(u"L"));
    ASSERT_TRUE(label);
    WCHAR text[32] = {};
    label->GetText(text, 32);
    // The skin holds a backslash and an "n", two characters, since the C++ literal escapes the
    // backslash. The label turns them into line feed and carriage return, in that order, so the
    // length stays 12.
    EXPECT_EQ(std::u16string(text), u"Hello\n\rworld");
    ASSERT_TRUE(label->GetSettings()->GetText());
    EXPECT_EQ(label->GetSettings()->GetText()->GetFlags(), 32u | 8u | 256u);
    auto* fallback = dynamic_cast<CKvLabel*>(Find(u"L2"));
    // "nowhere" is no known alignment; the label is built all the same.
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->GetSettings()->GetText(), nullptr); // no text, no string

    auto* button = dynamic_cast<CKvPushButton*>(Find(u"B"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->IsCheckAble());
    EXPECT_TRUE(button->IsDefaultButton());
    EXPECT_EQ(button->GetId(), 3);
    auto* toggle = dynamic_cast<CKvToggleButton*>(Find(u"T"));
    ASSERT_TRUE(toggle);
    // The skin says false here, which shows that the word is read and not just the attribute's
    // presence.
    EXPECT_FALSE(toggle->IsUncheckAble());
    auto* edit = dynamic_cast<CKvEdit*>(Find(u"E"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->IsEditable());
    WCHAR editText[8] = {};
    edit->GetText(editText, 8);
    EXPECT_EQ(std::u16string(editText), u"abc");
    // "multiline" picks another class for the same element name, so code that looks up an edit by
    // name has to expect either.
    EXPECT_TRUE(dynamic_cast<CKvMultiEdit*>(Find(u"M")));
    auto* tree = dynamic_cast<CKvTree*>(Find(u"Tr"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetIndent(), 12);
    EXPECT_TRUE(dynamic_cast<CKvSlideBar*>(Find(u"Sl")));
    EXPECT_TRUE(dynamic_cast<CKvProgressBar*>(Find(u"Pr")));
}

// Most components come in pairs, one without the attribute and one with it, so the default and the
// effect of the attribute are both pinned down.
TEST_F(SkinElements, SettingsOfCheckBoxesTreesAndComboBoxes)
{
    ASSERT_EQ(Parse(Frame("<checkBox name=\"A\" text=\"a\"/>"
                          "<checkBox name=\"B\" text=\"b\" innerSpace=\"11\" updateSize=\"true\"/>"
                          "<tree name=\"T1\"/><tree name=\"T2\" selection=\"checkbox\"/>"
                          "<tree name=\"T3\" selection=\"keyboard\"/>"
                          "<comboBox name=\"C1\"/><comboBox name=\"C2\" applyColorsOnButton=\"yes\"/>"
                          "<progressBar name=\"P1\" max=\"10\"/><progressBar name=\"P2\" max=\"10\" paintString=\"1\"/>"
                          "<progressBar name=\"P3\" orientation=\"vertical\"/>")),
        0);
    // Expected values for a box: 4 and no automatic width when the skin is silent, 11 and
    // automatic width when it sets "innerSpace" and "updateSize".
    struct BoxCase {
        const WCHAR* name;
        INT gap;
        bool autoWidth;
    };
    for (const BoxCase& c : {BoxCase {u"A", 4, false}, BoxCase {u"B", 11, true}}) {
        auto* box = dynamic_cast<CKvCheckBox*>(Find(c.name));
        ASSERT_TRUE(box);
        auto* settings = dynamic_cast<CKvCheckBoxSettings*>(box->GetSettings());
        ASSERT_TRUE(settings);
        // The settings keep the inner space as their number 0.
        EXPECT_EQ(settings->GetNumber(0), c.gap);
        EXPECT_EQ(box->IsAutoWidth(), c.autoWidth);
    }
    struct TreeCase {
        const WCHAR* name;
        INT mode;
    };
    for (const TreeCase& c : {TreeCase {u"T1", CKvTreeItems::kSelectByMouse},
             TreeCase {u"T2", CKvTreeItems::kSelectByCheckBox},
             TreeCase {u"T3", CKvTreeItems::kSelectByMouse}}) { // an unknown word: the default
        auto* tree = dynamic_cast<CKvTree*>(Find(c.name));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->GetSelectionMode(), c.mode);
    }
    auto* plain = dynamic_cast<CKvComboBox*>(Find(u"C1"));
    auto* coloured = dynamic_cast<CKvComboBox*>(Find(u"C2"));
    ASSERT_TRUE(plain && coloured);
    EXPECT_FALSE(plain->IsApplyColorsOnButton());
    EXPECT_TRUE(coloured->IsApplyColorsOnButton());
    auto* silent = dynamic_cast<CKvProgressBar*>(Find(u"P1"));
    auto* telling = dynamic_cast<CKvProgressBar*>(Find(u"P2"));
    // Both bars own a percent label whatever the skin says; "paintString" decides just whether it
    // shows.
    ASSERT_TRUE(silent && telling && silent->GetPercentLabel() && telling->GetPercentLabel());
    EXPECT_FALSE(silent->GetPercentLabel()->IsVisible());
    EXPECT_TRUE(telling->GetPercentLabel()->IsVisible());
    // "vertical" fills from the top, the bar's own vertical code; the default fills from the left.
    auto* upright = dynamic_cast<CKvProgressBar*>(Find(u"P3"));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->GetOrientation(), CKvProgressBar::kVertical);
    EXPECT_EQ(silent->GetOrientation(), 0);
}

// Parts written inside a combo box or pop-up must become the parts the component already knows,
// not extra children next to them. The same skin checks where pop-ups attach and how list models
// are chosen.
TEST_F(SkinElements, PartsOfComboBoxesTabsAndPopups)
{
    // "Host" stands under "components", so it is a definition until the pop-up list asks for it by
    // name. "Orphan" names a frame that does not exist, and "LC" a model that does not exist.
    ASSERT_EQ(Parse("<skin><components><frame name=\"Host\"/></components>"
                    "<frame name=\"F\" type=\"main\">"
                    "<comboBox name=\"C\" editable=\"false\"><label text=\"Pick\"/></comboBox>"
                    "<comboBox name=\"C2\" editable=\"true\"><edit name=\"CE\" id=\"501\"/>"
                    "<listWnd visibleItem=\"6\"><listExt extraLineSpace=\"3\"/></listWnd></comboBox>"
                    "<tabbedPanel name=\"TP\"><tabPanel><panel name=\"Page1\"/></tabPanel>"
                    "<tabPanel><panel name=\"Page2\"/></tabPanel></tabbedPanel>"
                    "<listWnd name=\"Pop\" parent=\"Host\" visibleItem=\"5\"><listExt name=\"PopList\"/></listWnd>"
                    "<listWnd name=\"Orphan\" parent=\"NoSuchFrame\"/>"
                    "<panel name=\"After\"/>"
                    "<listExt name=\"LA\" dataModel=\"BasicListDataModel\"/>"
                    "<listExt name=\"LB\" dataModel=\"BasicListDataModel\" dataModelParam=\"7,3\"/>"
                    "<listExt name=\"LC\" dataModel=\"NoSuchModel\"/>"
                    "</frame></skin>"),
        0);
    auto* combo = dynamic_cast<CKvComboBox*>(Find(u"C"));
    ASSERT_TRUE(combo && combo->GetLabel());
    WCHAR text[8] = {};
    combo->GetLabel()->GetText(text, 8);
    EXPECT_EQ(std::u16string(text), u"Pick");
    auto* combo2 = dynamic_cast<CKvComboBox*>(Find(u"C2"));
    ASSERT_TRUE(combo2);
    // The cast brings both sides to the same pointer type; the edit written in the skin must be
    // the very object the combo box returns as its edit.
    EXPECT_EQ(static_cast<CKvContainer*>(combo2->GetEdit()), Find(u"CE"));
    EXPECT_EQ(combo2->GetEdit()->GetId(), 501);

    auto* tabs = dynamic_cast<CKvTabbedPanel*>(Find(u"TP"));
    ASSERT_TRUE(tabs);
    // The skin selects no tab, so the first page added is the current one.
    EXPECT_EQ(tabs->GetSelectedIndex(), 0);
    EXPECT_EQ(tabs->GetSelectedPage(), Find(u"Page1"));
    tabs->SetSelectedIndex(1, false);
    EXPECT_EQ(tabs->GetSelectedPage(), Find(u"Page2"));

    auto* popup = dynamic_cast<CKvListWnd*>(Find(u"Pop"));
    ASSERT_TRUE(popup);
    // A pop-up list starts hidden even though its element says nothing about visibility.
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(popup->GetVisibleRowCount(), 5);
    ASSERT_TRUE(Find(u"Host")); // built on demand as the host
    // The link to the host is window ownership, not a parent and child relation, so GW_OWNER is
    // asked for.
    EXPECT_EQ(GetWindow(popup->GetSafeHwnd(), GW_OWNER), Find(u"Host")->GetClientWindow());
    EXPECT_EQ(Find(u"PopList"), popup->GetList());
    // A missing parent costs one diagnostic, but the list is still built under its name.
    EXPECT_TRUE(Find(u"Orphan"));
    EXPECT_EQ(CountDiagnostics("NoSuchFrame"), 1u);
    // After the pop-ups the frame is the current container again.
    EXPECT_EQ(Find(u"After")->GetParentComponent(), m_builder->GetMainFrame());

    // Returns null when the list is missing and also when its model has another type, so one
    // assertion covers both.
    const auto model = [&](const WCHAR* name) {
        auto* list = dynamic_cast<CKvListExt*>(Find(name));
        return list ? dynamic_cast<CKvBasicListDataModel*>(list->GetModel()) : nullptr;
    };
    ASSERT_TRUE(model(u"LA") && model(u"LB"));
    // Without parameters the model starts at capacity 100 and grows by 50. In "7,3" the first
    // number is the capacity and the second the growth step.
    EXPECT_EQ(model(u"LA")->GetInitialCapacity(), 100);
    EXPECT_EQ(model(u"LA")->GetGrowthStep(), 50);
    EXPECT_EQ(model(u"LB")->GetInitialCapacity(), 7);
    EXPECT_EQ(model(u"LB")->GetGrowthStep(), 3);
    EXPECT_TRUE(model(u"LC")); // the default model stays
    // One line for the unknown name, so a typing error in a skin can be noticed.
    EXPECT_EQ(CountDiagnostics("NoSuchModel"), 1u);
}

// The first box naming "G" brings the group into being and the second joins it. "Q" is already a
// panel, so the third box cannot find or make a group under that name.
TEST_F(SkinElements, CheckBoxGroupsAndANameThatIsNoGroup)
{
    ASSERT_EQ(Parse(Frame("<checkBox name=\"A\" group=\"G\" text=\"a\"/><checkBox name=\"B\" group=\"G\"/>"
                          "<panel name=\"Q\"/><checkBox name=\"C\" group=\"Q\"/>")),
        0);
    auto* group = dynamic_cast<CKvCheckBoxGroup*>(Find(u"G"));
    ASSERT_TRUE(group);
    // Indexes follow the order of the boxes in the skin. Selecting 1 after 0 must clear "A",
    // because a group holds one selection at a time.
    group->SetSelectedIndex(0, true);
    group->SetSelectedIndex(1, true);
    EXPECT_EQ(group->GetSelectedIndex(), 1);
    EXPECT_FALSE(dynamic_cast<CKvCheckBox*>(Find(u"A"))->IsSelected());
    EXPECT_TRUE(dynamic_cast<CKvCheckBox*>(Find(u"B"))->IsSelected());
    // The panel keeps its name and kind; the box joins no group; one line names the clash.
    EXPECT_TRUE(dynamic_cast<CKvPanel*>(Find(u"Q")));
    // The box itself is built, though its group was refused.
    EXPECT_TRUE(Find(u"C"));
    EXPECT_EQ(CountDiagnostics("no check-box group"), 1u);
}

// Each scrolling component gets its bar from the skin, and the bar must replace the one the
// component works with. The bars are reached by different paths, depending on where the component
// keeps its scrolling part.
TEST_F(SkinElements, ScrollBarsOfScrollingComponents)
{
    ASSERT_EQ(Parse(Frame("<entryWnd name=\"E\"><entryBody vertScrollPolicy=\"always\" horzScrollPolicy=\"never\">"
                          "<scrollBars><scrollBarVert name=\"EV\" thumbResizing=\"true\"/></scrollBars></entryBody></entryWnd>"
                          "<edit name=\"M\" multiline=\"true\"><scrollBars><scrollBarVert name=\"MV\"/></scrollBars></edit>"
                          "<comboBox name=\"C\"><scrollBars><scrollBarVert name=\"CV\"/></scrollBars></comboBox>"
                          "<listExt name=\"L\" vertPolicy=\"5\"><scrollBars><scrollBarVert name=\"LV\" smoothScrolling=\"false\"/>"
                          "</scrollBars></listExt>"
                          "<panel name=\"After\"/>")),
        0);
    auto* entry = dynamic_cast<CKvEntryWnd*>(Find(u"E"));
    ASSERT_TRUE(entry && entry->GetBodyScrollPanel());
    // The words map to the numeric policies: "always" is 5 and "never" is 1. The list below writes
    // the number 5 directly.
    EXPECT_EQ(entry->GetBodyScrollPanel()->GetVerticalPolicy(), 5);
    EXPECT_EQ(entry->GetBodyScrollPanel()->GetHorizontalPolicy(), 1);
    // Bar 1 is the vertical one, here and in the lists below.
    EXPECT_EQ(Find(u"EV"), entry->GetBodyScrollPanel()->GetScrollBar(1));
    auto* edit = dynamic_cast<CKvMultiEdit*>(Find(u"M"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(Find(u"MV"), edit->GetScrollBar());
    auto* combo = dynamic_cast<CKvComboBox*>(Find(u"C"));
    ASSERT_TRUE(combo && combo->GetDropDown());
    // The combo box does not scroll itself, so the bar is handed on to the list inside its
    // drop-down.
    EXPECT_EQ(Find(u"CV"), combo->GetDropDown()->GetList()->GetScrollBar(1));
    auto* list = dynamic_cast<CKvListExt*>(Find(u"L"));
    ASSERT_TRUE(list);
    EXPECT_EQ(Find(u"LV"), list->GetScrollBar(1));
    // Ending a scroll bar has to restore the container that was current before it; otherwise this
    // panel would end up in the last list.
    EXPECT_EQ(Find(u"After")->GetParentComponent(), m_builder->GetMainFrame());
    EXPECT_TRUE(m_builder->ComponentStack().empty());
}

TEST_F(SkinElements, TwoStateLooksFromTheSkin)
{
    ASSERT_EQ(Parse(Frame("<toggleButton name=\"T\">"
                          "<onColors><colorForeground state=\"over\" red=\"200\"/></onColors>"
                          "</toggleButton>")),
        0);
    auto* toggle = dynamic_cast<CKvToggleButton*>(Find(u"T"));
    ASSERT_TRUE(toggle && toggle->GetToggleSettings());
    // "over" inside "onColors" is state 6: the on look's state 1.
    CKvColor* colour = toggle->GetToggleSettings()->GetForeground(6);
    ASSERT_TRUE(colour);
    // Channels the skin leaves out count as 0, so red="200" alone gives a pure red.
    EXPECT_EQ(colour->GetColor(), RGB(200, 0, 0));
}

// "text" captions both states; "strOn"/"strOff" keep their own. A tab that went on used to lose
// its caption.
TEST_F(SkinElements, TwoStateCaptionsFromTheSkin)
{
    ASSERT_EQ(Parse(Frame("<toggleButton name=\"Tab\" text=\"Related\" uncheckAble=\"false\"/>"
                          "<toggleButton name=\"Own\" text=\"Both\" strOn=\"Shown\"/>")),
        0);
    // Gives "-" when the look, its text or the string is missing, so a lost caption fails as a
    // readable mismatch and not as a null access.
    const auto caption = [](CKvButtonSettings* look) {
        return look && look->GetText() && look->GetText()->GetText()
            ? std::u16string(look->GetText()->GetText())
            : std::u16string(u"-");
    };
    auto* tab = dynamic_cast<CKvToggleButton*>(Find(u"Tab"));
    ASSERT_TRUE(tab && tab->GetToggleSettings());
    EXPECT_EQ(caption(tab->GetToggleSettings()->GetOffSettings()), u"Related");
    EXPECT_EQ(caption(tab->GetToggleSettings()->GetOnSettings()), u"Related");
    // Switches the tab on, after which GetText must answer from the on look; that look needs a
    // caption of its own.
    tab->SetSelected(true, true);
    WCHAR text[16] = {};
    tab->GetText(text, 16);
    EXPECT_EQ(std::u16string(text), u"Related");
    auto* own = dynamic_cast<CKvToggleButton*>(Find(u"Own"));
    ASSERT_TRUE(own && own->GetToggleSettings());
    // "strOn" replaces the shared text for the on state alone; the off state keeps "Both".
    EXPECT_EQ(caption(own->GetToggleSettings()->GetOffSettings()), u"Both");
    EXPECT_EQ(caption(own->GetToggleSettings()->GetOnSettings()), u"Shown");
}

// A 16 by 16 skin image "pic" in the bitmap cache.
void PutPicture()
{
    // Three bytes for each pixel make 48 bytes a row, already a multiple of four, so the bitmap
    // needs no row padding. The pixels are plain green.
    std::vector<std::uint8_t> rows;
    for (int pixel = 0; pixel < 16 * 16; ++pixel)
        rows.insert(rows.end(), {0, 0xFF, 0});
    // Static storage keeps the bytes valid after the function returns; a second call overwrites
    // them.
    static std::vector<std::uint8_t> bytes;
    bytes = BuildBmp({16, 16, 24, 0, {}, {}, rows});
    HBITMAP bitmap = nullptr;
    SIZE size {};
    // The handle and size are not needed here; the call is made for the cache entry it leaves
    // under "pic".
    GetBmpCache()->GetBitmapFromMemory(u"pic", bytes, &bitmap, &size);
}

// The transparent colour of the image part of a component's look, or "-".
std::string TransparencyOf(CKvContainer* component, INT row, INT column, INT state)
{
    // Each step tolerates a null from the one before, so a missing component, icon or image gives
    // "-" just like an image without a transparent colour.
    CKvWndSettings* settings = component ? component->GetSettings() : nullptr;
    CKvImageIcon* icon = settings ? settings->GetImagePart(row, column, state) : nullptr;
    CKvBufferedImage* image = icon ? icon->GetImage() : nullptr;
    CKvColor* colour = image ? image->GetTransparentColor() : nullptr;
    return colour ? RecordingFrame::Hex(colour) : "-";
}

// A button's and a check box's images take the element's transparent colour unless they name
// their own; "x" and "y" (scaled) place a button's window; "cursor" reaches the settings by name
// or as a size.
TEST_F(SkinElements, ButtonsPlaceTheirWindowsAndShareTheirImagesTransparency)
{
    // Comes before the parse, so that "pic" is in the cache when the iconImage elements are met.
    PutPicture();
    // Shared by two buttons: the normal image names no colour and so shows what the element passes
    // down, while the image for "over" names its own and must keep it.
    const std::string picture = "<backgroundImage state=\"norm\"><centerImage>"
                                "<iconImage image=\"pic\"/></centerImage></backgroundImage>"
                                "<backgroundImage state=\"over\"><centerImage>"
                                "<iconImage image=\"pic\" transparentColor=\"#0000ff\"/>"
                                "</centerImage></backgroundImage>";
    ASSERT_EQ(Parse(Frame("<pushButton name=\"B\" x=\"12\" y=\"7\" width=\"40\" height=\"20\" "
                          "transparentColor=\"#ff00ff\" cursor=\"hand\">"
                          + picture + "</pushButton>"
                          "<pushButton name=\"Plain\" cursor=\"16x24\">" + picture + "</pushButton>"
                          "<pushButton name=\"OnlyY\" y=\"30\"/>"
                          "<checkBox name=\"C\" picTransparentColor=\"#00ff00\">"
                          "<backgroundImage state=\"norm\"><centerImage><iconImage image=\"pic\"/>"
                          "</centerImage></backgroundImage></checkBox>")),
        0);
    // "Plain" has no colour to pass down, so its normal image stays without one. The check box
    // defines no image for "over", hence its second "-". ff00ff and 00ff00 read the same in either
    // byte order; just the blue entry shows the order.
    const struct {
        const WCHAR* name;
        const char* normal;
        const char* over;
    } looks[] = {
        {u"B", "ff00ff", "ff0000"}, // COLORREF order: the image's own "#0000ff" is blue
        {u"Plain", "-", "ff0000"},
        {u"C", "00ff00", "-"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(toolkittest::Narrow(look.name));
        // Row 1, column 1 is the centre image; state 0 is "norm" and state 1 is "over".
        EXPECT_EQ(TransparencyOf(Find(look.name), 1, 1, 0), look.normal);
        EXPECT_EQ(TransparencyOf(Find(look.name), 1, 1, 1), look.over);
    }
    // GetWindowRect answers in screen coordinates, so the corner is converted to the parent's
    // client area, the space in which the skin's x and y are given.
    auto placed = [&](const WCHAR* name) {
        RECT rect {};
        GetWindowRect(Find(name)->GetClientWindow(), &rect);
        POINT at {rect.left, rect.top};
        ScreenToClient(GetParent(Find(name)->GetClientWindow()), &at);
        return at;
    };
    EXPECT_EQ(placed(u"B").x, 12);
    EXPECT_EQ(placed(u"B").y, 7);
    // y works alone, without an x next to it.
    EXPECT_EQ(placed(u"OnlyY").y, 30);
    auto* button = dynamic_cast<CKvButtonSettings*>(Find(u"B")->GetSettings());
    ASSERT_TRUE(button && button->GetCursor());
    EXPECT_EQ(std::u16string(button->GetCursor()), u"hand");
    auto* sized = dynamic_cast<CKvButtonSettings*>(Find(u"Plain")->GetSettings());
    ASSERT_TRUE(sized);
    // A cursor written as "16x24" is taken as a size, width first, and not as a cursor name.
    EXPECT_TRUE(sized->HasSize());
    EXPECT_EQ(sized->GetSizeWidth(), 16);
    EXPECT_EQ(sized->GetSizeHeight(), 24);
}

// Parses the skin at twice the usual density and expects position and size to double.
TEST_F(SkinElements, ButtonPositionsScaleWithTheScreen)
{
    SetScreenConfig(ScreenConfig {1024, 768, 192});
    // Follows each change of the screen configuration in this test, so that scaling uses the new
    // density.
    ResetScreenLogPixelsY();
    ASSERT_EQ(Parse(Frame("<pushButton name=\"B\" x=\"12\" y=\"3\" width=\"40\" height=\"20\"/>")), 0);
    RECT rect {};
    GetWindowRect(Find(u"B")->GetClientWindow(), &rect);
    POINT at {rect.left, rect.top};
    ScreenToClient(GetParent(Find(u"B")->GetClientWindow()), &at);
    // 192 against 96 dots per inch is a factor of two: x 12 becomes 24, y 3 becomes 6 and width 40
    // becomes 80.
    EXPECT_EQ(at.x, 24);
    EXPECT_EQ(at.y, 6);
    EXPECT_EQ(rect.right - rect.left, 80);
    // The configuration is not part of the fixture object, so 96 is put back for the tests that
    // run after this one.
    SetScreenConfig(ScreenConfig {1024, 768, 96});
    ResetScreenLogPixelsY();
}

// "entryHead" and "entryBody" give their part's view its id and part flags; the head still sizes
// itself by its paint under the id the skin gave it.
TEST_F(SkinElements, EntryPartsNameTheirViews)
{
    // The first window gives its parts ids and flags, the second gives none and must keep the
    // defaults.
    ASSERT_EQ(Parse(Frame("<entryWnd name=\"E\" split=\"true\" dividerPos=\"30\" width=\"300\" height=\"400\">"
                          "<entryHead id=\"3201\" head=\"true\"/>"
                          "<entryBody id=\"3202\" body=\"true\" head=\"true\"/></entryWnd>"
                          "<entryWnd name=\"Plain\" split=\"true\"><entryHead/><entryBody/></entryWnd>")),
        0);
    auto* window = dynamic_cast<CKvEntryWnd*>(Find(u"E"));
    ASSERT_TRUE(window && window->GetHeadView() && window->GetBodyView());
    EXPECT_EQ(window->GetHeadView()->GetId(), 3201);
    EXPECT_EQ(window->GetHeadView()->GetPartFlags(), CKvEntryView::kPartHead);
    EXPECT_EQ(window->GetBodyView()->GetId(), 3202);
    // The flags add up: the body element sets both "body" and "head", so its view carries both
    // bits.
    EXPECT_EQ(window->GetBodyView()->GetPartFlags(), CKvEntryView::kPartHead | CKvEntryView::kPartBody);
    auto* plain = dynamic_cast<CKvEntryWnd*>(Find(u"Plain"));
    ASSERT_TRUE(plain && plain->GetHeadView());
    // A part without an id keeps the window's own id for the head view, and without "head" or
    // "body" no flag is set.
    EXPECT_EQ(plain->GetHeadView()->GetId(), CKvEntryWnd::kHeadViewId);
    EXPECT_EQ(plain->GetHeadView()->GetPartFlags(), 0);

    // The renamed head is sized by its paint: a tall head moves the divider below its old place.
    CKvSplitPanel* split = window->GetSplitPanel();
    ASSERT_TRUE(split);
    // The literal is split because a hex escape takes every hex digit that follows: "\x7Fd0" would
    // be read as one escape. The eight lines make the head taller than the divider position of 30
    // set in the skin.
    std::u16string text = u"\x7F" u"d0";
    for (int line = 0; line < 8; ++line)
        text += u"line\x7F" u"n1";
    text += u"\x7F" u"Ix";
    // Comes before the text is set, because the height is found by painting and a hidden window is
    // not painted.
    ShowWindow(GetParent(window->GetClientWindow()), SW_SHOW);
    window->SetText(text.c_str(), false);
    // Lets the pending messages run; before that the head has not been painted and the divider has
    // not moved.
    headless::RunUntilIdle();
    EXPECT_GT(window->GetHeadView()->GetPaintedHeight(), 30);
    // The divider started at 30 and must have followed the painted height, although the head view
    // no longer has its default id.
    EXPECT_GT(split->GetDividerLocation(), 30);
}

// With no frame there is no container to build into, yet the parse succeeds and each element still
// leaves the stacks as it found them. Items and dividers are included because they act on an
// enclosing component that was never made.
TEST_F(SkinElements, ElementsOutsideAnyFrameBuildNothing)
{
    ASSERT_EQ(Parse("<skin><panel name=\"P\"><borderLayout><north><label name=\"L\"/></north></borderLayout></panel>"
                    "<splitPanel name=\"S\"><dividerItem/></splitPanel><tabbedPanel name=\"TP\"/>"
                    "<checkBox name=\"C\" group=\"G\"/><pushButton name=\"B\"/><toggleButton name=\"T\"/>"
                    "<edit name=\"E\"/><comboBox name=\"CB\"/><listWnd name=\"W\"/><listExt name=\"LE\"/>"
                    "<tree name=\"TR\"/><slideBar name=\"SB\"/><progressBar name=\"PB\"/>"
                    "<entryWnd name=\"EW\"><dividerItem/></entryWnd></skin>"),
        0);
    // "G" is in the list too: a check box that is not built must not create its group either. The
    // message narrows the name by hand, as a char16_t string cannot be streamed as text.
    for (const char16_t* name : {u"P", u"L", u"S", u"TP", u"C", u"G", u"B", u"T", u"E", u"CB", u"W",
             u"LE", u"TR", u"SB", u"PB", u"EW"})
        EXPECT_EQ(Find(name), nullptr) << std::string(name, name + std::char_traits<char16_t>::length(name));
    EXPECT_TRUE(m_builder->ElementStack().empty());
    EXPECT_TRUE(m_builder->ComponentStack().empty());
}

} // namespace
} // namespace skintest
