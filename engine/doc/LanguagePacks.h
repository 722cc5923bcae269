#pragma once
// Language packs: the user interface's strings (".lng"), its help container (".hlp", an "LD"
// container) and the morphology strings ("morf-??.lng") of one interface language, loaded from
// the "lang" and "morf" folders under "DirBin". Up to 8 packs are loaded at once, shared by
// reference count; one of them is current. Beside them lie the engine's keyboard layouts, loaded
// from the ".kbd" files of "lang".
//
// A pack's own views ("$help" for its help pages and tips) come from the description file of
// the same name in "lang" (".ddf", an "LE" description), which is optional.
//
// The caller's name pattern holds the language code as the two characters before the
// extension's ".", e.g. "pdk-??" gives "pdk-en.lng" and "pdk-en.hlp".

#include "engine/dict/DictDescription.h"
#include "engine/dict/HistoryRing.h"
#include "engine/files/Keyboard.h"
#include "engine/files/LanguageStrings.h"
#include "engine/files/LdContainer.h"

#include <cstdint>
#include <span>

inline constexpr int kLanguagePackPlaces = 8;
inline constexpr std::size_t kLanguageCodeSize = 3;
inline constexpr std::size_t kHelpItemMax = 32768;
inline constexpr std::size_t kLanguageFileNameSize = 512;

struct LanguagePack {
    LanguageStrings strings;
    LanguageStrings morphologyStrings; // empty when the morphology file is missing
    LdContainer help; // not open (errorCode != 0) when the help file is missing
    DictDescription views; // empty when the description file is missing
    HistoryRing helpHistory;
    HistoryRing tipHistory; // tips shown lately, so the next ones differ
    char code[kLanguageCodeSize] = {};
    int references = 0;
};

// "DirBin" + `folder` + the pattern + `extension`, the two characters before the extension's "."
// replaced by `code`. False (and an empty text) when the name has no room for a code before its
// ".", the code is not two characters, or the path does not fit.
bool DocLangFilePath(std::span<char> out, const char* code, const char* folder, const char* pattern,
    const char* extension);

// Loads (or shares) the pack of the language in "ActLang" (default "en") and makes it current.
// Returns its place, or -1 when its ".lng" does not load or all 8 places are taken.
int DocOpenLanguage(const char* pattern);
// Releases the current pack (freed with its last reference) and marks none current.
void DocCloseLanguage();
// Makes the language of the n-th language file current, storing its code in "ActLang". The
// new pack is loaded before the old one is let go: when its ".lng" does not load nothing changes
// and the result is false; other holders of the old pack keep it as it was. False as well when
// the language is already current.
bool DocSwitchLanguage(int fileIndex);

// The code of the n-th ".lng" file of "lang" that matches the pattern (files in name order).
bool DocGetLanguageCode(int fileIndex, std::span<char> out);
// The file index of a language code, or -1.
int DocFindLanguageCode(const char* code);
// Every language file's name (its title) as UTF-16, zero-separated and ended by an empty name;
// names that do not fit are left out. Returns the file index of the language of pack `packIndex`,
// or -1.
int DocListLanguages(int packIndex, std::span<char16_t> out);

// The current pack's place (-1: none), a pack by place (null when the place is empty), and the
// interface language code (two letters, empty before a pack was opened).
int DocCurrentLanguage();
LanguagePack* DocLanguagePack(int place);
const char* DocInterfaceLanguage();

// The help item of topic `topic` (its key "#" and the number) in the current pack's help; 0 when
// there is none.
std::uint32_t DocFindHelpTopic(int topic);
// Reads an item of the current help container into `out` (at most 32,768 bytes). Returns the
// item's type byte, 0 when there is no such item or it does not fit. `length` (may be null)
// receives the item's whole length (0 when it is missing), also when it did not fit.
int DocReadHelpItem(std::uint32_t item, std::span<std::uint8_t> out, std::size_t* length);

// Loads every ".kbd" file of "lang" into the engine's keyboard layouts (replacing what they
// held). Returns how many layouts were loaded.
int DocLoadKeyboards();
// The same into a set of the caller's own (the on-screen keyboard keeps one).
int DocLoadKeyboards(KeyboardSet& set);
KeyboardSet& DocKeyboards();
