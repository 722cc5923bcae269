/*
 * Owns one direction's morphology file and optional companion; the companion's definitions wait
 * until Paradigms is first called.
 */
#include "engine/dict/DirectionMorphology.h"

#include "engine/morph/MorphDirection.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/morph/ParadigmFile.h"

DirectionMorphology::DirectionMorphology() = default;
DirectionMorphology::~DirectionMorphology()
{
    Unload();
}

std::uint32_t DirectionMorphology::Load(const char* folder, const char* language)
{
    Unload();
    auto morphology = std::make_unique<MorphologyFile>();
    auto companion = std::make_unique<ParadigmFile>();
    const std::uint32_t capabilities
        = LoadDirectionMorphology(folder, language, *morphology, *companion);
    // Unload has already run, so a failed load leaves the object empty and both new objects are
    // freed here.
    if (capabilities == 0)
        return 0;
    file = std::move(morphology);
    if (capabilities & kMorphCapabilityParadigms)
        paradigms = std::move(companion);
    return capabilities;
}

ParadigmFile* DirectionMorphology::Paradigms()
{
    if (paradigms && !paradigms->defined && RunParadigmDefinitions(*paradigms) != 0)
        paradigms.reset();
    return paradigms.get();
}

void DirectionMorphology::Unload()
{
    if (file) {
        // The unload call takes a companion by reference, so an empty one stands in when none is
        // held.
        ParadigmFile none;
        UnloadDirectionMorphology(*file, paradigms ? *paradigms : none);
    }
    paradigms.reset();
    file.reset();
}
