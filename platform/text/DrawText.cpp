// DrawTextW/DrawTextA: lines, word wrapping, alignment, ellipses and mnemonic prefixes.
#include "platform/text/Text.h"

#include "platform/gdi/Gdi.h"
#include "platform/text/FontInternal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::u16string_view kEllipsis = u"...";
constexpr int kTabColumns = 8;

// A line as it will be drawn, with its markers already removed; prefixIndex counts UTF-16 units in
// this text, not in the caller's.
struct Line {
    std::u16string text;
    int prefixIndex = -1; // the character underlined as a mnemonic, or -1
};

// Measures text from the left edge of a line, which is where tab stops count from. A piece from
// the middle of a line must therefore be measured as the difference of two widths from the start.
// It only refers to the font, which has to outlive it.
class Measurer {
public:
    Measurer(FontInstance& font, bool expandTabs) : m_font(font), m_expandTabs(expandTabs) {}

    int Width(std::u16string_view text) const
    {
        int width = 0;
        for (char32_t code : CodePoints(text)) {
            if (code == u'\t' && m_expandTabs) {
                // A tab goes to the next stop, even from a stop: with an average width of 6 the
                // stops are 48 apart, so both 48 and 50 move to 96. The minimum of 1 prevents a
                // division by zero.
                const int stop = kTabColumns * std::max(1, int(m_font.Metrics().tmAveCharWidth));
                width = (width / stop + 1) * stop;
            } else if (code >= 0x20) {
                // Other control characters, and tabs that aren't expanded, add no width.
                width += m_font.Advance(code);
            }
        }
        return width;
    }

private:
    FontInstance& m_font;
    bool m_expandTabs;
};

// Removes mnemonic markers: "&x" underlines x, "&&" is a literal ampersand.
Line StripPrefix(std::u16string_view text, bool keepMarkers)
{
    Line line;
    if (keepMarkers) {
        line.text = std::u16string(text);
        return line;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skipping the marker lets the character after it be copied below, be it a letter or the
        // second ampersand. The last marker wins: "&Save && e&xit" becomes "Save & exit" with
        // index 8, the x. An ampersand at the very end is dropped.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&')
                line.prefixIndex = int(line.text.size());
        } else if (text[i] == u'&') {
            continue;
        }
        line.text.push_back(text[i]);
    }
    return line;
}

// Gives at least one line, even for empty text. "\r\n" counts as one break, and a break at the end
// opens another line: "a\r\nb\n" gives "a", "b" and "". In single-line mode the break characters
// stay in the text.
std::vector<std::u16string> SplitLines(std::u16string_view text, bool singleLine)
{
    std::vector<std::u16string> lines;
    if (singleLine) {
        lines.emplace_back(text);
        return lines;
    }
    std::u16string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.push_back(std::move(current));
            current.clear();
            continue;
        }
        current.push_back(text[i]);
    }
    lines.push_back(std::move(current));
    return lines;
}

// Breaks a line at spaces so that each piece fits `width`; a word wider than that stays whole.
std::vector<Line> WrapLine(const Line& line, int width, const Measurer& measure)
{
    std::vector<Line> pieces;
    const std::u16string& text = line.text;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        std::size_t lastBreak = std::u16string::npos;
        // Adds word after word while the piece fits. With characters 10 wide and a width of 60,
        // "aaa bb cccc" first takes "aaa" (30), then "aaa bb" (60, still fits), and stops at 110;
        // the next piece starts at "cccc".
        while (end < text.size()) {
            std::size_t wordEnd = end;
            while (wordEnd < text.size() && text[wordEnd] != u' ')
                ++wordEnd;
            // Without a break so far this is the first word of the piece, which is taken whatever
            // its width. Otherwise a word too wide would never be consumed and the outer loop
            // would not advance.
            if (measure.Width(std::u16string_view(text).substr(start, wordEnd - start)) > width &&
                lastBreak != std::u16string::npos)
                break;
            lastBreak = wordEnd;
            end = wordEnd;
            while (end < text.size() && text[end] == u' ')
                ++end;
            if (end == wordEnd)
                break;
        }
        const std::size_t pieceEnd = lastBreak == std::u16string::npos ? text.size() : lastBreak;
        Line piece;
        piece.text = text.substr(start, pieceEnd - start);
        // The mnemonic goes to the piece that contains it, counted from that piece's start; the
        // other pieces keep -1.
        if (line.prefixIndex >= int(start) && line.prefixIndex < int(pieceEnd))
            piece.prefixIndex = line.prefixIndex - int(start);
        pieces.push_back(std::move(piece));
        start = pieceEnd;
        // The spaces at a break belong to neither piece, so they neither widen the line before nor
        // indent the one after.
        while (start < text.size() && text[start] == u' ')
            ++start;
    }
    if (pieces.empty())
        pieces.push_back(Line{});
    return pieces;
}

// Shortens the text at its end until it and the ellipsis fit.
std::u16string EndEllipsis(std::u16string_view text, int width, const Measurer& measure,
                           bool atWords)
{
    // At least one unit is removed before the first try, as callers come here only with text that
    // is too wide. With atWords, "open the file" is tried as "open the...", then "open..." and
    // then "...". The bare ellipsis is the answer even when it doesn't fit either.
    std::size_t keep = text.size();
    while (keep > 0) {
        --keep;
        if (atWords) {
            while (keep > 0 && text[keep] != u' ')
                --keep;
        }
        std::u16string candidate(text.substr(0, keep));
        while (!candidate.empty() && candidate.back() == u' ' && atWords)
            candidate.pop_back();
        candidate += kEllipsis;
        if (measure.Width(candidate) <= width)
            return candidate;
    }
    return std::u16string(kEllipsis);
}

// Keeps the last path component and shortens what comes before it.
std::u16string PathEllipsis(std::u16string_view text, int width, const Measurer& measure)
{
    const std::size_t separator = text.find_last_of(u"\\/");
    if (separator == std::u16string_view::npos)
        return EndEllipsis(text, width, measure, false);
    // The tail keeps its separator. "C:\dir\file.txt" is first tried as "C:\di...\file.txt",
    // losing one more unit before the ellipsis each time down to "...\file.txt".
    const std::u16string_view tail = text.substr(separator);
    for (std::size_t keep = separator; keep-- > 0;) {
        std::u16string candidate(text.substr(0, keep));
        candidate += kEllipsis;
        candidate += tail;
        if (measure.Width(candidate) <= width)
            return candidate;
    }
    // Needed when the separator is the first character, as the loop above then never runs. If even
    // this is too wide, the file name itself is cut at its end.
    std::u16string shortest(kEllipsis);
    shortest += tail;
    if (measure.Width(shortest) <= width)
        return shortest;
    return EndEllipsis(shortest, width, measure, false);
}

// Prepares all lines before drawing: split, strip markers, wrap, shorten, then measure. Markers go
// before measuring so that they take no width. The result is the distance from the rectangle's top
// to the bottom of the text, or 0 without a valid DC, rectangle or font.
int DrawTextLines(HDC dc, std::u16string_view text, RECT* rect, UINT format)
{
    const DcObject* object = FindDc(dc);
    if (!object || !rect)
        return 0;
    FontInstance* font = DcFontInstance(*object);
    if (!font)
        return 0;
    const Measurer measure(*font, (format & DT_EXPANDTABS) != 0);
    const TEXTMETRICW& metrics = font->Metrics();
    const int lineHeight =
        metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? metrics.tmExternalLeading : 0);
    const int width = rect->right - rect->left;
    const bool singleLine = (format & DT_SINGLELINE) != 0;

    std::vector<Line> lines;
    for (const std::u16string& raw : SplitLines(text, singleLine)) {
        Line line = StripPrefix(raw, (format & DT_NOPREFIX) != 0);
        if ((format & DT_WORDBREAK) && !singleLine && measure.Width(line.text) > width) {
            for (Line& piece : WrapLine(line, width, measure))
                lines.push_back(std::move(piece));
        } else {
            lines.push_back(std::move(line));
        }
    }
    // Runs after wrapping, so a single word too wide for its line is still shortened. Path
    // shortening takes precedence when several ellipsis flags are given.
    for (Line& line : lines) {
        if (measure.Width(line.text) <= width)
            continue;
        if (format & DT_PATH_ELLIPSIS)
            line.text = PathEllipsis(line.text, width, measure);
        else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
            line.text = EndEllipsis(line.text, width, measure, (format & DT_WORD_ELLIPSIS) != 0);
        else
            continue;
        // The index refers to the text before shortening and could now underline a dot or the
        // wrong letter, so the underline is given up.
        line.prefixIndex = -1;
    }

    const int textHeight = int(lines.size()) * lineHeight;
    int maxWidth = 0;
    for (const Line& line : lines)
        maxWidth = std::max(maxWidth, measure.Width(line.text));
    // Only measures: right and bottom are moved to fit the lines, left and top stay, and nothing
    // is drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    // Vertical alignment applies to single lines only. With a top of 10, a bottom of 50 and a line
    // height of 16, centring starts at 10 + (40 - 16) / 2 = 22, and the function returns 12 + 16 =
    // 28.
    int top = rect->top;
    if (singleLine && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (singleLine && (format & DT_BOTTOM))
        top = rect->bottom - lineHeight;

    // The clip region and text alignment changed below are the caller's, so they are saved here
    // and restored after the last line.
    const int saved = SaveDC(dc);
    if (!(format & DT_NOCLIP))
        IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    int y = top;
    for (const Line& line : lines) {
        const int lineWidth = measure.Width(line.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lineWidth;
        // Tabs expand by drawing the pieces between them at their stops.
        int pieceX = x;
        std::size_t pieceStart = 0;
        // Runs one step past the end so that the last piece, or the whole line if it has no tab,
        // is drawn too.
        for (std::size_t i = 0; i <= line.text.size(); ++i) {
            if (i < line.text.size() && !(line.text[i] == u'\t' && (format & DT_EXPANDTABS)))
                continue;
            const std::u16string_view piece =
                std::u16string_view(line.text).substr(pieceStart, i - pieceStart);
            ExtTextOutW(dc, pieceX, y, 0, nullptr, piece.data(), UINT(piece.size()), nullptr);
            // Measured from the line's start through the tab, which puts the next piece on its
            // stop: with characters 6 wide and stops 48 apart, the "b" of "a\tb" is drawn at x +
            // 48.
            pieceX = x + measure.Width(std::u16string_view(line.text).substr(0, i + 1));
            pieceStart = i + 1;
        }
        if (line.prefixIndex >= 0 && line.prefixIndex < int(line.text.size())) {
            const std::u16string_view before = std::u16string_view(line.text).substr(0, std::size_t(line.prefixIndex));
            const int underlineLeft = x + measure.Width(before);
            const int underlineRight =
                x + measure.Width(std::u16string_view(line.text).substr(0, std::size_t(line.prefixIndex) + 1));
            // The ascent leads from the line's top to the baseline, and the font's underline
            // position is counted from there.
            const int underlineTop = y + metrics.tmAscent + font->UnderlinePosition();
            const HBRUSH brush = CreateSolidBrush(object->state.textColour);
            const RECT underline{underlineLeft, underlineTop, underlineRight,
                                 underlineTop + font->UnderlineThickness()};
            FillRect(dc, &underline, brush);
            DeleteObject(brush);
        }
        y += lineHeight;
    }
    RestoreDC(dc, saved);
    return (top - rect->top) + textHeight;
}

// Windows-1252: the bytes 0x80..0x9F that are not Latin-1 controls.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

int DrawTextW(HDC dc, LPCWSTR text, int length, RECT* rect, UINT format)
{
    if (!text)
        return 0;
    // A negative length means the text ends at its zero; otherwise exactly `length` units are
    // taken and no terminator is needed.
    std::u16string_view view = length < 0 ? std::u16string_view(text)
                                          : std::u16string_view(text, std::size_t(length));
    return DrawTextLines(dc, view, rect, format);
}

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format)
{
    if (!text)
        return 0;
    const std::string_view bytes = length < 0 ? std::string_view(text)
                                              : std::string_view(text, std::size_t(length));
    std::u16string wide;
    wide.reserve(bytes.size());
    for (const char byte : bytes) {
        // char may be signed, so the byte is made unsigned before it is compared or used as an
        // index. 0x80 becomes U+20AC through the table, while 0xE9 keeps its value as U+00E9.
        const auto value = static_cast<unsigned char>(byte);
        wide.push_back(value >= 0x80 && value < 0xA0 ? kCp1252High[value - 0x80] : char16_t(value));
    }
    return DrawTextLines(dc, wide, rect, format);
}
