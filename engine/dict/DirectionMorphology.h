#pragma once
// The morphology that a dictionary set holds for one direction (a slot of kind '$'): the
// morphology file of the direction's source language and its paradigm companion.

#include <cstdint>
#include <memory>

struct MorphologyFile;
struct ParadigmFile;

struct DirectionMorphology {
    DirectionMorphology();
    ~DirectionMorphology();
    DirectionMorphology(const DirectionMorphology&) = delete;
    DirectionMorphology& operator=(const DirectionMorphology&) = delete;

    // Loads the files of `language` from `folder` (engine text, ending with a separator) and
    // returns the capability bits of what loaded (0: nothing is held). A failed companion
    // leaves the morphology file loaded.
    std::uint32_t Load(const char* folder, const char* language);
    void Unload();

    std::unique_ptr<MorphologyFile> file; // null when not loaded
    std::unique_ptr<ParadigmFile> paradigms; // null when not loaded
};
