// The container elements: panels (and the on-screen keyboard panel), split panels, tabbed panels
// with their tabs, and the ends that return to the parent container.

#include "skin/elements/SkinCommonSteps.h"
#include "skin/elements/SkinElements.h"

#include "framework/base/SkinAttributes.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/layout/CKvSplitLayout.h"
#include "toolkit/windows/CKvPanel.h"

#include <algorithm>

namespace skinelements {

namespace {

// Folds only the letters A to Z; other characters must match exactly. A null text matches nothing,
// and both lengths must agree: "key" against "keyboard" stops at index 3, which is not 8, so the
// result is false.
bool SameIgnoringCase(const WCHAR* text, std::u16string_view word)
{
    if (!text)
        return false;
    std::size_t at = 0;
    for (; text[at] && at < word.size(); ++at) {
        const auto lower = [](WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c + 32) : c; };
        if (lower(text[at]) != lower(word[at]))
            return false;
    }
    return !text[at] && at == word.size();
}

// The shared steps of a container made with CreateChildWindow: sizes, window, name, place,
// focus; it becomes the current container with a record of its own. Nothing outside a frame.
void OpenContainer(CKvSkinBuilder& builder, CKvMapStringToString* attributes, CKvWndSimple* panel,
    const WCHAR* typeName, const WCHAR* windowName)
{
    ApplySizeAttributes(attributes, *panel);
    // The window falls back to 10 where ApplySizeAttributes treats a missing value as unset, so a
    // panel without sizes gets a 10 x 10 window but no preferred size.
    const INT width = CKvSkinBuilder::ScaledInt(attributes, u"width", 10);
    const INT height = CKvSkinBuilder::ScaledInt(attributes, u"height", 10);
    if (!CreateChildWindow(
            builder, *panel, width, height, typeName, windowName, WS_CHILD | WS_VISIBLE)) {
        // The panel may be deleted here, so callers must not touch their pointer after
        // OpenContainer.
        DiscardComponent(panel);
        return;
    }
    PlaceComponent(builder, attributes, *panel, true);
    builder.SetCurrentContainer(panel);
    // Pushed only after the panel was added to its parent, so the parent's record is still on top
    // during placement. Items inside the panel then write their constraints into this new record,
    // which EndPanel pops.
    builder.PushComponent(panel->GetLayout());
}

} // namespace

void StartPanel(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    const INT id = GetIntAttribute(attributes, u"id", 0);
    CKvWndSimple* panel = nullptr;
    if (SameIgnoringCase(CKvSkinBuilder::Attribute(attributes, u"type"), u"keyboard"))
        panel = new CKvKeybPanel(id);
    else
        panel = new CKvPanel(id);
    OpenContainer(builder, attributes, panel, u"KvPanelClass", u"Panel");
}

void StartSplitPanel(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    auto* split = new CKvSplitPanel(GetIntAttribute(attributes, u"id", 0),
        GetIntAttribute(attributes, u"orientation", 0),
        CKvSkinBuilder::ScaledInt(attributes, u"dividerWidth", 5));
    ApplySizeAttributes(attributes, *split);
    split->SetContinuous(GetBoolAttribute(attributes, u"continuous", false));
    split->SetResizeAnywhere(GetBoolAttribute(attributes, u"resizeAnywhere", true));
    // Keeps the weight within 0 to 100: 150 becomes 100 and -5 becomes 0.
    split->SetResizeWeight(std::clamp(GetIntAttribute(attributes, u"resizeWeight", 0), 0, 100));
    // The split panel has its own Create without class name or style, so the parent check, the
    // clamping and the mouse listener of CreateChildWindow are repeated here.
    CWnd* parent = CurrentParentWindow(builder);
    const RECT rect {0, 0, std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"width", 10)),
        std::max(0, CKvSkinBuilder::ScaledInt(attributes, u"height", 10))};
    if (!parent || !split->Create(rect, parent)) {
        DiscardComponent(split);
        return;
    }
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        split->SetMouseListener(script);
    if (CKvSplitLayout* layout = split->GetSplitLayout()) {
        const INT minimum = CKvSkinBuilder::ScaledInt(attributes, u"dividerMinPos", -1);
        const INT maximum = CKvSkinBuilder::ScaledInt(attributes, u"dividerMaxPos", -1);
        // -1 means the attribute is missing and leaves the layout's own limit in place. Both
        // limits are set before the divider is moved to its position.
        if (minimum != -1)
            layout->SetMinimumLocation(minimum);
        if (maximum != -1)
            layout->SetMaximumLocation(maximum);
    }
    const INT position = CKvSkinBuilder::ScaledInt(attributes, u"dividerPos", -1);
    // A missing or negative position leaves the divider where it is, while 0 is a real position.
    if (position >= 0)
        split->SetDividerLocation(position);
    PlaceComponent(builder, attributes, *split, true);
    builder.SetCurrentContainer(split);
    builder.PushComponent(split->GetSplitLayout());
}

void StartTabbedPanel(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    auto* tabbed = new CKvTabbedPanel(GetIntAttribute(attributes, u"id", 0));
    ApplySizeAttributes(attributes, *tabbed);
    // Without sizes the window is 100 x 100, not the 10 x 10 of the other panels.
    const INT width = CKvSkinBuilder::ScaledInt(attributes, u"width", 100);
    const INT height = CKvSkinBuilder::ScaledInt(attributes, u"height", 100);
    if (!CreateChildWindow(builder, *tabbed, width, height, u"KvTabbedPanel", u"TabbedPanel",
            WS_CHILD | WS_VISIBLE)) {
        DiscardComponent(tabbed);
        return;
    }
    PlaceComponent(builder, attributes, *tabbed, true);
    builder.SetCurrentContainer(tabbed);
    builder.PushComponent(tabbed->GetLayout());
}

void EndPanel(CKvSkinBuilder& builder, const WCHAR*)
{
    const CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    // The pop below must match a push by this element's start. Without this test, a start that
    // failed would make its end remove the record of an enclosing container.
    if (!element || !element->pushedComponent)
        return; // nothing was opened (outside a frame)
    RestoreEnclosingContainer(builder);
    builder.PopComponent();
}

// Hands the page collected in the top record to the current container: as a tab when that is a
// tabbed panel, otherwise as an ordinary child under the record's constraint. Without content
// nothing happens.
void EndTabPanel(CKvSkinBuilder& builder, const WCHAR*)
{
    CKvSkinBuilder::ComponentRecord* record = builder.TopComponent();
    if (!record || !record->content)
        return;
    auto* page = dynamic_cast<CKvWndSimple*>(record->content);
    CKvContainer* container = builder.GetCurrentContainer();
    if (auto* tabbed = dynamic_cast<CKvTabbedPanel*>(container); tabbed && page)
        tabbed->AddTab(page);
    else if (container && page)
        container->AddChild(page, record->constraint, true);
    // Cleared even when the page could not be added, so the end of the next tab does not add the
    // same content again.
    record->content = nullptr;
    record->second = 0;
}

void EndTabbedPanel(CKvSkinBuilder& builder, const WCHAR* name)
{
    // StartTabbedPanel pushes a record just as the panels do, so the same guarded restore and pop
    // apply.
    EndPanel(builder, name);
}

void EndToParent(CKvSkinBuilder& builder, const WCHAR*)
{
    // Tests the kept component instead of pushedComponent and pops nothing, so it suits only
    // starts that set the current container without pushing a record.
    const CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    if (!element || !element->component)
        return; // the start built nothing that became the current container
    RestoreEnclosingContainer(builder);
}

} // namespace skinelements
