#include "engine/dict/TemplateExpansion.h"

#include "engine/dict/DictDescription.h"
#include "engine/dict/FieldCodes.h"
#include "engine/dict/ViewTemplates.h"
#include "engine/files/FtxFormat.h"
#include "engine/text/AccentTable.h"
#include "engine/text/EngineText.h"
#include "engine/text/TextEscape.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr char kCodeStart = 0x02;
constexpr char kCodeEnd = 0x05;
constexpr char kValueSeparators[] = " -,:;/~`[]{}#%*+=!?\"'";
constexpr char kSpecialSignLetters[] = "abcfghijklmnp";
// The characters of the special signs that end a word (kSpecialSignLetters), a bit each from
// kWordEndingSignFirst on.
constexpr char16_t kWordEndingSignFirst = 0x2000;
constexpr std::uint64_t kWordEndingSigns = [] {
    std::uint64_t bits = 0;
    for (const char c : std::string_view(kSpecialSignLetters)) {
        std::size_t letter = 1;
        while (kTextLetters[letter - 1] != c)
            ++letter;
        const char16_t ch = kTextRepertoire[kTextRepertoireRowWidth * letter
            + static_cast<std::size_t>(kClassSpecial - kAccentFirst)];
        bits |= std::uint64_t {1} << (ch - kWordEndingSignFirst);
    }
    return bits;
}();
// Embedded codes nest; a value nested deeper than this is written as plain text.
constexpr int kMaxCodeDepth = 8;
constexpr char16_t kHitOpen[] = {kMarkupCode, u'c', u'!'};
constexpr char16_t kHitClose[] = {kMarkupCode, u'c', u'.'};

// How FormatValue reads each byte of a value: a separator ends a word and is written as it
// stands (so is a zero byte, which strchr finds in every separator list); a plain ASCII byte is
// its own character; a backslash may start an escape; code 2 starts an embedded code; a byte of
// the upper half goes through the code page's tables.
constexpr std::uint8_t kValuePlain = 0;
constexpr std::uint8_t kValueSeparator = 1;
constexpr std::uint8_t kValueBackslash = 2;
constexpr std::uint8_t kValueCode = 3;
constexpr std::uint8_t kValueUpper = 4;

constexpr std::array<std::uint8_t, 256> MakeValueCharKinds()
{
    std::array<std::uint8_t, 256> kinds {};
    for (std::size_t c = 128; c < 256; ++c)
        kinds[c] = kValueUpper;
    for (const char c : kValueSeparators)
        kinds[static_cast<unsigned char>(c)] = kValueSeparator; // with the terminating zero
    kinds['('] = kValueSeparator;
    kinds[')'] = kValueSeparator;
    kinds['\\'] = kValueBackslash;
    kinds[static_cast<unsigned char>(kCodeStart)] = kValueCode;
    return kinds;
}
constexpr std::array<std::uint8_t, 256> kValueCharKinds = MakeValueCharKinds();

// Bytes that EntrParseTemplateText writes as they stand: ASCII other than the zero, "%", "?",
// "|" and the backslash.
constexpr std::array<bool, 256> MakeTemplatePlain()
{
    std::array<bool, 256> plain {};
    for (std::size_t c = 1; c < 128; ++c)
        plain[c] = c != '%' && c != '?' && c != '|' && c != '\\';
    return plain;
}
constexpr std::array<bool, 256> kTemplatePlain = MakeTemplatePlain();

// The character each byte of a template's literal text stands for ("|" the mark-up code), 0 for
// the bytes that need a look: the zero, "%", "?", the backslash and the upper half.
constexpr std::array<char16_t, 256> MakeTemplateChars()
{
    std::array<char16_t, 256> chars {};
    for (std::size_t c = 0; c < 256; ++c)
        chars[c] = kTemplatePlain[c] ? static_cast<char16_t>(c) : 0;
    chars['|'] = kMarkupCode;
    return chars;
}
constexpr std::array<char16_t, 256> kTemplateChars = MakeTemplateChars();

// The value of each hexadecimal digit, -1 for other bytes.
constexpr std::array<std::int8_t, 256> MakeHexDigits()
{
    std::array<std::int8_t, 256> digits {};
    for (std::size_t c = 0; c < 256; ++c)
        digits[c] = c >= '0' && c <= '9' ? static_cast<std::int8_t>(c - '0')
            : c >= 'a' && c <= 'f'       ? static_cast<std::int8_t>(c - 'a' + 10)
            : c >= 'A' && c <= 'F'       ? static_cast<std::int8_t>(c - 'A' + 10)
                                         : std::int8_t {-1};
    return digits;
}
constexpr std::array<std::int8_t, 256> kHexDigits = MakeHexDigits();

// A "\u" escape with its four digits at value[at] (the backslash), read as the engine's text
// reader reads it outside the raw mode; false for anything else (read it the general way).
bool ReadUnicodeEscape(std::string_view value, std::size_t at, char16_t& out)
{
    if (value.size() - at < 6 || value[at + 1] != 'u')
        return false;
    const auto digit = [&](std::size_t i) {
        return static_cast<int>(kHexDigits[static_cast<unsigned char>(value[at + i])]);
    };
    const int d0 = digit(2);
    const int d1 = digit(3);
    const int d2 = digit(4);
    const int d3 = digit(5);
    if ((d0 | d1 | d2 | d3) < 0)
        return false; // one of them is no digit
    out = static_cast<char16_t>(d0 << 12 | d1 << 8 | d2 << 4 | d3);
    return true;
}

// Blocks of a value's bytes at a time: its text is mostly ASCII letters and separators.
template <std::size_t N> struct ValueBlock;
template <> struct ValueBlock<16> {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    using Wide = std::uint16_t __attribute__((vector_size(32)));
};
template <> struct ValueBlock<8> {
    using Bytes = unsigned char __attribute__((vector_size(8)));
    using Wide = std::uint16_t __attribute__((vector_size(16)));
};
template <> struct ValueBlock<4> {
    using Bytes = unsigned char __attribute__((vector_size(4)));
    using Wide = std::uint16_t __attribute__((vector_size(8)));
};

// Writes the N bytes at `in` as their own characters at `out` (all N of them) and returns how
// many come before the first byte that FormatValue does not write as it stands (a backslash,
// code 2 or a byte of the upper half): N when there is none.
template <std::size_t N> std::size_t PutAsciiBlock(const char* in, char16_t* out)
{
    using Bytes = typename ValueBlock<N>::Bytes;
    using Wide = typename ValueBlock<N>::Wide;
    Bytes bytes;
    std::memcpy(&bytes, in, sizeof bytes);
    const auto special = (bytes >= 0x80) | (bytes == '\\') | (bytes == kCodeStart);
    const Wide wide = __builtin_convertvector(bytes, Wide);
    std::memcpy(out, &wide, sizeof wide);
    std::uint64_t words[(N + 7) / 8] = {};
    std::memcpy(words, &special, sizeof special);
    for (std::size_t i = 0; i < std::size(words); ++i) {
        if (words[i] == 0)
            continue;
        if constexpr (std::endian::native != std::endian::little)
            return 0;
        return 8 * i + static_cast<std::size_t>(std::countr_zero(words[i])) / 8;
    }
    return N;
}

// Writes the bytes of [in, in + count) sixteen at a time, then eight and four, as their own
// characters while they are bytes that FormatValue writes as they stand and a block fits in
// front of the terminator's place; a block with another byte is written up to it. Returns the
// bytes written.
std::size_t PutAsciiBlocks(const char* in, std::size_t count, char16_t*& out, const char16_t* end)
{
    std::size_t done = 0;
    if (!out)
        return 0;
    const auto block = [&]<std::size_t N>() {
        const std::size_t taken = PutAsciiBlock<N>(in + done, out);
        out += taken;
        done += taken;
        return taken == N;
    };
    while (count - done >= 16 && end - out > 16) {
        if (!block.template operator()<16>())
            return done;
    }
    if (count - done >= 8 && end - out > 8 && !block.template operator()<8>())
        return done;
    if (count - done >= 4 && end - out > 4)
        block.template operator()<4>();
    return done;
}

// The code marks (code 2 or code 5) among the eight characters at `chars`: a byte a character,
// all bits set where it is one.
[[gnu::always_inline]] inline std::uint64_t CodeMarkLanes(const char16_t* chars)
{
    using Chars = std::uint16_t __attribute__((vector_size(16)));
    using Lanes = std::int8_t __attribute__((vector_size(8)));
    Chars block;
    std::memcpy(&block, chars, sizeof block);
    const Lanes marks = __builtin_convertvector((block == kCodeStart) | (block == kCodeEnd), Lanes);
    std::uint64_t lanes;
    std::memcpy(&lanes, &marks, sizeof lanes);
    return lanes;
}

// The first code 2 or code 5 in chars[from, count), eight characters at a time; `count` when
// there is none.
[[gnu::always_inline]] inline std::size_t FindCodeMark(
    const char16_t* chars, std::size_t from, std::size_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (; count - from >= 8; from += 8) {
            if (const std::uint64_t lanes = CodeMarkLanes(chars + from))
                return from + static_cast<std::size_t>(std::countr_zero(lanes)) / 8;
        }
        if (from < count && count >= 8) {
            // Fewer than eight left: the last eight characters, the lanes in front of `from`
            // shifted out.
            const std::uint64_t lanes = CodeMarkLanes(chars + count - 8) >> (8 * (from + 8 - count));
            return lanes ? from + static_cast<std::size_t>(std::countr_zero(lanes)) / 8 : count;
        }
    }
    while (from < count && chars[from] != kCodeStart && chars[from] != kCodeEnd)
        ++from;
    return from;
}

// The codes whose content holds none of the field's words (kFtxCodesWithoutWords), by letter.
constexpr std::array<bool, 256> kCodesWithoutWords = [] {
    std::array<bool, 256> without {};
    for (const char letter : kFtxCodesWithoutWords)
        without[static_cast<unsigned char>(letter)] = true;
    return without;
}();

// The code letters that name neither a list ("t", "u") nor a morphology table and are their own
// byte of the engine text (ASCII other than the zero and the backslash), by letter.
constexpr std::array<bool, 128> kPlainCodeLetters = [] {
    std::array<bool, 128> plain {};
    for (std::size_t c = 1; c < plain.size(); ++c)
        plain[c]
            = c != '\\' && c != 't' && c != 'u' && c != static_cast<std::size_t>(kFieldMorphTable);
    return plain;
}();

// The byte of the engine text that a code's character starts with (an escape's backslash for a
// character outside ASCII).
constexpr unsigned char CodeByte(char16_t ch)
{
    return ch < 0x80 ? static_cast<unsigned char>(ch) : static_cast<unsigned char>('\\');
}

struct DefaultCode {
    char letter;
    const char* text;
};
constexpr DefaultCode kDefaultCodeTemplates[]
    = {{'\'', "%s"}, {'_', "%s"}, {'E', "|yE|s1%s|s.|y."}, {'I', "|yI|s1%s|s.|y."}};

} // namespace

const CompiledTemplate* EntrDefaultCodeTemplate(char letter)
{
    static const auto compiled = [] {
        std::array<CompiledTemplate, std::size(kDefaultCodeTemplates)> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            EntrCompileTemplate(kDefaultCodeTemplates[i].text, made[i]);
        return made;
    }();
    for (std::size_t i = 0; i < compiled.size(); ++i)
        if (kDefaultCodeTemplates[i].letter == letter)
            return &compiled[i];
    return nullptr;
}

namespace {

// Characters written into a bounded UTF-16 output that always keeps a place for its terminator.
class Writer {
public:
    Writer(char16_t* out, const char16_t* end)
        : m_out(out)
        , m_end(end)
    {
    }

    void Put(char16_t c)
    {
        if (m_out && m_end - m_out > 1)
            *m_out++ = c;
    }

    // The run of template characters at `p` (see kTemplateChars), as many as fit; returns the
    // byte behind the run.
    const char* PutTemplateRun(const char* p)
    {
        const char16_t* limit = m_out && m_end - m_out > 1 ? m_end - 1 : m_out;
        for (char16_t c; (c = kTemplateChars[static_cast<unsigned char>(*p)]) != 0; ++p) {
            if (m_out != limit)
                *m_out++ = c;
        }
        return p;
    }

    // ASCII bytes that FormatValue writes as they stand, sixteen at a time while they come;
    // returns how many were written.
    std::size_t PutAsciiBlocks(const char* bytes, std::size_t count)
    {
        return ::PutAsciiBlocks(bytes, count, m_out, m_end);
    }

    // Characters as they stand, as many as fit.
    void PutRun(const char16_t* chars, std::size_t count)
    {
        m_out = EntrPutChars(m_out, m_end, chars, count);
    }

    // A literal run of a compiled template (EntrPutRun).
    void PutLiteral(const CompiledTemplate& templ, const TemplateStep& step)
    {
        m_out = EntrPutRun(m_out, m_end, templ.chars.data() + step.at, step.length);
    }

    // The characters of [chars, chars + count) in front of the first code 2, as many as fit
    // (eight at a time while eight fit: each block is written whole, then the position moves on
    // in front of the code); returns how many there were, written or not.
    std::size_t PutRunToCode(const char16_t* chars, std::size_t count)
    {
        using Block = std::uint16_t __attribute__((vector_size(16)));
        std::size_t i = 0;
        // Lane k of a comparison is bits 16k to 16k + 15 of the halves on a little-endian machine.
        if (m_out && std::endian::native == std::endian::little) {
            while (count - i >= 8 && m_end - m_out > 8) {
                Block block;
                std::memcpy(&block, chars + i, sizeof block);
                std::memcpy(m_out, &block, sizeof block);
                const auto codes = block == static_cast<std::uint16_t>(kCodeStart);
                std::uint64_t halves[2];
                std::memcpy(halves, &codes, sizeof halves);
                if ((halves[0] | halves[1]) != 0) {
                    const std::size_t within = halves[0] != 0
                        ? static_cast<std::size_t>(std::countr_zero(halves[0])) / 16
                        : 4 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 16;
                    m_out += within;
                    return i + within;
                }
                m_out += 8;
                i += 8;
            }
        }
        std::size_t run = i;
        while (run < count && chars[run] != static_cast<char16_t>(kCodeStart))
            ++run;
        PutRun(chars + i, run - i);
        return run;
    }

    // The run of bytes at `bytes` that FormatValue writes as they stand (ASCII letters and
    // separators), as many as fit; returns the bytes of the run, written or not.
    std::size_t PutAsciiRun(const char* bytes, std::size_t count)
    {
        const std::size_t room
            = m_out && m_end - m_out > 1 ? static_cast<std::size_t>(m_end - m_out) - 1 : 0;
        std::size_t i = 0;
        for (; i < count && i < room; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (kValueCharKinds[c] > kValueSeparator)
                break;
            m_out[i] = c;
        }
        m_out += i;
        while (i < count && kValueCharKinds[static_cast<unsigned char>(bytes[i])] <= kValueSeparator)
            ++i;
        return i;
    }

    void Put(std::u16string_view text)
    {
        for (char16_t c : text)
            Put(c);
    }

    // One character of engine text at `p` (at most `available` bytes); returns its length.
    std::size_t PutEngineChar(const char* p, std::size_t available)
    {
        const TextChar ch = TextReadChar(p, available);
        const char16_t value = TextCharValueOf(ch);
        if (value != 0)
            Put(value);
        return std::max<std::size_t>(ch.length, 1);
    }

    char16_t* Position() const { return m_out; }
    void Terminate()
    {
        if (m_out && m_out < m_end)
            *m_out = 0;
    }

private:
    char16_t* m_out;
    const char16_t* m_end;
};

bool IsSpecialSignEscape(std::string_view text, std::size_t at)
{
    return at + 2 < text.size() && text[at] == '\\' && text[at + 1] == 's' && text[at + 2] != 0
        && std::strchr(kSpecialSignLetters, text[at + 2]);
}


class Expander {
public:
    // `countsWords` false: the words written are not counted (nor marked), as a code's content
    // that holds no words of the field's (kFtxCodesWithoutWords).
    Expander(EntrOutput& state, int depth, bool countsWords = true)
        : m_state(state)
        , m_depth(depth)
        , m_countsWords(countsWords)
    {
    }

    // Expands into the state's output and moves it.
    void Run(const char* templ, std::string_view value, const char* second)
    {
        Writer writer(m_state.out, m_state.end);
        bool writing = true;
        bool chainTrue = false;
        const char* cursor = templ;
        for (;;) {
            int stop = kTemplateAtEnd;
            char16_t* position
                = EntrParseTemplateText(&stop, writer.Position(), m_state.end, cursor, writing);
            writer = Writer(position, m_state.end);
            if (stop == kTemplateAtEnd)
                break;
            if (stop == kTemplateAtElse || stop == kTemplateAtEndOfCondition) {
                writing = stop == kTemplateAtElse ? !chainTrue : true;
                if (stop == kTemplateAtEndOfCondition)
                    chainTrue = false;
                cursor += 2;
                continue;
            }
            if (stop == kTemplateAtCondition) {
                const bool result = Condition(cursor, value);
                writing = result;
                chainTrue = chainTrue || result;
                continue;
            }
            const char code = cursor[1];
            cursor += code ? 2 : 1;
            if (!writing)
                continue;
            m_state.out = writer.Position();
            Code(code, value, second);
            writer = Writer(m_state.out, m_state.end);
        }
        m_state.out = writer.Position();
        writer.Terminate();
    }

    // Run over a compiled template: the same steps without parsing its text again.
    void Run(const CompiledTemplate& templ, std::string_view value, const char* second)
    {
        if (templ.interpreted) {
            Run(templ.source, value, second);
            return;
        }
        Writer writer(m_state.out, m_state.end);
        bool writing = true;
        bool chainTrue = false;
        for (const TemplateStep& step : templ.steps) {
            switch (step.kind) {
            case kTemplateStepText:
                if (writing)
                    writer.PutLiteral(templ, step);
                break;
            case kTemplateStepByte:
                if (writing)
                    writer.PutEngineChar(
                        templ.source + step.at, std::numeric_limits<std::size_t>::max());
                break;
            case kTemplateStepElse:
                writing = !chainTrue;
                break;
            case kTemplateStepEndOfCondition:
                writing = true;
                chainTrue = false;
                break;
            case kTemplateStepCondition: {
                const bool result = Test(step.code,
                    std::string_view(templ.conditions).substr(step.at, step.length), value);
                writing = result;
                chainTrue = chainTrue || result;
                break;
            }
            default:
                if (!writing)
                    break;
                m_state.out = writer.Position();
                Code(step.code, value, second);
                writer = Writer(m_state.out, m_state.end);
                break;
            }
        }
        m_state.out = writer.Position();
        writer.Terminate();
    }

    // RunChars for a template that is one "%s" between literal runs (oneValue) and a value with
    // codes, at the field's own depth, where no word is to be marked and no code expanded inside
    // a word (`made`: the view's templates): the runs around what FormatChars writes for the
    // value, without walking the steps.
    bool RunOneCodedValue(
        const CompiledTemplate& templ, std::u16string_view chars, const DictViewTemplates& made)
    {
        const char16_t* const runs = templ.chars.data();
        m_state.wordCounter = 0;
        m_state.out = EntrPutRun(m_state.out, m_state.end, runs, templ.before);
        if (!PutUnmarkedCodes(chars, made))
            return false;
        m_state.out = EntrPutRun(m_state.out, m_state.end, runs + templ.before, templ.after);
        if (m_state.out < m_state.end)
            *m_state.out = 0;
        return true;
    }

    // Run over a compiled template whose values are only written, with their characters (see
    // FormatChars); false where a value has to be read from its engine text, the output then
    // left unfinished.
    bool RunChars(
        const CompiledTemplate& templ, const EntrCharsValue& value, const EntrCharsValue* second)
    {
        if (templ.values != TemplateValues::Written)
            return false;
        if (templ.valueRuns) {
            // Literal runs and the value, the value's characters as they stand where it has no
            // codes and no word is to be marked.
            const bool asTheyStand = !value.codes && (m_state.hits.empty() || !m_countsWords);
            Writer writer(m_state.out, m_state.end);
            for (const TemplateStep& step : templ.steps) {
                if (step.kind == kTemplateStepText) {
                    writer.PutLiteral(templ, step);
                    continue;
                }
                if (step.code == 's' && !asTheyStand) {
                    m_state.out = writer.Position();
                    if (!FormatChars(value))
                        return false;
                    writer = Writer(m_state.out, m_state.end);
                    continue;
                }
                if (step.code == 's' && m_depth == 0)
                    m_state.wordCounter = 0;
                writer.PutRun(value.chars.data(), value.chars.size());
            }
            m_state.out = writer.Position();
            writer.Terminate();
            return true;
        }
        return RunWhole(templ, [&](Writer& writer, char code) {
            if (code == 'r') {
                // As Code writes it from the engine text: each character as it stands (every
                // ASCII character here is its byte there, and none reads as nothing).
                writer.PutRun(value.chars.data(), value.chars.size());
                return true;
            }
            const EntrCharsValue* chars = code == 's' ? &value : code == 't' ? second : nullptr;
            if (!chars)
                return true;
            if (!chars->codes && (m_state.hits.empty() || !m_countsWords)) {
                // Most values: their characters as they stand.
                if (m_depth == 0)
                    m_state.wordCounter = 0;
                writer.PutRun(chars->chars.data(), chars->chars.size());
                return true;
            }
            m_state.out = writer.Position();
            const std::uint32_t saved = m_state.fieldPosition;
            if (code == 't')
                m_state.fieldPosition |= kFieldPositionSecond;
            const bool written = FormatChars(*chars);
            m_state.fieldPosition = saved;
            writer = Writer(m_state.out, m_state.end);
            return written;
        });
    }

private:
    // The steps of a compiled template whose values are only written, each value code written
    // by `value` (the writer, the code; false stops the walk and is returned).
    template <typename WriteValue> bool RunWhole(const CompiledTemplate& templ, WriteValue value)
    {
        Writer writer(m_state.out, m_state.end);
        for (const TemplateStep& step : templ.steps) {
            switch (step.kind) {
            case kTemplateStepText:
                writer.PutLiteral(templ, step);
                break;
            case kTemplateStepByte:
                writer.PutEngineChar(
                    templ.source + step.at, std::numeric_limits<std::size_t>::max());
                break;
            case kTemplateStepCode:
                if (!value(writer, step.code))
                    return false;
                break;
            default:
                break;
            }
        }
        m_state.out = writer.Position();
        writer.Terminate();
        return true;
    }

    // A value code of a template at the state's output.
    void Code(char code, std::string_view value, const char* second)
    {
        switch (code) {
        case 's':
            FormatValue(value);
            break;
        case 't':
            if (second) {
                const std::uint32_t saved = m_state.fieldPosition;
                m_state.fieldPosition |= kFieldPositionSecond;
                FormatValue(second);
                m_state.fieldPosition = saved;
            }
            break;
        case 'c':
            if (!value.empty()) {
                Writer first(m_state.out, m_state.end);
                first.PutEngineChar(value.data(), value.size());
                m_state.out = first.Position();
            }
            break;
        case 'r': {
            Writer plain(m_state.out, m_state.end);
            for (std::size_t at = 0; at < value.size();)
                at += plain.PutEngineChar(value.data() + at, value.size() - at);
            m_state.out = plain.Position();
            break;
        }
        default:
            break;
        }
    }

    // "?" operator text "?": the text runs to the next "?" not escaped by "%".
    bool Condition(const char*& cursor, std::string_view value)
    {
        const char op = cursor[1];
        cursor += op ? 2 : 1;
        std::string text;
        while (*cursor && *cursor != '?') {
            if (*cursor == '%' && (cursor[1] == '%' || cursor[1] == '?'))
                ++cursor;
            text += *cursor++;
        }
        if (*cursor == '?')
            ++cursor;
        return Test(op, text, value);
    }

    static bool Test(char op, std::string_view text, std::string_view value)
    {
        switch (op) {
        case '+':
            return value.substr(0, text.size()) == text;
        case '=':
            return value == text;
        case '^':
            return CharClassTest(text.empty() ? 0 : text[0], value);
        default:
            return false;
        }
    }

    static bool CharClassTest(char kind, std::string_view value)
    {
        if (value.empty())
            return false;
        const TextChar ch = TextReadChar(value.data(), value.size());
        bool lower = false;
        bool upper = false;
        bool digit = false;
        if (ch.kind == TextCharKind::Byte) {
            lower = TextIsLower(ch.byte);
            upper = TextIsUpper(ch.byte);
            digit = ch.byte >= '0' && ch.byte <= '9';
        } else if (ch.kind == TextCharKind::Accented && ch.accent != kClassSymbol
            && ch.accent != kClassSpecial) {
            lower = ch.letter < kFirstCapital;
            upper = !lower;
        }
        switch (kind) {
        case 'L':
            return lower;
        case 'U':
            return upper;
        case 'N':
            return digit;
        default:
            return false;
        }
    }

    // The template of the embedded code at value[at] (code 2), and where its content starts.
    const CompiledTemplate* CodeTemplate(std::string_view value, std::size_t& at) const
    {
        ++at; // code 2
        if (at >= value.size())
            return nullptr;
        const char letter = value[at++];
        const CompiledTemplate* templ = nullptr;
        const int listCode = at < value.size() ? DictListCode(letter, value[at]) : -1;
        if (listCode >= 0) {
            templ = DictCompiledTemplate(m_state.view, kSectionList, listCode);
            ++at;
        } else if (letter == kFieldMorphTable && at < value.size()) {
            templ = DictCompiledFieldTemplate(
                m_state.view, kFieldMorphTable, static_cast<unsigned char>(value[at++]));
        } else if (const DictViewTemplates* made = DictGetViewTemplates(m_state.view)) {
            templ = made->codes[static_cast<unsigned char>(letter)];
        } else {
            templ = EntrDefaultCodeTemplate(letter);
        }
        if (at < value.size() && value[at] == '.')
            ++at;
        return templ && templ->source ? templ : nullptr;
    }

    // Writes an embedded code's content through its template into [out, end); returns the
    // position behind the code.
    std::size_t EmbeddedCode(std::string_view value, std::size_t at, std::u16string* into)
    {
        // The words of a code's content go on with the field's numbering, unless they are none
        // of the field's words.
        const bool countsWords = m_countsWords && at + 1 < value.size()
            && kFtxCodesWithoutWords.find(value[at + 1]) == std::string_view::npos;
        const CompiledTemplate* templ = CodeTemplate(value, at);
        const std::size_t contentEnd = EntrCodeContentEnd(value, at);
        const std::string_view content = value.substr(at, contentEnd - at);
        const std::size_t behind = contentEnd < value.size() ? contentEnd + 1 : contentEnd;
        if (!templ)
            return behind; // a code without a template writes nothing
        if (into) {
            // Expanded inside the surrounding word: into a work buffer first.
            std::u16string work((std::strlen(templ->source) + content.size()) * 8 + 64, u'\0');
            EntrOutput inner = m_state;
            inner.out = work.data();
            inner.end = work.data() + work.size();
            Expander(inner, m_depth + 1, countsWords).Run(*templ, content, nullptr);
            *into += std::u16string_view(
                work.data(), static_cast<std::size_t>(inner.out - work.data()));
            return behind;
        }
        Expander(m_state, m_depth + 1, countsWords).Run(*templ, content, nullptr);
        return behind;
    }

    // The hit words of the value at the state's field position: a range of the state's hits.
    struct HitWords {
        const EntrHitWord* first = nullptr;
        const EntrHitWord* last = nullptr;
        bool Empty() const { return first == last; }
        bool Has(std::uint32_t word) const
        {
            for (const EntrHitWord* hit = first; hit != last; ++hit) {
                if (hit->word >= word)
                    return hit->word == word;
            }
            return false;
        }
    };

    HitWords HitsHere() const
    {
        const std::vector<EntrHitWord>& hits = m_state.hits;
        if (hits.empty())
            return {};
        const std::uint32_t at = m_state.fieldPosition;
        const auto first = std::lower_bound(hits.begin(), hits.end(), EntrHitWord {at, 0});
        const auto last = std::upper_bound(
            first, hits.end(), EntrHitWord {at, std::numeric_limits<std::uint32_t>::max()});
        return {hits.data() + (first - hits.begin()), hits.data() + (last - hits.begin())};
    }

    // How FormatValue reads a character of such a value: an ASCII character as its byte, a
    // special sign that ends a word as a separator (such characters stand for nothing else
    // there), any other as a character of a word.
    static std::uint8_t CharKind(char16_t ch)
    {
        if (ch < 0x80)
            return kValueCharKinds[ch];
        const unsigned sign = ch - kWordEndingSignFirst;
        return sign < 64 && (kWordEndingSigns >> sign & 1) != 0 ? kValueSeparator : kValueUpper;
    }

    // The characters of [chars, chars + count) in front of the first code 2, the words among them
    // (runs between separators) counted and those the query hit marked, as FlushWord counts and
    // marks them; returns how many characters there were, written or not.
    std::size_t PutMarkedRunToCode(
        Writer& writer, const char16_t* chars, std::size_t count, HitWords hits)
    {
        std::size_t pending = 0; // the first character not written yet
        std::size_t at = 0;
        const std::uint32_t lastHit = hits.last[-1].word;
        while (at < count) {
            if (m_state.wordCounter >= lastHit) {
                // No word from here on is hit: the rest is written as it stands, uncounted.
                writer.PutRun(chars + pending, at - pending);
                return at + writer.PutRunToCode(chars + at, count - at);
            }
            const std::uint8_t kind = CharKind(chars[at]);
            if (kind == kValueCode)
                break;
            if (kind == kValueSeparator) {
                ++at;
                continue;
            }
            std::size_t end = at + 1;
            while (end < count && CharKind(chars[end]) != kValueSeparator
                && CharKind(chars[end]) != kValueCode)
                ++end;
            if (hits.Has(++m_state.wordCounter)) {
                writer.PutRun(chars + pending, at - pending);
                writer.PutRun(kHitOpen, std::size(kHitOpen));
                writer.PutRun(chars + at, end - at);
                writer.PutRun(kHitClose, std::size(kHitClose));
                pending = end;
            }
            at = end;
        }
        writer.PutRun(chars + pending, at - pending);
        return at;
    }

    // FormatValue over the characters of a value (EntrCharsValue) at the state's output: the
    // runs between embedded codes are their characters, their words counted and marked where the
    // query hit them; the codes go through their templates. False where a code's letters are not
    // plain bytes, its template is not one written this way, codes nest too deep or are to be
    // expanded inside a word.
    bool FormatChars(const EntrCharsValue& value)
    {
        // Numbered as FormatValue numbers them: through the embedded codes, none in a code
        // whose content holds none of the field's words.
        if (m_depth == 0)
            m_state.wordCounter = 0;
        const HitWords hits = m_countsWords ? HitsHere() : HitWords {};
        Writer writer(m_state.out, m_state.end);
        const std::u16string_view chars = value.chars;
        if (!value.codes && hits.Empty()) {
            writer.PutRun(chars.data(), chars.size());
            m_state.out = writer.Position();
            return true;
        }
        if (m_depth >= kMaxCodeDepth)
            return false;
        const DictViewTemplates* made = DictGetViewTemplates(m_state.view);
        const bool unmarkedCodes = made && m_state.listCodes.empty() && m_state.out;
        std::size_t at = 0;
        for (;;) {
            // Once no word from here on is hit (the words of the codes further on neither, as
            // they count on from here), the rest is written as a value without hit words.
            const bool marks = !hits.Empty() && m_state.wordCounter < hits.last[-1].word;
            if (!marks && unmarkedCodes)
                break;
            at += marks ? PutMarkedRunToCode(writer, chars.data() + at, chars.size() - at, hits)
                        : writer.PutRunToCode(chars.data() + at, chars.size() - at);
            if (at == chars.size()) {
                m_state.out = writer.Position();
                return true;
            }
            if (!m_state.listCodes.empty())
                return false;
            m_state.out = writer.Position();
            if (!EmbeddedCodeChars(chars, at, made, marks))
                return false;
            writer = Writer(m_state.out, m_state.end);
        }
        m_state.out = writer.Position();
        return PutUnmarkedCodes(chars.substr(at), *made);
    }

    // The loop of FormatChars over a value none of whose words is marked, where no code is
    // expanded inside a word (`made`: the view's templates): most codes, a plain letter whose
    // template writes literal runs and the content as it stands, around content without codes,
    // are written here, each piece straight behind the one before (the caller terminates the
    // output); the others go through EmbeddedCodeChars.
    bool PutUnmarkedCodes(std::u16string_view chars, const DictViewTemplates& made)
    {
        const char16_t* const data = chars.data();
        const std::size_t size = chars.size();
        const char16_t* const end = m_state.end;
        char16_t* out = m_state.out;
        for (std::size_t at = 0;;) {
            Writer writer(out, end);
            at += writer.PutRunToCode(data + at, size - at);
            out = writer.Position();
            if (at == size)
                break;
            const std::size_t left = size - at;
            const char16_t letter = left >= 2 ? data[at + 1] : char16_t {0};
            const CompiledTemplate* templ
                = letter < 0x80 && kPlainCodeLetters[letter] ? made.codes[letter] : nullptr;
            if (templ && templ->valueRuns && m_depth + 1 < kMaxCodeDepth) {
                const std::size_t from = at + (left > 2 && data[at + 2] == '.' ? 3 : 2);
                const std::size_t close = FindCodeMark(data, from, size);
                if (close == size || data[close] == static_cast<char16_t>(kCodeEnd)) {
                    // Its content holds no code: each value code writes it as it stands.
                    const char16_t* const runs = templ->chars.data();
                    const std::uint32_t* const runEnds = templ->runEnds.data();
                    const std::size_t values = templ->runEnds.size() - 1;
                    const std::size_t length = close - from;
                    if (templ->blockRuns && values > 0
                        && end - out > static_cast<std::ptrdiff_t>(
                               values * length + (values + 1) * kRunPadding)) {
                        // Most codes: every run moved as blocks and the content, nothing cut.
                        out = EntrMoveRun(out, runs, runEnds[0]);
                        out = EntrMoveChars(out, data + from, length);
                        out = EntrMoveRun(out, runs + runEnds[0], runEnds[1] - runEnds[0]);
                        for (std::size_t i = 2; i <= values; ++i) {
                            out = EntrMoveChars(out, data + from, length);
                            out = EntrMoveRun(
                                out, runs + runEnds[i - 1], runEnds[i] - runEnds[i - 1]);
                        }
                        at = close < size ? close + 1 : close;
                        continue;
                    }
                    out = EntrPutRun(out, end, runs, runEnds[0]);
                    for (std::size_t i = 1; i <= values; ++i) {
                        out = EntrPutChars(out, end, data + from, close - from);
                        out = EntrPutRun(
                            out, end, runs + runEnds[i - 1], runEnds[i] - runEnds[i - 1]);
                    }
                    at = close < size ? close + 1 : close;
                    continue;
                }
            }
            m_state.out = out;
            if (!EmbeddedCodeChars(chars, at, &made, false))
                return false;
            out = m_state.out;
        }
        m_state.out = out;
        return true;
    }

    // The template of the embedded code whose code 2 is value[at], and where its content starts
    // (behind `at`), as CodeTemplate reads them from the engine text (`made`: the view's
    // templates); false where the letters it takes are not those bytes whole.
    bool CodeTemplateOfChars(std::u16string_view value, std::size_t at,
        const DictViewTemplates* made, const CompiledTemplate*& templ, std::size_t& from) const
    {
        // Most codes: a plain letter that names neither a list nor a morphology table, and a view
        // (whose code templates are null where they have no text).
        const std::size_t left = value.size() - at;
        const char16_t letter = left >= 2 ? value[at + 1] : char16_t {0};
        if (made && letter < 0x80 && kPlainCodeLetters[letter]) {
            templ = made->codes[letter];
            from = left > 2 && value[at + 2] == '.' ? 3 : 2;
            return true;
        }
        // CodeTemplate reads the code and at most three bytes behind it: each character here as
        // the first byte of its engine text (an escape starts with a backslash).
        char head[4] = {};
        const std::size_t headLength = std::min<std::size_t>(left, sizeof head);
        for (std::size_t i = 0; i < headLength; ++i)
            head[i] = static_cast<char>(CodeByte(value[at + i]));
        from = 0;
        templ = CodeTemplate(std::string_view(head, headLength), from);
        return std::find(head, head + from, '\\') == head + from;
    }

    // EmbeddedCode over such characters: moves `at` behind the code.
    // `marks`: the value has hit words to mark (as it has none, neither has the code's content).
    bool EmbeddedCodeChars(
        std::u16string_view value, std::size_t& at, const DictViewTemplates* made, bool marks)
    {
        const CompiledTemplate* templ = nullptr;
        std::size_t from = 0;
        if (!CodeTemplateOfChars(value, at, made, templ, from))
            return false;
        // EntrCodeContentEnd: no escape hides a code or an end here.
        std::size_t contentEnd = at + from;
        bool nested = false; // the content holds a code of its own
        for (int depth = 0;; ++contentEnd) {
            contentEnd = FindCodeMark(value.data(), contentEnd, value.size());
            if (contentEnd == value.size())
                break;
            if (value[contentEnd] == static_cast<char16_t>(kCodeStart)) {
                ++depth;
                nested = true;
            } else if (depth-- == 0) {
                break; // its code 5
            }
        }
        const bool lettered = value.size() - at > 1;
        const char16_t letter = lettered ? value[at + 1] : char16_t {0};
        const std::u16string_view content = value.substr(at + from, contentEnd - (at + from));
        at = contentEnd < value.size() ? contentEnd + 1 : contentEnd;
        if (!templ)
            return true; // a code without a template writes nothing
        // Content without codes is written as it stands, where codes do not nest too deep.
        const EntrCharsValue inner {content, nested || m_depth + 1 >= kMaxCodeDepth};
        if (templ->oneValue && !inner.codes && !marks) {
            // Most codes: what RunChars writes for them, without walking the steps.
            EntrPutOneValue(m_state, *templ, content);
            return true;
        }
        // The words of the content go on with the field's numbering, unless they are none of
        // the field's words; in a value without hit words nothing reads the numbers (each field
        // numbers its words from 1 again), so its codes' words are not counted either.
        const bool countsWords
            = marks && m_countsWords && lettered && !kCodesWithoutWords[CodeByte(letter)];
        return Expander(m_state, m_depth + 1, countsWords).RunChars(*templ, inner, nullptr);
    }

    void FlushWord(Writer& writer, std::u16string& word)
    {
        if (word.empty())
            return; // also every word written directly
        if (!m_countsWords) {
            writer.Put(word);
            word.clear();
            return;
        }
        ++m_state.wordCounter;
        const EntrHitWord key {m_state.fieldPosition, m_state.wordCounter};
        const bool hit = std::binary_search(m_state.hits.begin(), m_state.hits.end(), key);
        if (hit)
            writer.Put(std::u16string_view(kHitOpen, 3));
        writer.Put(word);
        if (hit)
            writer.Put(std::u16string_view(kHitClose, 3));
        word.clear();
    }

    void FormatValue(std::string_view value)
    {
        // A field's words are numbered from 1 through its value, its embedded codes included
        // (engine/files/FtxFormat.h): a code's content goes on counting.
        if (m_depth == 0)
            m_state.wordCounter = 0;
        Writer writer(m_state.out, m_state.end);
        if (m_depth >= kMaxCodeDepth) {
            for (std::size_t at = 0; at < value.size();)
                at += writer.PutEngineChar(value.data() + at, value.size() - at);
            m_state.out = writer.Position();
            writer.Terminate();
            return;
        }
        // Without hit words to mark and codes to expand inside a word, a word's characters go
        // straight to the output: gathering them first would only copy them once more.
        const bool direct = m_state.hits.empty() && m_state.listCodes.empty();
        const bool escapes = TextGetEncodingMode() != kEncodingRaw;
        std::u16string word;
        const auto add = [&](char16_t ch) {
            if (direct)
                writer.Put(ch);
            else
                word += ch;
        };
        for (std::size_t at = 0; at < value.size();) {
            const auto c = static_cast<unsigned char>(value[at]);
            const std::uint8_t kind = kValueCharKinds[c];
            if (direct && kind <= kValueSeparator) {
                // A run of ASCII letters and separators is written as it stands.
                const std::size_t blocks
                    = writer.PutAsciiBlocks(value.data() + at, value.size() - at);
                if (blocks != 0) {
                    at += blocks;
                    continue;
                }
                at += writer.PutAsciiRun(value.data() + at, value.size() - at);
                continue;
            }
            if (kind == kValuePlain) {
                add(c); // an ASCII byte of engine text is its own character
                ++at;
                continue;
            }
            if (kind == kValueSeparator) {
                FlushWord(writer, word);
                writer.Put(c);
                ++at;
                continue;
            }
            if (kind == kValueCode) {
                const bool inWord = at + 1 < value.size()
                    && m_state.listCodes.find(value[at + 1]) != std::string_view::npos;
                if (inWord) {
                    at = EmbeddedCode(value, at, &word);
                    continue;
                }
                FlushWord(writer, word);
                m_state.out = writer.Position();
                at = EmbeddedCode(value, at, nullptr);
                writer = Writer(m_state.out, m_state.end);
                continue;
            }
            if (kind == kValueBackslash && IsSpecialSignEscape(value, at)) {
                // A typographic sign (quotes, dashes, the ellipsis) ends the word before it and
                // is shown as its character: the display has no other reading of its escape.
                FlushWord(writer, word);
                if (escapes) {
                    writer.PutEngineChar(value.data() + at, 3);
                } else {
                    for (int i = 0; i < 3; ++i)
                        writer.Put(static_cast<unsigned char>(value[at + i]));
                }
                at += 3;
                continue;
            }
            if (kind == kValueBackslash && escapes) {
                char16_t decoded = 0;
                if (ReadUnicodeEscape(value, at, decoded)) {
                    if (decoded != 0)
                        add(decoded);
                    at += 6;
                    continue;
                }
            }
            // A backslash escape or a byte of the code page's upper half.
            const TextChar ch = TextReadChar(value.data() + at, value.size() - at);
            const char16_t decoded = TextCharValueOf(ch);
            if (decoded != 0)
                add(decoded);
            at += std::max<std::size_t>(ch.length, 1);
        }
        FlushWord(writer, word);
        m_state.out = writer.Position();
        writer.Terminate();
    }

    EntrOutput& m_state;
    int m_depth;
    bool m_countsWords;
};

} // namespace

// The end of an embedded code's content: its matching code 5 (nested codes counted, backslash
// escapes stepped over), or the end of the value.
std::size_t EntrCodeContentEnd(std::string_view value, std::size_t from)
{
    int depth = 0;
    for (std::size_t i = from; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        } else if (value[i] == kCodeStart) {
            ++depth;
        } else if (value[i] == kCodeEnd) {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return value.size();
}

char16_t* EntrParseTemplateText(
    int* stop, char16_t* out, const char16_t* end, const char*& cursor, bool write)
{
    Writer writer(write ? out : nullptr, end);
    int reason = kTemplateAtEnd;
    while (cursor && *cursor) {
        const char c = *cursor;
        if (kTemplateChars[static_cast<unsigned char>(c)]) {
            // A run of literal text and mark-up codes.
            cursor = writer.PutTemplateRun(cursor);
            continue;
        }
        if (c == '%') {
            const char next = cursor[1];
            if (next == '%' || next == '?' || next == '|') {
                writer.Put(static_cast<char16_t>(next));
                cursor += 2;
                continue;
            }
            reason = kTemplateAtCode;
            break;
        }
        if (c == '?') {
            reason = cursor[1] == '-' ? kTemplateAtElse
                : cursor[1] == '.'    ? kTemplateAtEndOfCondition
                                      : kTemplateAtCondition;
            break;
        }
        // A template is terminated: TextReadChar stops at its zero without a length.
        cursor += writer.PutEngineChar(cursor, std::numeric_limits<std::size_t>::max());
    }
    if (stop)
        *stop = reason;
    if (!write)
        return out;
    writer.Terminate();
    return writer.Position();
}

void EntrCompileTemplate(const char* templ, CompiledTemplate& out)
{
    out = CompiledTemplate {};
    out.source = templ;
    if (!templ)
        return;
    const std::size_t size = std::strlen(templ);
    if (std::memchr(templ, '\\', size) || size > std::numeric_limits<std::uint32_t>::max() / 2) {
        out.interpreted = true;
        return;
    }
    out.values = TemplateValues::Written; // until a step reads a value otherwise
    // The walk of EntrParseTemplateText and Expander::Run, without a value.
    std::size_t runStart = 0;
    const auto endRun = [&] {
        if (out.chars.size() > runStart)
            out.steps.push_back({kTemplateStepText, 0, static_cast<std::uint32_t>(runStart),
                static_cast<std::uint32_t>(out.chars.size() - runStart)});
        runStart = out.chars.size();
    };
    const char* cursor = templ;
    while (*cursor) {
        const auto c = static_cast<unsigned char>(*cursor);
        if (const char16_t ch = kTemplateChars[c]) {
            out.chars += ch;
            ++cursor;
            continue;
        }
        if (c == '%') {
            const char next = cursor[1];
            if (next == '%' || next == '?' || next == '|') {
                out.chars += static_cast<char16_t>(next);
                cursor += 2;
                continue;
            }
            endRun();
            cursor += next ? 2 : 1;
            if (next == 's' || next == 't' || next == 'c' || next == 'r')
                out.steps.push_back({kTemplateStepCode, next, 0, 0});
            if (next == 'c')
                out.values = TemplateValues::Read;
            continue;
        }
        if (c == '?') {
            endRun();
            if (cursor[1] == '-' || cursor[1] == '.') {
                out.steps.push_back(
                    {cursor[1] == '-' ? kTemplateStepElse : kTemplateStepEndOfCondition, 0, 0, 0});
                cursor += 2;
                continue;
            }
            const char op = cursor[1];
            cursor += op ? 2 : 1;
            const std::size_t at = out.conditions.size();
            while (*cursor && *cursor != '?') {
                if (*cursor == '%' && (cursor[1] == '%' || cursor[1] == '?'))
                    ++cursor;
                out.conditions += *cursor++;
            }
            if (*cursor == '?')
                ++cursor;
            out.steps.push_back({kTemplateStepCondition, op, static_cast<std::uint32_t>(at),
                static_cast<std::uint32_t>(out.conditions.size() - at)});
            out.values = TemplateValues::Read;
            continue;
        }
        // A byte of the upper half: its character depends on the code page, read when written.
        endRun();
        out.steps.push_back(
            {kTemplateStepByte, 0, static_cast<std::uint32_t>(cursor - templ), 1});
        ++cursor;
    }
    endRun();
    out.valueRuns = out.values == TemplateValues::Written
        && std::all_of(out.steps.begin(), out.steps.end(), [](const TemplateStep& step) {
               return step.kind == kTemplateStepText
                   || (step.kind == kTemplateStepCode && (step.code == 's' || step.code == 'r'));
           });
    if (out.valueRuns) {
        // Each value code ends the literal run in front of it; the last run ends with `chars`.
        std::uint32_t end = 0;
        for (const TemplateStep& step : out.steps) {
            if (step.kind == kTemplateStepText)
                end = step.at + step.length;
            else
                out.runEnds.push_back(end);
        }
        out.runEnds.push_back(static_cast<std::uint32_t>(out.chars.size()));
        std::uint32_t start = 0;
        out.blockRuns = true;
        for (const std::uint32_t runEnd : out.runEnds) {
            out.blockRuns = out.blockRuns && runEnd - start <= kRunPadding;
            start = runEnd;
        }
    }
    // [text] %s [text]: its text steps hold all of `chars`, the first run in front of the second.
    const std::vector<TemplateStep>& steps = out.steps;
    const std::size_t value = !steps.empty() && steps[0].kind == kTemplateStepText ? 1 : 0;
    const auto isText = [&](std::size_t i) { return steps[i].kind == kTemplateStepText; };
    if (out.valueRuns && value < steps.size() && steps[value].kind == kTemplateStepCode
        && steps[value].code == 's'
        && (steps.size() == value + 1 || (steps.size() == value + 2 && isText(value + 1)))) {
        out.oneValue = true;
        out.before = value == 1 ? steps[0].length : 0;
        out.after = static_cast<std::uint32_t>(out.chars.size()) - out.before;
    }
    out.chars.append(kRunPadding, u'\0');
}

namespace {

// Expands one field's template (`run` walks its text, its compiled steps or these with values
// as characters) with the field's number in the field position while it runs; the field counts
// as written in the innermost optional group.
template <typename Run> char16_t* ExpandField(int fieldId, EntrOutput& state, Run run)
{
    const std::uint32_t saved = state.fieldPosition;
    state.fieldPosition = EntrFieldPositionOf(saved, fieldId);
    EntrCountWritten(state);
    Expander expander(state, 0);
    run(expander);
    state.fieldPosition = saved;
    return state.out;
}

} // namespace

bool EntrExpandCompiledChars(int fieldId, EntrOutput& state, const CompiledTemplate& templ,
    const EntrCharsValue& value, const EntrCharsValue* second)
{
    if (templ.values != TemplateValues::Written) // also a template kept as text, or none
        return false;
    // Most fields: what the walk below writes, without the walk (a value without hit words has
    // none to count or mark).
    if (EntrPutPlainField(fieldId, state, templ, value, second))
        return true;
    char16_t* const start = state.out;
    const std::uint32_t wordCounter = state.wordCounter;
    bool written = false;
    const DictViewTemplates* made = templ.oneValue && !second && value.codes
            && state.listCodes.empty() && state.out
            && (state.hits.empty()
                || !EntrHasHitsAt(state, EntrFieldPositionOf(state.fieldPosition, fieldId)))
        ? DictGetViewTemplates(state.view)
        : nullptr;
    if (made) {
        // Most fields with codes: one value between runs, no word of it to mark (nor of its codes,
        // whose words are the field's).
        ExpandField(fieldId, state, [&](Expander& expander) {
            written = expander.RunOneCodedValue(templ, value.chars, *made);
        });
    } else {
        ExpandField(fieldId, state,
            [&](Expander& expander) { written = expander.RunChars(templ, value, second); });
    }
    if (!written) {
        // As if it had not run: the field is not counted in its group either.
        state.out = start;
        state.wordCounter = wordCounter;
        if (state.groupDepth > 0 && state.groupDepth <= kEntrMaxOptionalGroups)
            --state.written[state.groupDepth - 1];
    }
    return written;
}

char16_t* EntrExpandCompiled(int fieldId, EntrOutput& state, const CompiledTemplate* templ,
    const char* value, const char* second)
{
    if (!templ || !templ->source || !value)
        return state.out;
    if (EntrPutLiteralTemplate(state, *templ))
        return state.out; // what the walk writes and counts
    return ExpandField(
        fieldId, state, [&](Expander& expander) { expander.Run(*templ, value, second); });
}

char16_t* EntrExpandTemplate(
    int fieldId, EntrOutput& state, const char* templ, const char* value, const char* second)
{
    if (!templ || !value)
        return state.out;
    return ExpandField(
        fieldId, state, [&](Expander& expander) { expander.Run(templ, value, second); });
}

std::size_t EntrStripDisplayCodes(const char* in, char* out, std::size_t size)
{
    if (!out || size == 0)
        return 0;
    std::size_t length = 0;
    for (const char* p = in ? in : ""; *p;) {
        if (*p == kCodeStart) {
            ++p;
            if (*p == 't' || *p == 'u')
                p += p[1] ? 2 : 1;
            else if (*p)
                ++p;
            if (*p == '.')
                ++p;
            continue;
        }
        if (*p == '*' || *p == kCodeEnd) {
            ++p;
            continue;
        }
        if (length + 1 < size)
            out[length++] = *p;
        ++p;
    }
    out[length] = 0;
    return length;
}

std::size_t EntrMorphTableProperty(
    bool allowed, const char* code, const char* headword, char* out, std::size_t size)
{
    if (!out || size == 0)
        return 0;
    out[0] = 0;
    if (!allowed || !code || !code[0])
        return 0;
    const std::size_t limit = std::min(size, kMorphTablePropertyMax + 1);
    std::size_t length = 0;
    auto append = [&](std::string_view piece) {
        if (length + piece.size() + 1 > limit)
            return;
        std::memcpy(out + length, piece.data(), piece.size());
        length += piece.size();
        out[length] = 0;
    };
    std::string pos = "pos=";
    pos += code[0];
    const char* rest = code + 1;
    if (code[0] == '1' && *rest)
        pos += *rest++;
    append(pos);
    while (*rest) {
        const char c = *rest;
        if (c == '+') {
            append(";sep=1");
        } else if (c == '-') {
            append(";sep=0");
        } else if (c == 'r') {
            append(";ref=1");
        } else if (c == 'a' || c == 'e') {
            std::string aux = ";aux=";
            while (*rest == 'a' || *rest == 'e')
                aux += *rest++;
            append(aux);
            continue;
        }
        ++rest;
    }
    if (headword && headword[0]) {
        char clean[kMorphTablePropertyMax + 1];
        EntrStripDisplayCodes(headword, clean, sizeof(clean));
        append(std::string(";wrd=") + clean);
    }
    return length;
}
