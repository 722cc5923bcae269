// The action elements: "action" binds event names to a script operation with its condition and
// parameters (nested "action" elements give a parameter the result of another action),
// "actionParam" names and gives a parameter, "accelerator" adds a key to the current container.

#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/SkinAttributes.h"
#include "skin/loader/SkinElementTables.h"
#include "skin/loader/SkinEntryParts.h"
#include "skin/script/KvScriptDiagnostics.h"
#include "toolkit/core/CKvContainer.h"

namespace skinactions {

namespace {

// Compares without regard to case, folding only A to Z: "Global" matches, while "global " fails on
// its length, 7 units against 6. An absent scope is not global.
bool IsGlobal(const WCHAR* scope)
{
    if (!scope)
        return false;
    const std::u16string_view text(scope);
    constexpr std::u16string_view kGlobal = u"global";
    if (text.size() != kGlobal.size())
        return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        WCHAR unit = text[at];
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<WCHAR>(unit + (u'a' - u'A'));
        if (unit != kGlobal[at])
            return false;
    }
    return true;
}

std::string ActionSubject(const WCHAR* name, const WCHAR* trigger)
{
    return "action \"" + DiagnosticText(name) + "\" on \"" + DiagnosticText(trigger) + "\"";
}

} // namespace

// Opens an action either as a parameter value of the action already open or, at the top level, in
// one action table. Both ways make it the current action and note it in its element's record,
// where EndAction finds it again.
void StartAction(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    const WCHAR* trigger = CKvSkinBuilder::Attribute(attributes, u"trigger");
    const WCHAR* operation = CKvSkinBuilder::Attribute(attributes, u"action");
    const WCHAR* condition = CKvSkinBuilder::Attribute(attributes, u"condition");
    CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    if (CKvAction* enclosing = builder.GetCurrentAction()) {
        auto* nested = new CKvAction(nullptr, operation, condition, enclosing);
        std::optional<std::u16string>& pending = builder.PendingParamName();
        // The pending name is used up here. After an "actionParam" named "x", the first nested
        // action becomes the value of "x"; a second one needs an "actionParam" of its own or is
        // held and dropped.
        if (pending) {
            enclosing->SetParam(pending->c_str(), new CKvActionParam(nested));
            pending.reset();
        } else {
            ReportScriptDiagnostic(ActionSubject(operation, u"(nested)"),
                "nested action without a parameter name, dropped");
            builder.HoldAction(nested);
        }
        // Made current even when dropped, so that the parameters inside it go to this action and
        // not to the enclosing one.
        builder.SetCurrentAction(nested);
        if (element)
            element->action = nested;
        return;
    }
    auto* action = new CKvAction(trigger, operation, condition, nullptr);
    builder.SetCurrentAction(action);
    if (element)
        element->action = action;
    CKvContainer* container = builder.GetCurrentContainer();
    CKvActionClutch* table = nullptr;
    // Global scope is tested first, so it wins even inside a container.
    if (IsGlobal(CKvSkinBuilder::Attribute(attributes, u"scope"))) {
        table = CKvAppSI::Get();
    } else if (container) {
        // Level 0 is this action element and level 1 the element around it, so for a button in
        // "entryBody" level 2 is "entryBody". That selects part 2, the head part 1; when no table
        // comes back, the container's own is used.
        const std::u16string_view twoUp = builder.ElementNameAt(2);
        if (twoUp == u"entryBody")
            table = skinlooks::EntryViewActions(builder, 2);
        else if (twoUp == u"entryHead")
            table = skinlooks::EntryViewActions(builder, 1);
        if (!table)
            table = container;
    }
    // Set for global actions too, and null when no container is current.
    action->SetOwner(container);
    if (table) {
        table->AddAction(action);
    } else {
        ReportScriptDiagnostic(
            ActionSubject(operation, trigger), "outside any component and not global, dropped");
        builder.HoldAction(action);
    }
}

// Closes what StartAction opened. An element whose record holds no action changes nothing, so the
// current action stays as it was.
void EndAction(CKvSkinBuilder& builder, const WCHAR*)
{
    CKvSkinBuilder::ElementRecord* element = builder.ElementAt(0);
    if (!element || !element->action)
        return;
    CKvAction* ended = element->action;
    element->action = nullptr;
    // The enclosing action has to be read before FreeHeldAction, which may delete the ended one.
    // For a top-level action, created with no enclosing one, this leaves no action current.
    builder.SetCurrentAction(ended->GetEnclosingAction());
    builder.FreeHeldAction(ended);
}

void StartActionParam(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    CKvAction* action = builder.GetCurrentAction();
    if (!action)
        return;
    std::optional<std::u16string>& pending = builder.PendingParamName();
    const WCHAR* name = CKvSkinBuilder::Attribute(attributes, u"name");
    // An element without a name clears the pending one, so a later nested action cannot land under
    // an earlier parameter's name.
    pending = name ? std::optional<std::u16string>(name) : std::nullopt;
    const WCHAR* value = CKvSkinBuilder::Attribute(attributes, u"value");
    // With both name and value the parameter is set at once; with a name alone it waits for a
    // nested action to supply the value.
    if (value && pending)
        action->SetParam(pending->c_str(), new CKvActionParam(value));
}

// Adds a key to the current container; without a container or with an empty key nothing is added.
// Only the first unit of key and command counts, so key "A" with command "xy" passes 'A' and 'x',
// and an absent or empty command passes 0.
void StartAccelerator(CKvSkinBuilder& builder, const WCHAR*, CKvMapStringToString* attributes)
{
    CKvContainer* container = builder.GetCurrentContainer();
    const WCHAR* key = CKvSkinBuilder::Attribute(attributes, u"key");
    if (!container || !key || !*key)
        return;
    const WCHAR* command = CKvSkinBuilder::Attribute(attributes, u"command");
    // "ctrl" and "alt" belong to the element; accelerators from the skin carry modifier 0.
    GetBoolAttribute(attributes, u"ctrl", false);
    GetBoolAttribute(attributes, u"alt", false);
    container->AddAccelerator(0, key[0], command ? command[0] : 0, container->GetClientWindow());
}

} // namespace skinactions
