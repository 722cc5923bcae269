// Parsing and recording a 500 KB skin, building a frame of 300 elements from its record, and
// running an action with a condition and three expression parameters.

#include "framework/base/CKvAction.h"
#include "framework/base/CKvActionParam.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/KvAlloc.h"
#include "platform/headless/Headless.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/windows/CKvFrame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Generates skin text in memory and times three stages of its use: parsing it, building a frame
// from the record, and running an action. FrameText produces the frames for both the large skin
// and the single big one, so the two benchmarks see the same mix of elements. The loader feeds the
// builder it was given, and BuildFrame later works from what that builder recorded, so parsing has
// to come first. Setup keeps the engine and the frame factory installed for the length of a
// benchmark.
constexpr size_t kSkinBytes = 500 * 1024;
constexpr int kFrameElements = 300;

class Factory : public CKvFrameFactoryI {
public:
    CKvFrame* CreateFrame(const WCHAR*, const CKvMapStringToString*) override
    {
        auto* frame = new CKvFrame(new CKvWndSettings(0));
        frame->SetPreferredSize(200, 100);
        // A failed window creation deletes the frame here, so the caller receives either a frame
        // with a window or null.
        if (!frame->CreateFrame(WS_POPUP, nullptr)) {
            delete frame;
            return nullptr;
        }
        return frame;
    }
    void EnableOtherFrames(CKvContainer*, bool) override { }
};

// One frame element holding count elements: colours, fonts, actions with parameters.
std::string FrameText(const std::string& name, int count)
{
    std::string text = "<frame name=\"" + name + "\">";
    for (int element = 0; element < count; ++element) {
        // The kinds take turns, so 300 elements give 100 of each. Element 258 is a colour with red
        // 258 % 256 = 2, and element 10 is a font of size 8 + 10 % 8 = 10.
        switch (element % 3) {
        case 0:
            text += "<colorForeground state=\"over\" red=\"" + std::to_string(element % 256)
                + "\" green=\"1\" blue=\"2\"/>";
            break;
        case 1:
            text += "<font face=\"DejaVu Sans\" size=\"" + std::to_string(8 + element % 8) + "\"/>";
            break;
        default:
            // The condition is written with &gt; because it stands inside markup; it reads $x > 0
            // once parsed.
            text += "<action trigger=\"e" + std::to_string(element)
                + "\" action=\"None\" condition=\"$x &gt; 0\"><actionParam name=\"p\" "
                  "value=\"?1 + 2\"/></action>";
        }
    }
    return text + "</frame>";
}

std::string LargeSkin()
{
    std::string text = "<skin name=\"bench\"><configuration><section name=\"strings\">";
    for (int define = 0; define < 500; ++define)
        text += "<define name=\"s" + std::to_string(define) + "\" value=\"text\"/>";
    text += "</section></configuration><components>";
    // The size is tested before each frame is added, so the text passes the limit by at most one
    // frame and the closing tags.
    for (int frame = 0; text.size() < kSkinBytes; ++frame)
        text += FrameText("F" + std::to_string(frame), 30);
    return text + "</components></skin>";
}

struct Setup {
    Setup()
    {
        headless::Reset();
        CKvAppSI::Set(&script);
        script.SetFrameFactory(&factory);
    }
    ~Setup()
    {
        // Both pointers refer to members of this object, so they are cleared before the members
        // are destroyed.
        script.SetFrameFactory(nullptr);
        CKvAppSI::Set(nullptr);
        DestroyConfigFile();
        headless::Reset();
    }
    CKvSkinAppSI script;
    Factory factory;
};

void ParseAndRecordSkin(benchmark::State& state)
{
    Setup setup;
    const std::string text = LargeSkin();
    for (auto _ : state) {
        // A new builder each time means that every parse records into an empty one. Creating and
        // destroying the pair is therefore part of the measured time.
        CKvSkinBuilder builder;
        CKvSkinLoaderLBL loader(&builder);
        benchmark::DoNotOptimize(loader.ParseNarrowText(text.c_str()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseAndRecordSkin)->Unit(benchmark::kMillisecond);

void BuildFrameFromRecord(benchmark::State& state)
{
    Setup setup;
    CKvSkinBuilder builder;
    CKvSkinLoaderLBL loader(&builder);
    const std::string text
        = "<skin><components>" + FrameText("Big", kFrameElements) + "</components></skin>";
    // One parse before the loop is enough, as every iteration builds from the same record.
    loader.ParseNarrowText(text.c_str());
    for (auto _ : state) {
        CKvFrame* frame = builder.BuildFrame(u"Big");
        benchmark::DoNotOptimize(frame);
        // The clock stops for the teardown, so the result covers building alone. The frame must
        // still be destroyed in each round, or the windows would pile up.
        state.PauseTiming();
        if (frame)
            DestroyWindow(frame->GetSafeHwnd());
        state.ResumeTiming();
    }
}
BENCHMARK(BuildFrameFromRecord)->Unit(benchmark::kMicrosecond);

// Fetches its three parameters as integers, which makes their expressions count towards the time
// of the action. The result is a fresh copy that the caller frees with KvFree, or null when the
// total is not positive.
WCHAR* Sum(CKvMapStringToPtr* params, void* context)
{
    INT total = 0;
    for (const WCHAR* name : {u"a", u"b", u"c"})
        total += GetActionParamInt(0, params, name, context);
    return total > 0 ? KvDuplicateWide(u"1") : nullptr;
}

void RunActionWithExpressions(benchmark::State& state)
{
    Setup setup;
    setup.script.RegisterAction(u"Sum", &Sum);
    setup.script.SetVariable(u"x", u"5");
    // With x at 5 both comparisons hold, so the condition lets the action run. An x outside 1 to 9
    // would stop it, and the benchmark would then time little more than the condition.
    CKvAction action(u"go", u"Sum", u"$x > 0 && $x < 10", nullptr);
    action.SetParam(u"a", new CKvActionParam(u"?1 + 2 * 3"));
    // This gives 5 * 5 - 1 = 24, and the parameter above gives 1 + 2 * 3 = 7.
    action.SetParam(u"b", new CKvActionParam(u"?$x * $x - 1"));
    action.SetParam(u"c", new CKvActionParam(u"?$x eq 5"));
    for (auto _ : state)
        KvFree(setup.script.RunAction(&action, nullptr));
}
BENCHMARK(RunActionWithExpressions);

} // namespace
