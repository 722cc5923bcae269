// The layout elements: each makes its layout manager, keeps it in the current container's record
// and sets it on the container.

#include "skin/elements/SkinCommonSteps.h"
#include "skin/elements/SkinElements.h"

#include "framework/base/SkinAttributes.h"
#include "toolkit/core/CKvContainer.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "toolkit/layout/CKvBoxLayout.h"
#include "toolkit/layout/CKvFlowLayout.h"
#include "toolkit/layout/CKvGridLayout.h"
#include "toolkit/layout/CKvSplitLayout.h"
#include "toolkit/layout/CKvTabbedLayout.h"

#include <algorithm>
#include <memory>

namespace skinelements {

namespace {

constexpr const WCHAR* kFillWords = u"no,first,all,last";
constexpr const WCHAR* kAlignWords = u"left,center,right";
constexpr const WCHAR* kValignWords = u"top,center,bottom";
constexpr const WCHAR* kAxisWords = u"x_axis,y_axis,line_axis,page_axis,x_lwin";

INT FillCode(const CKvMapStringToString* attributes, const WCHAR* name)
{
    return ChoiceCode(attributes, name, kFillWords, 0, {0, 2, 3, 1});
}

INT AlignCode(const CKvMapStringToString* attributes)
{
    return ChoiceCode(attributes, u"align", kAlignWords, 0, {1, 0, 2});
}

INT ValignCode(const CKvMapStringToString* attributes)
{
    return ChoiceCode(attributes, u"valign", kValignWords, 0, {1, 0, 2});
}

// Only with a current container and its record: the layout is kept in the record, set on the
// container (which owns it from then on, freeing one it owned before) and the container is laid
// out and repainted. A container whose manager belongs to itself keeps it.
void InstallLayout(CKvSkinBuilder& builder, std::unique_ptr<CKvLayoutManager> layout)
{
    CKvContainer* container = builder.GetCurrentContainer();
    CKvSkinBuilder::ComponentRecord* record = builder.TopComponent();
    if (!container || !record)
        return;
    CKvLayoutManager* previous = container->GetLayout();
    const bool ownedPrevious = container->OwnsLayout();
    if (previous && !ownedPrevious) {
        // A container that keeps its own manager (a split or tabbed panel, a pop-up list) is
        // laid out by it alone; the new one is dropped.
        record->layout = previous;
        return;
    }
    CKvLayoutManager* installed = layout.release();
    record->layout = installed;
    container->SetLayout(installed, installed != nullptr);
    if (ownedPrevious && previous && previous != installed)
        delete previous;
    container->Relayout();
    container->Repaint(true, false);
}

void SetFills(CKvRecordLayout& layout, const CKvMapStringToString* attributes)
{
    const INT horizontal = FillCode(attributes, u"horzFill");
    const INT vertical = FillCode(attributes, u"vertFill");
    if (horizontal || vertical)
        layout.SetFill(vertical, horizontal);
}

} // namespace

void StartBorderLayout(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    if (!builder.GetCurrentContainer() || !builder.TopComponent())
        return;
    InstallLayout(builder,
        std::make_unique<CKvBorderLayout>(
            GetIntAttribute(attributes, u"hGap", 0), GetIntAttribute(attributes, u"vGap", 0)));
    builder.TopComponent()->constraint = -1;
}

void StartFlowLayout(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    if (!builder.GetCurrentContainer() || !builder.TopComponent())
        return;
    auto layout = std::make_unique<CKvFlowLayout>(AlignCode(attributes), ValignCode(attributes),
        GetIntAttribute(attributes, u"hGap", 0), GetIntAttribute(attributes, u"vGap", 0));
    SetFills(*layout, attributes);
    layout->SetWrap(GetBoolAttribute(attributes, u"flow", true));
    InstallLayout(builder, std::move(layout));
}

void StartBoxLayout(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    if (!builder.GetCurrentContainer() || !builder.TopComponent())
        return;
    const INT axis = ChoiceCode(attributes, u"axis", kAxisWords, 0, {0, 1, 2, 3, 4});
    auto layout = std::make_unique<CKvBoxLayout>(axis, AlignCode(attributes),
        ValignCode(attributes), GetIntAttribute(attributes, u"gap", 0));
    SetFills(*layout, attributes);
    InstallLayout(builder, std::move(layout));
}

void StartGridLayout(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    if (!builder.GetCurrentContainer() || !builder.TopComponent())
        return;
    InstallLayout(builder,
        std::make_unique<CKvGridLayout>(GetIntAttribute(attributes, u"rows", 0),
            GetIntAttribute(attributes, u"columns", 0), GetIntAttribute(attributes, u"hGap", 0),
            GetIntAttribute(attributes, u"vGap", 0)));
}

void StartPositionLayout(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString*)
{
    // No manager: the children are placed by their packed positions; the container's own
    // layout stays as it is.
    if (CKvSkinBuilder::ComponentRecord* record = builder.TopComponent();
        record && builder.GetCurrentContainer())
        record->layout = nullptr;
}

void StartTabbedLayout(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString*)
{
    if (!builder.GetCurrentContainer() || !builder.TopComponent())
        return;
    InstallLayout(builder, std::make_unique<CKvTabbedLayout>());
}

void StartSplitLayout(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    if (!builder.GetCurrentContainer() || !builder.TopComponent())
        return;
    const INT orientation
        = ChoiceCode(attributes, u"orientation", u"horizontal,vertical", 0, {0, 1});
    auto layout = std::make_unique<CKvSplitLayout>(orientation);
    layout->SetDividerSize(CKvSkinBuilder::ScaledInt(attributes, u"dividerWidth", 5));
    const INT weight = GetIntAttribute(attributes, u"resizeWeight", 0);
    layout->SetResizeWeight(std::clamp(weight / 100.0, 0.0, 1.0));
    const INT minimum = CKvSkinBuilder::ScaledInt(attributes, u"dividerMinPos", -1);
    const INT maximum = CKvSkinBuilder::ScaledInt(attributes, u"dividerMaxPos", -1);
    if (minimum != -1)
        layout->SetMinimumLocation(minimum);
    if (maximum != -1)
        layout->SetMaximumLocation(maximum);
    const INT position = CKvSkinBuilder::ScaledInt(attributes, u"dividerPos", -1);
    if (position != -1)
        layout->SetDividerLocation(position);
    // "continuous" and "resizeAnywhere" are the split panel's; a plain container has neither.
    InstallLayout(builder, std::move(layout));
}

} // namespace skinelements
