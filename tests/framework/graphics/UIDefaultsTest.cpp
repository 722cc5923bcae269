/*
 * Checks how a key becomes a typed user interface default. Values put at run time and colours
 * cached under the key come before the skin's "defaults" section, and built-in or system values
 * answer when the skin has nothing readable. A prefix such as "number:" in the skin's text decides
 * the type. GetUIDefault makes the manager when there is none, so the first test depends on
 * starting without one. The last test covers a separate piece, an object that passes scrolling on
 * to a panel.
 */
#include "framework/base/CKvConfigFile.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvImageIcon.h"
#include "framework/graphics/CKvScrollableI.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/KvToolkitServices.h"
#include "platform/gdi/SystemMetrics.h"
#include "tests/framework/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using graphicstest::DiagnosticLines;
using graphicstest::TestSkin;

// ASSERT_TRUE needs a function returning void. If it fails, it leaves this helper but not the test
// that called it.
void SetDefault(const WCHAR* key, const char* value)
{
    ASSERT_TRUE(GetConfigFile()->SetValueA(u"defaults", key, value));
}

TEST(UIDefaults, FindBeforeAManagerExistsMakesNothing)
{
    // The order matters: FindUIDefault has to be asked first, because GetUIDefault makes the
    // manager, and from then on both give the same answer.
    EXPECT_FALSE(FindUIDefault(u"tooltip.timer.delay").IsSet());
    EXPECT_EQ(GetUIManager(), nullptr);
    EXPECT_EQ(GetUIDefault(u"tooltip.timer.delay").AsNumber(), 1000);
    EXPECT_NE(GetUIManager(), nullptr);
    EXPECT_EQ(FindUIDefault(u"tooltip.timer.delay").AsNumber(), 1000);
}

TEST(UIDefaults, BuiltInValuesAndTheSkinsOverrides)
{
    struct Case {
        const WCHAR* key;
        INT number;
    };
    // The last key is unknown and still reads as 0, the same number as "ui.focus.draw". A zero
    // alone therefore does not show whether a key has a value; IsSet is needed for that.
    const Case numbers[] = {{u"tooltip.position.plus_x", 16}, {u"tooltip.position.plus_y", 16},
        {u"tooltip.timer.delay", 1000}, {u"scrollBar.scrollInfo.position.plus_x", 25},
        {u"scrollBar.scrollInfo.position.plus_y", -5}, {u"entry.hoovering.delay", 1000},
        {u"ui.focus.draw", 0}, {u"ui.focus.style", 2}, {u"ui.focus.width", 1},
        {u"ui.focus.insets", 2}, {u"system.mouse.doubleClickTime", 500}, {u"no.such.key", 0}};
    for (const Case& c : numbers) {
        SCOPED_TRACE(WideToUtf8(c.key));
        EXPECT_EQ(GetUIDefault(c.key).AsNumber(), c.number);
    }
    EXPECT_EQ(GetUIDefault(u"tooltip.color.background").AsColor()->GetColor(), RGB(255, 233, 188));
    EXPECT_EQ(GetUIDefault(u"ui.focus.color").AsColor()->GetColor(), RGB(0, 0, 0));

    // Both keys were already read above with their built-in values, so this also shows that an
    // earlier answer does not hide a later skin value.
    SetDefault(u"tooltip.timer.delay", "number:500");
    SetDefault(u"ui.focus.width", "number:3");
    EXPECT_EQ(GetUIDefault(u"tooltip.timer.delay").AsNumber(), 500);
    EXPECT_EQ(GetUIDefault(u"ui.focus.width").AsNumber(), 3);
    // A value put at run time, or a colour cached under the key, comes before the skin's.
    GetUIManager()->GetDefaults()->Put(u"tooltip.timer.delay", KvUIValue::Number(7));
    EXPECT_EQ(GetUIDefault(u"tooltip.timer.delay").AsNumber(), 7);
    // The skin and the cache hold different colours under one key, so the result shows which of
    // them answered.
    SetDefault(u"cached.color", "color:#010203");
    GetColorRGB(9, 9, 9, u"cached.color");
    EXPECT_EQ(GetUIDefault(u"cached.color").AsColor()->GetColor(), RGB(9, 9, 9));
}

TEST(UIDefaults, TypedValuesOfTheDefaultsSection)
{
    TestSkin skin;
    SetDefault(u"a.color", "color:#FFE9BC");
    // Reading stops at the first character that is not part of the number, so "-42abc" gives -42.
    SetDefault(u"a.number", "number:-42abc");
    SetDefault(u"a.bool.yes", "bool:yes");
    // Differs from the line above in the case of both key and value. The section has to keep the
    // two keys apart, and "Yes" is not accepted as true: it reads as false but still counts as
    // set.
    SetDefault(u"a.bool.Yes", "bool:Yes");
    SetDefault(u"a.bool.true", "bool:true");
    SetDefault(u"a.bool.one", "bool:1");
    SetDefault(u"a.icon", "icon:images/face.bmp");
    SetDefault(u"a.plain", "no prefix");
    // Prefixes are matched by case as well, so this text is treated like one without a prefix and
    // gives no value.
    SetDefault(u"a.upper", "Color:#FFFFFF");

    EXPECT_EQ(GetUIDefault(u"a.color").AsColor()->GetColor(), RGB(255, 233, 188));
    EXPECT_EQ(GetUIDefault(u"a.number").AsNumber(), -42);
    EXPECT_TRUE(GetUIDefault(u"a.bool.yes").AsBool());
    EXPECT_FALSE(GetUIDefault(u"a.bool.Yes").AsBool());
    EXPECT_TRUE(GetUIDefault(u"a.bool.Yes").IsSet());
    EXPECT_TRUE(GetUIDefault(u"a.bool.true").AsBool());
    EXPECT_TRUE(GetUIDefault(u"a.bool.one").AsBool());
    EXPECT_FALSE(GetUIDefault(u"a.plain").IsSet());
    EXPECT_FALSE(GetUIDefault(u"a.upper").IsSet());

    // "icon:" makes a new icon each time, owned by the caller.
    std::unique_ptr<CKvIcon> icon(GetUIDefault(u"a.icon").AsIcon());
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->IsValid());
    // Made while the first icon is still alive. Had that one been freed, its address could be used
    // again and the comparison would prove nothing.
    std::unique_ptr<CKvIcon> again(GetUIDefault(u"a.icon").AsIcon());
    EXPECT_NE(again.get(), icon.get());

    // A "string:" text lives until the next "string:" read.
    SetDefault(u"first.name", "string:Alpha");
    SetDefault(u"second.name", "string:Beta");
    const WCHAR* first = GetUIDefault(u"first.name").AsText();
    EXPECT_EQ(std::u16string(first), u"Alpha");
    const WCHAR* second = GetUIDefault(u"second.name").AsText();
    EXPECT_EQ(std::u16string(second), u"Beta");
    // The first name is read afresh, since the pointer from its earlier read may not be used after
    // the second one.
    EXPECT_EQ(std::u16string(GetUIDefault(u"first.name").AsText()), u"Alpha");
}

TEST(UIDefaults, UnreadableValuesWriteOneLineAndFallThrough)
{
    TestSkin skin;
    DiagnosticLines diagnostics;
    SetDefault(u"window.background.color", "color:white");
    SetDefault(u"b.number", "number:many");
    SetDefault(u"b.icon", "icon:images/missing.bmp");
    // An unreadable colour is no value: the system colour answers.
    EXPECT_EQ(
        GetUIDefault(u"window.background.color").AsColor()->GetColor(), GetSysColor(COLOR_WINDOW));
    // Unlike the colour, an unreadable number stays a set value, with 0 as its content.
    EXPECT_EQ(GetUIDefault(u"b.number").AsNumber(), 0);
    EXPECT_TRUE(GetUIDefault(u"b.number").IsSet());
    std::unique_ptr<CKvIcon> icon(GetUIDefault(u"b.icon").AsIcon());
    // A missing image still gives an icon object, which is invalid but not null, and the caller
    // has to delete it.
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->IsValid());
    // Reads the bad number a third time, so that the count of 1 below means one line for the key
    // and not one for each read.
    GetUIDefault(u"b.number");
    const auto lines = DiagnosticLines::Lines();
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    const auto mentions = [&](const char* text) {
        int count = 0;
        for (const std::string& line : lines)
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    };
    EXPECT_EQ(mentions("window.background.color"), 1);
    EXPECT_EQ(mentions("color:white"), 1);
    EXPECT_EQ(mentions("b.number"), 1);
    EXPECT_EQ(mentions("b.icon"), 1);
}

TEST(UIDefaults, SystemValuesAreCachedUnderTheirKeys)
{
    CKvColor* background = GetUIDefault(u"window.background.color").AsColor();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetColor(), GetSysColor(COLOR_WINDOW));
    // The system colour is stored in the colour cache under its key, and later requests return
    // that same object. The pointer is therefore shared and not the caller's to delete.
    EXPECT_EQ(GetColorCache()->FindColor(u"window.background.color"), background);
    EXPECT_EQ(GetUIDefault(u"window.background.color").AsColor(), background);
    const int index = COLOR_ACTIVEBORDER;
    const COLORREF changed = RGB(1, 2, 3);
    // The system colour is changed before this test first asks for the border, so the answer has
    // to come from the current system value. The mixed-case key must be understood too.
    SetSysColors(1, &index, &changed);
    EXPECT_EQ(GetUIDefault(u"Window.Border.Color").AsColor()->GetColor(), changed);

    CKvFont* font = GetUIDefault(u"window.font").AsFont();
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->GetFontHandle(), nullptr);
    EXPECT_EQ(font->GetPointSize(), 9);
    // The font is kept as well: a second request returns the same object.
    EXPECT_EQ(GetUIDefault(u"window.font").AsFont(), font);
}

TEST(UIDefaults, ValuesMadeOnRequest)
{
    TestSkin skin;
    // The cursor image is made on the first request and kept, in contrast to the skin's "icon:"
    // values. The upper-case key below has to find the same object.
    CKvIcon* cursor = GetUIDefault(u"edit.text.input_cursor").AsIcon();
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsValid());
    EXPECT_TRUE(static_cast<CKvImageIcon*>(cursor)->GetImage()->IsInverted());
    EXPECT_EQ(GetUIDefault(u"EDIT.TEXT.INPUT_CURSOR").AsIcon(), cursor);

    // Without toolkit services there is no renderer. This null must not be remembered, because the
    // same key has to give a renderer once the services are set.
    EXPECT_EQ(GetUIDefault(u"list.cellRenderer.default").AsObject(), nullptr);
    // Static, so that callbacks without captures can reach them. The addresses of the two ints
    // serve as renderer pointers, and the callbacks never look behind them.
    static std::u16string askedName;
    static int deleted = 0;
    static int listRenderer = 0;
    static int treeRenderer = 0;
    static int focusManagers = 0;
    KvToolkitServices toolkit;
    toolkit.makeListCellRenderer = [](const WCHAR* name) -> void* {
        askedName = name ? name : u"(default)";
        return &listRenderer;
    };
    toolkit.makeTreeCellRenderer = []() -> void* { return &treeRenderer; };
    toolkit.deleteCellRenderer = [](void*) { ++deleted; };
    toolkit.deleteDefaultFocusManager = [] { ++focusManagers; };
    SetToolkitServices(toolkit);
    SetDefault(u"list.defaultCellRenderer.name", "string:CKvFancyRenderer");
    EXPECT_EQ(GetUIDefault(u"list.cellRenderer.default").AsObject(), &listRenderer);
    // The factory receives the name without its "string:" prefix.
    EXPECT_EQ(askedName, u"CKvFancyRenderer");
    EXPECT_EQ(GetUIDefault(u"tree.cellRenderer.default").AsObject(), &treeRenderer);
    EXPECT_EQ(GetUIDefault(u"list.cellRenderer.default").AsObject(), &listRenderer);
    // Cleared right before the manager goes, so that just the calls made by its destruction are
    // counted. Two deletions are expected after three successful requests, as the list renderer
    // was asked for twice but is held once.
    deleted = focusManagers = 0;
    DestroyUIManager();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(focusManagers, 1);
}

// Stores what it is told for each axis, with the axis used as the array index, so it has to be 0
// or 1.
class RecordingPanel : public CKvScrollPanelI {
public:
    void SetScrollPosition(INT axis, INT value, bool) override { position[axis] = value; }
    INT GetScrollPosition(INT axis) const override { return position[axis]; }
    void SetScrollRange(INT axis, INT minimum, INT maximum, INT) override
    {
        low[axis] = minimum;
        high[axis] = maximum;
    }
    void GetScrollRange(INT axis, INT* minimum, INT* maximum) const override
    {
        *minimum = low[axis];
        *maximum = high[axis];
    }
    // Answers 7 for either axis, which sets it apart from the 1 given when no panel is attached.
    INT GetScrollStep(INT) const override { return 7; }

    INT position[2] = {};
    INT low[2] = {};
    INT high[2] = {};
};

TEST(Scrollable, ForwardsToItsPanelOrAnswersNeutrally)
{
    CKvScrollableI scrollable;
    // Both start at 5, so the zeros below show that the range is written even without a panel.
    INT low = 5;
    INT high = 5;
    scrollable.SetScrollPosition(1, 30, true);
    EXPECT_EQ(scrollable.GetScrollPosition(1), 0);
    scrollable.GetScrollRange(1, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(scrollable.GetScrollStep(0), 1);
    EXPECT_FALSE(scrollable.AcceptsScroll(1, 1, 0));

    RecordingPanel panel;
    scrollable.SetScrollTarget(&panel);
    EXPECT_EQ(scrollable.GetScrollTarget(), &panel);
    scrollable.SetScrollPosition(1, 30, true);
    EXPECT_EQ(scrollable.GetScrollPosition(1), 30);
    // For axis 1 the third value, 900, has to arrive as the maximum. The step checked afterwards
    // comes from the panel's own answer.
    scrollable.SetScrollSizes(400, 100, 900, 300, 7);
    scrollable.GetScrollRange(1, &low, &high);
    EXPECT_EQ(high, 900);
    EXPECT_EQ(scrollable.GetScrollStep(1), 7);
}

} // namespace
