#pragma once
// Template expansion: one field value written through a view's template into entry mark-up
// (UTF-16, the code character "|" of templates written as U+007F), with the template's
// conditions, the value's embedded codes formatted through the view's code templates, and the
// words of the current full-text query marked as hits.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

struct DictView;

inline constexpr char16_t kMarkupCode = 0x7F;

// Field-position word: which part, field and item a value belongs to.
inline constexpr std::uint32_t kFieldPositionPartMask = 0x3FFF; // bits 0-13; sub-items + 4
inline constexpr unsigned kFieldPositionFieldShift = 14; // bits 14-19: the field id
inline constexpr std::uint32_t kFieldPositionFieldMask = 0x3F;
inline constexpr unsigned kFieldPositionItemShift = 20; // bits 20-27: item in a list
inline constexpr std::uint32_t kFieldPositionItemMask = 0xFF;
inline constexpr std::uint32_t kFieldPositionSecond = 0x80000000u; // while "%t" is written

inline constexpr int kEntrMaxOptionalGroups = 16;

// A word that the current full-text query hit: the field-position word of its value and its
// number among the value's words (from 1).
struct EntrHitWord {
    std::uint32_t fieldPosition = 0;
    std::uint32_t word = 0;
    friend bool operator<(const EntrHitWord& a, const EntrHitWord& b)
    {
        return a.fieldPosition != b.fieldPosition ? a.fieldPosition < b.fieldPosition
                                                  : a.word < b.word;
    }
};

// One formatting run. The output never reaches `end`: one place is kept for the terminator.
struct EntrOutput {
    char16_t* out = nullptr;
    const char16_t* end = nullptr;
    const DictView* view = nullptr;
    std::uint32_t fieldPosition = 0;
    std::uint32_t wordCounter = 0; // words of the value being written
    // Optional groups of the layout ("%[" ... "%]"): depth, and per depth the output position at
    // its start and the number of templates expanded with a value inside it.
    int groupDepth = 0;
    char16_t* groupStart[kEntrMaxOptionalGroups] = {};
    std::uint32_t written[kEntrMaxOptionalGroups] = {};
    std::vector<EntrHitWord> hits; // sorted
    std::string_view listCodes; // embedded codes expanded inside the surrounding word
};

// The field-position word `position` with `fieldId` in its field bits.
inline std::uint32_t EntrFieldPositionOf(std::uint32_t position, int fieldId)
{
    return (position & ~(kFieldPositionFieldMask << kFieldPositionFieldShift))
        | ((static_cast<std::uint32_t>(fieldId) & kFieldPositionFieldMask)
            << kFieldPositionFieldShift);
}

// Whether a hit word of the state lies in the value at field-position word `position`: a value
// without one has no word to mark.
inline bool EntrHasHitsAt(const EntrOutput& state, std::uint32_t position)
{
    const auto first
        = std::lower_bound(state.hits.begin(), state.hits.end(), EntrHitWord {position, 0});
    return first != state.hits.end() && first->fieldPosition == position;
}

// Moves the first and the last sizeof(Word) / 2 characters of the `n` at `chars` (overlapping
// when n is less than twice that, which covers every n from sizeof(Word) / 2 on).
template <typename Word>
inline void EntrPutCharEnds(char16_t* out, const char16_t* chars, std::size_t n)
{
    constexpr std::size_t kChars = sizeof(Word) / sizeof(char16_t);
    Word head;
    Word tail;
    std::memcpy(&head, chars, sizeof head);
    std::memcpy(&tail, chars + n - kChars, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + n - kChars, &tail, sizeof tail);
}

// Eight characters moved at once.
struct EntrCharBlock {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    Bytes bytes;
};

// Moves the `n` characters at `chars` to `out`, which has room for them, and returns the position
// behind them. The literal runs of compiled templates and layouts and most values are a few dozen
// characters at most: those are moved without a library call.
inline char16_t* EntrMoveChars(char16_t* out, const char16_t* chars, std::size_t n)
{
    if (n > 32) {
        std::memcpy(out, chars, n * sizeof(char16_t));
    } else if (n > 16) {
        // The first sixteen and the last sixteen.
        EntrPutCharEnds<EntrCharBlock>(out, chars, 16);
        EntrPutCharEnds<EntrCharBlock>(out + (n - 16), chars + (n - 16), 16);
    } else if (n >= 8)
        EntrPutCharEnds<EntrCharBlock>(out, chars, n);
    else if (n >= 4)
        EntrPutCharEnds<std::uint64_t>(out, chars, n);
    else if (n >= 2)
        EntrPutCharEnds<std::uint32_t>(out, chars, n);
    else if (n == 1)
        *out = *chars;
    return out + n;
}

// Copies the `count` characters at `chars` to `out`, as many as fit in front of `end` with a
// place kept for the terminator; returns the position behind them.
inline char16_t* EntrPutChars(
    char16_t* out, const char16_t* end, const char16_t* chars, std::size_t count)
{
    if (!out || end - out <= 1)
        return out;
    const std::size_t room = static_cast<std::size_t>(end - out) - 1;
    return EntrMoveChars(out, chars, count < room ? count : room);
}

// The literal runs of compiled templates and layouts are followed by at least this many
// characters of their own (zeros behind the last run).
inline constexpr std::size_t kRunPadding = 16;

// Moves a literal run of a compiled template or layout of at most kRunPadding characters as two
// blocks of eight, where kRunPadding characters fit at `out`; returns the position behind the run.
inline char16_t* EntrMoveRun(char16_t* out, const char16_t* run, std::size_t count)
{
    static_assert(kRunPadding == 2 * sizeof(EntrCharBlock) / sizeof(char16_t));
    EntrCharBlock first;
    EntrCharBlock second;
    std::memcpy(&first, run, sizeof first);
    std::memcpy(&second, run + kRunPadding / 2, sizeof second);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + kRunPadding / 2, &second, sizeof second);
    return out + count;
}

// EntrPutChars for a literal run of a compiled template or layout: one of at most kRunPadding
// characters, where that many fit in front of the terminator's place, is moved as two blocks of
// eight. The characters behind the run written with it are overwritten by what follows, or left
// behind the terminator.
inline char16_t* EntrPutRun(
    char16_t* out, const char16_t* end, const char16_t* run, std::size_t count)
{
    if (count > kRunPadding || !out || end - out <= static_cast<std::ptrdiff_t>(kRunPadding))
        return EntrPutChars(out, end, run, count);
    return EntrMoveRun(out, run, count);
}

// The end of the content of an embedded code (code 2, its letters, the content, code 5) whose
// content starts at `from`: the matching code 5 (nested codes counted, backslash escapes stepped
// over), or the end of the value when the code is not closed.
std::size_t EntrCodeContentEnd(std::string_view value, std::size_t from);

// Stops of EntrParseTemplateText.
inline constexpr int kTemplateAtEnd = 0;
inline constexpr int kTemplateAtCondition = 1; // "?" and an operator
inline constexpr int kTemplateAtElse = 2; // "?-"
inline constexpr int kTemplateAtEndOfCondition = 3; // "?."
inline constexpr int kTemplateAtCode = 4; // "%" and a code letter

// Copies the literal run of a template (engine text) at `cursor` up to the next "%" code or "?"
// condition: "|" becomes U+007F, "%%", "%?" and "%|" write that character. Writes when `write` is
// set (never at or past `end`), leaves `cursor` on the code and reports in `stop` what stopped
// it. Returns the new output position.
char16_t* EntrParseTemplateText(
    int* stop, char16_t* out, const char16_t* end, const char*& cursor, bool write);

// A template taken apart once: its literal runs as UTF-16, its conditions and its value codes, so
// that expanding it walks steps instead of parsing its text. A template that holds a backslash
// is kept as its text (how an escape reads depends on the engine's text mode) and expanded from
// it; so is one that is longer than a step can address.
struct TemplateStep {
    std::uint8_t kind = 0; // kTemplateStep...
    char code = 0; // the value code ("s", "t", "c", "r") or the condition's operator
    std::uint32_t at = 0; // first character (text), byte of the source (byte) or condition byte
    std::uint32_t length = 0; // characters (text) or condition bytes
};
inline constexpr std::uint8_t kTemplateStepText = 0;
inline constexpr std::uint8_t kTemplateStepByte = 1; // a byte of the code page's upper half
inline constexpr std::uint8_t kTemplateStepCondition = 2;
inline constexpr std::uint8_t kTemplateStepElse = 3;
inline constexpr std::uint8_t kTemplateStepEndOfCondition = 4;
inline constexpr std::uint8_t kTemplateStepCode = 5;

// How a compiled template reads its values.
enum class TemplateValues : std::uint8_t {
    // A condition tests them or "%c" takes their first character; or the template is kept as
    // its text.
    Read,
    // Only written: whole ("%s", "%t") or with their characters as they stand ("%r").
    Written,
};

struct CompiledTemplate {
    const char* source = nullptr; // the template text; null: no template
    bool interpreted = false; // expanded from `source`
    TemplateValues values = TemplateValues::Read;
    std::vector<TemplateStep> steps;
    std::u16string chars; // the literal runs, then kRunPadding zeros
    std::string conditions; // the condition texts
    // Its steps are literal runs and "%s" and "%r" values only, as most templates' are.
    bool valueRuns = false;
    // It is one "%s" between literal runs (either may be empty): chars[0, before) and
    // chars[before, before + after).
    bool oneValue = false;
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    // valueRuns, with every literal run of at most kRunPadding characters (as EntrMoveRun moves
    // them).
    bool blockRuns = false;
    // Where its steps are literal runs and "%s" and "%r" values (valueRuns): the ends of its
    // literal runs in `chars`, one in front of each value and one behind the last (a run between
    // two values next to each other, or at either end, may be empty).
    std::vector<std::uint32_t> runEnds;
};

// Takes `templ` (engine text, may be null) apart into `out`.
void EntrCompileTemplate(const char* templ, CompiledTemplate& out);

// The built-in template of an embedded code letter that the view gives none, compiled once; null
// for a letter without one.
const CompiledTemplate* EntrDefaultCodeTemplate(char letter);

// Expands `templ` with `value` (and `second` for "%t"), both engine text, into the output and
// returns the new position; a null template or value writes nothing. The field id stands in the
// field-position word while it runs. With both present, the innermost optional group counts one
// template written.
char16_t* EntrExpandTemplate(
    int fieldId, EntrOutput& state, const char* templ, const char* value, const char* second);
// The same through a compiled template (null or one without source writes nothing); the output
// is the same as the template text's.
char16_t* EntrExpandCompiled(int fieldId, EntrOutput& state, const CompiledTemplate* templ,
    const char* value, const char* second);

// A value given as the characters that the value formatting writes for it (a display read's
// field: TextUnpackWide with kPackWideCodes, so every ASCII character is its byte of the engine
// text); `codes` when they hold embedded codes.
struct EntrCharsValue {
    std::u16string_view chars;
    bool codes = false;
};

// The same through a compiled template whose values are only written, with the values given as
// their characters (`second` may be null; a character that a special sign reads as stands for
// that sign, as TextUnpackWide writes them): the output, hit words marked, is the same as the
// template's with their engine text. False, with nothing written and the field not counted,
// where a value has to be formatted from its engine text: a template that reads its values, an
// embedded code whose letters are escapes or whose template reads its value, codes nested too
// deep, codes to expand inside a word.
bool EntrExpandCompiledChars(int fieldId, EntrOutput& state, const CompiledTemplate& templ,
    const EntrCharsValue& value, const EntrCharsValue* second);

// Writes the literal runs of a template that is one "%s" between them (CompiledTemplate::oneValue)
// around `chars`, all as they stand, and terminates the output: what the walk of its steps writes
// for a value without codes where no word is to be marked.
inline void EntrPutOneValue(
    EntrOutput& state, const CompiledTemplate& templ, std::u16string_view chars)
{
    const char16_t* runs = templ.chars.data();
    char16_t* out = state.out;
    if (templ.blockRuns && out
        && state.end - out > static_cast<std::ptrdiff_t>(chars.size() + 2 * kRunPadding)) {
        // Both runs moved as blocks and the value between them fit in front of the terminator's
        // place: nothing is cut.
        out = EntrMoveRun(out, runs, templ.before);
        out = EntrMoveChars(out, chars.data(), chars.size());
        out = EntrMoveRun(out, runs + templ.before, templ.after);
        state.out = out;
        *out = 0;
        return;
    }
    out = EntrPutRun(out, state.end, runs, templ.before);
    out = EntrPutChars(out, state.end, chars.data(), chars.size());
    out = EntrPutRun(out, state.end, runs + templ.before, templ.after);
    state.out = out;
    if (out && out < state.end)
        *out = 0;
}

// Counts a field as written in the innermost optional group the state tracks.
inline void EntrCountWritten(EntrOutput& state)
{
    if (state.groupDepth > 0 && state.groupDepth <= kEntrMaxOptionalGroups)
        ++state.written[state.groupDepth - 1];
}

// What EntrExpandCompiled writes and leaves in the state for a template that is one literal run
// (a separator, mark-up codes), whatever the value: the run, the field counted; false, with
// nothing written, for other templates.
inline bool EntrPutLiteralTemplate(EntrOutput& state, const CompiledTemplate& templ)
{
    if (!templ.valueRuns || templ.steps.size() != 1 || templ.steps[0].kind != kTemplateStepText)
        return false;
    EntrCountWritten(state);
    state.out = EntrPutRun(state.out, state.end, templ.chars.data(), templ.steps[0].length);
    if (state.out && state.out < state.end)
        *state.out = 0;
    return true;
}

// What EntrExpandCompiledChars writes and leaves in the state for a template that is one "%s"
// between literal runs and a value without codes or hit words, as most fields are, written
// without the walk of the template's steps; false, with nothing written, for others.
[[gnu::always_inline]] inline bool EntrPutPlainField(int fieldId, EntrOutput& state,
    const CompiledTemplate& templ, const EntrCharsValue& value, const EntrCharsValue* second)
{
    if (!templ.oneValue || second || value.codes
        || (!state.hits.empty()
            && EntrHasHitsAt(state, EntrFieldPositionOf(state.fieldPosition, fieldId))))
        return false;
    EntrCountWritten(state);
    state.wordCounter = 0; // the field's words are numbered from its value on
    EntrPutOneValue(state, templ, value.chars);
    return true;
}

// EntrExpandCompiledChars with its most common case taken here, without the call (nor one to
// this function: the formatter calls it for nearly every field it shows).
[[gnu::always_inline]] inline bool EntrExpandCompiledCharsInline(int fieldId, EntrOutput& state,
    const CompiledTemplate& templ, const EntrCharsValue& value, const EntrCharsValue* second)
{
    return EntrPutPlainField(fieldId, state, templ, value, second)
        || EntrExpandCompiledChars(fieldId, state, templ, value, second);
}

// Removes the display codes from a headword (code 2 with its code letters and a following '.',
// '*', code 5), at most `size` - 1 bytes, terminated. Returns the length.
std::size_t EntrStripDisplayCodes(const char* in, char* out, std::size_t size);

// The property string of a morphology-table field: "pos=" and the code's class, then ";sep=",
// ";aux=" and ";ref=" from the rest of the code, then ";wrd=" and the headword without display
// codes; empty when the view allows no morphology tables. At most 160 bytes; pieces that do not
// fit are dropped. Returns the length.
inline constexpr std::size_t kMorphTablePropertyMax = 160;
std::size_t EntrMorphTableProperty(
    bool allowed, const char* code, const char* headword, char* out, std::size_t size);
