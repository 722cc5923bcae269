// XML from untrusted bytes, as 8-bit text in each encoding and as UTF-16 text, with a handler
// that reads every event it gets.
#include "framework/base/CKvMapStringToString.h"
#include "framework/base/CKvXMLSAXParser.h"

#include <cstring>
#include <string>

namespace {

// Adds up every character it is handed, so the whole range of each event is really read and a bad
// pointer or length can show under a memory checker. The sum is unsigned and may wrap.
class Reader : public CKvXMLSAXListener {
public:
    void startElement(const WCHAR* name, CKvMapStringToString**) override { Touch(name); }
    void endElement(const WCHAR* name) override { Touch(name); }
    void characters(const WCHAR* text, INT start, INT length) override
    {
        // The text is bounded by start and length, not by a terminator; a length of zero reads
        // nothing.
        for (INT i = 0; i < length; ++i)
            m_sum += text[start + i];
    }
    void charactersNarrow(const char* text, INT start, INT length) override
    {
        for (INT i = 0; i < length; ++i)
            m_sum += static_cast<unsigned char>(text[start + i]);
    }

private:
    void Touch(const WCHAR* text)
    {
        // A null name counts as an empty one.
        for (; text && *text; ++text)
            m_sum += *text;
    }
    unsigned m_sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    // Each encoding gets a new parser. The reader is declared first, so it outlives the parser
    // that was given its address.
    for (INT encoding = 0; encoding < 3; ++encoding) {
        Reader reader;
        CKvXMLSAXParser parser;
        parser.AddHandler(&reader);
        parser.ParseNarrow(narrow.c_str(), encoding);
    }
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    Reader reader;
    CKvXMLSAXParser parser;
    parser.AddHandler(&reader);
    parser.ParseText(wide.c_str(), 0);
    return 0;
}
