/*
 * Turns displayed mark-up into plain text, and cuts words out of a text around a position.
 * EntrSelectionToText walks its input once and sends what each escape, code or ordinary character
 * yields through a PlainWriter, which tracks the length and the column that padding codes need.
 * TextFindWordAt widens a range left and right from the position, asking TextIsSeparatorAt about
 * the places it passes, then copies the range. Both write into the caller's buffer and end the
 * text with a zero.
 */
#include "engine/text/TextSelection.h"

#include "engine/text/EngineText.h"

#include <cstring>

namespace {

// Keeps a hard limit (m_last, one place left for the terminator) and an earlier one (m_stop). Full
// is asked between input items, so an item begun below m_stop may still run into the reserve. With
// capacity 300, no new item starts from length 200 on, and Put itself refuses at 299. A capacity
// of 0 would wrap in capacity - 1, so callers must rule it out first.
class PlainWriter {
public:
    PlainWriter(char16_t* out, std::size_t capacity)
        : m_out(out)
        , m_last(capacity - 1)
        , m_stop(capacity > kSelectionReserve ? capacity - kSelectionReserve : capacity - 1)
    {
    }

    bool Full() const { return m_length >= m_stop; }
    std::size_t Length() const { return m_length; }
    char16_t Previous() const { return m_length ? m_out[m_length - 1] : 0; }

    void Put(char16_t ch)
    {
        if (m_length >= m_last)
            return;
        m_out[m_length++] = ch;
        ++m_column;
    }
    void LineBreak()
    {
        Put(u'\r');
        Put(u'\n');
        // Cleared last, because the two characters just put have raised the column.
        m_column = 0;
    }
    void PadTo(std::size_t column)
    {
        // Put leaves the column alone once the buffer is full; without the length test this loop
        // would then never end.
        while (m_column < column && m_length < m_last)
            Put(u' ');
    }
    void Finish() { m_out[m_length] = 0; }

private:
    char16_t* m_out;
    std::size_t m_last;
    std::size_t m_stop;
    std::size_t m_length = 0;
    std::size_t m_column = 0;
};

// Position behind the first `stop` at or after `from` (the end when there is none).
std::size_t SkipPast(std::u16string_view text, std::size_t from, char16_t stop)
{
    const std::size_t found = text.find(stop, from);
    return found == std::u16string_view::npos ? text.size() : found + 1;
}

// Position of the code that closes a "G" group ("|G."), or the end.
std::size_t GroupEnd(std::u16string_view text, std::size_t from)
{
    for (std::size_t i = from; i + 2 < text.size(); ++i) {
        if (text[i] == kMarkupCodeChar && text[i + 1] == u'G' && text[i + 2] == u'.')
            return i;
    }
    return text.size();
}

// Decodes the backslash escape at `i`; returns the characters it takes (1: a plain backslash).
std::size_t DecodeEscape(std::u16string_view text, std::size_t i, char16_t& ch)
{
    // Six characters hold the longest escape, a backslash, u and four hex digits, and the
    // remaining zeros terminate it. A character from 0x80 up ends the copy, since narrowing it to
    // a byte could change it.
    char bytes[8] = {};
    for (std::size_t k = 0; k < 6 && i + k < text.size() && text[i + k] < 0x80; ++k)
        bytes[k] = static_cast<char>(text[i + k]);
    ch = 0;
    const char* behind = TextDecodeChar(bytes, ch);
    const std::size_t taken = static_cast<std::size_t>(behind - bytes);
    // Characters were taken but they have no value: an escape with s is replaced according to its
    // third character, while others leave ch at 0 and the caller writes nothing.
    if (taken > 1 && ch == 0) {
        if (bytes[1] != 's')
            return taken;
        switch (bytes[2]) {
        case 'h':
            ch = 0x60;
            break;
        case 'i':
            ch = 0x27;
            break;
        case 'j':
        case 'k':
            ch = 0x22;
            break;
        default:
            ch = u'*';
            break;
        }
    }
    if (taken <= 1)
        ch = u'\\';
    // Never 0, so that the caller's loop moves on.
    return taken ? taken : 1;
}

bool IsBreakSeparator(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

bool InSet(char16_t ch, const char* separators)
{
    // strchr also finds the terminating zero, hence the test for 0. Without the limit of 256,
    // 0x0120 would be narrowed to 0x20 and pass for a blank.
    return ch != 0 && ch < 256 && separators && std::strchr(separators, static_cast<char>(ch));
}

} // namespace

std::size_t EntrSelectionToText(
    char16_t* out, std::size_t capacity, std::u16string_view text, bool wideLayout)
{
    if (!out || capacity == 0)
        return 0;
    PlainWriter writer(out, capacity);
    char16_t group = 0; // the kind of the open "G" group, 0 outside one
    std::size_t i = 0;
    while (i < text.size() && !writer.Full()) {
        const char16_t ch = text[i];
        if (ch == u'\\') {
            char16_t decoded = 0;
            i += DecodeEscape(text, i, decoded);
            if (decoded)
                writer.Put(decoded);
            continue;
        }
        if (ch != kMarkupCodeChar) {
            // Inside a p group, the text from one # through the next is dropped, or through the
            // end when no second one follows.
            if (group == u'p' && ch == u'#') {
                i = SkipPast(text, i + 1, u'#');
                continue;
            }
            // Previous looks at the output, so a dropped code between = and @ does not keep them
            // apart.
            writer.Put(ch == u'@' && writer.Previous() == u'=' ? u'\u00B7' : ch);
            ++i;
            continue;
        }
        const char16_t letter = i + 1 < text.size() ? text[i + 1] : 0;
        const char16_t argument = i + 2 < text.size() ? text[i + 2] : 0;
        // Code character, letter and argument. When the text ends inside a code, i passes
        // text.size(), which the loop test, SkipPast and GroupEnd all tolerate.
        i += 3;
        switch (letter) {
        case u'n':
        case u'm':
            writer.LineBreak();
            if (argument == u'2' || argument == u'3')
                writer.LineBreak();
            break;
        case u'x':
            if (argument == u'2') {
                writer.LineBreak();
                writer.LineBreak();
            }
            break;
        case u'd': {
            static constexpr std::size_t kDepthColumns[] = {1, 3, 6, 11};
            // d3 pads to column 6; a line already that long gets nothing.
            if (argument >= u'1' && argument <= u'4')
                writer.PadTo(kDepthColumns[argument - u'1']);
            break;
        }
        case u'h':
            writer.Put(u' ');
            writer.Put(u' ');
            break;
        case u'T':
            if (argument == u'c')
                writer.PadTo(wideLayout ? 50 : 20);
            else if (argument == u'l')
                writer.LineBreak();
            else if (argument == u'W' || argument == u's')
                i = SkipPast(text, i, u')');
            break;
        case u'L':
            if (argument == u'i' && wideLayout) {
                writer.Put(u',');
                writer.Put(u' ');
            }
            break;
        case u'P':
        case u'S':
            i = SkipPast(text, i, u'.');
            break;
        case u'R':
            // A digit argument makes the code one character longer: of R12 the 2 is skipped too.
            if (argument >= u'0' && argument <= u'9' && i < text.size())
                ++i;
            break;
        case u'I':
            i = SkipPast(text, i, 5);
            break;
        case u'G':
            if (argument == u'.') {
                if (group == u'g')
                    writer.Put(u'/');
                group = 0;
                break;
            }
            group = argument;
            switch (argument) {
            case u'b':
            case u'h':
            case u'j':
            case u'o':
                // Stops on the closing code, not behind it, so that the next turn reads it and
                // resets group.
                i = GroupEnd(text, i);
                break;
            case u'c':
            case u'd':
                i = SkipPast(text, i, u';');
                break;
            case u'g':
                writer.Put(u'/');
                break;
            case u'l':
                for (int field = 0; field < 4; ++field)
                    i = SkipPast(text, i, u',');
                break;
            default:
                break;
            }
            break;
        default:
            break; // any other code is dropped with its argument
        }
    }
    writer.Finish();
    return writer.Length();
}

// Hyphens and apostrophes depend on their neighbours: the hyphen of "old-time" joins, that of "a -
// b" separates. At the very end of the text an apostrophe separates, but a hyphen after a letter
// does not.
bool TextIsSeparatorAt(std::u16string_view text, std::size_t position, const char* separators)
{
    if (position >= text.size())
        return true;
    const char16_t ch = text[position];
    if (ch == u'\\' || InSet(ch, separators))
        return true;
    const char16_t before = position > 0 ? text[position - 1] : 0;
    const char16_t after = position + 1 < text.size() ? text[position + 1] : 0;
    if (ch == u'-')
        return position == 0 || before == u'-' || before == u' ' || after == u'-' || after == u' ';
    if (ch == u'\'')
        return position == 0 || before == u'\\' || InSet(before, separators) || after == u'\\'
            || InSet(after, separators) || after == 0;
    return false;
}

std::size_t TextFindWordAt(char16_t* out, std::size_t capacity, std::u16string_view text,
    std::size_t position, int wordsBefore, int wordsAfter)
{
    if (!out || capacity == 0)
        return 0;
    // Set before the position is tested, so a result of 0 leaves an empty text.
    out[0] = 0;
    auto separates = [&](std::size_t at) { return TextIsSeparatorAt(text, at, kWordSeparators); };
    if (position >= text.size() || separates(position))
        return 0;
    std::size_t left = position;
    while (left > 0 && !separates(left - 1))
        --left;
    std::size_t right = position;
    while (right < text.size() && !separates(right))
        ++right;
    for (int word = 0; word < wordsAfter; ++word) {
        std::size_t next = right;
        while (next < text.size() && IsBreakSeparator(text[next]))
            ++next;
        // Stops when no blank follows the word, as before a comma, or when the blanks lead to the
        // end or another separator. In "the old-time way", position 5 gives the range 4 to 12; one
        // word after moves right to 16.
        if (next == right || next >= text.size() || separates(next))
            break;
        right = next;
        while (right < text.size() && !separates(right))
            ++right;
    }
    for (int word = 0; word < wordsBefore; ++word) {
        std::size_t previous = left;
        while (previous > 0 && IsBreakSeparator(text[previous - 1]))
            --previous;
        if (previous == left || previous == 0 || separates(previous - 1))
            break;
        left = previous;
        while (left > 0 && !separates(left - 1))
            --left;
    }
    std::size_t length = 0;
    bool inSeparators = false;
    // The range starts and ends on word characters, so blanks appear only between words unless the
    // capacity cuts the copy short.
    for (std::size_t at = left; at < right && length + 1 < capacity; ++at) {
        if (separates(at)) {
            if (!inSeparators)
                out[length++] = u' ';
            inSeparators = true;
            continue;
        }
        inSeparators = false;
        out[length++] = text[at];
    }
    out[length] = 0;
    return length;
}
