/*
 * Turns the string attributes of skin elements into settings on components, creates child windows,
 * and moves the builder's current container back when an element ends. The window steps depend on
 * their order: CreateChildWindow needs a current container that yields a parent window,
 * PlaceComponent follows once the window exists, and DiscardComponent takes the component when
 * creation failed. Tooltip text goes through LoadSkinString, while ApplyTextAttribute resolves its
 * reference itself. The builder carries the state shared between calls: the current container, the
 * element records and the configuration.
 */
#include "skin/elements/SkinCommonSteps.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvString.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/SkinAttributes.h"
#include "framework/graphics/LocalizedStrings.h"
#include "skin/script/CKvSkinAppSI.h"
#include "skin/script/KvScriptDiagnostics.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/models/CKvTextDataModel.h"

#include <string>
#include <vector>

namespace skinelements {

namespace {

constexpr INT kReferenceNameUnits = 256;

// Replaces each backslash followed by "n" with the characters 10 and 13, in that order, so the
// length stays the same. Reading at[1] stays inside the string, since at[0] is not the terminator;
// a lone backslash at the end is copied as it is. The text must not be null.
std::u16string WithLineBreaks(const WCHAR* text)
{
    std::u16string result;
    for (const WCHAR* at = text; *at; ++at) {
        if (at[0] == u'\\' && at[1] == u'n') {
            result += u'\n';
            result += u'\r';
            ++at;
        } else {
            result += *at;
        }
    }
    return result;
}

} // namespace

void ApplySizeAttributes(const CKvMapStringToString* attributes, CKvContainer& component)
{
    const INT width = CKvSkinBuilder::ScaledInt(attributes, u"width", -1);
    const INT height = CKvSkinBuilder::ScaledInt(attributes, u"height", -1);
    // -1 marks a missing dimension, so a width of 200 without a height leaves the preferred size
    // alone. The minimum size below is set on every call, with 0 for what is missing.
    if (width != -1 && height != -1)
        component.SetPreferredSize(width, height);
    const INT minWidth = CKvSkinBuilder::ScaledInt(attributes, u"minWidth", 0);
    const INT minHeight = CKvSkinBuilder::ScaledInt(attributes, u"minHeight", 0);
    component.SetMinimumSize(minWidth, minHeight);
    component.SetDoubleBuffered(GetBoolAttribute(attributes, u"doubleBuffering", false));
    component.SetTransparent(GetBoolAttribute(attributes, u"transparent", false));
}

void ApplyTextAttribute(
    CKvSkinBuilder& builder, const CKvMapStringToString* attributes, CKvContainer& target)
{
    const WCHAR* text = CKvSkinBuilder::Attribute(attributes, u"text");
    CKvTextDataModel* model = target.AsTextDataModel();
    if (!text || !model)
        return;
    INT number = 0;
    // Filled with zeros, so name[0] stays 0 unless the parser writes a name; the test below relies
    // on that.
    std::vector<WCHAR> name(kReferenceNameUnits, 0);
    const WCHAR* rest = ParseStringReference(text, &number, name.data(), INT(name.size()));
    std::u16string value(rest ? rest : u"");
    // Text after the reference wins over the configuration. The "strings" section is asked only
    // when that text is empty and a name was found; if it has no entry, the model gets an empty
    // text.
    if (value.empty() && name[0]) {
        if (const CKvConfigFile* config = builder.GetConfig()) {
            KvWideText configured(config->DupString(u"strings", name.data()));
            if (configured)
                value = configured.get();
        }
    }
    model->SetText(value.c_str(), false);
}

INT LoadSkinString(CKvSkinBuilder&, const CKvMapStringToString* attributes,
    const WCHAR* attributeName, std::unique_ptr<CKvString>* string)
{
    const WCHAR* text = CKvSkinBuilder::Attribute(attributes, attributeName);
    if (!text || !string)
        return -2;
    // Line breaks are converted before the reference is parsed, so the localized string is built
    // from the final characters.
    const std::u16string converted = WithLineBreaks(text);
    INT number = 0;
    CreateLocalizedString(string, &number, converted.c_str());
    // Guarantees that *string is set whenever the result is not -2.
    if (!*string)
        *string = std::make_unique<CKvString>(u"");
    return number;
}

void ApplyTooltipAttribute(
    CKvSkinBuilder& builder, const CKvMapStringToString* attributes, CKvContainer& component)
{
    std::unique_ptr<CKvString> tooltip;
    const INT number = LoadSkinString(builder, attributes, u"tooltip_def", &tooltip);
    if (number == -2 || !tooltip)
        return;
    // release() gives up ownership here, so tooltip is empty from this line on and must not be
    // used again.
    component.SetToolTipText(tooltip.release(), false);
    component.EnableToolTip(true);
    CKvAppSI* script = CKvAppSI::Get();
    // Registers the component once, and only for a text with a reference: number is then non-zero,
    // including -1 for a named one.
    if (script && number != 0 && !script->HasLanguageClient(&component))
        script->AddLanguageClient(&component);
}

void ApplyFocusAttributes(
    CKvSkinBuilder& builder, const CKvMapStringToString* attributes, CKvContainer& component)
{
    ApplyTooltipAttribute(builder, attributes, component);
    component.SetFocusTraversable(GetBoolAttribute(attributes, u"focusTraversable", false));
    const bool visible = GetBoolAttribute(attributes, u"visible", true);
    // A missing "visible" counts as true, so a hidden component is shown here; SetVisible is
    // skipped when nothing would change.
    if (visible != component.IsVisible())
        component.SetVisible(visible, false, true);
}

CWnd* CurrentParentWindow(CKvSkinBuilder& builder)
{
    CKvContainer* container = builder.GetCurrentContainer();
    if (!container)
        return nullptr;
    // A container that is itself a window becomes the parent directly; for others the window comes
    // from GetWnd().
    if (auto* window = dynamic_cast<CWnd*>(container))
        return window;
    return container->GetWnd();
}

// On false the component still belongs to the caller, which has to pass it to DiscardComponent.
// Negative sizes become 0, so a width of -1 gives an empty rectangle.
bool CreateChildWindow(CKvSkinBuilder& builder, CKvWndSimple& component, INT width, INT height,
    const WCHAR* typeName, const WCHAR* windowName, DWORD style)
{
    CWnd* parent = CurrentParentWindow(builder);
    if (!parent)
        return false;
    const RECT rect {0, 0, std::max(width, 0), std::max(height, 0)};
    if (!component.Create(rect, parent, typeName, windowName, style))
        return false;
    if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
        component.SetMouseListener(script);
    return true;
}

void PlaceComponent(CKvSkinBuilder& builder, const CKvMapStringToString* attributes,
    CKvWndSimple& component, bool keep)
{
    builder.ApplyNameAttributes(attributes, &component, keep);
    builder.AddToParent(&component);
    ApplyFocusAttributes(builder, attributes, component);
}

// Takes over the component. Once a window exists, only DestroyWindow may be used, because a delete
// as well would free the object twice.
void DiscardComponent(CKvWndSimple* component)
{
    if (!component)
        return;
    if (component->GetSafeHwnd())
        component->DestroyWindow(); // the window owns the object
    else
        delete component;
}

void ReturnToParentContainer(CKvSkinBuilder& builder)
{
    CKvContainer* current = builder.GetCurrentContainer();
    const HWND window = current ? current->GetClientWindow() : nullptr;
    const HWND parent = window ? GetParent(window) : nullptr;
    builder.SetCurrentContainer(parent ? CKvContainer::FromWindow(parent) : nullptr);
}

void RestoreEnclosingContainer(CKvSkinBuilder& builder)
{
    // Level 0 is the element that is ending, and its record may still hold the component being
    // closed, so the search starts at 1. Records without a component are skipped: with none at
    // level 1 and a panel at level 2, the panel is chosen.
    for (INT levels = 1;; ++levels) {
        const CKvSkinBuilder::ElementRecord* element = builder.ElementAt(levels);
        if (!element)
            break;
        if (element->component) {
            builder.SetCurrentContainer(element->component);
            return;
        }
    }
    ReturnToParentContainer(builder);
}

// Example: with codes {3, 4, 5} and "as needed,never,always", "never" is position 1 and gives 4.
// defaultPosition must be a valid index into codes, since it is not checked itself.
INT ChoiceCode(const CKvMapStringToString* attributes, const WCHAR* name, const WCHAR* list,
    INT defaultPosition, std::initializer_list<INT> codes)
{
    INT position = GetChoiceAttribute(attributes, name, list, defaultPosition);
    if (position < 0 || position >= INT(codes.size()))
        position = defaultPosition;
    return codes.begin()[position];
}

void ReportElement(std::u16string_view element, std::string_view reason)
{
    ReportScriptDiagnostic("element " + DiagnosticText(element), reason);
}

} // namespace skinelements
