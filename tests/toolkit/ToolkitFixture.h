#pragma once
// What the toolkit tests share: a fresh headless window system and graphics state, and the
// application's real script interface with recording handlers registered on it: "Record" keeps
// the action's "tag" parameter, "this_frame", "this_wnd", "this_id" and the variables a test
// names; "Stop" records and sets the stop byte; "Ret" records and returns a text.

#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvMapStringToPtr.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/headless/Headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace toolkittest {

struct Call {
    std::u16string tag;
    std::map<std::u16string, std::u16string> variables; // "-" for an unset variable
};

class Recorder {
public:
    static Recorder*& Current()
    {
        static Recorder* current = nullptr;
        return current;
    }

    std::vector<Call> calls;
    std::vector<std::u16string> watched {u"this_frame", u"this_wnd", u"this_id"};
    // Run inside a handler after it recorded (fires nested events, destroys windows, ...).
    std::function<void(const std::u16string& tag)> during;
};

inline std::u16string Text(const WCHAR* text)
{
    return text ? std::u16string(text) : u"-";
}

inline std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

inline std::vector<LONG> Sides(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

inline WCHAR* RecordCall(CKvMapStringToPtr* params)
{
    Recorder* recorder = Recorder::Current();
    CKvAppSI* script = CKvAppSI::Get();
    if (!recorder || !script)
        return nullptr;
    Call call;
    call.tag = Text(EvaluateActionParam(params, u"tag", nullptr).get());
    for (const std::u16string& name : recorder->watched)
        call.variables[name] = Text(script->GetVariable(name.c_str()));
    recorder->calls.push_back(call);
    if (recorder->during)
        recorder->during(call.tag);
    return nullptr;
}

inline WCHAR* RecordHandler(CKvMapStringToPtr* params, void*)
{
    return RecordCall(params);
}

inline WCHAR* StopHandler(CKvMapStringToPtr* params, void* context)
{
    RecordCall(params);
    *static_cast<BYTE*>(context) = 1;
    return nullptr;
}

inline WCHAR* RetHandler(CKvMapStringToPtr* params, void*)
{
    RecordCall(params);
    return KvDuplicateWide(u"done");
}

// An action built in code: triggers, handler name, condition, and its "tag" parameter.
inline CKvAction* MakeAction(
    const WCHAR* triggers, const WCHAR* handler, const WCHAR* tag, const WCHAR* condition = nullptr)
{
    auto* action = new CKvAction(triggers, handler, condition, nullptr);
    if (tag)
        action->SetParam(u"tag", new CKvActionParam(tag));
    return action;
}

// The fixture over a script interface of type Script (CKvAppSI, or the skin layer's, which
// derives from it).
template <typename Script> class ToolkitTestOf : public ::testing::Test {
protected:
    ToolkitTestOf()
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        headless::Reset();
        DestroyUIManager();
        DestroyBorderList();
        CKvGUIUtils::Destroy();
        DestroyColorCache();
        DestroyFontCache();
        CKvAppSI::Set(&m_script);
        m_script.RegisterAction(u"Record", &RecordHandler);
        m_script.RegisterAction(u"Stop", &StopHandler);
        m_script.RegisterAction(u"Ret", &RetHandler);
        Recorder::Current() = &m_recorder;
    }
    ~ToolkitTestOf() override
    {
        Recorder::Current() = nullptr;
        headless::Reset();
        CKvAppSI::Set(nullptr);
        DestroyUIManager();
        DestroyBorderList();
        CKvGUIUtils::Destroy();
        DestroyColorCache();
        DestroyFontCache();
    }

    Script m_script;
    Recorder m_recorder;
};

using ToolkitTest = ToolkitTestOf<CKvAppSI>;

} // namespace toolkittest
