/*
 * Builds and rewrites texts for skin scripts: language lookups, formats, joined parts, replaced or
 * dropped characters. A handler evaluates its parameters by name into strings of its own, works on
 * those copies and returns a new text. The two format actions share Format and differ in what they
 * do when the result does not fit. Numbered parameters are read from 1 upwards until one is
 * absent, so a gap in the numbering ends the series.
 */
#include "skin/actions/KvStringActions.h"

#include "framework/base/TextRewriting.h"
#include "framework/graphics/LocalizedStrings.h"
#include "platform/base/WideFormat.h"
#include "skin/actions/KvActionFrame.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace kvactions;

// Stands in for an absent, zero or negative "length". It counts characters without the terminator,
// for which StringLocalize adds one unit.
constexpr INT kLocalizeDefault = 512;
constexpr INT kLengthLimit = 32768;
constexpr INT kReferenceNameUnits = 64;
constexpr std::size_t kFormatUnits = 8192;
constexpr int kMaxFormatArguments = 99;

std::u16string Numbered(const char16_t* prefix, int number)
{
    const std::string digits = std::to_string(number);
    return prefix + std::u16string(digits.begin(), digits.end());
}

// Every occurrence of what replaced by with.
std::u16string Replaced(std::u16string text, std::u16string_view what, std::u16string_view with)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (what.empty())
        return text;
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again.
    for (std::size_t at = text.find(what); at != std::u16string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The format applied to text arguments in a buffer of `units` (terminator included): the result,
// cut to the buffer when it did not fit; answers whether it fitted.
bool Format(const std::u16string& format, const std::vector<std::u16string>& texts,
    std::size_t units, std::u16string* result)
{
    std::vector<FormatArg> args;
    args.reserve(texts.size());
    for (const std::u16string& text : texts)
        args.push_back(FormatArg::Text(text));
    // At least one unit, so that back() below is valid even for a request of 0.
    std::vector<char16_t> buffer(std::max<std::size_t>(units, 1), 0);
    const int written = FormatWideArgs(buffer.data(), buffer.size(), format.c_str(), args);
    // Ends the text inside the buffer even when the formatter filled it to the last unit.
    buffer.back() = 0;
    *result = std::u16string(buffer.data());
    return written >= 0;
}

WCHAR* StringLocalize(Params* params, void* context)
{
    const std::u16string text = Text(params, u"string", context);
    INT length = Int(kLocalizeDefault, params, u"length", context);
    if (length <= 0)
        length = kLocalizeDefault;
    length = std::min(length, kLengthLimit);
    INT number = 0;
    WCHAR name[kReferenceNameUnits] = {};
    // The parser splits the text into a number, a name and a remainder. A reference by name gives
    // an empty text, as only numbers are looked up here; without a language table the remainder is
    // the answer.
    const WCHAR* rest = ParseStringReference(text.c_str(), &number, name, kReferenceNameUnits);
    if (name[0])
        return NewText(u"");
    const LanguageStrings* table = GetCurrentLanguageTable();
    if (!table)
        return NewText(rest ? rest : u"");
    // Filled with zeros, so a lookup that writes nothing gives an empty text. The default length
    // of 512 makes 513 units.
    std::vector<WCHAR> buffer(std::size_t(length) + 1, 0);
    GetLanguageString(number, table, buffer.data(), length + 1);
    return NewText(buffer.data());
}

WCHAR* StringFormat1(Params* params, void* context)
{
    const std::u16string format = Text(params, u"string", context);
    const std::u16string argument = Text(params, u"argument", context);
    std::u16string result;
    // The room is that of the format with its argument inserted once: 5 and 3 characters make 9
    // units with the terminator. If the result still needs more, as a wide field may, "%S" is
    // replaced literally and the rest of the format stays as written.
    if (!Format(format, {argument}, format.size() + argument.size() + 1, &result))
        result = Replaced(format, u"%S", argument);
    return NewText(result);
}

WCHAR* StringFormat(Params* params, void* context)
{
    const std::u16string format = Text(params, u"string", context);
    std::vector<std::u16string> texts;
    std::size_t total = 0;
    for (int i = 1; i <= kMaxFormatArguments; ++i) {
        const std::u16string name = Numbered(u"argument", i);
        const KvWideText value = EvaluateActionParam(params, name.c_str(), context);
        // Null means absent and ends the list; an argument that is present but empty still takes
        // its place.
        if (!value)
            break;
        texts.emplace_back(value.get());
        total += texts.back().size();
    }
    std::u16string result;
    Format(format, texts, kFormatUnits + total + 1, &result); // cut to the bound when longer
    return NewText(result);
}

WCHAR* StringConcat(Params* params, void* context)
{
    std::u16string result;
    for (int i = 1;; ++i) {
        const std::u16string name = Numbered(u"string", i);
        const KvWideText value = EvaluateActionParam(params, name.c_str(), context);
        if (!value)
            break;
        result += value.get();
    }
    return NewTextOrNone(result);
}

// Replaces "%A" by the application text and drops the "%" before any other character: with "Kv" as
// application, "%A 100%%" becomes "Kv 100%". A single "%" at the end disappears.
WCHAR* StringParamFormat(Params* params, void* context)
{
    const std::u16string text = Text(params, u"string", context);
    // Asked separately because Text cannot tell absent from empty: without the parameter "%A"
    // leaves "A", with an empty one it leaves nothing.
    const bool hasApplication = Has(params, u"application");
    const std::u16string application = Text(params, u"application", context);
    std::u16string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            result += text[i];
            continue;
        }
        if (i + 1 >= text.size())
            break;
        ++i;
        if (text[i] == u'A' && hasApplication)
            result += application;
        else
            result += text[i];
    }
    return NewText(result);
}

WCHAR* StringIdentity(Params* params, void* context)
{
    // An absent parameter gives null, not an empty text.
    const KvWideText value = EvaluateActionParam(params, u"string", context);
    return value ? NewText(value.get()) : nullptr;
}

WCHAR* StringReplace(Params* params, void* context)
{
    std::u16string text = Text(params, u"string", context);
    const std::u16string find = Text(params, u"find", context);
    const std::u16string replace = Text(params, u"replace", context);
    // The characters are rewritten in the string's own storage, so the text keeps its size; with
    // either set empty it is returned unchanged.
    if (!find.empty() && !replace.empty())
        TranslateChars(text.data(), find.c_str(), replace.c_str());
    return NewText(text);
}

WCHAR* StringDiscardChars(Params* params, void* context)
{
    std::u16string text = Text(params, u"string", context);
    const std::u16string discard = Text(params, u"discard", context);
    // The parameter is a set of characters, not a word: discarding "ab" from "cabbage" leaves
    // "cge".
    std::erase_if(text, [&](char16_t ch) { return discard.find(ch) != std::u16string::npos; });
    return NewText(text);
}

constexpr ActionRow kStringRows[] = {
    {u"StringLocalize", StringLocalize, u"string length"},
    {u"StringFormat1", StringFormat1, u"string argument"},
    {u"StringFormat", StringFormat, u"string argument*"},
    {u"StringConcat", StringConcat, u"string*"},
    {u"StringParamFormat", StringParamFormat, u"string application"},
    {u"StringKelvor2Locale", StringIdentity, u"string"},
    {u"StringLocale2Kelvor", StringIdentity, u"string"},
    {u"StringReplace", StringReplace, u"string find replace"},
    {u"StringDiscardChars", StringDiscardChars, u"string discard"},
};

} // namespace

void RegisterStringActions(CKvAppSI& script)
{
    RegisterRows(script, kStringRows);
}
