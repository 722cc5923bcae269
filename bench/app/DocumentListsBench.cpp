// The document's two bulk fillings on the headless backend, over the sample set of the build
// tree: 20,000 outline records into a tree (InsertOutlineItems, redraw off, the tree emptied
// first) and 20,000 entries into the index panel (FillIndexList: one check box per entry, made
// from the "IndexItem" template the first time and reused after). Items per second are the
// records (entries) put in.

#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/models/AppModels.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/SettingsTable.h"
#include "framework/base/CKvConfigFile.h"
#include "platform/headless/Headless.h"
#include "platform/proc/Process.h"
#include "platform/reg/Registry.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/loader/CKvSkinLoaderLBL.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvTreeDataModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecords = 20000;

class BenchFrameFactory : public CKvFrameFactoryI {
public:
    CKvFrame* CreateFrame(const WCHAR*, const CKvMapStringToString*) override
    {
        auto* frame = new CKvFrame(new CKvWndSettings(0));
        frame->SetPreferredSize(400, 600);
        if (!frame->CreateFrame(WS_POPUP, nullptr)) {
            delete frame;
            return nullptr;
        }
        return frame;
    }
    void EnableOtherFrames(CKvContainer*, bool) override {}
};

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// A frame with the results tree and the index panel, and the document open on the sample set
// with the registry in a folder of its own.
class DocumentBench {
public:
    DocumentBench()
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        setenv("PANDRIK_SOUND", "null", 1);
        headless::Reset();
        m_registry = std::filesystem::temp_directory_path()
            / ("pdk-document-bench-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(m_registry);
        RegistrySetFolder(m_registry.string());
        RegisterAppModels();
        CKvAppSI::Set(&m_script);
        m_script.SetFrameFactory(&m_factory);
        m_builder = std::make_unique<CKvSkinBuilder>();
        m_loader = std::make_unique<CKvSkinLoaderLBL>(m_builder.get());
        const char* skin
            = "<skin><components><frame name=\"F\" prefSize=\"400,600\"><borderLayout>"
              "<west><tree name=\"FindTree\" width=\"200\"/></west>"
              "<center><panel name=\"IndexList\"><flowLayout/>"
              "<checkBox name=\"IndexItem\" id=\"700\" text=\"row\" visible=\"false\" "
              "group=\"IndexItems\"/></panel></center>"
              "</borderLayout></frame></components></skin>";
        if (m_loader->ParseNarrowText(skin) != 0 || !m_builder->BuildFrame(u"F")) {
            error = "the benchmark's skin did not build";
            return;
        }
        tree = dynamic_cast<CKvTree*>(m_builder->FindComponent(u"FindTree"));
        panel = m_builder->FindComponent(u"IndexList");
        const std::string exe = std::string(PDK_BUILD_ROOT) + "/Pandrik";
        DocConfigCreate(31, {}, Wide(exe));
        document = std::make_unique<CPdkDoc>();
        document->LoadSettings();
        DocConfigSet("DirWbx", 0, (std::string(PDK_BUILD_ROOT) + "/data/").c_str());
        document->LoadOptions(1, 0, 0, 0);
        if (!tree || !panel || !document->IsOpen())
            error = "the sample set did not open (build make_sample_data first)";
    }
    ~DocumentBench()
    {
        document.reset();
        DocConfigFree();
        m_loader.reset();
        m_builder.reset();
        m_script.SetFrameFactory(nullptr);
        CKvAppSI::Set(nullptr);
        DestroyConfigFile();
        headless::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_registry, ignored);
    }

    // `count` entry ids of the sample set: the results of a search, repeated.
    std::vector<std::uint32_t> EntryIds(std::size_t count)
    {
        document->FindWord(u"b", 0, 0, 0);
        std::vector<std::uint32_t> found = document->GetOptions().context.results;
        std::vector<std::uint32_t> ids;
        ids.reserve(count);
        for (std::size_t i = 0; !found.empty() && found[0] && i < count; ++i)
            ids.push_back(found[i % found.size()] ? found[i % found.size()] : found[0]);
        return ids;
    }

    std::string error;
    CKvTree* tree = nullptr;
    CKvContainer* panel = nullptr;
    std::unique_ptr<CPdkDoc> document;

private:
    std::filesystem::path m_registry;
    CKvSkinAppSI m_script;
    BenchFrameFactory m_factory;
    std::unique_ptr<CKvSkinBuilder> m_builder;
    std::unique_ptr<CKvSkinLoaderLBL> m_loader;
};

// An outline of kRecords records as a help text or a dictionary's appendix gives it: chapters
// (level 2) of sections (level 3) of paragraphs (level 4, some with a marked part), every 500th
// chapter asking to be shown expanded.
ResultList Outline()
{
    ResultList list;
    for (std::size_t i = 0; i < kRecords; ++i) {
        const std::uint16_t level = i % 50 == 0 ? 2 : i % 10 == 0 ? 3 : 4;
        const std::uint16_t expand = i % 500 == 0 ? 0x2000 : 0;
        list.ids.push_back(std::uint32_t(i + 1));
        list.flags.push_back(std::uint16_t((level << kListLevelShift) | expand));
        list.texts.push_back(i % 3 == 0 ? u"a paragraph with a ^marked part of it"
                                        : u"a paragraph of the outline");
    }
    return list;
}

void BM_InsertOutlineItems(benchmark::State& state)
{
    DocumentBench bench;
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    const ResultList outline = Outline();
    for (auto _ : state) {
        const INT taken = bench.document->InsertOutlineItems(
            bench.tree, outline, CPdkDoc::kOutlineEveryKind | CPdkDoc::kOutlineEveryLevel, 0);
        benchmark::DoNotOptimize(taken);
    }
    state.counters["items"] = double(bench.tree->GetModel()->GetCount());
    state.SetItemsProcessed(std::int64_t(state.iterations() * kRecords));
}
BENCHMARK(BM_InsertOutlineItems)->Unit(benchmark::kMillisecond);

// Args: the number of entries, then 0 for every round on a fresh panel (the rows are made: the
// first search's cost) or 1 for the rows of the round before reused (every later search's cost).
// The rows are child windows of the window core that are never destroyed; the panel is laid out
// once per fill, not once per row, so the cost grows with the count.
void BM_FillIndexList(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    const bool reuse = state.range(1) != 0;
    std::unique_ptr<DocumentBench> bench = std::make_unique<DocumentBench>();
    if (!bench->error.empty()) {
        state.SkipWithError(bench->error.c_str());
        return;
    }
    std::vector<std::uint32_t> ids = bench->EntryIds(count);
    if (ids.size() != count) {
        state.SkipWithError("the sample set found nothing for \"b\"");
        return;
    }
    if (reuse)
        bench->document->FillIndexList(ids, bench->panel);
    for (auto _ : state) {
        if (!reuse) {
            state.PauseTiming();
            bench.reset();
            bench = std::make_unique<DocumentBench>();
            ids = bench->EntryIds(count);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(bench->document->FillIndexList(ids, bench->panel));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}
BENCHMARK(BM_FillIndexList)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
