#pragma once
// The user interface's texts by number, loaded from language-string files ("LL",
// engine/files/LanguageFormat.h; help files have the same form).

#include "engine/files/LanguageFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct LanguageEntry {
    std::uint16_t first = 0; // group (table 1) or number (tables 2-4)
    std::uint16_t second = 0; // number (table 1), second value (table 2), length (table 4)
    std::string text; // engine text; table 4: the raw bytes with their terminator
};

struct LanguageStrings {
    std::string title; // engine text
    std::vector<LanguageEntry> tables[kLanguageTables];
};

// Loads the title and the four tables of the language file `name` (engine text), replacing what
// `record` held. Returns 0, or -1 when the file does not open or its data are damaged (then the
// record is left empty).
int LoadLanguageFile(LanguageStrings& record, const char* name);

// Loads the title and the four tables from the bytes of a whole file whose header was already
// checked, replacing what `record` held. Returns 0, or -1 when the data are damaged (then the
// record is left empty). All texts together take at most three times the data block's size;
// texts beyond that are cut.
int LoadLanguageBytes(LanguageStrings& record, std::span<const std::uint8_t> file);

// Frees the tables.
void TextLngFree(LanguageStrings& record);

// The title of the language file `name` (engine text), reading only its header and the start of
// its data block, as UTF-16 (at most size - 1 characters, terminated). Returns 1, or 0 when the
// file cannot be read (then the text is empty).
int TextLanguageTitle(char16_t* out, std::size_t size, const char* name);

// The title of a language file given as bytes from its start (the header and at least the start
// of the data block; only the title is read), as UTF-16 in `out` (at most out.size() - 1
// characters, terminated). Returns 1, or 0 when it cannot be read (then the text is empty).
int LanguageTitleFromBytes(std::span<char16_t> out, std::span<const std::uint8_t> file);

// The main text of group 0 with that number, as UTF-16 (at most 1,023 characters and what `out`
// holds). Returns 1 when found, else 0 (and an empty text).
int TextLngGetText(std::span<char16_t> out, const LanguageStrings& record, int number);

// All main texts of a group as a UTF-16 multi-string (each ended by 0, the list by a further 0)
// in at most 1,024 characters (2,048 bytes); texts that do not fit are left out. Returns their
// count.
int TextLngGetGroupTexts(std::span<char16_t> out, const LanguageStrings& record, int group);

// The extra text of that number: the entry whose second value is 0; an entry of number 0 and
// value 0 answers any number not found. UTF-16, at most 1,023 characters. Returns 1 or 0.
int TextLngGetExtraText(std::span<char16_t> out, const LanguageStrings& record, int number);

// Part 1 or 2 of the two-part text (third table) of that number, as UTF-16; a text without "|"
// has it all in part 1. Returns 1, or 0 when the number is absent.
int TextLngGetTextPart(
    std::span<char16_t> out, const LanguageStrings& record, int number, int part);

inline constexpr unsigned kVariantLowerFirst = 0x100;

// The third-table text of that number reduced to one variant, as engine text in `out`
// (terminated, cut at its size). Variants are introduced by byte 0x02, a selector byte and an
// optional ".", and end at byte 0x05, the next 0x02 or the end; the variant whose selector matches
// is copied; when none matches (or the selector is 0) the text before the first 0x02 is copied
// without trailing blanks. Flag 0x100 turns the first letter (after an escape's backslash and
// mark) into a small letter. Returns 1, or 0 when the number is absent.
int TextLngGetVariant(
    std::span<char> out, const LanguageStrings& record, int number, char selector, unsigned flags);
