// Slide bars, progress bars and the scroll bars of scrolling components ("scrollBars" holding
// "scrollBarVert" and "scrollBarHorz").

#include "skin/elements/SkinCommonSteps.h"
#include "skin/elements/SkinElements.h"

#include "entryview/window/CKvEntryWnd.h"
#include "framework/base/SkinAttributes.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvMultiEdit.h"
#include "toolkit/controls/CKvProgressBar.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvSlideBar.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"

#include <algorithm>
#include <vector>

namespace skinelements {

namespace {

// Opens and closes slide bars, progress bars and the scroll bars of scrolling components as the
// skin's elements start and end. Slide and progress bars are created here, given a window and
// placed in the enclosing container, while scroll bars already belong to their component and are
// only looked up and configured. A start function makes its bar the builder's current container so
// that nested elements reach it. The end functions for slide and scroll bars put the earlier
// container back, so starts and ends must pair up.
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE;
constexpr INT kVerticalBar = 1;
constexpr INT kHorizontalBar = 0;

// The components that were current when scroll bars opened, restored at their ends.
RECT SizeRect(const CKvMapStringToString* attributes, INT fallback)
{
    // Negative sizes are clamped to 0, so a missing width with fallback -1 gives an empty
    // rectangle, not an inverted one.
    return RECT {0, 0, std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"width", fallback)),
        std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"height", fallback))};
}

// The scroll bar that "scrollBarVert" or "scrollBarHorz" configures, chosen by the component
// two levels up (the element that holds "scrollBars").
CKvScrollBar* ChooseScrollBar(CKvSkinBuilder& builder, bool vertical)
{
    const INT which = vertical ? kVerticalBar : kHorizontalBar;
    CKvContainer* current = builder.GetCurrentContainer();
    // Level 0 is the scroll bar element and level 1 is "scrollBars", so in edit > scrollBars >
    // scrollBarVert level 2 yields "edit".
    const std::u16string_view owner = builder.ElementNameAt(2);
    CKvScrollPanel* panel = nullptr;
    if (owner == u"entryBody" || owner == u"entryHead") {
        auto* window = dynamic_cast<CKvEntryWnd*>(current);
        if (window)
            panel = owner == u"entryBody" ? window->GetBodyScrollPanel()
                                          : window->GetHeadScrollPanel();
    } else if (owner == u"edit") {
        // The edit hands out a single bar, so the requested direction plays no part in this
        // branch.
        auto* edit = dynamic_cast<CKvMultiEdit*>(current);
        return edit ? edit->GetScrollBar() : nullptr;
    } else if (owner == u"comboBox") {
        auto* combo = dynamic_cast<CKvComboBox*>(current);
        // A combo box scrolls through the list in its drop-down, so the bar is taken from there.
        CKvListWnd* popup = combo ? combo->GetDropDown() : nullptr;
        panel = popup ? popup->GetList() : nullptr;
    } else {
        panel = dynamic_cast<CKvScrollPanel*>(current);
    }
    return panel ? panel->GetScrollBar(which) : nullptr;
}

} // namespace

void StartSlideBar(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    auto* bar = new CKvSlideBar(new CKvWndSettings(GetIntAttribute(attributes, u"id", 0)),
        GetIntAttribute(attributes, u"type", -1));
    ApplySizeAttributes(attributes, *bar);
    bar->SetShowValue(GetBoolAttribute(attributes, u"showText", true));
    if (!CreateChildWindow(builder, *bar, SizeRect(attributes, -1).right,
            SizeRect(attributes, -1).bottom, u"KvSlideBar", u"SlideBar", kChildStyle)) {
        DiscardComponent(bar);
        return;
    }
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        bar->SetSlideBarListener(script);
    // Placing comes before the change of current container, because the bar belongs in the
    // enclosing one. Afterwards a nested push button finds the slide bar as current and configures
    // its thumb.
    PlaceComponent(builder, attributes, *bar, true);
    builder.SetCurrentContainer(bar);
}

void EndSlideBar(CKvSkinBuilder& builder, const WCHAR*)
{
    // The bar is taken from the element's own record; if that holds no slide bar, the current
    // container is left as it is.
    const CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    auto* bar = element ? dynamic_cast<CKvSlideBar*>(element->component) : nullptr;
    if (!bar)
        return;
    // The thumb is positioned only now, after nested elements have had their chance to configure
    // it.
    bar->PlaceThumb();
    RestoreEnclosingContainer(builder);
}

void StartProgressBar(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    auto* bar = new CKvProgressBar(GetIntAttribute(attributes, u"id", 0),
        GetIntAttribute(attributes, u"min", 0), GetIntAttribute(attributes, u"max", 0));
    ApplySizeAttributes(attributes, *bar);
    // The choice is an index into the list: "vertical" gives 0, while "horizontal" or a missing
    // attribute gives 1 and so a horizontal bar.
    const bool vertical
        = GetChoiceAttribute(attributes, u"orientation", u"vertical,horizontal", 1) == 0;
    bar->SetOrientation(vertical ? CKvProgressBar::kVertical : 0);
    CWnd* parent = CurrentParentWindow(builder);
    if (!parent || !bar->Create(SizeRect(attributes, -1), parent, kChildStyle, 0)) {
        DiscardComponent(bar);
        return;
    }
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        bar->SetMouseListener(script);
    // The percentage is painted over the bar only when the skin asks for it.
    if (CKvLabel* label = bar->GetPercentLabel())
        label->SetVisible(GetBoolAttribute(attributes, u"paintString", false), false, false);
    PlaceComponent(builder, attributes, *bar, true);
    builder.SetCurrentContainer(bar);
}

void StartScrollBar(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes)
{
    CKvScrollBar* bar = ChooseScrollBar(builder, std::u16string_view(name) == u"scrollBarVert");
    if (!bar)
        return;
    bar->SetContinuous(GetBoolAttribute(attributes, u"smoothScrolling", true));
    bar->SetProportionalThumb(GetBoolAttribute(attributes, u"thumbResizing", false));
    ApplySizeAttributes(attributes, *bar);
    // The owner must be recorded before the bar becomes current, since EndScrollBar returns to it.
    if (CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0))
        element->returnTo = builder.GetCurrentContainer();
    builder.SetCurrentContainer(bar);
    // The bar's layout stays on the component stack until EndScrollBar pops it.
    builder.PushComponent(bar->GetLayout());
    builder.ApplyNameAttributes(attributes, bar, true);
}

void EndScrollBar(CKvSkinBuilder& builder, const WCHAR*)
{
    const CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    // A start that found no bar returned before setting returnTo or pushing a layout, so popping
    // here would remove an entry belonging to something else.
    if (!element || !element->component || !element->returnTo)
        return;
    element->component->RefreshSettings();
    builder.SetCurrentContainer(*element->returnTo);
    builder.PopComponent();
}

void EndScrollBars(CKvSkinBuilder& builder, const WCHAR*)
{
    // Each bar's end has restored the owner as current, so one layout pass here covers the changes
    // to both bars.
    if (CKvContainer* container = builder.GetCurrentContainer())
        container->Relayout();
}

} // namespace skinelements
