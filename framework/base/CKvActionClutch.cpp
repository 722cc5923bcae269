/*
 * Keeps an ordered list of actions for one object and runs those bound to an event. FireEvent
 * searches the list by index, describes the event's source in script variables and hands each
 * match to the process-wide script interface, which does the actual running. A use count brackets
 * that loop, so a deletion asked for by a handler waits until the outermost use ends. The variable
 * and context calls hold no state here and pass straight to the script interface. The list is
 * either owned, actions included, or borrowed from another table.
 */
#include "framework/base/CKvActionClutch.h"

#include "framework/base/CKvAction.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvPointerArray.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextValues.h"

#include <algorithm>

CKvActionClutch::CKvActionClutch() = default;

CKvActionClutch::~CKvActionClutch()
{
    ReleaseOwned();
}

// Frees the actions and then the array, unless the list is borrowed. Both fields are reset either
// way, so CopyFrom can go on from an empty table and a list made later counts as owned.
void CKvActionClutch::ReleaseOwned()
{
    if (m_actions && !m_borrowed) {
        for (INT i = 0; i < m_actions->GetCount(); ++i)
            delete static_cast<CKvAction*>(m_actions->GetAt(i, false));
        delete m_actions;
    }
    m_actions = nullptr;
    m_borrowed = false;
}

CKvCloneable* CKvActionClutch::Clone() const
{
    auto* copy = new CKvActionClutch();
    copy->CopyFrom(this, true, false);
    return copy;
}

// Copying a table onto itself is refused because ReleaseOwned would free the list about to be
// read. The use count and the pending deletion are not copied; they belong to the object, not to
// its actions.
void CKvActionClutch::CopyFrom(const CKvCloneable* source, bool deep, bool skip)
{
    const auto* other = dynamic_cast<const CKvActionClutch*>(source);
    if (skip || !other || other == this)
        return;
    ReleaseOwned();
    m_quiet = other->m_quiet;
    if (!other->m_actions)
        return;
    // The borrowed list is the source's own array, so the source must keep it for as long as this
    // copy uses it.
    if (!deep) {
        m_actions = other->m_actions;
        m_borrowed = true;
        return;
    }
    m_actions = new CKvPointerArray();
    for (INT i = 0; i < other->m_actions->GetCount(); ++i) {
        const auto* action = static_cast<const CKvAction*>(other->m_actions->GetAt(i, false));
        // An empty entry is copied as an empty entry, which keeps every index equal to the
        // source's.
        m_actions->Add(action ? action->Clone() : nullptr);
    }
}

CKvPointerArray* CKvActionClutch::GetActionList()
{
    if (!m_actions)
        m_actions = new CKvPointerArray();
    return m_actions;
}

void CKvActionClutch::AddAction(CKvAction* action)
{
    GetActionList()->Add(action);
}

CKvAction* CKvActionClutch::FindActionByEvent(const WCHAR* event, INT* cursor)
{
    if (!m_actions || !event)
        return nullptr;
    // A negative cursor is raised to 0. The index found is written back, so the caller can
    // continue from it.
    for (INT i = cursor ? std::max(*cursor, 0) : 0; i < m_actions->GetCount(); ++i) {
        auto* action = static_cast<CKvAction*>(m_actions->GetAt(i, false));
        if (action && FindListWord(event, action->GetTriggers(), u'|', -1) >= 0) {
            if (cursor)
                *cursor = i;
            return action;
        }
    }
    return nullptr;
}

CKvAction* CKvActionClutch::FindNextActionByEvent(const WCHAR* event, INT* cursor)
{
    if (!cursor)
        return nullptr;
    // A cursor of 2 starts the search at 3; one of -1 or less starts it at 0. The search works on
    // a local index, so a failed one leaves the caller's cursor alone.
    INT next = std::max(*cursor, -1) + 1;
    CKvAction* action = FindActionByEvent(event, &next);
    if (action)
        *cursor = next;
    return action;
}

CKvAction* CKvActionClutch::FindActionByName(const WCHAR* name, const WCHAR* event, INT* cursor)
{
    if (!m_actions)
        return nullptr;
    for (INT i = cursor ? std::max(*cursor, 0) : 0; i < m_actions->GetCount(); ++i) {
        auto* action = static_cast<CKvAction*>(m_actions->GetAt(i, false));
        if (!action)
            continue;
        // An action without a name passes for any name asked for, just as a nullptr name passes
        // for any action.
        const bool nameMatches
            = !name || !action->GetName() || WideView(name) == WideView(action->GetName());
        const bool eventAbsent = !event || !action->GetTriggers()
            || FindListWord(event, action->GetTriggers(), u'|', -1) < 0;
        if (nameMatches && eventAbsent) {
            if (cursor)
                *cursor = i;
            return action;
        }
    }
    return nullptr;
}

bool CKvActionClutch::FireEvent(const WCHAR* event, CKvActionClutch* source, bool wantResult)
{
    if (m_quiet)
        return false;
    INT cursor = 0;
    CKvAction* action = FindActionByEvent(event, &cursor);
    if (!action)
        return false;
    CKvAppSI* script = CKvAppSI::Get();
    // A handler may delete this object or the source (closing their window): both stay alive
    // until the event ends, and an object so marked runs no further action.
    BeginUse();
    if (source && source != this)
        source->BeginUse();
    BYTE stop = 0;
    // Without a script interface nothing runs, yet the result is still true, since an action for
    // the event was found.
    while (action && script) {
        // Set again before each action, because an earlier handler may have changed these
        // variables, for instance by firing an event from another source.
        if (source) {
            const WCHAR* frame = source->GetEventFrameName();
            // The empty text is needed: the script interface ignores a nullptr value, so the name
            // from an earlier event would stay.
            SetVariable(u"this_frame", frame ? frame : u"");
            const WCHAR* name = source->GetEventSourceName();
            SetVariable(u"this_wnd", name ? name : u"");
            SetVariableInt(u"this_id", source->GetEventSourceId());
        } else if (CKvActionClutch* owner = action->GetOwner()) {
            if (const WCHAR* name = owner->GetEventSourceName())
                SetVariable(u"this_wnd", name);
        }
        // The returned text belongs to this loop and is freed whether or not the caller wants the
        // result.
        if (WCHAR* result = script->RunAction(action, &stop)) {
            if (wantResult)
                SetVariableInt(u"this_result", 1);
            KvFree(result);
        }
        if (stop || m_deletePending || (source && source->m_deletePending))
            break;
        // The list is read afresh at each step, so a matching action that a handler appended is
        // reached too.
        action = FindNextActionByEvent(event, &cursor);
    }
    if (source && source != this)
        source->EndUse();
    // This may delete the object, so no member may be touched after it.
    EndUse();
    return true;
}

// With nested events the count may go 2, 1, 0; only the step to 0 carries out a pending deletion.
void CKvActionClutch::EndUse()
{
    if (--m_uses == 0 && m_deletePending)
        delete this;
}

// The object must come from new, and the caller must not use it afterwards, as it may already be
// gone.
void CKvActionClutch::DeleteWhenUnused()
{
    if (m_uses == 0)
        delete this;
    else
        m_deletePending = true;
}

// The script interface derives from this class and overrides this method and the forwarding ones
// below. Without its overrides the call would come back here and recurse without end.
void CKvActionClutch::SetVariableInt(const WCHAR* name, INT value)
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->SetVariableInt(name, value);
}

void CKvActionClutch::SetVariable(const WCHAR* name, const WCHAR* value)
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->SetVariable(name, value);
}

void CKvActionClutch::ClearVariables()
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->ClearVariables();
}

void CKvActionClutch::FreeVariable(const WCHAR* name)
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->FreeVariable(name);
}

void CKvActionClutch::SetScriptContext(INT_PTR context)
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->SetScriptContext(context);
}

INT_PTR CKvActionClutch::GetScriptContext() const
{
    const CKvAppSI* script = CKvAppSI::Get();
    return script ? script->GetScriptContext() : 0;
}

// The former state is returned so that a caller can silence the table for a while and then restore
// it, which also works when such stretches nest.
bool CKvActionClutch::SetQuiet(bool quiet)
{
    const bool previous = m_quiet;
    m_quiet = quiet;
    return previous;
}

bool CKvActionClutch::IsQuiet() const
{
    return m_quiet;
}

const WCHAR* CKvActionClutch::GetEventSourceName() const
{
    return nullptr;
}

INT CKvActionClutch::GetEventSourceId() const
{
    return 0;
}

const WCHAR* CKvActionClutch::GetEventFrameName() const
{
    return nullptr;
}
