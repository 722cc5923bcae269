// The action library through the script engine: "StringFormat" with 99 arguments,
// "ListSelectString" on a list of 10,000 items built from a skin, and "MathPlus" with two
// expression operands.

#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/KvDiagnostics.h"
#include "platform/headless/Headless.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/windows/CKvFrame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Times script actions by calling RunAction directly with prepared CKvAction objects. A Setup
// object must be alive around all other work: it installs the global script engine and the frame
// factory, and takes them out again at the end. Parameters are created as text and handed to the
// action with SetParam, and Run then executes the action and frees its result. The list benchmark
// also parses a small skin, whose list the actions find by the name "L".
constexpr int kFormatArguments = 99;
constexpr int kListItems = 10000;

class Factory : public CKvFrameFactoryI {
public:
    CKvFrame* CreateFrame(const WCHAR*, const CKvMapStringToString*) override
    {
        auto* frame = new CKvFrame(new CKvWndSettings(0));
        frame->SetPreferredSize(300, 400);
        // A frame without a window is of no use to the caller, so it is deleted and null is
        // returned. After success the frame is left to its window, and the benchmark ends it with
        // DestroyWindow.
        if (!frame->CreateFrame(WS_POPUP, nullptr)) {
            delete frame;
            return nullptr;
        }
        return frame;
    }
    void EnableOtherFrames(CKvContainer*, bool) override { }
};

struct Setup {
    Setup()
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1); // the tests' pinned fonts
        headless::Reset();
        SetDiagnosticSink([](const std::string&) { });
        CKvAppSI::Set(&script);
        script.SetFrameFactory(&factory);
    }
    ~Setup()
    {
        // The engine and the global pointer are cleared while both members still exist. The
        // factory, declared last, is destroyed first, so the engine must not hold on to it.
        script.SetFrameFactory(nullptr);
        CKvAppSI::Set(nullptr);
        DestroyConfigFile();
        ResetDiagnostics();
        headless::Reset();
    }
    CKvSkinAppSI script;
    Factory factory;
};

std::u16string Wide(const std::string& text)
{
    // Each char becomes one UTF-16 unit without decoding, which is right for ASCII only.
    return std::u16string(text.begin(), text.end());
}

void Run(CKvSkinAppSI& script, const CKvAction& action)
{
    BYTE context[8] = {};
    // The result of RunAction is the caller's to free, and it comes from the Kv allocator, so
    // KvFree must release it.
    KvFree(script.RunAction(&action, context));
}

void StringFormatWith99Arguments(benchmark::State& state)
{
    Setup setup;
    CKvAction action(nullptr, u"StringFormat", nullptr, nullptr);
    std::u16string format;
    // Each "%s," in the format is matched by one numbered parameter, from argument1 to argument99.
    // All of this is prepared before the timed loop.
    for (int index = 1; index <= kFormatArguments; ++index) {
        format += u"%s,";
        const std::u16string name = Wide("argument" + std::to_string(index));
        action.SetParam(name.c_str(), new CKvActionParam(Wide("word" + std::to_string(index)).c_str()));
    }
    action.SetParam(u"string", new CKvActionParam(format.c_str()));
    for (auto _ : state)
        Run(setup.script, action);
}
BENCHMARK(StringFormatWith99Arguments)->Unit(benchmark::kMicrosecond);

void ListSelectStringOf10000Items(benchmark::State& state)
{
    Setup setup;
    CKvSkinBuilder builder;
    CKvSkinLoaderLBL loader(&builder);
    loader.ParseNarrowText(
        "<skin><components><frame name=\"F\"><listExt name=\"L\"/></frame></components></skin>");
    CKvFrame* frame = builder.GetFrame(u"F");
    CKvAction add(nullptr, u"ListAddItem", nullptr, nullptr);
    add.SetParam(u"list", new CKvActionParam(u"L"));
    for (int item = 0; item < kListItems; ++item) {
        // Adding 100000 gives every number six digits, so the texts have equal length and none is
        // the beginning of another.
        add.SetParam(u"item", new CKvActionParam(Wide("word" + std::to_string(100000 + item)).c_str()));
        Run(setup.script, add);
    }
    CKvAction select(nullptr, u"ListSelectString", nullptr, nullptr);
    select.SetParam(u"list", new CKvActionParam(u"L"));
    select.SetParam(u"center", new CKvActionParam(u"1"));
    int round = 0;
    for (auto _ : state) {
        // Far and near items in turn, so the selection moves across the list.
        const int item = (round++ * 7919) % kListItems;
        select.SetParam(u"text", new CKvActionParam(Wide("word" + std::to_string(100000 + item)).c_str()));
        Run(setup.script, select);
    }
    // The frame goes while the engine is still installed, since setup, declared first, is
    // destroyed last.
    if (frame)
        DestroyWindow(frame->GetSafeHwnd());
}
BENCHMARK(ListSelectStringOf10000Items)->Unit(benchmark::kMicrosecond);

void MathPlusWithExpressionOperands(benchmark::State& state)
{
    Setup setup;
    setup.script.SetVariable(u"x", u"5");
    CKvAction action(nullptr, u"MathPlus", nullptr, nullptr);
    // With x at 5 the operands come to 5 * 3 + 1 = 16 and 5 - 2 = 3.
    action.SetParam(u"oper1", new CKvActionParam(u"?$x * 3 + 1"));
    action.SetParam(u"oper2", new CKvActionParam(u"?$x - 2"));
    for (auto _ : state) {
        for (int run = 0; run < 1000; ++run)
            Run(setup.script, action);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(MathPlusWithExpressionOperands)->Unit(benchmark::kMillisecond);

} // namespace
