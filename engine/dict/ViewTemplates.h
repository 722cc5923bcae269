#pragma once
// A view's templates as formatting uses them: indexed by section and key code (a table instead of
// a search of the view's list) and compiled (engine/dict/TemplateExpansion.h), made once per view
// on its first use and kept in the view's cache.

#include "engine/dict/DictDescription.h"
#include "engine/dict/TemplateExpansion.h"

#include <array>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kViewIndexedSections = 6; // "#item" .. "#tabs"

// A part layout taken apart once: literal runs as UTF-16, optional groups, and each field with its
// template found (a field without one is left out, as it writes nothing); a field that reads one
// text of the record with where it reads it (engine/dict/FieldReads.h). A layout that holds a
// backslash is kept as its text.
struct LayoutStep {
    std::uint8_t kind = 0; // kLayoutStep...
    std::uint8_t code = 0; // the field code
    std::uint8_t texts = 0; // a text field: kFieldTexts... and the text's index among them
    std::uint8_t index = 0;
    std::uint8_t fieldId = 0;
    std::uint32_t at = 0; // first character (text) or byte of the source (byte)
    std::uint32_t length = 0;
    const CompiledTemplate* templ = nullptr;
};
inline constexpr std::uint8_t kLayoutStepText = 0;
inline constexpr std::uint8_t kLayoutStepByte = 1;
inline constexpr std::uint8_t kLayoutStepOpenGroup = 2;
inline constexpr std::uint8_t kLayoutStepCloseGroup = 3;
inline constexpr std::uint8_t kLayoutStepField = 4;
inline constexpr std::uint8_t kLayoutStepMorphTable = 5;
inline constexpr std::uint8_t kLayoutStepText1 = 6; // a field that reads one text (FieldTextsOf)

struct CompiledLayout {
    std::string text; // what it was made from
    const char* source = nullptr; // null: no layout
    bool interpreted = false;
    std::vector<LayoutStep> steps;
    std::u16string chars; // the literal runs, then kRunPadding zeros
};

struct DictViewTemplates {
    // What it was made from: a view whose template table moved has it made again.
    const DictTemplate* madeFrom = nullptr;
    std::size_t madeFromCount = 0;
    // Per section and key code: the first template's place in the view's list plus one (0: none).
    std::array<std::uint16_t, kViewIndexedSections * 256> index {};
    std::vector<CompiledTemplate> compiled; // one per template of the view, in its order
    // Per code letter: the template an embedded code of that letter is written through (the
    // view's "#emph" one, else the built-in one); null where there is none.
    std::array<const CompiledTemplate*, 256> codes {};
    CompiledLayout layouts[kLayoutCount + 1]; // the part layouts, then "aggr"
    // "sep1" and "sep2", each compiled as a template written without a value, with the text it
    // was made from.
    struct Separator {
        std::string text;
        CompiledTemplate compiled;
    } separators[2];
};

// Whether a compiled form was made from `text` as it stands now: at the same place, with the same
// characters (a text changed in place is compiled again).
inline bool DictMadeFrom(const std::string& made, const char* madeSource, const std::string& text)
{
    return madeSource == text.c_str() && made.size() == text.size()
        && std::memcmp(made.data(), text.data(), text.size()) == 0;
}

// The compiled form of `layout` when it is one of the view's layouts as it stands now; null
// otherwise (expand its text then).
const CompiledLayout* DictCompiledLayout(const DictView* view, const char* layout);
// The compiled form of the view's layout `index` (kLayoutCount: "aggr") as it stands now; null
// when the view has none.
const CompiledLayout* DictCompiledLayoutAt(const DictView* view, int index);
// The compiled form of the view's separator ("sep1" with 0, "sep2" with 1) as it stands now; null
// when the view has none.
const CompiledTemplate* DictCompiledSeparator(const DictView* view, int which);

// Makes the view's templates again (DictGetViewTemplates when they are missing or stale).
const DictViewTemplates* DictMakeViewTemplates(const DictView& view);

// The view's templates, made when the view has none yet or its template table changed; null for
// a null view.
inline const DictViewTemplates* DictGetViewTemplates(const DictView* view)
{
    if (!view)
        return nullptr;
    const DictViewTemplates* made = view->cache.Get();
    if (made && made->madeFrom == view->templates.data()
        && made->madeFromCount == view->templates.size())
        return made;
    return DictMakeViewTemplates(*view);
}

// DictCompiledLayoutAt for a part layout of a view whose templates are `made`
// (DictGetViewTemplates): the form kept there while the layout's text is the one it was made
// from, without a call.
inline const CompiledLayout* DictCurrentLayoutAt(
    const DictView& view, const DictViewTemplates& made, int index)
{
    const std::optional<std::string>& text = view.layouts[index];
    const CompiledLayout& compiled = made.layouts[index];
    if (text && DictMadeFrom(compiled.text, compiled.source, *text))
        return &compiled;
    return DictCompiledLayoutAt(&view, index);
}

// DictCompiledSeparator the same way.
inline const CompiledTemplate* DictCurrentSeparator(
    const DictView& view, const DictViewTemplates& made, int which)
{
    const std::optional<std::string>& text = which == 0 ? view.sep1 : view.sep2;
    const DictViewTemplates::Separator& separator = made.separators[which];
    if (text && DictMadeFrom(separator.text, separator.compiled.source, *text))
        return &separator.compiled;
    return DictCompiledSeparator(&view, which);
}

// The compiled template of `section` and key code (as DictFindTemplate); null when none.
const CompiledTemplate* DictCompiledTemplate(const DictView* view, int section, int code);
// The compiled "#item" template of a field code with its fall-backs (as DictFindFieldTemplate).
const CompiledTemplate* DictCompiledFieldTemplate(const DictView* view, int code, int next = 0);
