// A paradigm file from untrusted bytes over the German sample morphology: the definitions at
// load, then the inflection tables of two words in a row (values kept between the words' runs),
// laid out and painted through callbacks that only measure.
#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphTables.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/morph/ParadigmFile.h"
#include "engine/search/MorfMakeTabs.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

namespace {

void Measure(int* width, int* height, const char* text, int, void*)
{
    *width = static_cast<int>(std::strlen(text)) * 8;
    *height = 16;
}

void Draw(int, int, int, int, const char* text, int, void*)
{
    volatile std::size_t length = std::strlen(text);
    (void)length;
}

MorphologyFile& Sample()
{
    static MorphologyFile* file = [] {
        auto* loaded = new MorphologyFile;
        LoadMorphologyFile(fuzzsupport::BuildFile("morf/kvmf_de.pdk").c_str(), *loaded);
        return loaded;
    }();
    return *file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MorphologyFile& morphology = Sample();
    const std::string path
        = fuzzsupport::WriteScratch("kvmf_de.mdf", fuzzsupport::SealedCopy({data, size}));
    ParadigmFile paradigm;
    if (OpenParadigmFile(path.c_str(), paradigm, &morphology) != 0)
        return 0;
    std::vector<char> text(kTextAreaBytes, 0);
    std::uint8_t metrics[kLayoutMetricsBytes] = {50, 50, 0, 15, 10, 10, 0, 15, 8, 0, 0};
    TableContext context;
    context.morphology = &morphology;
    context.paradigm = &paradigm;
    context.textArea = text.data();
    context.metrics = metrics;
    context.callbacks.measure = Measure;
    context.callbacks.draw = Draw;
    for (const char* word : {"gehen", "gegangen", "H\\\"auser"}) {
        MorfMakeTabs(context, word, nullptr, nullptr);
        context.references = true;
        RunTabStatements(context, word);
        int width = 0;
        int height = 0;
        int first = -1;
        int heights[kMaxTabs] = {};
        MorfFillTabs(context, &width, &height, &first, heights);
        MorfFillTable(context, 0, true);
    }
    CloseParadigmFile(paradigm);
    return 0;
}
