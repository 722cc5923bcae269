/*
 * Tests the tokenizer and the markup conversions. The tokenizer keeps its text and position
 * between calls, so tokens are drawn until it returns null. The markup tests turn typed marks into
 * coded ones, strip codes from entry text and convert between text formats, with results either
 * allocated or cut to a caller's buffer. Codes are written as '|' in the literals and swapped in
 * by a helper; engine formatting goes through a hook that shows which view was asked for.
 */
#include "framework/base/TextMarkup.h"

#include "framework/base/CKvTokenizer.h"
#include "framework/base/KvAlloc.h"
#include "tests/framework/base/FakeEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Swaps every '|' for the markup code unit, so a literal passed through here cannot contain a real
// '|'.
std::u16string Markup(std::u16string text)
{
    for (WCHAR& unit : text) {
        if (unit == u'|')
            unit = kMarkupCode;
    }
    return text;
}

std::vector<std::u16string> WideTokens(CKvTokenizer& tokenizer)
{
    std::vector<std::u16string> tokens;
    // Null buffer and size ask for the tokenizer's own text; each token is copied into the list
    // before the next call.
    while (const WCHAR* token = tokenizer.NextTokenWide(nullptr, nullptr))
        tokens.emplace_back(token);
    return tokens;
}

TEST(CKvTokenizer, SplitsAtDelimitersOutsideQuotes)
{
    CKvTokenizer tokenizer;
    tokenizer.Init(u"a,,b; c", nullptr);
    // The count includes the empty pieces between neighbouring delimiters: a, nothing, b, nothing,
    // c make 5, while reading skips the empty ones and gives 3.
    EXPECT_EQ(tokenizer.CountTokens(), 5);
    EXPECT_EQ(WideTokens(tokenizer), (std::vector<std::u16string> {u"a", u"b", u"c"}));

    tokenizer.Init(u"a,,b", nullptr);
    EXPECT_EQ(tokenizer.CountTokens(), 3);

    tokenizer.Init(u"frame name=\"main window\" x='1 2'", u" ");
    // Only double quotes hold a piece together; the single-quoted text is still split at its
    // blank, which makes four pieces.
    tokenizer.SetQuotesGroup(true);
    EXPECT_EQ(tokenizer.CountTokens(), 4);
    EXPECT_EQ(WideTokens(tokenizer),
        (std::vector<std::u16string> {u"frame", u"name=\"main window\"", u"x='1", u"2'"}));

    // A caller's buffer: too small gives the size needed and moves on all the same.
    tokenizer.Init(u"longword next", u" ");
    WCHAR buffer[4];
    WCHAR buffer5[5];
    INT size = 4;
    EXPECT_EQ(tokenizer.NextTokenWide(buffer, &size), nullptr);
    // "longword" needs eight units and a terminator. It is used up although nothing was returned,
    // so the next call gives "next", which fits five units exactly.
    EXPECT_EQ(size, 9);
    size = 5;
    EXPECT_EQ(std::u16string(tokenizer.NextTokenWide(buffer5, &size)), u"next");
}

TEST(CKvTokenizer, StepsOverEngineEscapesInNarrowText)
{
    CKvTokenizer tokenizer;
    tokenizer.SetDelimitersNarrow(" ");
    // In this encoding a backslash and the char after it are passed over together, so the escaped
    // blank does not split. A backslash at the very end has nothing to skip and stays in the
    // token.
    tokenizer.SetEncoding(1);
    tokenizer.SetTextNarrow("a\\ b c\\");
    std::vector<std::string> tokens;
    while (const char* token = tokenizer.NextTokenNarrow(nullptr, nullptr))
        tokens.emplace_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string> {"a\\ b", "c\\"}));
    EXPECT_EQ(tokenizer.NextTokenWide(nullptr, nullptr), nullptr); // no UTF-16 text
}

TEST(TextMarkup, ConvertsMarkedText)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::u16string expected;
    };
    // '^' opens a span and '#' closes it. A '#' with no open span vanishes, and an escaped '^'
    // stays as typed. '*' first closes an open span, then starts the tail, whose codes are closed
    // at the end of the text.
    const Case cases[] = {
        {"span", u"^word#", Markup(u"|yE|s1word|s.|y.")},
        {"stray '#'", u"a#b", u"ab"},
        {"escaped '^'", u"\\^x", u"\\^x"},
        {"open span closed at the end", u"^w", Markup(u"|yE|s1w|s.|y.")},
        {"tail", u"^a*b", Markup(u"|yE|s1a|s.|y.   |s2|b-|i+b|i.|b.|s.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvWideText converted(ConvertMarkedText(c.text.c_str(), nullptr, 0));
        EXPECT_EQ(std::u16string(converted.get()), c.expected);
    }
    // Many marks never overflow: the new text is as large as needed.
    const std::u16string many(500, u'*');
    KvWideText converted(ConvertMarkedText(many.c_str(), nullptr, 0));
    // Each '*' writes 12 units, three blanks and three codes of three units, and the end adds
    // three closing codes of three, which makes 6009.
    EXPECT_EQ(std::char_traits<char16_t>::length(converted.get()), 500u * 12 + 9);
    WCHAR small[6];
    EXPECT_EQ(ConvertMarkedText(u"^word#", small, 6), small);
    EXPECT_EQ(std::char_traits<char16_t>::length(small), 5u);
}

TEST(TextMarkup, StripsEntryMarkup)
{
    INT digit = -1;
    // The '*', the "\s" with the char after it, and everything between the y codes are removed. Of
    // the hidden digits 7 and 9 the later one is reported, and LF becomes CR LF.
    const std::u16string text = Markup(u"*head\\sXword|yE7hidden9|y. tail\nnext");
    KvWideText stripped(StripEntryMarkup(text.c_str(), &digit));
    EXPECT_EQ(std::u16string(stripped.get()), u"headword tail\r\nnext");
    EXPECT_EQ(digit, 9);
    const std::u16string lines(100, u'\n'); // grows: a new text, never in place
    KvWideText grown(StripEntryMarkup(lines.c_str(), nullptr));
    EXPECT_EQ(std::char_traits<char16_t>::length(grown.get()), 200u);
    // The text ends inside a code; the unfinished code is dropped and reading stops at the
    // terminator.
    KvWideText cut(StripEntryMarkup(Markup(u"ab|y").c_str(), nullptr));
    EXPECT_EQ(std::u16string(cut.get()), u"ab");
    EXPECT_EQ(StripEntryMarkup(nullptr, nullptr), nullptr);
}

// Puts the view name in front of the text, so the expected result shows which view the conversion
// passed on.
std::string FormatLines(const char* view, const char* text)
{
    return std::string(view) + ":" + text;
}

TEST(TextMarkup, ConvertsTextFormats)
{
    EngineHooks hooks = fakeengine::Hooks();
    // The formatter is set before the hooks are installed, so the conversion below finds it.
    hooks.formatTextLines = FormatLines;
    ScopedEngineHooks engine(hooks);
    struct Case {
        const char* what;
        std::u16string text;
        INT in, out;
        std::u16string expected;
    };
    // Text to pdk turns '|' into the code unit. HTML gets a stylesheet link in front and has four
    // entities decoded, while "&nbsp;" is kept. A pair with no conversion gives a plain copy.
    const Case cases[] = {
        {"text to pdk", u"a|b", kTextFormatText, kTextFormatPdk, Markup(u"a|b")},
        {"html to pdkhtml", u"x", kTextFormatHtml, kTextFormatPdkHtml,
            u"<link style='html' href='html_css'></link>x"},
        {"html entities", u"&amp;&lt;&gt;&quot;&nbsp;", kTextFormatHtml, kTextFormatPdkHtml,
            u"<link style='html' href='html_css'></link>&<>\"&nbsp;"},
        {"lic through the engine", u"caf\u00e9", kTextFormatLic, kTextFormatPdk, u"lic:caf\u00e9"},
        {"other pair", u"same", kTextFormatPdk, kTextFormatText, u"same"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvWideText converted(ConvertTextFormat(c.text.c_str(), nullptr, 0, c.in, c.out));
        EXPECT_EQ(std::u16string(converted.get()), c.expected);
    }
    WCHAR buffer[8] = u"keep";
    // With a caller's buffer, a pair that needs no conversion writes nothing: "keep" stays and "x"
    // is not copied in.
    EXPECT_EQ(ConvertTextFormat(u"x", buffer, 8, kTextFormatPdk, kTextFormatText), buffer);
    EXPECT_EQ(std::u16string(buffer), u"keep");
    EXPECT_EQ(ConvertTextFormat(u"x", buffer, 8, kTextFormatHtml, kTextFormatPdkHtml), buffer);
    EXPECT_EQ(std::u16string(buffer), u"<link s"); // cut to the buffer
}

} // namespace
