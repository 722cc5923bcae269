/*
 * Turns the messages that reach a component window, and the calls its mouse listeners get, into
 * short text lines that a test can compare. The recording window's overrides build a line in one
 * shared stream, append it to a public log and then, for the input, focus, size and timer
 * handlers, pass the message on to the base class. The make helpers create such a window and empty
 * its log, so a test starts after the messages of creation. Listener recorders keep a log of their
 * own, and windows appear in both logs by component name.
 */
#pragma once
// Input tests: a component window that records the operations its messages reach (and then runs
// the base's handling), listeners that record what they are told, and UI defaults for the delays.

#include "framework/graphics/CKvUIDefaults.h"
#include "tests/toolkit/ComponentFixture.h"
#include "toolkit/core/CKvContainerListener.h"
#include "toolkit/core/CKvFocusListener.h"
#include "toolkit/core/CKvKeyListener.h"
#include "toolkit/core/CKvMouseListener.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace toolkittest {

// A null component gives the text "null", so a log line can name a window that may be absent.
inline std::string NameText(const CKvContainer* component)
{
    return component ? Narrow(Text(component->GetName())) : "null";
}

// The cast gives null both for a null window and for a window that is not a component, so both are
// logged as "null".
inline std::string NameOfWnd(CWnd* window)
{
    return NameText(dynamic_cast<CKvContainer*>(window));
}

// Keeps the order of the calls and any repeats, so a test can compare the whole sequence.
inline std::vector<std::u16string> TagsOf(const Recorder& recorder)
{
    std::vector<std::u16string> tags;
    for (const Call& call : recorder.calls)
        tags.push_back(call.tag);
    return tags;
}

// Every operation a message reaches is logged as "Name args", then the base's handling runs.
class RecordingWnd : public CKvWndSimple {
public:
    explicit RecordingWnd(const WCHAR* name)
        : CKvWndSimple(0, nullptr)
    {
        SetName(KvDuplicateWide(name));
    }

    std::vector<std::string> log;
    // When false, RequestClose refuses without asking the base; when true, the base still decides.
    bool allowClose = true;
    // Any value but 0 is returned from OnCreate in place of the base's answer. It must be set
    // before Create is called, so a test that needs it constructs the window itself instead of
    // using the make helpers.
    INT createAnswer = 0;
    // What IsFrame answers, so that one class can serve as a child or as a frame.
    bool frame = false;

    bool IsFrame() const override { return frame; }
    void OnLButtonDown(UINT flags, POINT point) override
    {
        // Written before the base runs, so entries for messages that the base's handling sends
        // come after this one.
        Point("LButtonDown", flags, point);
        CKvWndSimple::OnLButtonDown(flags, point);
    }
    void OnLButtonUp(UINT flags, POINT point) override
    {
        Point("LButtonUp", flags, point);
        CKvWndSimple::OnLButtonUp(flags, point);
    }
    void OnLButtonDblClk(UINT flags, POINT point) override
    {
        Point("LButtonDblClk", flags, point);
        CKvWndSimple::OnLButtonDblClk(flags, point);
    }
    void OnLButtonTripleClk(UINT flags, POINT point) override
    {
        Point("LButtonTripleClk", flags, point);
        CKvWndSimple::OnLButtonTripleClk(flags, point);
    }
    void OnRButtonDown(UINT flags, POINT point) override
    {
        Point("RButtonDown", flags, point);
        CKvWndSimple::OnRButtonDown(flags, point);
    }
    void OnRButtonUp(UINT flags, POINT point) override
    {
        Point("RButtonUp", flags, point);
        CKvWndSimple::OnRButtonUp(flags, point);
    }
    void OnRButtonDblClk(UINT flags, POINT point) override
    {
        Point("RButtonDblClk", flags, point);
        CKvWndSimple::OnRButtonDblClk(flags, point);
    }
    void OnMButtonDown(UINT flags, POINT point) override
    {
        Point("MButtonDown", flags, point);
        CKvWndSimple::OnMButtonDown(flags, point);
    }
    void OnMButtonUp(UINT flags, POINT point) override
    {
        Point("MButtonUp", flags, point);
        CKvWndSimple::OnMButtonUp(flags, point);
    }
    void OnMButtonDblClk(UINT flags, POINT point) override
    {
        Point("MButtonDblClk", flags, point);
        CKvWndSimple::OnMButtonDblClk(flags, point);
    }
    void OnMouseMove(UINT flags, POINT point) override
    {
        Point("MouseMove", flags, point);
        CKvWndSimple::OnMouseMove(flags, point);
    }
    void OnMouseLeave(UINT flags, POINT point) override
    {
        Point("MouseLeave", flags, point);
        CKvWndSimple::OnMouseLeave(flags, point);
    }
    void OnMouseWheel(UINT flags, INT delta, POINT point) override
    {
        // The wheel distance stands between the flags and the point: flags 0, delta 120 at (5, 6)
        // gives "MouseWheel 0 120 5,6".
        Log() << "MouseWheel " << flags << " " << delta << " " << point.x << "," << point.y;
        Flush();
        CKvWndSimple::OnMouseWheel(flags, delta, point);
    }
    void OnKeyTyped(UINT key, UINT repeat, UINT flags) override
    {
        Key("KeyTyped", key, repeat, flags);
        CKvWndSimple::OnKeyTyped(key, repeat, flags);
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override
    {
        Key("KeyDown", key, repeat, flags);
        CKvWndSimple::OnKeyDown(key, repeat, flags);
    }
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override
    {
        Key("KeyUp", key, repeat, flags);
        CKvWndSimple::OnKeyUp(key, repeat, flags);
    }
    void OnFocusGained(CWnd* losing) override
    {
        Log() << "FocusGained " << NameOfWnd(losing);
        Flush();
        CKvWndSimple::OnFocusGained(losing);
    }
    void OnFocusLost(CWnd* gaining) override
    {
        Log() << "FocusLost " << NameOfWnd(gaining);
        Flush();
        CKvWndSimple::OnFocusLost(gaining);
    }
    void OnActivate(UINT state, CWnd* other, bool minimized) override
    {
        // The bool is printed as 0 or 1: state 1 with no other window and not minimized gives
        // "Activate 1 null 0".
        Log() << "Activate " << state << " " << NameOfWnd(other) << " " << minimized;
        Flush();
        CKvWndSimple::OnActivate(state, other, minimized);
    }
    bool OnCopyData(COPYDATASTRUCT* data) override
    {
        // Null data is logged as 0, the same text as a structure whose dwData is 0.
        Log() << "CopyData " << (data ? data->dwData : 0);
        Flush();
        return CKvWndSimple::OnCopyData(data);
    }
    void OnTimer(UINT_PTR id) override
    {
        Log() << "Timer " << id;
        Flush();
        CKvWndSimple::OnTimer(id);
    }
    void OnSize(UINT type, INT width, INT height, bool redraw) override
    {
        Log() << "Size " << type << " " << width << "," << height;
        Flush();
        CKvWndSimple::OnSize(type, width, height, redraw);
    }
    void OnMove(INT x, INT y, bool redraw) override
    {
        Log() << "Move " << x << "," << y;
        Flush();
        CKvWndSimple::OnMove(x, y, redraw);
    }
    void OnSizing(UINT edge, RECT* rect) override
    {
        Log() << "Sizing " << edge;
        Flush();
        CKvWndSimple::OnSizing(edge, rect);
    }
    // This and the other three dialog key operations, cancel, space and help, only log their
    // argument. The base is not called, so a test sees that the key arrived without the base
    // acting on it.
    void PressDefaultButton(LPARAM argument) override
    {
        log.push_back("Default " + std::to_string(argument));
    }
    void PressCancelButton(LPARAM argument) override
    {
        log.push_back("Cancel " + std::to_string(argument));
    }
    void OnSpaceKey(LPARAM argument) override
    {
        log.push_back("Space " + std::to_string(argument));
    }
    void PressHelpButton(LPARAM argument) override
    {
        log.push_back("Help " + std::to_string(argument));
    }
    bool RequestClose() override
    {
        log.push_back("RequestClose");
        // The base is asked only if allowClose is true; the request is logged either way.
        return allowClose && CKvWndSimple::RequestClose();
    }
    INT OnCreate(CREATESTRUCTW* create) override
    {
        log.push_back("Create");
        // A chosen answer skips the base's OnCreate altogether.
        return createAnswer != 0 ? createAnswer : CKvWndSimple::OnCreate(create);
    }

    // Keeps only the entries that start with the prefix.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> kept;
        // Only the start of an entry counts: "Move" keeps "Move 5,6" but not "MouseMove 0 5,6",
        // and "Key" keeps typed, down and up entries together.
        for (const std::string& entry : log)
            if (entry.starts_with(prefix))
                kept.push_back(entry);
        return kept;
    }

private:
    std::ostringstream& Log()
    {
        // Empties the text but not the stream's number format, so a caller that switches the base
        // must switch it back.
        m_line.str("");
        return m_line;
    }
    // Must run before the base is called: a nested message would empty the shared stream through
    // Log and lose an entry not yet stored.
    void Flush() { log.push_back(m_line.str()); }
    // Flags are decimal: a left press with flag 1 at (5, 6) gives "LButtonDown 1 5,6".
    void Point(const char* name, UINT flags, POINT point)
    {
        Log() << name << " " << flags << " " << point.x << "," << point.y;
        Flush();
    }
    void Key(const char* name, UINT key, UINT repeat, UINT flags)
    {
        // Key and repeat are decimal, flags hexadecimal without a prefix: key 13, repeat 1, flags
        // 0x1C gives "KeyDown 13 1 1c". Without the return to std::dec, later entries would print
        // their numbers in hexadecimal.
        Log() << name << " " << key << " " << repeat << " " << std::hex << flags << std::dec;
        Flush();
    }

    // One stream for all entries of this window; it holds at most one unfinished line.
    std::ostringstream m_line;
};

inline RecordingWnd* MakeRecordingChild(CWnd* parent, const WCHAR* name, RECT rect = {0, 0, 50, 20})
{
    auto* child = new RecordingWnd(name);
    if (!child->Create(rect, parent, u"", name, WS_CHILD | WS_VISIBLE))
        return nullptr;
    // Drops what creation logged, "Create" among it.
    child->log.clear();
    return child;
}

inline RecordingWnd* MakeRecordingFrame(const WCHAR* name, RECT rect = {100, 100, 400, 300})
{
    auto* frame = new RecordingWnd(name);
    // Set before the window is created, so that IsFrame already answers true to messages sent
    // during creation.
    frame->frame = true;
    if (!frame->CreateEx(0, u"frame", name, WS_POPUP | WS_VISIBLE, rect, nullptr))
        return nullptr;
    frame->log.clear();
    return frame;
}

// Logs listener calls with the window's name first. Flags are left out, and only button calls
// carry the point.
class MouseRecorder : public CKvMouseListener {
public:
    std::vector<std::string> calls;
    void MouseButton(CWnd* window, UINT message, UINT, POINT point) override
    {
        // The message is its decimal number: WM_LBUTTONDOWN at (5, 6) on a window named "a" gives
        // "a button 513 5,6".
        calls.push_back(NameOfWnd(window) + " button " + std::to_string(message) + " "
            + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    void MouseMoved(CWnd* window, UINT, POINT) override
    {
        calls.push_back(NameOfWnd(window) + " moved");
    }
    void MouseLeft(CWnd* window, UINT, POINT) override
    {
        calls.push_back(NameOfWnd(window) + " left");
    }
    void MouseWheel(CWnd* window, UINT, INT delta, POINT) override
    {
        calls.push_back(NameOfWnd(window) + " wheel " + std::to_string(delta));
    }
};

// UI defaults of the input tests.
inline void PutInputDefaults()
{
    // A manager that already has defaults is reused; one is created only if there is no manager or
    // it has no defaults.
    CKvUIDefaults* defaults = GetUIManager() ? GetUIManager()->GetDefaults() : nullptr;
    if (!defaults) {
        CreateUIManager();
        defaults = GetUIManager()->GetDefaults();
    }
    defaults->Put(u"tooltip.timer.delay", KvUIValue::Number(200));
    defaults->Put(u"ui.focus.draw", KvUIValue::Number(1));
    defaults->Put(u"system.mouse.doubleClickTime", KvUIValue::Number(250));
}

} // namespace toolkittest
