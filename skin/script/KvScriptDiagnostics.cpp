/*
 * Converts script texts to UTF-8 and passes them on as diagnostics under a common prefix.
 */
#include "skin/script/KvScriptDiagnostics.h"

#include "framework/base/TextEncoding.h"
#include "framework/graphics/KvDiagnostics.h"

#include <vector>

std::string DiagnosticText(std::u16string_view text)
{
    constexpr std::size_t kMaxUnits = 256; // a subject stays one readable line
    const std::u16string copy(text.substr(0, kMaxUnits));
    // UTF-8 needs at most three bytes per UTF-16 unit, a surrogate pair four for two, plus the
    // terminator.
    std::vector<char> narrow(copy.size() * 3 + 1, '\0');
    WideToNarrow(copy.c_str(), narrow.data(), static_cast<INT>(narrow.size()), kEncodingUtf8);
    return std::string(narrow.data());
}

std::string DiagnosticText(const WCHAR* text)
{
    return text ? DiagnosticText(std::u16string_view(text)) : std::string();
}

void ReportScriptDiagnostic(std::string_view subject, std::string_view reason)
{
    ReportDiagnosticOnce("skin: " + std::string(subject), reason);
}
