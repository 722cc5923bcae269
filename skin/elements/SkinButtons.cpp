// Labels, check boxes (with their groups), push buttons and two-state buttons. A label inside a
// combo box or a progress bar, a button inside a slide bar and a two-state button inside a combo
// box or a check box's "checkButton"/"txtButton" configure that component's own part.

#include "skin/elements/SkinCommonSteps.h"
#include "skin/elements/SkinElements.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvString.h"
#include "framework/base/SkinAttributes.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvProgressBar.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvSlideBar.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvButtonSettings.h"
#include "toolkit/core/CKvCheckBoxSettings.h"
#include "toolkit/core/CKvToggleButtonSettings.h"
#include "toolkit/lists/CKvComboBox.h"

#include <memory>
#include <string>

namespace skinelements {

namespace {

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE;
// The check box settings' number that holds the space between box and text.
constexpr INT kCheckBoxGapNumber = 0;

// The caption's alignment flags: horizontal 1, 32, 2; vertical 4, 16, 8 (the words' positions).
UINT AlignmentFlags(const CKvMapStringToString* attributes, const WCHAR* horizontal,
    const WCHAR* vertical, INT verticalDefault)
{
    const INT h = ChoiceCode(attributes, horizontal, u"left,center,right", 0, {1, 32, 2});
    const INT v
        = ChoiceCode(attributes, vertical, u"top,center,bottom", verticalDefault, {4, 16, 8});
    return UINT(h | v);
}

// The text of "text" (with its reference) and its flags, or nullptr without the attribute.
std::unique_ptr<CKvString> CaptionOf(CKvSkinBuilder& builder,
    const CKvMapStringToString* attributes, const WCHAR* attribute, UINT flags, INT* number)
{
    std::unique_ptr<CKvString> caption;
    *number = LoadSkinString(builder, attributes, attribute, &caption);
    if (*number == -2)
        return nullptr;
    caption->SetFlags(flags);
    if (GetBoolAttribute(attributes, u"formatted", false))
        caption->SetRenderMode(CKvString::kRenderMarkup);
    if (GetBoolAttribute(attributes, u"upper", false))
        caption->SetCapitals(true);
    return caption;
}

// A component whose text follows the interface language is told when it changes.
void FollowLanguage(CKvContainer& component, INT number)
{
    CKvAppSI* script = CKvAppSI::Get();
    if (script && number != 0 && number != -2 && !script->HasLanguageClient(&component))
        script->AddLanguageClient(&component);
}

CKvButtonSettings* ButtonSettings(CKvContainer& component)
{
    return dynamic_cast<CKvButtonSettings*>(component.GetSettings());
}

// What push and two-state buttons share: flags of the look, roles, cursor, listener.
void ApplyButtonAttributes(CKvSkinBuilder& builder, const CKvMapStringToString* attributes,
    CKvWndSimple& button, bool checkAble)
{
    if (CKvButtonSettings* settings = ButtonSettings(button)) {
        settings->SetFlags(checkAble, settings->GetSecondFlag());
        settings->SetThirdFlag(GetBoolAttribute(attributes, u"switchShape", false));
        if (const WCHAR* cursor = CKvSkinBuilder::Attribute(attributes, u"cursor"))
            settings->SetCursor(cursor);
    }
    if (GetBoolAttribute(attributes, u"useShape", false))
        button.SetStateBits(CKvPushButton::kUseShape);
    button.SetDefaultButton(GetBoolAttribute(attributes, u"default", false));
    button.SetCancelButton(GetBoolAttribute(attributes, u"cancel", false));
    button.SetHelpButton(GetBoolAttribute(attributes, u"help", false));
    (void)builder;
}

void SetCaption(CKvContainer& component, std::unique_ptr<CKvString> caption, INT number)
{
    if (!caption)
        return;
    if (CKvWndSettings* settings = component.GetSettings())
        settings->SetText(caption.release(), true);
    FollowLanguage(component, number);
}

// A new control: sized, its window made inside the current container, named and placed; the
// current container. False (the control gone) outside a frame.
bool OpenControl(CKvSkinBuilder& builder, const CKvMapStringToString* attributes,
    CKvWndSimple* control, const WCHAR* typeName, const WCHAR* windowName, INT defaultSize)
{
    ApplySizeAttributes(attributes, *control);
    const INT width = CKvSkinBuilder::ScaledInt(attributes, u"width", defaultSize);
    const INT height = CKvSkinBuilder::ScaledInt(attributes, u"height", defaultSize);
    if (!CreateChildWindow(builder, *control, width, height, typeName, windowName, kChildStyle)) {
        DiscardComponent(control);
        return false;
    }
    PlaceComponent(builder, attributes, *control, true);
    builder.SetCurrentContainer(control);
    return true;
}

// A part that a component made for itself: configured and current, never added anywhere.
void OpenPart(CKvSkinBuilder& builder, const CKvMapStringToString* attributes, CKvContainer& part)
{
    builder.ApplyNameAttributes(attributes, &part, true);
    ApplyFocusAttributes(builder, attributes, part);
    builder.SetCurrentContainer(&part);
}

// The transparent colour the element's images take (attribute `name`), kept with the element.
void KeepImageTransparency(
    CKvSkinBuilder& builder, const CKvMapStringToString* attributes, const WCHAR* name)
{
    const WCHAR* colour = CKvSkinBuilder::Attribute(attributes, name);
    if (CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0); element && colour)
        element->imageTransparency = colour;
}

// "x" and "y" (scaled): where the control's window stands in its parent before a layout places
// it; a missing one keeps its place.
void PlaceAt(const CKvMapStringToString* attributes, CKvWndSimple& control)
{
    const bool hasX = CKvSkinBuilder::Attribute(attributes, u"x") != nullptr;
    const bool hasY = CKvSkinBuilder::Attribute(attributes, u"y") != nullptr;
    const HWND window = control.GetSafeHwnd();
    if ((!hasX && !hasY) || !IsWindow(window))
        return;
    RECT rect {};
    GetWindowRect(window, &rect);
    POINT at {rect.left, rect.top};
    if (const HWND parent = GetParent(window))
        ScreenToClient(parent, &at);
    const INT x = hasX ? CKvSkinBuilder::ScaledInt(attributes, u"x", 0) : at.x;
    const INT y = hasY ? CKvSkinBuilder::ScaledInt(attributes, u"y", 0) : at.y;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void StartLabel(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    UINT flags = AlignmentFlags(attributes, u"hAlign", u"vAlign", 1);
    if (GetBoolAttribute(attributes, u"multiline", false))
        flags |= 256;
    if (GetBoolAttribute(attributes, u"useDots", false))
        flags |= 128;
    INT number = 0;
    std::unique_ptr<CKvString> caption = CaptionOf(builder, attributes, u"text", flags, &number);
    const bool updateSize = GetBoolAttribute(attributes, u"updateSize", false);

    const std::u16string_view enclosing = builder.ElementNameAt(1);
    CKvLabel* label = nullptr;
    if (enclosing == u"comboBox") {
        auto* combo = dynamic_cast<CKvComboBox*>(builder.GetCurrentContainer());
        label = combo ? combo->GetLabel() : nullptr;
    } else if (enclosing == u"progressBar") {
        auto* bar = dynamic_cast<CKvProgressBar*>(builder.GetCurrentContainer());
        label = bar ? bar->GetPercentLabel() : nullptr;
    }
    if (enclosing == u"comboBox" || enclosing == u"progressBar") {
        if (!label)
            return;
        if (caption)
            label->SetString(caption.get(), updateSize);
        FollowLanguage(*label, number);
        OpenPart(builder, attributes, *label);
        return;
    }
    label = new CKvLabel(GetIntAttribute(attributes, u"id", 0), nullptr);
    if (!OpenControl(builder, attributes, label, CKvLabel::kTypeName, CKvLabel::kWindowName, -1))
        return;
    if (caption)
        label->SetString(caption.get(), updateSize);
    FollowLanguage(*label, number);
}

void StartCheckBox(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    const INT alignment
        = ChoiceCode(attributes, u"horizontalAlign", u"left,center,right", 0, {0, 2, 1})
        | ChoiceCode(attributes, u"verticalAlign", u"top,middle,bottom", 1, {0, 8, 4});
    CWnd* parent = CurrentParentWindow(builder);
    auto* box = new CKvCheckBox(nullptr, GetIntAttribute(attributes, u"id", 0),
        GetIntAttribute(attributes, u"orientation", 2), alignment);
    if (!OpenControl(builder, attributes, box, u"CKvCheckBox", u"CheckBox", -1))
        return;
    KeepImageTransparency(builder, attributes, u"picTransparentColor");
    // The space between the box and its text; with "updateSize" the box's width follows its text.
    if (auto* settings = dynamic_cast<CKvCheckBoxSettings*>(box->GetSettings()))
        settings->SetNumber(kCheckBoxGapNumber, GetIntAttribute(attributes, u"innerSpace", 4));
    box->SetAutoWidth(GetBoolAttribute(attributes, u"updateSize", false));
    INT number = 0;
    if (std::unique_ptr<CKvString> caption = CaptionOf(builder, attributes, u"text", 0, &number)) {
        box->SetText(caption->GetText(), false);
        // The text part keeps the caption's reference, so a change of language relabels it.
        CKvToggleButton* part = box->GetTextButton();
        if (CKvToggleButtonSettings* settings = part ? part->GetToggleSettings() : nullptr)
            for (CKvButtonSettings* look : {settings->GetOffSettings(), settings->GetOnSettings()})
                if (look)
                    look->SetText(caption.get(), false);
        FollowLanguage(*box, number);
    }
    if (const WCHAR* cursor = CKvSkinBuilder::Attribute(attributes, u"cursor"))
        box->SetCursorResource(cursor);
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        box->AddCheckBoxListener(script);

    const WCHAR* groupName = CKvSkinBuilder::Attribute(attributes, u"group");
    if (!groupName || !*groupName)
        return;
    const std::u16string group(groupName);
    CKvContainer* registered = builder.FindComponent(group.c_str());
    auto* members = dynamic_cast<CKvCheckBoxGroup*>(registered);
    if (registered && !members) {
        // A component of that name that is no group is left alone; the box joins no group.
        ReportElement(
            u"checkBox group \"" + group + u"\"", "names a component that is no check-box group");
        return;
    }
    if (!members) {
        members = new CKvCheckBoxGroup();
        // The group's hidden window stands beside the box, in the box's parent.
        const RECT rect {0, 0, 0, 0};
        if (!parent
            || !members->Create(rect, parent, u"CKvCheckBoxGroup", u"CheckBoxGroup", WS_CHILD)) {
            DiscardComponent(members);
            return;
        }
        builder.RegisterComponent(group.c_str(), members);
    }
    members->AddCheckBox(box);
}

void StartPushButton(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    CKvPushButton* button = nullptr;
    if (builder.ElementNameAt(1) == u"slideBar") {
        auto* bar = dynamic_cast<CKvSlideBar*>(builder.GetCurrentContainer());
        button = bar ? bar->GetThumb() : nullptr;
        if (!button)
            return;
        ApplyButtonAttributes(
            builder, attributes, *button, GetBoolAttribute(attributes, u"checkAble", false));
        OpenPart(builder, attributes, *button);
        return;
    }
    button = new CKvPushButton(GetIntAttribute(attributes, u"id", 0), nullptr);
    if (!OpenControl(
            builder, attributes, button, CKvPushButton::kTypeName, CKvPushButton::kWindowName, -1))
        return;
    KeepImageTransparency(builder, attributes, u"transparentColor");
    PlaceAt(attributes, *button);
    ApplyButtonAttributes(
        builder, attributes, *button, GetBoolAttribute(attributes, u"checkAble", false));
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        button->AddButtonListener(script);
    INT number = 0;
    // The caption first: its reference number is known only once it is read (the order in which
    // a call's arguments are evaluated is not fixed, and the number was passed before it was set,
    // so no push button followed the interface language).
    std::unique_ptr<CKvString> caption = CaptionOf(
        builder, attributes, u"text", AlignmentFlags(attributes, u"align", u"valign", 1), &number);
    SetCaption(*button, std::move(caption), number);
}

void StartToggleButton(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    UINT flags = AlignmentFlags(attributes, u"align", u"valign", 0);
    if (GetBoolAttribute(attributes, u"multiline", false))
        flags |= 256;
    const std::u16string_view enclosing = builder.ElementNameAt(1);
    CKvToggleButton* part = nullptr;
    if (enclosing == u"checkButton" || enclosing == u"txtButton") {
        auto* box = dynamic_cast<CKvCheckBox*>(builder.GetCurrentContainer());
        if (box)
            part = enclosing == u"checkButton" ? box->GetCheckButton() : box->GetTextButton();
    } else if (enclosing == u"comboBox") {
        auto* combo = dynamic_cast<CKvComboBox*>(builder.GetCurrentContainer());
        part = combo ? combo->GetButton() : nullptr;
    }
    if (enclosing == u"checkButton" || enclosing == u"txtButton" || enclosing == u"comboBox") {
        if (!part)
            return;
        part->SetUncheckAble(GetBoolAttribute(attributes, u"uncheckAble", true));
        ApplySizeAttributes(attributes, *part);
        // A check box's part sized after the box was made: both parts go to their places now,
        // not only at the box's next change of size, which a layout that keeps its size never
        // sends (the box was left under its text).
        if (enclosing != u"comboBox")
            if (auto* box = dynamic_cast<CKvCheckBox*>(builder.GetCurrentContainer()))
                box->DoLayout();
        OpenPart(builder, attributes, *part);
        return;
    }
    INT onNumber = 0;
    INT offNumber = 0;
    std::unique_ptr<CKvString> onText = CaptionOf(builder, attributes, u"strOn", flags, &onNumber);
    std::unique_ptr<CKvString> offText
        = CaptionOf(builder, attributes, u"strOff", flags, &offNumber);
    auto* button = new CKvToggleButton(GetIntAttribute(attributes, u"id", 0),
        offText ? offText->GetText() : nullptr, onText ? onText->GetText() : nullptr,
        GetBoolAttribute(attributes, u"useShape", false));
    if (!OpenControl(builder, attributes, button, CKvPushButton::kTypeName, u"ToggleButton", -1))
        return;
    button->SetUncheckAble(GetBoolAttribute(attributes, u"uncheckAble", true));
    ApplyButtonAttributes(builder, attributes, *button, false);
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        button->AddButtonListener(script);
    INT number = 0;
    std::unique_ptr<CKvString> caption = CaptionOf(builder, attributes, u"text", flags, &number);
    if (caption) {
        // "text" is the caption of both states; a state's own "strOn"/"strOff" comes first.
        // Without this the button drew no caption while it was on.
        if (CKvToggleButtonSettings* settings = button->GetToggleSettings()) {
            for (CKvButtonSettings* look : {settings->GetOffSettings(), settings->GetOnSettings()}) {
                const CKvString* own = look ? look->GetText() : nullptr;
                if (look && (!own || !own->GetText() || !*own->GetText()))
                    look->SetText(caption.get(), false);
            }
        }
        FollowLanguage(*button, number);
    }
    FollowLanguage(*button, onNumber != 0 ? onNumber : offNumber);
}

void SetTwoStateBackground(CKvSkinBuilder& builder, bool on)
{
    static constexpr struct {
        const char16_t* name;
        INT row;
        INT column;
    } kParts[] = {{u"topLeftImage", 0, 0}, {u"topImage", 0, 1}, {u"topRightImage", 0, 2},
        {u"centerLeftImage", 1, 0}, {u"centerImage", 1, 1}, {u"centerRightImage", 1, 2},
        {u"bottomLeftImage", 2, 0}, {u"bottomImage", 2, 1}, {u"bottomRightImage", 2, 2}};
    auto* button = dynamic_cast<CKvToggleButton*>(builder.GetCurrentContainer());
    CKvToggleButtonSettings* settings = button ? button->GetToggleSettings() : nullptr;
    CKvImageIcon* icon = builder.GetImage();
    if (!settings || !icon)
        return;
    const std::u16string_view part = builder.ElementNameAt(1);
    for (const auto& place : kParts) {
        if (part != place.name)
            continue;
        const INT state = builder.GetImageState();
        if (state < 0 || state >= CKvToggleButtonSettings::kOnStates)
            return;
        // The look owns the icon from here on (it deletes one it cannot place).
        builder.SetImage(icon, false);
        if (!settings->SetImagePart(icon, place.row, place.column,
                on ? state + CKvToggleButtonSettings::kOnStates : state))
            builder.SetImage(nullptr, false);
        if (on && settings->GetOnSettings())
            settings->GetOnSettings()->SetImageMode(settings->GetImageMode());
        return;
    }
}

void EndControl(CKvSkinBuilder& builder, const WCHAR*)
{
    const CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    if (!element || !element->component)
        return;
    element->component->RefreshSettings();
    RestoreEnclosingContainer(builder);
}

} // namespace skinelements
