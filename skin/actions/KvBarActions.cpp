/*
 * Lets skin scripts drive slide bars, scroll bars and split panels. A handler resolves its control
 * by name through Component, reads the numbers or text it needs, and calls the control only if it
 * was found. Numbers left out arrive as -1 and are passed on like given ones. Three tables feed
 * three registrars, so each group can be registered at a different point.
 */
#include "skin/actions/KvBarActions.h"

#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvSlideBar.h"
#include "toolkit/controls/CKvSplitPanel.h"

namespace {

using namespace kvactions;

// Holds the parameter's name for the slide bar handlers; it must stay spelled as in kSlideRows, or
// the parameter check would refuse what the handlers read.
CKvSlideBar* SlideParam(Params* params, void* context, std::u16string_view action)
{
    return Component<CKvSlideBar>(params, u"slidebar", context, action);
}

CKvSplitPanel* SplitParam(Params* params, void* context, std::u16string_view action)
{
    return Component<CKvSplitPanel>(params, u"splitPanel", context, action);
}

WCHAR* SlideBarSetRange(Params* params, void* context)
{
    CKvSlideBar* bar = SlideParam(params, context, u"SlideBarSetRange");
    // Both limits are set on each call. Leaving one out doesn't keep its old value but sets it to
    // -1.
    const INT minimum = Int(-1, params, u"min", context);
    const INT maximum = Int(-1, params, u"max", context);
    if (bar) {
        bar->SetMinimum(minimum);
        bar->SetMaximum(maximum);
    }
    return nullptr;
}

WCHAR* SlideBarSetValue(Params* params, void* context)
{
    CKvSlideBar* bar = SlideParam(params, context, u"SlideBarSetValue");
    const INT value = Int(-1, params, u"value", context);
    if (bar)
        bar->SetValue(value);
    return nullptr;
}

// Moves the bar by a signed step: at 10, a value of 5 gives 15 and -3 gives 7. An absent value
// counts as -1, so the bar goes from 10 to 9.
WCHAR* SlideBarAddValue(Params* params, void* context)
{
    CKvSlideBar* bar = SlideParam(params, context, u"SlideBarAddValue");
    const INT value = Int(-1, params, u"value", context);
    if (bar)
        bar->SetValue(INT(std::int64_t(bar->GetValue()) + value));
    return nullptr;
}

WCHAR* ScrollBarShowInfo(Params* params, void* context)
{
    CKvScrollBar* bar = Component<CKvScrollBar>(params, u"scrollbar", context, u"ScrollBarShowInfo");
    // Without the parameter the tip is asked for with an empty text, not skipped.
    const std::u16string text = Text(params, u"text", context);
    if (bar)
        bar->ShowPositionTip(text.c_str());
    return nullptr;
}

WCHAR* SplitStartResizing(Params* params, void* context)
{
    // The panel is the only parameter, so nothing else needs evaluating when it is missing.
    if (CKvSplitPanel* panel = SplitParam(params, context, u"SplitStartResizing"))
        panel->StartResizing();
    return nullptr;
}

WCHAR* SplitMouseOver(Params* params, void* context)
{
    if (CKvSplitPanel* panel = SplitParam(params, context, u"SplitMouseOver"))
        panel->ShowResizeCursor();
    return nullptr;
}

WCHAR* SplitSetDividerLocation(Params* params, void* context)
{
    CKvSplitPanel* panel = SplitParam(params, context, u"SplitSetDividerLocation");
    // Read even when the panel wasn't found, so a location that is no number is still reported.
    const INT location = Int(-1, params, u"location", context);
    if (panel)
        panel->SetDividerLocation(location);
    return nullptr;
}

WCHAR* SplitGetDividerLocation(Params* params, void* context)
{
    CKvSplitPanel* panel = SplitParam(params, context, u"SplitGetDividerLocation");
    // A missing panel gives "0" and not nullptr, so a script can calculate with the result but
    // can't tell it from a divider at 0.
    return NewNumber(panel ? panel->GetDividerLocation() : 0);
}

// The rows must outlive registration, as RegisterRows stores their addresses; this holds for the
// other two tables too.
constexpr ActionRow kSplitRows[] = {
    {u"SplitStartResizing", SplitStartResizing, u"splitPanel"},
    {u"SplitMouseOver", SplitMouseOver, u"splitPanel"},
    {u"SplitSetDividerLocation", SplitSetDividerLocation, u"splitPanel location"},
    {u"SplitGetDividerLocation", SplitGetDividerLocation, u"splitPanel"},
};

constexpr ActionRow kSlideRows[] = {
    {u"SlideBarSetRange", SlideBarSetRange, u"slidebar min max"},
    {u"SlideBarSetValue", SlideBarSetValue, u"slidebar value"},
    {u"SlideBarAddValue", SlideBarAddValue, u"slidebar value"},
};

// Kept apart from the slide bar rows so that this single action can be registered on its own.
constexpr ActionRow kScrollRows[] = {
    {u"ScrollBarShowInfo", ScrollBarShowInfo, u"scrollbar text"},
};

} // namespace

void RegisterSplitActions(CKvAppSI& script)
{
    RegisterRows(script, kSplitRows);
}

void RegisterSlideBarActions(CKvAppSI& script)
{
    RegisterRows(script, kSlideRows);
}

void RegisterScrollBarShowInfo(CKvAppSI& script)
{
    RegisterRows(script, kScrollRows);
}
