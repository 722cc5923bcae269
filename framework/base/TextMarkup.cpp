/*
 * Rewrites UTF-16 text into and out of the entry display's mark-up codes. Results are built in a
 * local string while the source is read unit by unit, so the source is fully read before a result
 * is written to the caller's buffer. ConvertMarkedText produces codes, and StripEntryMarkup takes
 * them out again together with the text they hide. ConvertTextFormat picks its conversion by the
 * pair of input and output kinds and needs the engine's hook for LIC text.
 */
#include "framework/base/TextMarkup.h"

#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextEncoding.h"

#include <string>
#include <string_view>

namespace {

constexpr std::u16string_view kHtmlPrefix = u"<link style='html' href='html_css'></link>";
constexpr char kLicenceView[] = "lic";

// Callers pass exactly two letters, so a code takes three units; StripEntryMarkup relies on that
// length when it skips one.
void PutCode(std::u16string& out, std::u16string_view letters)
{
    out += kMarkupCode;
    out += letters;
}

// The size counts only when there is a buffer; a new text is allocated to fit the whole result.
WCHAR* Deliver(const std::u16string& result, WCHAR* buffer, INT size)
{
    if (!buffer)
        return KvDuplicateWide(result);
    CopyWideBounded(buffer, result.c_str(), size);
    return buffer;
}

} // namespace

WCHAR* ConvertMarkedText(const WCHAR* text, WCHAR* buffer, INT size)
{
    const std::u16string_view source = WideView(text);
    std::u16string out;
    bool spanOpen = false;
    bool tail = false;
    // Undoes a span's two codes in reverse order and does nothing when no span is open, so a stray
    // '#' simply vanishes from the text.
    auto closeSpan = [&] {
        if (!spanOpen)
            return;
        PutCode(out, u"s.");
        PutCode(out, u"y.");
        spanOpen = false;
    };
    for (std::size_t at = 0; at < source.size(); ++at) {
        const WCHAR unit = source[at];
        // For example, "a^3#b" becomes a, yE, s1, 3, s., y., b, each pair of letters after the
        // code unit. StripEntryMarkup turns that back into "ab" and gives 3 through digit. An
        // escaped '^' is copied, and its backslash stays in the text too.
        if (unit == u'^' && (at == 0 || source[at - 1] != u'\\')) {
            PutCode(out, u"yE");
            PutCode(out, u"s1");
            spanOpen = true;
        } else if (unit == u'#') {
            closeSpan();
        } else if (unit == u'*') {
            closeSpan();
            out += u"   ";
            PutCode(out, u"s2");
            PutCode(out, u"b-");
            PutCode(out, u"i+");
            tail = true;
        } else {
            out += unit;
        }
    }
    closeSpan();
    // The tail has no closing mark of its own and runs to the end of the text. A span opened
    // inside it is closed first, so the codes stay nested.
    if (tail) {
        PutCode(out, u"i.");
        PutCode(out, u"b.");
        PutCode(out, u"s.");
    }
    return Deliver(out, buffer, size);
}

WCHAR* StripEntryMarkup(const WCHAR* text, INT* digit)
{
    if (!text)
        return nullptr;
    const std::u16string_view source(text);
    std::u16string out;
    bool hidden = false;
    for (std::size_t at = 0; at < source.size(); ++at) {
        const WCHAR unit = source[at];
        if (unit == kMarkupCode) {
            // A code cut off by the end of the text reads as zeros here, and the skip below then
            // moves past the end and stops the loop.
            const WCHAR letter = at + 1 < source.size() ? source[at + 1] : 0;
            const WCHAR mode = at + 2 < source.size() ? source[at + 2] : 0;
            if (letter == u'y')
                hidden = mode != u'.';
            at += 2; // the code and its two characters
            continue;
        }
        if (unit == u'\\' && at + 1 < source.size() && source[at + 1] == u's') {
            at += 2; // "\s" and the character after it
            continue;
        }
        if (unit == u'*')
            continue;
        // Codes, "\s" escapes and '*' were handled above, so they never count as hidden
        // characters. Each hidden unit overwrites the digit, which leaves the last one; without
        // hidden text the caller's value stays untouched.
        if (hidden) {
            if (digit)
                *digit = unit - u'0';
            continue;
        }
        if (unit == u'\n')
            out += u'\r';
        out += unit;
    }
    return KvDuplicateWide(out);
}

WCHAR* ConvertTextFormat(const WCHAR* text, WCHAR* buffer, INT size, INT inputKind, INT outputKind)
{
    const std::u16string_view source = WideView(text);
    std::u16string out;
    if (inputKind == kTextFormatText && outputKind == kTextFormatPdk) {
        out = source;
        for (WCHAR& unit : out) {
            if (unit == u'|')
                unit = kMarkupCode;
        }
    } else if (inputKind == kTextFormatHtml && outputKind == kTextFormatPdkHtml) {
        out = kHtmlPrefix;
        const std::pair<std::u16string_view, WCHAR> entities[]
            = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}};
        // A single pass that goes on after the replaced entity, so its output is not read again:
        // "&amp;lt;" gives "&lt;", not "<".
        for (std::size_t at = 0; at < source.size();) {
            bool replaced = false;
            for (const auto& [entity, character] : entities) {
                if (source.substr(at, entity.size()) == entity) {
                    out += character;
                    at += entity.size();
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += source[at++];
        }
    } else if (inputKind == kTextFormatLic && outputKind == kTextFormatPdk) {
        const EngineHooks& hooks = GetEngineHooks();
        KvNarrowText engineText(WideToNarrowAlloc(text, nullptr, kEncodingEngine));
        // Without the hook, or when a conversion yields no text, the result stays empty.
        if (hooks.formatTextLines && engineText) {
            const std::string formatted = hooks.formatTextLines(kLicenceView, engineText.get());
            KvWideText wide(NarrowToWideAlloc(formatted.c_str(), nullptr, kEncodingEngine));
            if (wide)
                out = wide.get();
        }
    } else {
        if (buffer)
            return buffer;
        out = source;
    }
    return Deliver(out, buffer, size);
}
