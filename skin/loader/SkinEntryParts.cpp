#include "skin/loader/SkinEntryParts.h"

#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvEntryWnd.h"
#include "framework/graphics/CKvImageIcon.h"

namespace skinlooks {

namespace {

constexpr INT kHead = 1;
constexpr INT kBody = 2;

CKvEntryWnd* CurrentEntryWnd(CKvSkinBuilder& builder)
{
    return dynamic_cast<CKvEntryWnd*>(builder.GetCurrentContainer());
}

CKvEntryView* ViewOf(CKvSkinBuilder& builder, INT view)
{
    CKvEntryWnd* window = CurrentEntryWnd(builder);
    if (!window)
        return nullptr;
    return view == kHead ? window->GetHeadView() : view == kBody ? window->GetBodyView() : nullptr;
}

} // namespace

void SetEntryPartColor(
    CKvSkinBuilder& builder, std::u16string_view element, INT state, CKvColor* colour)
{
    CKvEntryWnd* window = CurrentEntryWnd(builder);
    const INT part = builder.GetEntryPart();
    if (!window || !colour || (part != kHead && part != kBody) || state < 0
        || state >= CKvContainer::kLookStates)
        return;
    CKvEntryView* view = ViewOf(builder, part);
    CKvColor* foreground = view ? view->GetForeground(state) : nullptr;
    CKvColor* background = view ? view->GetBackground(state) : nullptr;
    if (element == u"colorForeground")
        window->SetPartColor(part, state, colour, background);
    else if (element == u"colorBackground")
        window->SetPartColor(part, state, foreground, colour);
}

void SetEntryPartFont(CKvSkinBuilder& builder, CKvFont* font)
{
    const INT part = builder.GetEntryPart();
    if (CKvEntryWnd* window = CurrentEntryWnd(builder); window && (part == kHead || part == kBody))
        window->SetPartFont(part, font);
}

void SetEntryPartFontByName(CKvSkinBuilder& builder, const WCHAR* name)
{
    const INT part = builder.GetEntryPart();
    if (CKvEntryWnd* window = CurrentEntryWnd(builder); window && (part == kHead || part == kBody))
        window->SetPartFontByName(part, name);
}

void SetEntryPartBorder(CKvSkinBuilder& builder, CKvBorderI* border)
{
    const INT part = builder.GetEntryPart();
    if (CKvEntryWnd* window = CurrentEntryWnd(builder); window && (part == kHead || part == kBody))
        window->SetPartBorder(part, border);
}

void SetEntryViewImageMode(CKvSkinBuilder& builder, INT view, INT mode)
{
    if (CKvEntryView* target = ViewOf(builder, view))
        target->SetImageLayout(mode);
}

void SetEntryViewImagePart(CKvSkinBuilder& builder, INT view, INT row, INT column)
{
    CKvEntryView* target = ViewOf(builder, view);
    CKvImageIcon* image = builder.GetImage();
    if (!target || !image)
        return;
    // The view owns the image from here on (it deletes one it cannot place).
    builder.SetImage(image, false);
    if (!target->SetImagePart(image, row, column, builder.GetImageState()))
        builder.SetImage(nullptr, false);
}

CKvActionClutch* EntryViewActions(CKvSkinBuilder& builder, INT view)
{
    return ViewOf(builder, view);
}

} // namespace skinlooks
