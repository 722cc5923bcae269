#pragma once
// The action table of one object: the skin's actions bound to event names, fired by name. The
// application's script interface is one, and so is every component of the toolkit. Variable
// operations go to the application's one variable store.

#include "framework/base/CKvEnumeration.h"
#include "platform/base/WinTypes.h"

class CKvAction;
class CKvPointerArray;

class CKvActionClutch : public CKvCloneable {
public:
    CKvActionClutch();
    ~CKvActionClutch() override;
    CKvActionClutch(const CKvActionClutch&) = delete;
    CKvActionClutch& operator=(const CKvActionClutch&) = delete;

    CKvCloneable* Clone() const override;
    // A shallow copy borrows the source's action list and never frees it; a deep one owns
    // clones of every action.
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;

    // Appends the action, which the table then owns.
    virtual void AddAction(CKvAction* action);
    // The first action from *cursor on (0 without a cursor) whose trigger list holds the event
    // as one whole item; its index goes to the cursor. nullptr when none or for a nullptr name.
    virtual CKvAction* FindActionByEvent(const WCHAR* event, INT* cursor);
    // The next such action after the one at *cursor (from the start for a cursor below 0); its
    // index goes to the cursor. nullptr (the cursor unchanged) when none, or without a cursor.
    virtual CKvAction* FindNextActionByEvent(const WCHAR* event, INT* cursor);
    // The first action from *cursor on whose name is the given one (any, for nullptr) and whose
    // trigger list does not hold the event (passes for a nullptr event or list).
    virtual CKvAction* FindActionByName(const WCHAR* name, const WCHAR* event, INT* cursor);
    // Runs every action whose trigger list holds the event, in order; true when one held it.
    // With a source, "this_frame", "this_wnd" and "this_id" describe it before each action;
    // without one, "this_wnd" names the action's owner when it has a name. A handler may set
    // the stop byte (its context's first byte) to end the event; with wantResult an action
    // that returns a text sets "this_result" to 1. A quiet table fires nothing.
    virtual bool FireEvent(const WCHAR* event, CKvActionClutch* source, bool wantResult);
    virtual void SetVariableInt(const WCHAR* name, INT value);
    virtual void SetVariable(const WCHAR* name, const WCHAR* value);
    virtual void ClearVariables();
    virtual void FreeVariable(const WCHAR* name);
    virtual void SetScriptContext(INT_PTR context);
    virtual INT_PTR GetScriptContext() const;
    // Stores the quiet byte; answers the one before.
    virtual bool SetQuiet(bool quiet);
    virtual bool IsQuiet() const;
    // The action list, made empty on first use.
    virtual CKvPointerArray* GetActionList();

    // What an event says of its source: its name, its id and the name of its frame. The
    // toolkit's components answer; a plain table has none.
    virtual const WCHAR* GetEventSourceName() const;
    virtual INT GetEventSourceId() const;
    virtual const WCHAR* GetEventFrameName() const;

    // An object whose deletion was asked while it was in use (firing an event, handling a
    // message) is deleted when the last use ends. DeleteWhenUnused deletes at once when unused.
    void BeginUse() { ++m_uses; }
    void EndUse();
    void DeleteWhenUnused();
    bool IsDeletePending() const { return m_deletePending; }

    // Keeps an object alive (its deletion deferred) for a scope.
    class UseScope {
    public:
        explicit UseScope(CKvActionClutch& object)
            : m_object(object)
        {
            m_object.BeginUse();
        }
        ~UseScope() { m_object.EndUse(); }
        UseScope(const UseScope&) = delete;
        UseScope& operator=(const UseScope&) = delete;

    private:
        CKvActionClutch& m_object;
    };

private:
    void ReleaseOwned();

    CKvPointerArray* m_actions = nullptr;
    bool m_quiet = false;
    bool m_borrowed = false; // the list belongs to the table copied from
    INT m_uses = 0;
    bool m_deletePending = false;
};
