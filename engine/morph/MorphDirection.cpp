/*
 * Loads a direction's morphology file, then the paradigm file whose reader is handed that
 * morphology, and closes the two in reverse order.
 */
#include "engine/morph/MorphDirection.h"

#include "engine/morph/MorphologyFile.h"
#include "engine/morph/ParadigmFile.h"

#include <string>

std::uint32_t LoadDirectionMorphology(
    const char* folder, const char* language, MorphologyFile& morphology, ParadigmFile& paradigm)
{
    // Comes before the argument check, so a null folder or language still unloads the previous
    // direction.
    UnloadDirectionMorphology(morphology, paradigm);
    if (!folder || !language)
        return 0;
    const std::string base = std::string(folder) + "kvmf_" + language;
    if (LoadMorphologyFile((base + ".pdk").c_str(), morphology) != 0)
        return 0;
    if (ReadParadigmFile((base + ".mdf").c_str(), paradigm, &morphology) != 0)
        return kMorphCapabilityMorphology;
    return kMorphCapabilityMorphology | kMorphCapabilityParadigms;
}

void UnloadDirectionMorphology(MorphologyFile& morphology, ParadigmFile& paradigm)
{
    // The paradigm was read against the morphology, so it is closed first.
    CloseParadigmFile(paradigm);
    CloseMorphologyFile(morphology);
}
