// A morphology file from untrusted bytes: analysis of a few words, the citation form and every
// generated form of each candidate, and the expansion of a query.
#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphologyFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr const char* kWords[] = {"nimmt", "H\\\"auser", "went", "ka(x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path
        = fuzzsupport::WriteScratch("kvmf_xx.pdk", fuzzsupport::SealedCopy({data, size}));
    MorphologyFile file;
    if (LoadMorphologyFile(path.c_str(), file) != 0)
        return 0;
    for (const char* word : kWords) {
        MorphWork work;
        const int count = LookupWithMorphology(word, file, work);
        for (int i = 0; i < count && i < 4; ++i) {
            char citation[512];
            MakeCitationForm(file, work, i, kCitationKeepPrefixN | kCitationCategory, citation,
                sizeof citation);
            const std::uint32_t wanted[2] = {0, 0};
            char forms[kFormListBytes];
            GenerateCandidateForms(file, work, i, wanted, forms, sizeof forms);
        }
    }
    char expanded[512];
    ExpandQueryWords(file, "nimmt H\\\"auser went", expanded, sizeof expanded);
    CloseMorphologyFile(file);
    return 0;
}
