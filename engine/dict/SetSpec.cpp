/*
 * Converts a dictionary set between its one-line settings text and the fixed-size SetSpec record,
 * and handles the name lists inside it. Parsing cuts the line into ranges while the escapes are
 * still in place, and only then unescapes, decodes and copies each range. Writing runs the other
 * way: encode, escape, join, and copy out only if everything fits. The cutting loops and the
 * escaping must agree on which backslash pairs count as one unit, or a written line would be cut
 * in other places when read back.
 */
#include "engine/dict/SetSpec.h"

#include "engine/text/EngineText.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

bool IsSpecSeparator(char c)
{
    return c == ':' || c == ',';
}

// The ranges of the fields of a line, cut at unescaped ':' (escapes stay in the ranges).
struct FieldRanges {
    std::string_view fields[kSetSpecFieldCount];
    int count = 0;
};

bool SplitFields(std::string_view line, FieldRanges& ranges)
{
    // The loop runs one step past the last character so that the end of the line closes the last
    // field. An empty line therefore gives one empty field, and "a:" gives two.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '\\' && i + 1 < line.size()
            && (line[i + 1] == '\\' || IsSpecSeparator(line[i + 1]))) {
            ++i; // "\\", "\:" and "\," are taken as pairs
            continue;
        }
        if (i < line.size() && line[i] != ':')
            continue;
        // Tested before storing, so an eighth field fails the parse instead of overrunning the
        // array.
        if (ranges.count == kSetSpecFieldCount)
            return false;
        ranges.fields[ranges.count++] = line.substr(start, i - start);
        start = i + 1;
    }
    return true;
}

// "\:" and "\," become the plain characters; "\\" and every other backslash stay.
std::string Unescape(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (IsSpecSeparator(text[i + 1])) {
                plain += text[++i];
                continue;
            }
            // The pair is consumed whole; otherwise its second backslash could be read as the
            // escape of a separator behind it.
            if (text[i + 1] == '\\') {
                plain += "\\\\";
                ++i;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// Engine text made safe for a field of the line: ':' and ',' get a backslash; an escape whose
// mark is ':' or ',' (which the reader would take for an escaped separator) is written as the
// "\u" escape of its character; a backslash that would pair with what follows is doubled.
std::string Escape(std::string_view text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsSpecSeparator(c)) {
            escaped += '\\';
            escaped += c;
            continue;
        }
        if (c != '\\') {
            escaped += c;
            continue;
        }
        // An existing pair passes through unchanged, which matches Unescape keeping it, so it does
        // not grow with each read and write.
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            escaped += "\\\\";
            ++i;
            continue;
        }
        if (i + 1 < text.size() && IsSpecSeparator(text[i + 1])) {
            // The copy gives TextDecodeChar a terminated string, which a string_view does not
            // promise.
            const std::string rest(text.substr(i));
            char16_t ch = 0;
            const char* behind = TextDecodeChar(rest.c_str(), ch);
            if (ch > 0x7F) {
                char unicode[8] = {'\\', 'u'};
                // Takes the four hex digits from the highest down: 0x00E4 is shifted by 12, 8, 4
                // and 0, giving 0, 0, 14 and 4.
                for (int digit = 0; digit < 4; ++digit)
                    unicode[2 + digit] = kTextHexDigits[(ch >> (12 - 4 * digit)) & 0xF];
                escaped.append(unicode, 6);
                // Steps to the last byte of the escape, as the loop adds one more: a three-byte
                // escape moves i by 2 here.
                i += static_cast<std::size_t>(behind - rest.c_str()) - 1;
                continue;
            }
        }
        // A lone backslash: doubled when a separator or the end follows, where it would pair.
        const bool wouldPair = i + 1 == text.size() || IsSpecSeparator(text[i + 1]);
        escaped += wouldPair ? "\\\\" : "\\";
    }
    return escaped;
}

int SplitRange(char* out, std::size_t capacity, std::string_view text)
{
    if (!out || capacity == 0)
        return 0;
    std::size_t used = 0;
    int count = 0;
    auto append = [&](std::string_view raw) {
        const std::string name = Unescape(raw);
        if (name.empty())
            return;
        // Room for the name, its NUL and the list's closing empty name.
        if (name.size() + 2 > capacity - used)
            return;
        std::memcpy(out + used, name.data(), name.size());
        used += name.size();
        out[used++] = 0;
        ++count;
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()
            && (text[i + 1] == '\\' || IsSpecSeparator(text[i + 1]))) {
            ++i;
            continue;
        }
        if (text[i] == ',') {
            append(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last name has no ',' behind it; for an empty text this adds nothing.
    append(text.substr(start));
    out[used] = 0;
    return count;
}

bool DecodeName(const std::string& text, char16_t (&name)[kSetSpecNameChars])
{
    std::size_t length = 0;
    for (const char* p = text.c_str(); *p;) {
        char16_t ch = 0;
        p = TextDecodeChar(p, ch);
        // A zero in the middle would end the stored name early, so it is skipped.
        if (ch == 0)
            continue;
        // Keeps the last place for the terminator: 127 units fit, and one more fails the name
        // rather than cutting it.
        if (length + 1 == kSetSpecNameChars)
            return false;
        name[length++] = ch;
    }
    name[length] = 0;
    return true;
}

bool CopyLanguage(std::string_view raw, char (&out)[kSetSpecLanguageSize])
{
    const std::string code = Unescape(raw);
    // At most 11 bytes pass, as the copy below includes the terminator.
    if (code.empty() || code.size() >= kSetSpecLanguageSize)
        return false;
    std::memcpy(out, code.c_str(), code.size() + 1);
    return true;
}

std::string EncodeName(const char16_t* name)
{
    std::string text;
    for (std::size_t i = 0; i < kSetSpecNameChars && name[i]; ++i) {
        char buffer[16];
        const char* end = TextEncodeChar(buffer, name[i], buffer + sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(end - buffer));
    }
    return text;
}

std::string JoinNames(const char* list, std::size_t capacity)
{
    std::string joined;
    std::size_t used = 0;
    // The bound is tested before the byte is read, so a list that fills its array without a
    // closing empty name still ends the loop.
    for (const char* name = list; used < capacity && *name;) {
        const std::size_t length = strnlen(name, capacity - used);
        if (!joined.empty())
            joined += ',';
        joined += Escape(std::string_view(name, length));
        used += length + 1;
        name = list + used;
    }
    return joined;
}

} // namespace

bool DictParseSetSpec(const char* text, SetSpec& spec)
{
    // Fields missing from a short line rely on this: their lists stay empty, and so do the user
    // file names, which are not part of the line.
    std::memset(&spec, 0, sizeof spec);
    if (!text || !*text)
        return false;
    FieldRanges ranges;
    if (!SplitFields(text, ranges) || ranges.count < 3)
        return false;
    if (!DecodeName(Unescape(ranges.fields[0]), spec.name)
        || !CopyLanguage(ranges.fields[1], spec.lang1)
        || !CopyLanguage(ranges.fields[2], spec.lang2)) {
        // The name or first language may already be stored when a later field fails, so the record
        // is cleared again.
        std::memset(&spec, 0, sizeof spec);
        return false;
    }
    // Fields 3 and 4 are the files and extra files of direction 0, 5 and 6 those of direction 1.
    // SplitFields' limit of seven keeps the index within the two directions.
    for (int list = 3; list < ranges.count; ++list) {
        SetSpecDirection& direction = spec.directions[(list - 3) / 2];
        if ((list - 3) % 2 == 0)
            SplitRange(direction.files, sizeof direction.files, ranges.fields[list]);
        else
            SplitRange(direction.extra, sizeof direction.extra, ranges.fields[list]);
    }
    return true;
}

bool DictWriteSetSpec(const SetSpec& spec, char* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return false;
    *out = 0;
    // Encoding comes first, because the engine text it produces may itself hold backslashes and
    // separators that Escape has to treat.
    std::string line = Escape(EncodeName(spec.name));
    line += ':';
    line += Escape(std::string_view(spec.lang1, strnlen(spec.lang1, sizeof spec.lang1)));
    line += ':';
    line += Escape(std::string_view(spec.lang2, strnlen(spec.lang2, sizeof spec.lang2)));
    // Empty lists still get their ':', so seven fields are written: a set without files ends in
    // "::::".
    for (const SetSpecDirection& direction : spec.directions) {
        line += ':';
        line += JoinNames(direction.files, sizeof direction.files);
        line += ':';
        line += JoinNames(direction.extra, sizeof direction.extra);
    }
    if (line.size() >= capacity)
        return false;
    std::memcpy(out, line.c_str(), line.size() + 1);
    return true;
}

// Names are copied byte for byte, without unescaping. `list` must end with an empty name, as
// nothing else bounds the reading, and must not overlap `out`; a null list gives an empty one.
int DictCopyNameList(char* out, const char* list, std::size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    std::size_t used = 0;
    int count = 0;
    for (const char* name = list; name && *name; name += std::strlen(name) + 1) {
        const std::size_t length = std::strlen(name);
        // Only this name is skipped; a shorter one further on may still fit.
        if (length + 2 > capacity - used)
            continue;
        std::memcpy(out + used, name, length + 1);
        used += length + 1;
        ++count;
    }
    out[used] = 0;
    return count;
}

int DictSplitList(char* out, std::size_t capacity, const char* text)
{
    return SplitRange(out, capacity, text ? std::string_view(text) : std::string_view());
}

char* DictJoinList(char* out, const char* list, const char* end)
{
    if (!out || out >= end)
        return nullptr;
    *out = 0;
    std::string joined;
    for (const char* name = list; name && *name; name += std::strlen(name) + 1) {
        if (!joined.empty())
            joined += ',';
        joined += Escape(name);
    }
    // Equal sizes fail too, since the terminator needs a byte: with 5 bytes before `end`, 4
    // characters fit and the result is out + 4, where a caller can go on writing.
    if (joined.size() >= static_cast<std::size_t>(end - out))
        return nullptr;
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return out + joined.size();
}
