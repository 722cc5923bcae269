#pragma once
// What every group of the action library shares: typed parameter reading, results, component
// parameters resolved by skin name with a checked conversion, quiet changes, the stop flag and
// the registration tables. Each group keeps its own file pair and its own registrar.

#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "platform/base/WinTypes.h"

#include <string>

#include <span>
#include <string>
#include <string_view>

class CKvFrame;

namespace kvactions {

using Params = CKvMapStringToPtr;

// One registered name: the handler and the parameters it reads (blank-separated; a trailing
// '*' marks a prefix of numbered parameters, as "oper*").
struct ActionRow {
    const char16_t* name;
    KvActionHandler handler;
    const char16_t* params;
};

// Registers each row's name with its handler and records its parameters for the checks.
void RegisterRows(CKvAppSI& script, std::span<const ActionRow> rows);
// Whether the registered action of that name reads the parameter; true for names without a row.
bool ActionTakesParam(std::u16string_view action, std::u16string_view param);
// The row of a registered name, or nullptr.
const ActionRow* FindRow(std::u16string_view action);

// The evaluated parameter as text; empty when absent or evaluating to nothing.
std::u16string Text(Params* params, const WCHAR* name, void* context);
// Whether the map holds the parameter (evaluated or not).
bool Has(Params* params, const WCHAR* name);
// As GetActionParamInt (evaluated once), and a value that is not empty but holds no number, or
// one beyond the 32-bit range (clamped), is reported once per parameter and value.
INT Int(INT defaultValue, Params* params, const WCHAR* name, void* context);
inline bool Bool(bool defaultValue, Params* params, const WCHAR* name, void* context)
{
    return GetActionParamBool(defaultValue, params, name, context);
}

// Results: a new copy (KvFree), nullptr for an empty text where the action gives none.
WCHAR* NewText(std::u16string_view text);
WCHAR* NewTextOrNone(std::u16string_view text);
WCHAR* NewNumber(long long value);
WCHAR* NewBool(bool value);

// Ends the firing event's loop after the running action.
void SetStop(void* context);

// Reports a bad skin once per action and detail: "skin: action <action> <detail>: <reason>".
void Report(std::u16string_view action, std::string_view detail, std::string_view reason);

std::string DiagnosticName(std::u16string_view name);

// The registered component named by the parameter's value, as the class the action drives.
// Nothing for an absent parameter; an unknown name or a component of another class is
// reported once and gives nothing.
CKvSkinClientI* FindNamed(
    Params* params, const WCHAR* name, void* context, std::u16string_view action, std::u16string* value);
template <class T>
T* Component(Params* params, const WCHAR* name, void* context, std::u16string_view action)
{
    std::u16string value;
    CKvSkinClientI* client = FindNamed(params, name, context, action, &value);
    if (!client)
        return nullptr;
    T* typed = dynamic_cast<T*>(client);
    if (!typed)
        Report(action, "component \"" + DiagnosticName(value) + "\"", "of another class than it drives");
    return typed;
}

// A frame by skin name: the registered one, else built from the skin (nullptr when neither).
CKvFrame* FrameNamed(const std::u16string& name, std::u16string_view action);

// Switches the component's events off for a change and restores the previous switch on every
// path; does nothing when not quiet or without a component.
class QuietScope {
public:
    QuietScope(CKvActionClutch* target, bool quiet);
    ~QuietScope();
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    CKvActionClutch* m_target = nullptr;
    bool m_previous = false;
};

} // namespace kvactions
