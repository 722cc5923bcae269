// "entryWnd" makes the entry window; "entryHead" and "entryBody" inside it choose the part that
// the looks and actions written inside them go to, and configure that part's scrolling panel.

#include "skin/elements/SkinCommonSteps.h"
#include "skin/elements/SkinElements.h"

#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvEntryWnd.h"
#include "framework/base/SkinAttributes.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/controls/CKvScrollPanel.h"

#include <algorithm>

namespace skinelements {

namespace {

void StartEntryPart(CKvSkinBuilder& builder, bool head, CKvMapStringToString* attributes)
{
    auto* window = dynamic_cast<CKvEntryWnd*>(builder.GetCurrentContainer());
    // The part is chosen before the window is checked, so the builder switches parts even when the
    // current container is not an entry window.
    builder.SetEntryPart(head ? CKvBaseEntryWnd::kHeadPart : CKvBaseEntryWnd::kBodyPart);
    if (!window)
        return;
    if (CKvEntryView* view = head ? window->GetHeadView() : window->GetBodyView()) {
        // An id that is missing or 0 leaves the view's id unchanged.
        if (const INT id = GetIntAttribute(attributes, u"id", 0); id != 0)
            view->SetId(id);
        // The two flags are independent of which part is being configured and replace the earlier
        // ones; with neither attribute the value is 0.
        view->SetPartFlags(
            (GetBoolAttribute(attributes, u"head", false) ? CKvEntryView::kPartHead : 0)
            | (GetBoolAttribute(attributes, u"body", false) ? CKvEntryView::kPartBody : 0));
    }
    CKvScrollPanel* panel = head ? window->GetHeadScrollPanel() : window->GetBodyScrollPanel();
    if (!panel)
        return;
    // Both directions use the same words but separate code ranges, 0 to 2 here and 3 to 5 for
    // vertical. "always" gives 2 horizontally and 5 vertically, and a missing word gives 0 and 3.
    // SetScrollPolicy takes the vertical code first.
    const INT horizontal
        = ChoiceCode(attributes, u"horzScrollPolicy", u"as needed,never,always", 0, {0, 1, 2});
    const INT vertical
        = ChoiceCode(attributes, u"vertScrollPolicy", u"as needed,never,always", 0, {3, 4, 5});
    panel->SetScrollPolicy(vertical, horizontal);
    if (const WCHAR* helpId = CKvSkinBuilder::Attribute(attributes, u"helpIDString"))
        panel->SetHelpId(helpId);
}

} // namespace

void StartEntryWnd(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes)
{
    const std::u16string_view element(name ? name : u"");
    // One handler serves three elements; the two part names only configure the existing entry
    // window and create nothing.
    if (element == u"entryHead" || element == u"entryBody") {
        StartEntryPart(builder, element == u"entryHead", attributes);
        return;
    }
    CKvEntryWndSetup setup;
    setup.view = GetIntAttribute(attributes, u"view", 1);
    setup.click = GetIntAttribute(attributes, u"nClick", 32000);
    setup.hand = GetIntAttribute(attributes, u"nHand", 200);
    setup.picture = GetIntAttribute(attributes, u"nPict", 64);
    setup.multi = GetBoolAttribute(attributes, u"multi", false);
    setup.split = GetBoolAttribute(attributes, u"split", false);
    setup.drawSplit = GetBoolAttribute(attributes, u"drawSplit", true);
    setup.dividerPos = CKvSkinBuilder::ScaledInt(attributes, u"dividerPos", -1);
    // When the split is not drawn, the size is -1 whatever "dividerSize" says. Unlike dividerPos,
    // the size is read unscaled.
    setup.dividerSize = setup.drawSplit ? GetIntAttribute(attributes, u"dividerSize", 1) : -1;
    setup.lineSpacing = GetIntAttribute(attributes, u"linespacing", 2);
    setup.dragMode = GetChoiceAttribute(
        attributes, u"dragMode", u"all,dragable,dragable_other_wait,dragable_wait", 0);
    // Positions outside the four listed words fall back to 0, which is "all".
    if (setup.dragMode < 0 || setup.dragMode > 3)
        setup.dragMode = 0;

    CKvEntryWnd* window = MakeEntryWnd(GetIntAttribute(attributes, u"id", 0), setup);
    if (!window)
        return;
    ApplySizeAttributes(attributes, *window);
    const INT width = CKvSkinBuilder::ScaledInt(attributes, u"width", 0);
    const INT height = CKvSkinBuilder::ScaledInt(attributes, u"height", 0);
    if (!CreateChildWindow(
            builder, *window, width, height, u"KvEntryWnd", u"EntryWnd", WS_CHILD | WS_VISIBLE)) {
        DiscardComponent(window);
        return;
    }
    // The same setup is used twice: to make the object, and again here once its window exists,
    // before the component is placed.
    ApplyEntryWndSetup(*window, setup);
    PlaceComponent(builder, attributes, *window, true);
    // No component record is pushed, so the end handler must not pop one; EndToParent fits because
    // it only looks at the component kept by PlaceComponent.
    builder.SetCurrentContainer(window);
}

} // namespace skinelements
