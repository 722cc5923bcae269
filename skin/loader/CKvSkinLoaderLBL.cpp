/*
 * Feeds skin text through the framework's XML parser and passes each element event to the skin
 * builder before the parser's own handling. The file and text entry points run between the
 * builder's BeginParse and EndParse, and answer 0 only when the parse succeeded and every element
 * closed. ParseBytes can run while other elements are already open, so it judges its text by how
 * far the element stack grew. Without a builder the text is still parsed, but nothing checks the
 * balance.
 */
#include "skin/loader/CKvSkinLoaderLBL.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextEncoding.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/script/KvScriptDiagnostics.h"

#include <vector>

namespace {

// Runs one parse between the builder's BeginParse and EndParse.
template <typename Parse>
INT Guarded(CKvSkinBuilder* builder, const std::u16string& subject, Parse parse)
{
    if (builder)
        builder->BeginParse();
    // EndParse has to run even when the parse fails, because BeginParse has already been called.
    const INT result = parse();
    const bool balanced = builder ? builder->EndParse(subject) : true;
    return result == 0 && balanced ? 0 : -1;
}

} // namespace

CKvSkinLoaderLBL::CKvSkinLoaderLBL(CKvSkinBuilder* builder)
    : m_builder(builder)
{
}

CKvSkinLoaderLBL::~CKvSkinLoaderLBL() = default;

INT CKvSkinLoaderLBL::ParseFile(const WCHAR* path)
{
    const std::u16string subject(WideView(path));
    // A UTF-16 unit needs at most three UTF-8 bytes, so a path of 10 units gets 31 bytes with its
    // terminator.
    std::vector<char> narrow(subject.size() * 3 + 1, '\0');
    WideToNarrow(subject.c_str(), narrow.data(), static_cast<INT>(narrow.size()), kEncodingUtf8);
    // Kept outside the lambda so that a failed read can be told from unclosed elements, which
    // EndParse reports itself; a null path leaves it at -1.
    INT read = -1;
    const INT result = Guarded(m_builder, subject, [&] {
        read = path ? CKvXMLSAXParser::ParseFile(narrow.data()) : -1;
        return read;
    });
    if (read != 0)
        ReportScriptDiagnostic("file \"" + DiagnosticText(subject) + "\"", "cannot be read");
    return result;
}

INT CKvSkinLoaderLBL::ParseText(const WCHAR* text, INT encoding)
{
    return Guarded(
        m_builder, u"(text)", [&] { return CKvXMLSAXParser::ParseText(text, encoding); });
}

INT CKvSkinLoaderLBL::ParseNarrowText(const char* text)
{
    return Guarded(
        m_builder, u"(text)", [&] { return CKvXMLSAXParser::ParseNarrow(text, kEncodingUtf8); });
}

INT CKvSkinLoaderLBL::ParseBytes(
    std::string_view bytes, INT encoding, const std::u16string& subject)
{
    // Bounded by the bytes given: the copy is terminated, whatever the bytes hold.
    const std::string text(bytes);
    if (!m_builder)
        return CKvXMLSAXParser::ParseNarrow(text.c_str(), encoding);
    const std::size_t openBefore = m_builder->ElementStack().size();
    m_builder->BeginParse();
    const INT result = CKvXMLSAXParser::ParseNarrow(text.c_str(), encoding);
    // The answer is not used, since elements of the enclosing text may rightly be open. With 3
    // open before and 5 now, the top 2 belong to this text.
    m_builder->EndParse(subject);
    // Includes start outside any skipped element, so what is open now was opened here.
    if (m_builder->ElementStack().size() > openBefore || m_builder->IsSkipping()) {
        // Skipping without stack growth leaves no record to take a name from, hence the fixed
        // text.
        const std::u16string open = m_builder->ElementStack().size() > openBefore
            ? m_builder->ElementStack().back().name
            : u"(skipped element)";
        ReportScriptDiagnostic("file \"" + DiagnosticText(subject) + "\"",
            "ends with element \"" + DiagnosticText(open) + "\" still open");
        m_builder->CloseElementsAbove(openBefore);
        return -1;
    }
    return result;
}

void CKvSkinLoaderLBL::StartElement(const WCHAR* name, CKvMapStringToString** attributes)
{
    // The builder may take the map over while recording, so the base call gets whatever is left in
    // *attributes, possibly nullptr.
    if (m_builder)
        m_builder->StartElement(name, attributes);
    CKvXMLSAXParser::StartElement(name, attributes);
}

void CKvSkinLoaderLBL::EndElement(const WCHAR* name)
{
    if (m_builder)
        m_builder->EndElement(name);
    CKvXMLSAXParser::EndElement(name);
}
