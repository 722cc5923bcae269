/*
 * Formats and scans UTF-16 text in the manner of printf and scanf. Format walks the format string,
 * ParseSpec turns one conversion into a Spec, and the value is then drawn from a source: VaSource
 * reads a va_list, ListSource a typed list. The value's formatter sends its output to a Writer,
 * which alone touches the buffer and decides the return value. A source hands out arguments
 * strictly in order, so a conversion must draw exactly the ones it names. Scan works the other
 * way, sharing ReadNumber and ReadSize, and stores through pointers from its va_list.
 */
#include "platform/base/WideFormat.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Word32 also stands for the "l" modifier, since long is taken as 32 bits here; Pointer is handled
// as 64 bits.
enum class ArgSize { Byte, Short, Word32, Word64, Pointer };

struct Spec {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool alternate = false;
    bool zeroPad = false;
    bool widthFromArg = false;
    bool precisionFromArg = false;
    int width = 0;
    int precision = -1; // -1: none given
    ArgSize size = ArgSize::Word32;
    bool narrow = false; // "h" on %c and %s, or %S
    char16_t conversion = 0;
};

// Text for %s: either UTF-16 or narrow in the ANSI code page; null prints "(null)".
struct TextValue {
    // At most one of wide and narrow is set. With neither set and isNull false, the value is empty
    // text.
    const char16_t* wide = nullptr;
    std::size_t wideLength = 0;
    const char* narrow = nullptr;
    bool isNull = false;
};

// The output buffer: keeps count - 1 characters and notes when more were offered.
class Writer {
public:
    Writer(char16_t* buffer, std::size_t count)
        : m_buffer(buffer)
        , m_count(count)
    {
    }

    void Put(char16_t unit)
    {
        // One unit is kept back for the terminator, so a count of 4 takes three units. The test
        // adds to m_length because m_count - 1 would wrap around for a count of 0.
        if (m_length + 1 < m_count)
            m_buffer[m_length++] = unit;
        else
            m_truncated = true;
    }
    // Stops at the end of the buffer: a width or precision of two billion costs no more than the
    // buffer holds.
    void Repeat(char16_t unit, int times)
    {
        const std::size_t room = m_length + 1 < m_count ? m_count - 1 - m_length : 0;
        if (times > 0 && std::size_t(times) > room) {
            times = int(room);
            m_truncated = true;
        }
        for (int i = 0; i < times; ++i)
            m_buffer[m_length++] = unit;
    }
    // Terminates the text even when it was cut, but then returns -1 instead of the length. A count
    // of 0 leaves no place for the terminator, so the buffer is not touched. The length returned
    // does not include the terminator.
    int Finish()
    {
        if (m_count == 0)
            return -1;
        m_buffer[m_length] = 0;
        return m_truncated ? -1 : static_cast<int>(m_length);
    }

private:
    char16_t* m_buffer;
    std::size_t m_count;
    std::size_t m_length = 0;
    bool m_truncated = false;
};

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

bool IsSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// Gives 0 when there is no digit, so "%.s" has a precision of 0. The test before each step leaves
// room for a digit of 9, so the product cannot overflow: 2147483640 already saturates to INT_MAX,
// and further digits keep it there.
int ReadNumber(const char16_t*& cursor)
{
    int value = 0;
    for (; IsDigit(*cursor); ++cursor)
        value = value > (INT_MAX - 9) / 10 ? INT_MAX : value * 10 + (*cursor - u'0');
    return value;
}

bool StartsWith(const char16_t* text, std::u16string_view prefix)
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (text[i] != prefix[i])
            return false; // stops at the terminator too, which no prefix holds
    }
    return true;
}

// The letters are held in the row: a table of pointers would be relocated at every start.
struct SizeModifier {
    char16_t letters[4];
    ArgSize size;
    bool narrow; // "h" also chooses narrow text for %c and %s
};

// Longer forms first, so "hh" is not read as "h".
constexpr SizeModifier kSizeModifiers[] = {
    {u"hh", ArgSize::Byte, false},
    {u"h", ArgSize::Short, true},
    {u"ll", ArgSize::Word64, false},
    {u"l", ArgSize::Word32, false},
    {u"w", ArgSize::Word32, false},
    {u"I64", ArgSize::Word64, false},
    {u"I32", ArgSize::Word32, false},
    {u"I", ArgSize::Pointer, false},
    {u"z", ArgSize::Pointer, false},
};

void ReadSize(const char16_t*& cursor, Spec& spec)
{
    for (const SizeModifier& modifier : kSizeModifiers) {
        const std::u16string_view letters(modifier.letters);
        if (StartsWith(cursor, letters)) {
            spec.size = modifier.size;
            spec.narrow = modifier.narrow;
            cursor += letters.size();
            return;
        }
    }
}

bool IsFloatConversion(char16_t conversion)
{
    return conversion == u'f' || conversion == u'F' || conversion == u'e' || conversion == u'E'
        || conversion == u'g' || conversion == u'G';
}

// Parses one conversion after its "%"; false when the conversion is not one of ours. Floating
// point is ours only where the arguments are typed.
bool ParseSpec(const char16_t*& cursor, Spec& spec, bool floats)
{
    // Flags may come in any order and may repeat. A 0 is a flag only in this place: in "%010d" the
    // first 0 asks for padding and the 10 after it is the width.
    for (;; ++cursor) {
        if (*cursor == u'-')
            spec.leftAlign = true;
        else if (*cursor == u'+')
            spec.plusSign = true;
        else if (*cursor == u' ')
            spec.spaceSign = true;
        else if (*cursor == u'#')
            spec.alternate = true;
        else if (*cursor == u'0')
            spec.zeroPad = true;
        else
            break;
    }
    // The argument itself is drawn later by Format, so that nothing is taken for a conversion that
    // turns out not to be ours.
    spec.widthFromArg = *cursor == u'*';
    if (spec.widthFromArg)
        ++cursor;
    else
        spec.width = ReadNumber(cursor);
    if (*cursor == u'.') {
        ++cursor;
        spec.precisionFromArg = *cursor == u'*';
        if (spec.precisionFromArg)
            ++cursor;
        else
            spec.precision = ReadNumber(cursor);
    }
    ReadSize(cursor, spec);
    spec.conversion = *cursor;
    if (spec.conversion == u'S')
        spec.narrow = true;
    switch (spec.conversion) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'c':
    case u's':
    case u'S':
        ++cursor;
        return true;
    default:
        if (floats && IsFloatConversion(spec.conversion)) {
            ++cursor;
            return true;
        }
        // The cursor stays on the refused character. Format shows the part before it and then
        // reads that character afresh: "%5q" comes out as "%5" and then "q".
        return false;
    }
}

// Cuts the value to the argument's size and widens it again by sign or by zeros: 255 as a signed
// Byte becomes -1 in all 64 bits, and as an unsigned one stays 255.
std::uint64_t Truncate(std::uint64_t bits, ArgSize size, bool isSigned)
{
    switch (size) {
    case ArgSize::Byte:
        return isSigned ? static_cast<std::uint64_t>(static_cast<std::int8_t>(bits))
                        : static_cast<std::uint8_t>(bits);
    case ArgSize::Short:
        return isSigned ? static_cast<std::uint64_t>(static_cast<std::int16_t>(bits))
                        : static_cast<std::uint16_t>(bits);
    case ArgSize::Word32:
        return isSigned ? static_cast<std::uint64_t>(static_cast<std::int32_t>(bits))
                        : static_cast<std::uint32_t>(bits);
    case ArgSize::Word64:
    case ArgSize::Pointer:
        break;
    }
    return bits;
}

// putBody must write exactly length units, since the padding is worked out from that number before
// it runs.
void PutPadded(Writer& out, const Spec& spec, int length, auto&& putBody)
{
    const int padding = spec.width > length ? spec.width - length : 0;
    if (!spec.leftAlign)
        out.Repeat(u' ', padding);
    putBody();
    if (spec.leftAlign)
        out.Repeat(u' ', padding);
}

void FormatInteger(Writer& out, const Spec& spec, std::uint64_t bits)
{
    const bool isSigned = spec.conversion == u'd' || spec.conversion == u'i';
    bits = Truncate(bits, spec.size, isSigned);
    const bool negative = isSigned && static_cast<std::int64_t>(bits) < 0;
    // Subtracting from 0 in unsigned arithmetic also works for the smallest 64-bit value, whose
    // magnitude 2^63 has no signed form.
    std::uint64_t magnitude = negative ? 0 - bits : bits;

    const bool hex = spec.conversion == u'x' || spec.conversion == u'X';
    const char16_t* digitSet = spec.conversion == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";
    // Filled from the lowest digit up and written out backwards below. The largest 64-bit value
    // has 20 decimal digits, so 24 are enough.
    char16_t digits[24];
    int digitCount = 0;
    while (magnitude != 0) {
        digits[digitCount++] = digitSet[magnitude % (hex ? 16 : 10)];
        magnitude /= hex ? 16 : 10;
    }
    if (digitCount == 0 && spec.precision != 0)
        digits[digitCount++] = u'0'; // zero shows as "0" unless the precision is 0

    std::u16string prefix;
    if (negative)
        prefix = u"-";
    else if (isSigned && spec.plusSign)
        prefix = u"+";
    else if (isSigned && spec.spaceSign)
        prefix = u" ";
    else if (hex && spec.alternate && bits != 0)
        prefix = spec.conversion == u'X' ? u"0X" : u"0x";

    int zeros = spec.precision > digitCount ? spec.precision - digitCount : 0;
    const int length = static_cast<int>(prefix.size()) + zeros + digitCount;
    // "%05d" with -42 has a length of 3, so two zeros are added and the result is "-0042". A given
    // precision or left alignment turns the flag off.
    if (spec.zeroPad && !spec.leftAlign && spec.precision < 0 && spec.width > length)
        zeros += spec.width - length; // zero padding goes between the sign and the digits
    PutPadded(out, spec, static_cast<int>(prefix.size()) + zeros + digitCount, [&] {
        for (char16_t unit : prefix)
            out.Put(unit);
        out.Repeat(u'0', zeros);
        for (int i = digitCount; i-- > 0;)
            out.Put(digits[i]);
    });
}

void FormatText(Writer& out, const Spec& spec, const TextValue& value)
{
    std::u16string converted;
    std::u16string_view text;
    if (value.isNull) {
        text = u"(null)";
    } else if (value.narrow) {
        // A length of -1 makes the conversion count the terminator too, so size is the text's
        // length plus one. An empty text skips the call, and a failed conversion gives 0 and shows
        // as empty text.
        const int size = value.narrow[0] == 0
            ? 0
            : MultiByteToWideChar(CP_ACP, 0, value.narrow, -1, nullptr, 0);
        if (size > 1) {
            converted.resize(static_cast<std::size_t>(size));
            MultiByteToWideChar(CP_ACP, 0, value.narrow, -1, converted.data(), size);
            converted.pop_back(); // the terminator
        }
        text = converted;
    } else {
        text = std::u16string_view(value.wide, value.wideLength);
    }
    // The precision counts UTF-16 units after conversion, not the narrow text's bytes, and applies
    // to "(null)" too: "%.2s" then shows "(n".
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        text = text.substr(0, static_cast<std::size_t>(spec.precision));
    const int length = text.size() > INT_MAX ? INT_MAX : static_cast<int>(text.size());
    PutPadded(out, spec, length, [&] {
        for (char16_t unit : text)
            out.Put(unit);
    });
}

void FormatCharacter(Writer& out, const Spec& spec, std::uint64_t bits)
{
    char16_t unit = static_cast<char16_t>(bits);
    if (spec.narrow) {
        const char byte = static_cast<char>(bits);
        // A lone byte that does not convert to exactly one unit shows as a question mark, so the
        // body is always the one unit that PutPadded is told of.
        if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &unit, 1) != 1)
            unit = u'?';
    }
    PutPadded(out, spec, 1, [&] { out.Put(unit); });
}

// The bounds a floating-point conversion is formatted within: a double's longest fixed form has
// 309 integer digits, so the text stays within a few kilobytes whatever the format asks.
constexpr int kMaxFloatWidth = 4096;
constexpr int kMaxFloatPrecision = 1024;

void FormatFloat(Writer& out, const Spec& spec, double value)
{
    // The narrow format is built here from the parsed numbers: no text of the caller reaches it.
    std::string format = "%";
    if (spec.leftAlign)
        format += '-';
    if (spec.plusSign)
        format += '+';
    if (spec.spaceSign)
        format += ' ';
    if (spec.alternate)
        format += '#';
    if (spec.zeroPad)
        format += '0';
    // The width is written even when it is 0; snprintf then reads that 0 as the padding flag,
    // which changes nothing without a width.
    format += std::to_string(std::min(spec.width, kMaxFloatWidth));
    if (spec.precision >= 0)
        format += "." + std::to_string(std::min(spec.precision, kMaxFloatPrecision));
    format += static_cast<char>(spec.conversion);
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length <= 0)
        return;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
    for (int i = 0; i < length; ++i)
        out.Put(static_cast<char16_t>(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])));
}

// The formatting loop, over any source of arguments (a va_list or a typed list).
template <typename Source>
int Format(char16_t* buffer, std::size_t count, const char16_t* format, Source& args)
{
    Writer out(buffer, count);
    for (const char16_t* cursor = format; *cursor != 0;) {
        if (*cursor != u'%') {
            out.Put(*cursor++);
            continue;
        }
        if (cursor[1] == u'%') {
            out.Put(u'%');
            cursor += 2;
            continue;
        }
        const char16_t* start = cursor++;
        Spec spec;
        if (!ParseSpec(cursor, spec, Source::kTyped)) {
            for (; start != cursor && *start != 0; ++start)
                out.Put(*start); // not ours: shown as written, taking no argument
            continue;
        }
        // Arguments are drawn in the order width, precision, value, as printf takes them. A
        // negative width means left alignment: -5 with 42 gives "42" and three spaces. INT_MIN has
        // no positive counterpart in an int, so it becomes INT_MAX.
        if (spec.widthFromArg) {
            const int width = args.NextStar();
            spec.leftAlign = spec.leftAlign || width < 0;
            spec.width = width < 0 ? (width == INT_MIN ? INT_MAX : -width) : width;
        }
        if (spec.precisionFromArg) {
            const int precision = args.NextStar();
            spec.precision = precision < 0 ? -1 : precision;
        }
        if (spec.conversion == u's' || spec.conversion == u'S')
            FormatText(out, spec, args.NextText(spec.narrow));
        else if (spec.conversion == u'c')
            FormatCharacter(out, spec, args.NextInteger(ArgSize::Word32));
        else if (IsFloatConversion(spec.conversion))
            FormatFloat(out, spec, args.NextDouble());
        else
            FormatInteger(out, spec, args.NextInteger(spec.size));
    }
    return out.Finish();
}

// Works on its own copy of the list, so reading here does not advance the caller's. The copy must
// be ended exactly once, which is why the class cannot be copied.
class VaSource {
public:
    // The caller's arguments are untyped: floating point is shown as written.
    static constexpr bool kTyped = false;
    // Needed only so that Format compiles for this source: with kTyped false, ParseSpec refuses
    // the floating-point conversions before a value is drawn.
    double NextDouble() { return 0; }
    explicit VaSource(va_list args) { va_copy(m_args, args); }
    ~VaSource() { va_end(m_args); }
    VaSource(const VaSource&) = delete;
    VaSource& operator=(const VaSource&) = delete;

    int NextStar() { return va_arg(m_args, int); }
    std::uint64_t NextInteger(ArgSize size)
    {
        switch (size) {
        case ArgSize::Word64:
            return static_cast<std::uint64_t>(va_arg(m_args, long long));
        case ArgSize::Pointer:
            return static_cast<std::uint64_t>(va_arg(m_args, std::uintptr_t));
        default:
            // An unsigned value read as int may be widened with its sign; Truncate in
            // FormatInteger removes the extra upper bits again.
            return static_cast<std::uint64_t>(va_arg(m_args, int)); // smaller ones arrive promoted
        }
    }
    TextValue NextText(bool narrow)
    {
        TextValue value;
        if (narrow) {
            value.narrow = va_arg(m_args, const char*);
            value.isNull = value.narrow == nullptr;
        } else {
            value.wide = va_arg(m_args, const char16_t*);
            value.isNull = value.wide == nullptr;
            value.wideLength = value.isNull ? 0 : std::char_traits<char16_t>::length(value.wide);
        }
        return value;
    }

private:
    va_list m_args;
};

// The whole part of a number, within the 64-bit range (0 for not-a-number).
std::int64_t WholePart(double value)
{
    if (std::isnan(value))
        return 0;
    // The literal rounds to 2^63 as a double, the first value that does not fit; casting it or
    // anything larger would be undefined.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

// Gives 0 or empty text for a missing argument or one of an unsuitable kind, and leaves surplus
// arguments unread. It holds only a span, so the caller's array must outlive it.
class ListSource {
public:
    static constexpr bool kTyped = true;
    explicit ListSource(std::span<const FormatArg> args)
        : m_args(args)
    {
    }

    int NextStar()
    {
        const std::int64_t value = static_cast<std::int64_t>(NextInteger(ArgSize::Word64));
        return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    }
    std::uint64_t NextInteger(ArgSize)
    {
        const FormatArg* arg = Next();
        // A floating-point argument under an integer conversion gives its whole part: 3.9 becomes
        // 3 and -3.9 becomes -3.
        if (arg && arg->kind == FormatArg::Kind::Float)
            return static_cast<std::uint64_t>(WholePart(arg->number));
        return arg && arg->kind == FormatArg::Kind::Integer
            ? static_cast<std::uint64_t>(arg->integer)
            : 0;
    }
    double NextDouble()
    {
        const FormatArg* arg = Next();
        if (arg && arg->kind == FormatArg::Kind::Float)
            return arg->number;
        return arg && arg->kind == FormatArg::Kind::Integer ? static_cast<double>(arg->integer) : 0.0;
    }
    TextValue NextText(bool)
    {
        TextValue value;
        const FormatArg* arg = Next();
        if (arg && arg->kind == FormatArg::Kind::Text) {
            value.wide = arg->text.data();
            value.wideLength = arg->text.size();
        }
        return value;
    }

private:
    const FormatArg* Next() { return m_next < m_args.size() ? &m_args[m_next++] : nullptr; }

    std::span<const FormatArg> m_args;
    std::size_t m_next = 0;
};

// --- Scanning ---

int DigitValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    // Higher than any base, so the digit loop in ScanInteger stops at other characters and at the
    // terminator.
    return 99;
}

// Reads an integer of at most `limit` characters into its sign and magnitude (saturated at
// 2^64 - 1); false when no digit was found.
bool ScanInteger(const char16_t*& input, char16_t conversion, int limit, bool& negative,
    std::uint64_t& magnitude)
{
    const char16_t* cursor = input;
    const char16_t* end = cursor;
    // The limit covers the sign and the prefix as well as the digits: "-12" read with "%2d" gives
    // -1 and leaves the "2".
    while (*end != 0 && end - cursor < limit)
        ++end;
    negative = cursor < end && *cursor == u'-';
    if (cursor < end && (*cursor == u'-' || *cursor == u'+'))
        ++cursor;
    int base = conversion == u'x' || conversion == u'X' ? 16 : 10;
    const bool mayHavePrefix = base == 16 || conversion == u'i';
    // A prefix is taken only when a hexadecimal digit follows it within the limit; "0xg" is read
    // as 0 and leaves "xg".
    if (mayHavePrefix && end - cursor >= 3 && cursor[0] == u'0'
        && (cursor[1] == u'x' || cursor[1] == u'X') && DigitValue(cursor[2]) < 16) {
        base = 16;
        cursor += 2;
    } else if (conversion == u'i' && cursor < end && *cursor == u'0') {
        // The leading 0 is not skipped, so a plain "0" still counts as a digit; "017" gives 15.
        base = 8;
    }
    magnitude = 0;
    const char16_t* digitsStart = cursor;
    for (; cursor < end && DigitValue(*cursor) < base; ++cursor) {
        const std::uint64_t digit = static_cast<std::uint64_t>(DigitValue(*cursor));
        // Tests before multiplying whether another digit fits. Once saturated, the value stays
        // there while the remaining digits are still consumed.
        magnitude = magnitude > (UINT64_MAX - digit) / static_cast<std::uint64_t>(base)
            ? UINT64_MAX
            : magnitude * static_cast<std::uint64_t>(base) + digit;
    }
    // input has not moved yet, so a failed read consumes nothing, not even a sign.
    if (cursor == digitsStart)
        return false;
    input = cursor;
    return true;
}

int BitsOf(ArgSize size)
{
    switch (size) {
    case ArgSize::Byte:
        return 8;
    case ArgSize::Short:
        return 16;
    case ArgSize::Word32:
        return 32;
    case ArgSize::Word64:
    case ArgSize::Pointer:
        break;
    }
    return 64;
}

// The value a target of the given size receives: signed conversions clamp to the target's range;
// unsigned ones clamp the magnitude at the target's maximum and then apply the sign, wrapping as
// strtoul does ("-1" is all ones).
std::uint64_t FitToTarget(bool isSigned, bool negative, std::uint64_t magnitude, ArgSize size)
{
    const int bits = BitsOf(size);
    // A shift by 64 would be undefined, so the full width has its own case.
    const std::uint64_t unsignedMax = bits == 64 ? UINT64_MAX : (std::uint64_t {1} << bits) - 1;
    if (!isSigned) {
        magnitude = std::min(magnitude, unsignedMax);
        return (negative ? 0 - magnitude : magnitude) & unsignedMax;
    }
    const std::uint64_t positiveMax = unsignedMax >> 1;
    // The negative side reaches one further: for 32 bits, 3000000000 becomes 2147483647 and
    // -3000000000 becomes -2147483648.
    magnitude = std::min(magnitude, negative ? positiveMax + 1 : positiveMax);
    return negative ? 0 - magnitude : magnitude;
}

// args is a reference, so drawing the pointer here also moves Scan's place in the list. The size
// must match the pointer the caller passed, as exactly that many bits are written.
void StoreInteger(va_list& args, ArgSize size, std::uint64_t value)
{
    switch (size) {
    case ArgSize::Byte:
        *va_arg(args, std::uint8_t*) = static_cast<std::uint8_t>(value);
        break;
    case ArgSize::Short:
        *va_arg(args, std::uint16_t*) = static_cast<std::uint16_t>(value);
        break;
    case ArgSize::Word32:
        *va_arg(args, std::uint32_t*) = static_cast<std::uint32_t>(value);
        break;
    case ArgSize::Word64:
    case ArgSize::Pointer:
        *va_arg(args, std::uint64_t*) = value;
        break;
    }
}

void SkipSpaces(const char16_t*& cursor)
{
    while (IsSpace(*cursor))
        ++cursor;
}

// Returns the number of values stored, or -1 when the input has run out before a literal or
// conversion and nothing is stored yet. A mismatch ends the scan with the count so far. Suppressed
// conversions are read but not counted: "12" with "%*d" gives 0.
int Scan(const char16_t* input, const char16_t* format, va_list& args)
{
    int stored = 0;
    for (const char16_t* cursor = format; *cursor != 0;) {
        if (IsSpace(*cursor)) {
            SkipSpaces(input);
            ++cursor;
            continue;
        }
        const bool isLiteral = *cursor != u'%' || cursor[1] == u'%';
        if (isLiteral) {
            const char16_t literal = *cursor;
            cursor += literal == u'%' ? 2 : 1;
            if (*input == 0)
                return stored == 0 ? -1 : stored;
            if (*input != literal)
                return stored;
            ++input;
            continue;
        }
        ++cursor;
        const bool suppress = *cursor == u'*';
        if (suppress)
            ++cursor;
        Spec spec;
        spec.width = ReadNumber(cursor);
        ReadSize(cursor, spec);
        const char16_t conversion = *cursor;
        if (conversion == 0)
            return stored; // the format ends in the middle of a conversion
        ++cursor;
        // %c takes the next characters as they are, white space included. The others skip it
        // before the end test, so trailing blanks count as the end of the input.
        if (conversion != u'c')
            SkipSpaces(input);
        if (*input == 0)
            return stored == 0 ? -1 : stored;
        const int limit = spec.width > 0 ? spec.width : INT_MAX;
        switch (conversion) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X': {
            bool negative = false;
            std::uint64_t magnitude = 0;
            if (!ScanInteger(input, conversion, limit, negative, magnitude))
                return stored;
            const bool isSigned = conversion == u'd' || conversion == u'i';
            if (!suppress) {
                StoreInteger(
                    args, spec.size, FitToTarget(isSigned, negative, magnitude, spec.size));
                ++stored;
            }
            break;
        }
        case u'c': {
            // Copies the units without adding a terminator. Input that ends early leaves those
            // already copied in the target, but the value is not counted.
            const int wanted = spec.width > 0 ? spec.width : 1;
            char16_t* target = suppress ? nullptr : va_arg(args, char16_t*);
            for (int i = 0; i < wanted; ++i) {
                if (*input == 0)
                    return stored;
                if (target)
                    target[i] = *input;
                ++input;
            }
            stored += suppress ? 0 : 1;
            break;
        }
        case u's': {
            char16_t* target = suppress ? nullptr : va_arg(args, char16_t*);
            int taken = 0;
            // The skipped spaces and the end test above ensure at least one unit here. The target
            // needs room for the terminator too, so "%9s" needs ten units.
            for (; *input != 0 && !IsSpace(*input) && taken < limit; ++input, ++taken) {
                if (target)
                    target[taken] = *input;
            }
            if (target) {
                target[taken] = 0;
                ++stored;
            }
            break;
        }
        default:
            return stored; // a conversion we do not read ends the scan
        }
    }
    return stored;
}

} // namespace

int vswprintf(char16_t* buffer, std::size_t count, const char16_t* format, va_list args)
{
    VaSource source(args);
    return Format(buffer, count, format, source);
}

int swprintf(char16_t* buffer, std::size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = vswprintf(buffer, count, format, args);
    va_end(args);
    return result;
}

int FormatWideArgs(
    char16_t* buffer, std::size_t count, const char16_t* format, std::span<const FormatArg> args)
{
    ListSource source(args);
    return Format(buffer, count, format, source);
}

int swscanf(const char16_t* text, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // Scan draws from args directly, so the list must not be read again before va_end.
    const int result = Scan(text, format, args);
    va_end(args);
    return result;
}
