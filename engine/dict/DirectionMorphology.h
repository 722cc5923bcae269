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

    // The companion with its definition statements run, run here the first time; null when none
    // is loaded or its definitions fail (then the companion is freed). Loading only reads the
    // companion: the definitions are most of a morphology's loading, and only the inflection
    // tables read what they make, never a lookup, so a set's opening leaves them to the first
    // table asked. Whatever reads the companion's slots, labels or tables takes it from here.
    ParadigmFile* Paradigms();

    std::unique_ptr<MorphologyFile> file; // null when not loaded
    std::unique_ptr<ParadigmFile> paradigms; // null when not loaded; read, maybe not yet run
};
