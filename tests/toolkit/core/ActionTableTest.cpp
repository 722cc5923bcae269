/*
 * Fires events at action tables and compares the recorded calls with the expected ones. MakeAction
 * gives an action its trigger list, name and tag, and in places a condition; FireEvent runs those
 * that match, and the fixture's recorder keeps the tag of each call with the script variables as
 * they stood then. Script and recorder live through a whole test, so counts and indexes depend on
 * where the list was last cleared. Copies are judged by comparing pointers: equal means borrowed,
 * different means duplicated.
 */
#include "framework/base/CKvActionClutch.h"
#include "framework/base/CKvPointerArray.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <memory>

namespace toolkittest {
namespace {

// A table that names itself and its frame as a component does.
class NamedTable : public CKvActionClutch {
public:
    // Keeps the pointers and copies no text, so the strings must live as long as the table. Null
    // stands for a missing name.
    NamedTable(const WCHAR* name, INT id, const WCHAR* frame)
        : m_name(name)
        , m_id(id)
        , m_frame(frame)
    {
    }
    const WCHAR* GetEventSourceName() const override { return m_name; }
    INT GetEventSourceId() const override { return m_id; }
    const WCHAR* GetEventFrameName() const override { return m_frame; }

private:
    const WCHAR* m_name;
    INT m_id;
    const WCHAR* m_frame;
};

using ActionTable = ToolkitTest;

TEST_F(ActionTable, TriggerListsMatchWholeItemsExactly)
{
    struct Case {
        const WCHAR* triggers;
        const WCHAR* event;
        bool fires;
    };
    // A list is cut at its bars and the items are compared whole, with case: "onclick" does not
    // match, and "onClickLater" is no hit for "onClick". The doubled bar leaves an empty item
    // between its neighbours, which is why the empty event fires. A null list or a null event
    // matches nothing.
    const Case cases[] = {
        {u"onClick|onDblClick", u"onClick", true},
        {u"onClick|onDblClick", u"onDblClick", true},
        {u"onClick|onDblClick", u"onclick", false},
        {u"onClickLater", u"onClick", false},
        {u"onClick||onShow", u"onShow", true},
        {u"onClick||onShow", u"", true},
        {u"onClick", nullptr, false},
        {nullptr, u"onClick", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Text(c.triggers)) + " / " + Narrow(Text(c.event)));
        CKvActionClutch table;
        table.AddAction(MakeAction(c.triggers, u"Record", u"a"));
        m_recorder.calls.clear();
        EXPECT_EQ(table.FireEvent(c.event, nullptr, false), c.fires);
        EXPECT_EQ(m_recorder.calls.size(), c.fires ? 1u : 0u);
    }
    CKvActionClutch empty;
    EXPECT_FALSE(empty.FireEvent(u"onClick", nullptr, false));
}

TEST_F(ActionTable, StopQuietResultAndConditions)
{
    CKvActionClutch table;
    table.AddAction(MakeAction(u"go", u"Stop", u"first"));
    table.AddAction(MakeAction(u"go", u"Record", u"second"));
    // Both actions match, but the first one ends the event: one call is recorded instead of two,
    // and the event still counts as fired.
    EXPECT_TRUE(table.FireEvent(u"go", nullptr, false));
    ASSERT_EQ(m_recorder.calls.size(), 1u);

    // Quiet: nothing fires and no variable is touched.
    NamedTable source(u"button", 7, u"main");
    // With a source named "button" a normal firing would overwrite this, so the surviving "before"
    // shows that the quiet table stopped ahead of the variables.
    m_script.SetVariable(u"this_wnd", u"before");
    EXPECT_FALSE(table.SetQuiet(true));
    EXPECT_FALSE(table.FireEvent(u"go", &source, false));
    EXPECT_EQ(Text(m_script.GetVariable(u"this_wnd")), u"before");
    EXPECT_TRUE(table.SetQuiet(false));

    CKvActionClutch results;
    results.AddAction(MakeAction(u"ret", u"Ret", u"r"));
    results.AddAction(MakeAction(u"plain", u"Record", u"p"));
    // The last argument asks for the result in this_result. Record has none to give, and in the
    // second step Ret is not asked, so both leave the variable null. The storing step has to come
    // last, since nothing clears the variable in between.
    EXPECT_TRUE(results.FireEvent(u"plain", nullptr, true));
    EXPECT_EQ(m_script.GetVariable(u"this_result"), nullptr);
    EXPECT_TRUE(results.FireEvent(u"ret", nullptr, false));
    EXPECT_EQ(m_script.GetVariable(u"this_result"), nullptr);
    EXPECT_TRUE(results.FireEvent(u"ret", nullptr, true));
    EXPECT_EQ(Text(m_script.GetVariable(u"this_result")), u"1");

    // A failing condition skips the action; the event still counts.
    CKvActionClutch conditions;
    conditions.AddAction(MakeAction(u"c", u"Record", u"zero", u"0"));
    conditions.AddAction(MakeAction(u"c", u"Record", u"one", u"1"));
    conditions.AddAction(MakeAction(u"c", u"Record", u"var", u"$flag"));
    conditions.AddAction(MakeAction(u"c", u"Record", u"word", u"yes"));
    conditions.AddAction(MakeAction(u"c", u"Record", u"unknown", u"Missing"));
    // $flag is resolved when the event fires, so setting it after the action was added is early
    // enough. The value 2 passes like 1 does, while 0, a plain word and an unknown name fail.
    m_script.SetVariableInt(u"flag", 2);
    m_recorder.calls.clear();
    EXPECT_TRUE(conditions.FireEvent(u"c", nullptr, false));
    ASSERT_EQ(m_recorder.calls.size(), 2u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"one");
    EXPECT_EQ(m_recorder.calls[1].tag, u"var");
    CKvActionClutch skipped;
    skipped.AddAction(MakeAction(u"c", u"Record", u"zero", u"0"));
    EXPECT_TRUE(skipped.FireEvent(u"c", nullptr, false));
}

TEST_F(ActionTable, ThisVariablesDescribeTheSourceBeforeEveryAction)
{
    // Spoils the variables once a call is recorded. The second action can then see "button",
    // "main" and "7" only if the table writes them anew before it.
    m_recorder.during = [this](const std::u16string&) {
        m_script.SetVariable(u"this_wnd", u"changed");
        m_script.SetVariable(u"this_frame", u"changed");
        m_script.SetVariable(u"this_id", u"changed");
    };
    CKvActionClutch table;
    table.AddAction(MakeAction(u"e", u"Record", u"1"));
    table.AddAction(MakeAction(u"e", u"Record", u"2"));
    NamedTable source(u"button", 7, u"main");
    EXPECT_TRUE(table.FireEvent(u"e", &source, false));
    ASSERT_EQ(m_recorder.calls.size(), 2u);
    for (const Call& call : m_recorder.calls) {
        EXPECT_EQ(call.variables.at(u"this_wnd"), u"button");
        EXPECT_EQ(call.variables.at(u"this_frame"), u"main");
        EXPECT_EQ(call.variables.at(u"this_id"), u"7");
    }
    // A source without names gives empty texts.
    NamedTable anonymous(nullptr, 0, nullptr);
    // The variables still read "changed" from the hook, so the empty texts must have been written
    // for the null names; the id 0 becomes the text "0".
    m_recorder.calls.clear();
    table.FireEvent(u"e", &anonymous, false);
    EXPECT_EQ(m_recorder.calls[0].variables.at(u"this_wnd"), u"");
    EXPECT_EQ(m_recorder.calls[0].variables.at(u"this_frame"), u"");
    EXPECT_EQ(m_recorder.calls[0].variables.at(u"this_id"), u"0");

    // Without a source, only a named owner sets "this_wnd".
    m_recorder.during = nullptr;
    NamedTable namedOwner(u"owner", 1, nullptr);
    NamedTable unnamedOwner(nullptr, 2, nullptr);
    CKvActionClutch global;
    CKvAction* named = MakeAction(u"g", u"Record", u"named");
    named->SetOwner(&namedOwner);
    CKvAction* unnamed = MakeAction(u"h", u"Record", u"unnamed");
    unnamed->SetOwner(&unnamedOwner);
    global.AddAction(named);
    global.AddAction(unnamed);
    // Known values to tell which variables are written without a source. The owner without a name
    // leaves "previous" standing; the named one replaces it, but its id 1 does not replace the 42.
    // The hook has to be off by now, or it would overwrite the 42 during the first event.
    m_script.SetVariable(u"this_wnd", u"previous");
    m_script.SetVariable(u"this_id", u"42");
    m_recorder.calls.clear();
    global.FireEvent(u"h", nullptr, false);
    EXPECT_EQ(m_recorder.calls[0].variables.at(u"this_wnd"), u"previous");
    global.FireEvent(u"g", nullptr, false);
    EXPECT_EQ(m_recorder.calls[1].variables.at(u"this_wnd"), u"owner");
    EXPECT_EQ(m_recorder.calls[1].variables.at(u"this_id"), u"42");
}

TEST_F(ActionTable, ActionsAddedWhileFiringAndNestedEvents)
{
    CKvActionClutch table;
    table.AddAction(MakeAction(u"outer", u"Record", u"o1"));
    table.AddAction(MakeAction(u"inner", u"Record", u"i1"));
    table.AddAction(MakeAction(u"outer", u"Record", u"o2"));
    bool added = false;
    // Runs inside the firing, once the call is recorded: o1 is noted, then its nested event notes
    // i1, then the outer walk goes on to o2. That one appends o3 to the list being walked, and the
    // walk still reaches it.
    m_recorder.during = [&](const std::u16string& tag) {
        if (tag == u"o1") {
            // A nested event keeps its own cursor; the outer one goes on after it.
            table.FireEvent(u"inner", nullptr, false);
        }
        if (tag == u"o2" && !added) {
            added = true;
            table.AddAction(MakeAction(u"outer", u"Record", u"o3"));
        }
    };
    EXPECT_TRUE(table.FireEvent(u"outer", nullptr, false));
    std::vector<std::u16string> tags;
    for (const Call& call : m_recorder.calls)
        tags.push_back(call.tag);
    EXPECT_EQ(tags, (std::vector<std::u16string> {u"o1", u"i1", u"o2", u"o3"}));

    INT cursor = 0;
    EXPECT_EQ(table.FindActionByName(u"Record", u"outer", &cursor),
        table.GetActionList()->GetAt(1, false));
    EXPECT_EQ(cursor, 1);
    cursor = 2;
    EXPECT_EQ(table.FindActionByName(u"Record", u"outer", &cursor), nullptr);
    EXPECT_EQ(table.FindActionByName(u"Other", nullptr, nullptr), nullptr);
    // Null name and null trigger match any action, so the search ends at the first one; the cursor
    // may be null too.
    EXPECT_EQ(
        table.FindActionByName(nullptr, nullptr, nullptr), table.GetActionList()->GetAt(0, false));
}

TEST_F(ActionTable, DeepAndShallowCopies)
{
    NamedTable owner(u"owner", 1, nullptr);
    CKvActionClutch table;
    CKvAction* enclosing = MakeAction(u"e", u"Record", u"outer");
    auto* nested = new CKvAction(nullptr, u"Ret", nullptr, enclosing);
    enclosing->SetParam(u"value", new CKvActionParam(nested));
    enclosing->SetOwner(&owner);
    table.AddAction(enclosing);

    std::unique_ptr<CKvActionClutch> deep(static_cast<CKvActionClutch*>(table.Clone()));
    auto* copied = static_cast<CKvAction*>(deep->GetActionList()->GetAt(0, false));
    ASSERT_NE(copied, enclosing);
    // Links that lead outwards are dropped: the copy has no owner, and the nested copy has no
    // enclosing action, not even the copied one. What hangs below is duplicated.
    EXPECT_EQ(copied->GetOwner(), nullptr);
    EXPECT_EQ(copied->GetEnclosingAction(), nullptr);
    EXPECT_NE(copied->GetName(), enclosing->GetName());
    void* param = nullptr;
    ASSERT_TRUE(copied->GetParams()->Lookup(u"value", &param));
    const auto* copiedNested = static_cast<CKvActionParam*>(param)->GetNestedAction();
    ASSERT_NE(copiedNested, nullptr);
    EXPECT_NE(copiedNested, nested);
    EXPECT_EQ(copiedNested->GetEnclosingAction(), nullptr);
    // The nested action runs for the parameter's value.
    EXPECT_EQ(Text(EvaluateActionParam(copied->GetParams(), u"value", nullptr).get()), u"done");

    // A shallow copy borrows everything; both are destroyed without a double free.
    auto shallow = std::make_unique<CKvActionClutch>();
    shallow->CopyFrom(&table, false, false);
    EXPECT_EQ(shallow->GetActionList(), table.GetActionList());
    auto action = std::make_unique<CKvAction>();
    action->CopyFrom(enclosing, false, false);
    EXPECT_EQ(action->GetParams(), enclosing->GetParams());
    EXPECT_EQ(action->GetOwner(), &owner);
    // The borrowers go first, while the table and its action still hold the shared data; firing
    // the event afterwards shows that they left it intact.
    shallow.reset();
    action.reset();
    m_recorder.calls.clear();
    EXPECT_TRUE(table.FireEvent(u"e", nullptr, false));
    EXPECT_EQ(m_recorder.calls.size(), 1u);
}

} // namespace
} // namespace toolkittest
