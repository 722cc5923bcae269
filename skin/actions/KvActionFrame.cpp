/*
 * Keeps the table that ties an action's name to its handler and parameter list, and gives handlers
 * the shared means to read parameters, find components and build results. RegisterRows fills the
 * map behind Rows and installs RowTakesParam, which later answers from that same map. A running
 * handler reads its values with Text or Int, resolves names through FindNamed or FrameNamed, and
 * returns a fresh copy made by NewText. A name that can't be resolved goes to Report and comes
 * back as nullptr, so handlers test the pointer and carry on. The map has no lock of its own.
 */
#include "skin/actions/KvActionFrame.h"

#include "skin/loader/CKvSkinBuilder.h"
#include "skin/script/CKvSkinAppSI.h"
#include "skin/script/KvScriptDiagnostics.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <map>

namespace kvactions {

namespace {

std::map<std::u16string, const ActionRow*, std::less<>>& Rows()
{
    // Built on the first call, so registration doesn't depend on the order in which static objects
    // are constructed. The transparent std::less<> lets find take a string_view without making a
    // string.
    static std::map<std::u16string, const ActionRow*, std::less<>> rows;
    return rows;
}

// The check RunAction asks: a name registered with its row's handler takes only the row's
// parameters; a name the application registered over it, or one without a row, takes any.
bool RowTakesParam(std::u16string_view action, KvActionHandler handler, std::u16string_view param)
{
    const ActionRow* row = FindRow(action);
    if (!row || row->handler != handler)
        return true;
    return ActionTakesParam(action, param);
}

} // namespace

// The map keeps the address of each row, not a copy, so the rows must live as long as lookups are
// made; a table built on the stack would leave dangling pointers. A later row with the same name
// replaces the earlier one.
void RegisterRows(CKvAppSI& script, std::span<const ActionRow> rows)
{
    CKvSkinAppSI::SetActionParamCheck(RowTakesParam);
    for (const ActionRow& row : rows) {
        script.RegisterAction(row.name, row.handler);
        Rows()[row.name] = &row;
    }
}

const ActionRow* FindRow(std::u16string_view action)
{
    const auto found = Rows().find(action);
    return found == Rows().end() ? nullptr : found->second;
}

// A null list accepts whatever is asked, while an empty list accepts nothing. With "oper*" the
// word becomes "oper": "oper12" matches by its first four units, "op" doesn't.
bool ActionTakesParam(std::u16string_view action, std::u16string_view param)
{
    const ActionRow* row = FindRow(action);
    if (!row || !row->params)
        return true;
    std::u16string_view list = row->params;
    while (!list.empty()) {
        const std::size_t blank = list.find(u' ');
        std::u16string_view word = list.substr(0, blank);
        list = blank == std::u16string_view::npos ? std::u16string_view() : list.substr(blank + 1);
        // Two blanks in a row give an empty word; without this skip it would match an empty
        // parameter name.
        if (word.empty())
            continue;
        if (word.back() == u'*') {
            word.remove_suffix(1);
            if (param.substr(0, word.size()) == word)
                return true;
        } else if (word == param) {
            return true;
        }
    }
    return false;
}

std::u16string Text(Params* params, const WCHAR* name, void* context)
{
    const KvWideText text = EvaluateActionParam(params, name, context);
    return text ? std::u16string(text.get()) : std::u16string();
}

INT Int(INT defaultValue, Params* params, const WCHAR* name, void* context)
{
    return GetActionParamInt(defaultValue, params, name, context);
}

bool Has(Params* params, const WCHAR* name)
{
    void* value = nullptr;
    // A key stored with a null value counts as absent.
    return params && params->Lookup(name, &value) && value;
}

WCHAR* NewText(std::u16string_view text)
{
    return KvDuplicateWide(text);
}

WCHAR* NewTextOrNone(std::u16string_view text)
{
    return text.empty() ? nullptr : NewText(text);
}

WCHAR* NewNumber(long long value)
{
    // The string holds only ASCII digits and perhaps a minus sign, so widening it unit by unit
    // keeps the text right.
    const std::string digits = std::to_string(value);
    return NewText(std::u16string(digits.begin(), digits.end()));
}

WCHAR* NewBool(bool value)
{
    return NewText(value ? u"1" : u"0");
}

void SetStop(void* context)
{
    // The context is taken to point at the event's one-byte stop flag; without a context there is
    // nothing to stop.
    if (context)
        *static_cast<BYTE*>(context) = 1;
}

std::string DiagnosticName(std::u16string_view name)
{
    return DiagnosticText(name);
}

void Report(std::u16string_view action, std::string_view detail, std::string_view reason)
{
    std::string subject = "action " + DiagnosticText(action);
    if (!detail.empty())
        subject += " " + std::string(detail);
    ReportScriptDiagnostic(subject, reason);
}

// The value is written before the lookup, so Component can still name it when the class turns out
// wrong. An empty value is no error and isn't reported.
CKvSkinClientI* FindNamed(Params* params, const WCHAR* name, void* context,
    std::u16string_view action, std::u16string* value)
{
    *value = Text(params, name, context);
    if (value->empty())
        return nullptr;
    CKvAppSI* script = CKvAppSI::Get();
    CKvSkinClientI* client = script ? script->FindComponent(value->c_str()) : nullptr;
    if (!client)
        Report(action, "component \"" + DiagnosticText(*value) + "\"", "not registered");
    return client;
}

CKvFrame* FrameNamed(const std::u16string& name, std::u16string_view action)
{
    if (name.empty())
        return nullptr;
    CKvAppSI* script = CKvAppSI::Get();
    if (CKvSkinClientI* client = script ? script->FindComponent(name.c_str()) : nullptr) {
        // A registered component that isn't a frame ends the search here; the skin isn't asked to
        // build a frame of the same name.
        if (auto* frame = dynamic_cast<CKvFrame*>(client))
            return frame;
        Report(action, "component \"" + DiagnosticText(name) + "\"", "not a frame");
        return nullptr;
    }
    CKvSkinBuilder* builder = CKvSkinBuilder::Get();
    CKvFrame* frame = builder ? builder->BuildFrame(name.c_str()) : nullptr;
    if (!frame)
        Report(action, "frame \"" + DiagnosticText(name) + "\"", "not in the skin");
    return frame;
}

QuietScope::QuietScope(CKvActionClutch* target, bool quiet)
{
    if (quiet && target) {
        // The target is kept only when the switch was really changed, which is how the destructor
        // knows whether to restore. Nested scopes unwind correctly: the inner one puts back true,
        // the outer one the state before both.
        m_target = target;
        m_previous = target->SetQuiet(true);
    }
}

QuietScope::~QuietScope()
{
    if (m_target)
        m_target->SetQuiet(m_previous);
}

} // namespace kvactions
