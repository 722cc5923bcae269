// The layout items: one handler writes the constraint of the next child into the current
// container's record by the element that encloses the item; "dividerItem" also opens the split
// divider as the current container.

#include "skin/elements/SkinCommonSteps.h"
#include "skin/elements/SkinElements.h"

#include "entryview/window/CKvEntryWnd.h"
#include "framework/base/SkinAttributes.h"
#include "framework/base/TextValues.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/windows/CKvPanel.h"

#include <cstdint>

namespace skinelements {

namespace {

constexpr const WCHAR* kEnclosingRules = u"borderLayout,flowLayout,gridLayout,positionLayout,"
                                         u"splitPanel,entryWnd,tabbedPanel,scrollBarVert,"
                                         u"scrollBarHorz,boxLayout,binderLayout,splitLayout";
enum Rule : INT {
    kBorder = 0,
    kFlow = 1,
    kGrid = 2,
    kPosition = 3,
    kSplitPanel = 4,
    kEntryWnd = 5,
    kTabbed = 6,
    kScrollVert = 7,
    kScrollHorz = 8,
    kBox = 9,
    kBinder = 10,
    kSplitLayout = 11,
};

INT FindWord(std::u16string_view word, const WCHAR* list)
{
    const std::u16string copy(word);
    return FindListWord(copy.c_str(), list, u',', -1);
}

// The packed position of "positionItem": the 16-bit x in the low half, y in the high half; x is
// masked so that a negative x never reaches y.
INT PackPosition(INT x, INT y)
{
    return INT(std::uint32_t(x) & 0xffffu) | INT(std::uint32_t(y) << 16);
}

INT ScrollPartConstraint(std::u16string_view item)
{
    static constexpr const WCHAR* kParts[] = {u"scrollTop,scrollLeft", u"scrollBottom,scrollRight",
        u"scrollThumb", u"scrollPageUp,scrollPageLeft", u"scrollPageDown,scrollPageRight"};
    for (INT part = 0; part < 5; ++part)
        if (FindWord(item, kParts[part]) >= 0)
            return part + 1;
    return -1;
}

// The divider of a split panel, or a new 10 x 10 panel (id 1001) for a container with a split
// layout, becomes the current container with a record of its own.
void OpenSplitDivider(CKvSkinBuilder& builder, CKvMapStringToString* attributes)
{
    CKvContainer* container = builder.GetCurrentContainer();
    if (!container)
        return;
    CKvContainer* divider = nullptr;
    if (auto* split = dynamic_cast<CKvSplitPanel*>(container)) {
        divider = split->GetDivider();
        if (!divider)
            return;
        ApplySizeAttributes(attributes, *divider);
        ApplyFocusAttributes(builder, attributes, *divider);
    } else {
        auto* panel = new CKvPanel(CKvSplitPanel::kDividerId);
        if (!CreateChildWindow(
                builder, *panel, 10, 10, u"KvPanelClass", u"Panel", WS_CHILD | WS_VISIBLE)) {
            DiscardComponent(panel);
            return;
        }
        container->AddChild(panel, 2, true);
        divider = panel;
    }
    builder.SetCurrentContainer(divider);
    builder.PushComponent(divider->GetLayout());
    builder.ApplyNameAttributes(attributes, divider, false);
}

// The entry window's own split divider becomes the current container, with a record of its own
// that the item's end pops.
void OpenEntryDivider(CKvSkinBuilder& builder, CKvMapStringToString* attributes)
{
    auto* window = dynamic_cast<CKvEntryWnd*>(builder.GetCurrentContainer());
    CKvSplitPanel* split = window ? window->GetSplitPanel() : nullptr;
    CKvContainer* divider = split ? split->GetDivider() : nullptr;
    if (!divider)
        return;
    builder.SetCurrentContainer(divider);
    builder.PushComponent(divider->GetLayout());
    builder.ApplyNameAttributes(attributes, divider, false);
}

} // namespace

void StartItem(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes)
{
    CKvSkinBuilder::ComponentRecord* record = builder.TopComponent();
    if (!record || !name)
        return;
    const std::u16string_view item(name);
    const INT rule = FindWord(builder.ElementNameAt(1), kEnclosingRules);
    switch (rule) {
    case kBorder:
        record->constraint = FindWord(item, u"center,north,south,east,west");
        break;
    case kFlow:
    case kGrid:
    case kBox:
        if (FindWord(item, u"flowItem,gridItem,boxItem,binderItem") >= 0)
            record->constraint = GetIntAttribute(attributes, u"index", -1);
        break;
    case kPosition:
        if (item == u"positionItem")
            record->constraint = PackPosition(CKvSkinBuilder::ScaledInt(attributes, u"posX", 0),
                CKvSkinBuilder::ScaledInt(attributes, u"posY", 0));
        break;
    case kSplitPanel:
    case kSplitLayout:
        if (item == u"topLeftItem") {
            record->constraint = 0;
        } else if (item == u"bottomRightItem") {
            record->constraint = 1;
        } else if (item == u"dividerItem") {
            record->constraint = 2;
            OpenSplitDivider(builder, attributes);
        }
        break;
    case kEntryWnd:
        if (item == u"dividerItem") {
            record->constraint = 0;
            OpenEntryDivider(builder, attributes);
        }
        break;
    case kScrollVert:
    case kScrollHorz:
        if (const INT part = ScrollPartConstraint(item); part > 0)
            record->constraint = part;
        break;
    default:
        // Items outside a layout, "tabItem" and the items of "binderLayout" write nothing.
        break;
    }
}

void EndDividerItem(CKvSkinBuilder& builder, const WCHAR*)
{
    const CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    if (!element || !element->pushedComponent)
        return; // the start opened nothing
    const std::u16string_view enclosing = builder.ElementNameAt(1);
    if (enclosing == u"entryWnd") {
        // Back from the divider to its entry window, through the window's split panel.
        CKvContainer* container = builder.GetCurrentContainer();
        while (container && !dynamic_cast<CKvEntryWnd*>(container)) {
            const HWND window = container->GetClientWindow();
            const HWND parent = window ? GetParent(window) : nullptr;
            container = parent ? CKvContainer::FromWindow(parent) : nullptr;
        }
        builder.SetCurrentContainer(container);
    } else if (enclosing == u"splitPanel" || enclosing == u"splitLayout") {
        ReturnToParentContainer(builder);
    }
    builder.PopComponent();
}

} // namespace skinelements
