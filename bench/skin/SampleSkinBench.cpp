// Building the sample skin's main frame from its record (and destroying it again): every layout,
// item and component element of a real main frame; without a skin container its images are not
// read.

#include "framework/base/CKvConfigFile.h"
#include "platform/headless/Headless.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/windows/CKvFrame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class MainFrameFactory : public CKvFrameFactoryI {
public:
    CKvFrame* CreateFrame(const WCHAR*, const CKvMapStringToString*) override
    {
        auto* frame = new CKvFrame(new CKvWndSettings(0));
        frame->SetPreferredSize(800, 560);
        if (!frame->CreateFrame(WS_POPUP, nullptr)) {
            delete frame;
            return nullptr;
        }
        return frame;
    }
    void EnableOtherFrames(CKvContainer*, bool) override {}
};

// The sample skin with its main frame moved into "components", so that it is recorded.
std::string RecordedSampleSkin()
{
    std::ifstream in(PDK_SAMPLE_SKIN_TEXT, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = text.find("<frame name=\"Main\"");
    const size_t end = text.find("</frame>", start);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    const std::string frame = text.substr(start, end + 8 - start);
    text.erase(start, end + 8 - start);
    const size_t components = text.find("<components>");
    if (components == std::string::npos)
        return {};
    text.insert(components + 12, frame);
    return text;
}

void BuildSampleMainFrame(benchmark::State& state)
{
    setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
    headless::Reset();
    CKvSkinAppSI script;
    MainFrameFactory factory;
    CKvAppSI::Set(&script);
    script.SetFrameFactory(&factory);
    {
        CKvSkinBuilder builder;
        CKvSkinLoaderLBL loader(&builder);
        std::string text = RecordedSampleSkin();
        const INT parsed = text.empty() ? -1 : loader.ParseNarrowText(text.c_str());
        if (parsed != 0) {
            state.SkipWithError(("the sample skin did not parse: " + std::to_string(parsed)).c_str());
            text.clear();
        }
        for (auto _ : state) {
            if (text.empty())
                break;
            // Built and destroyed again: the frame's teardown is part of each round.
            CKvFrame* frame = builder.BuildFrame(u"Main");
            if (frame)
                DestroyWindow(frame->GetSafeHwnd());
        }
    }
    script.SetFrameFactory(nullptr);
    CKvAppSI::Set(nullptr);
    DestroyConfigFile();
    headless::Reset();
}
BENCHMARK(BuildSampleMainFrame)->Unit(benchmark::kMillisecond);

} // namespace
