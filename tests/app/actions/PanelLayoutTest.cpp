// How the sample skin lays out the search panels' parts: each part has a place of its own and
// shows whole (checked on the window rectangles the layouts give, without a screen).

#include "app/actions/PanelSupport.h"
#include "tests/app/actions/PanelsFixture.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/windows/CKvFrame.h"

namespace pdkdoctest {
namespace {

using UserDictionaryPanels = PanelsTest;

RECT ScreenRectOf(CKvContainer* component)
{
    RECT rect {};
    pdkpanels::ScreenRect(component, &rect);
    return rect;
}

// The field switch of the user dictionary: its own row above the fields and the item's text, its
// box beside its text (not under it), and the item's text taking the fields' place when they
// are hidden.
TEST_F(UserDictionaryPanels, TheFieldSwitchHasARowOfItsOwnWithItsBoxBesideItsText)
{
    Run(u"ShowUsrDict");
    ASSERT_TRUE(m_userPanels.dictionary.frame);
    ASSERT_TRUE(m_userPanels.advancedHide);
    CKvCheckBox* box = m_userPanels.advancedHide;
    CKvToggleButton* mark = box->GetCheckButton();
    CKvToggleButton* text = box->GetTextButton();
    ASSERT_TRUE(mark && text);
    const RECT whole = ScreenRectOf(box);
    const RECT markRect = ScreenRectOf(mark);
    const RECT textRect = ScreenRectOf(text);
    EXPECT_GE(whole.bottom - whole.top, 20) << "the row keeps the box's height";
    EXPECT_GE(markRect.right - markRect.left, 14);
    EXPECT_LE(markRect.right, textRect.left) << "the box is beside its text";
    EXPECT_GE(markRect.left, whole.left);
    EXPECT_LE(textRect.right, whole.right);
    auto* edit = pdkpanels::ByName<CKvContainer>(u"UDEdit");
    auto* fields = pdkpanels::ByName<CKvContainer>(u"UsrAdvFields");
    ASSERT_TRUE(edit && fields);
    // Hidden fields: the item's text starts under the switch.
    ASSERT_FALSE(fields->IsVisible(false));
    EXPECT_GE(ScreenRectOf(edit).top, whole.bottom);
    EXPECT_LT(ScreenRectOf(edit).top, whole.bottom + 10);
    // Shown fields: between the switch and the item's text, which moves down under them.
    box->SetSelected(false, true);
    ASSERT_TRUE(fields->IsVisible(false));
    const RECT fieldsRect = ScreenRectOf(fields);
    EXPECT_GE(fieldsRect.top, whole.bottom);
    EXPECT_GT(fieldsRect.bottom, fieldsRect.top);
    EXPECT_GE(ScreenRectOf(edit).top, fieldsRect.bottom);
    box->SetSelected(true, true);
    EXPECT_FALSE(fields->IsVisible(false));
    EXPECT_LT(ScreenRectOf(edit).top, whole.bottom + 10);
}

} // namespace
} // namespace pdkdoctest
