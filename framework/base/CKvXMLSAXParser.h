#pragma once
// A small XML reader that reports to a list of handlers, one event at a time: an element starts
// (with its attributes), an element ends, a run of character data. It reads UTF-16 text, 8-bit
// text in one of the three encodings, and files. Tags are split on spaces only; attribute values
// may be quoted with either quote; entities come from a table that starts with eight built-in
// names and grows with the "<!ENTITY" declarations of a DOCTYPE; comments, processing
// instructions and the DOCTYPE produce no events. Malformed input is never an error: a tag
// without its '>' ends the parse, undeclared entities vanish. The input is only read.
//
// A derived parser (the skin loader) replaces StartElement and EndElement, or Characters and
// CharactersNarrow, to receive those events itself.

#include "framework/base/CKvMapStringToString.h"
#include "framework/base/CKvPointerArray.h"
#include "framework/base/CKvTokenizer.h"
#include "framework/base/CKvXMLParser.h"
#include "framework/base/CKvXMLSAXListener.h"

#include <memory>
#include <string>
#include <string_view>

// One item that ReadTag found.
struct KvXMLItem {
    std::u16string name;
    bool start = false;
    bool end = false;
    bool text = false;
};

class CKvXMLSAXParser : public CKvXMLParser {
public:
    static constexpr INT kEntityBuckets = 100;
    static constexpr INT kAttributeBuckets = 50;
    static constexpr std::size_t kMaxNameLength = 127; // longer element names are cut
    static constexpr std::size_t kMaxEntityNameLength = 62;
    static constexpr std::size_t kFileChunkBytes = 4096;
    // A file's tag still open over this many bytes is taken as malformed and not carried on.
    static constexpr std::size_t kMaxCarriedBytes = 64 * 1024;
    static constexpr std::size_t kNoPosition = std::u16string_view::npos;

    // With ownsHandlers the parser deletes its handlers when it is destroyed.
    explicit CKvXMLSAXParser(bool ownsHandlers = false);
    ~CKvXMLSAXParser() override;

    // Parses a file whose text is in the ANSI code page (a UTF-8 path on this system). 0 when the
    // file was read, -1 when it could not be opened.
    virtual INT ParseFile(const char* path);
    // Parses UTF-16 text; the encoding is stored, names and values are used as they are.
    virtual INT ParseText(const WCHAR* text, INT encoding);
    // Parses 8-bit text; names and values reach the handlers converted by the encoding,
    // character runs as they are.
    virtual INT ParseNarrow(const char* text, INT encoding);
    virtual void StartElement(const WCHAR* name, CKvMapStringToString** attributes);
    virtual void EndElement(const WCHAR* name);
    // Reads the item at position: fills item (and the attribute map) and returns the position
    // after it, kNoPosition when nothing more can be read.
    virtual std::size_t ReadTag(std::u16string_view text, std::size_t position, KvXMLItem& item);
    virtual std::size_t ReadTagNarrow(std::string_view text, std::size_t position, KvXMLItem& item);
    virtual void Characters(const WCHAR* text, INT start, INT length);
    virtual void CharactersNarrow(const char* text, INT start, INT length);

    // The position of the '>' that closes the tag whose text starts at from; kNoPosition when
    // there is none. Double quotes hide '<' and '>'; in engine text escapes are stepped over.
    std::size_t FindTagEnd(std::u16string_view text, std::size_t from) const;
    std::size_t FindTagEndNarrow(std::string_view text, std::size_t from) const;
    void ReadEntityDecls(std::u16string_view doctype);
    void ReadEntityDeclsNarrow(std::string_view doctype);
    std::u16string ReplaceEntities(std::u16string_view value) const;
    std::string ReplaceEntitiesNarrow(std::string_view value) const;
    void InitEntities();

    // Handlers, called in the order they were added.
    void AddHandler(CKvXMLSAXListener* handler);
    CKvPointerArray& Handlers() { return m_handlers; }
    void SetTextRuns(bool textRuns) { m_textRuns = textRuns; }
    bool GetTextRuns() const { return m_textRuns; }
    INT GetEncoding() const { return m_encoding; }
    CKvMapStringToString* GetEntities() const { return m_entities.get(); }

private:
    // With incompleteAt (text that is one chunk of a file), a tag, comment or text run that the
    // end of the text cuts is not reported; its position is stored there for the next chunk.
    template <typename Char>
    INT Parse(std::basic_string_view<Char> text, INT encoding, std::size_t* incompleteAt);
    template <typename Char>
    std::size_t ReadItem(std::basic_string_view<Char> text, std::size_t position, KvXMLItem& item);
    template <typename Char>
    std::size_t FindEnd(std::basic_string_view<Char> text, std::size_t from) const;
    template <typename Char> void ReadDecls(std::basic_string_view<Char> doctype);
    template <typename Char>
    std::basic_string<Char> Replace(std::basic_string_view<Char> value) const;
    template <typename Char> std::u16string ToWide(std::basic_string_view<Char> text) const;

    std::unique_ptr<CKvMapStringToString> m_entities;
    INT m_encoding = 0;
    CKvPointerArray m_handlers; // of CKvXMLSAXListener*, never freed by the list itself
    bool m_ownsHandlers;
    bool m_textRuns = false;
    std::unique_ptr<CKvMapStringToString> m_attributes;
    CKvTokenizer m_tokenizer;
    std::u16string m_wideScratch;
    std::string m_narrowScratch;
    std::size_t m_incompleteAt = kNoPosition; // where the last ReadItem met an unclosed tag
};
