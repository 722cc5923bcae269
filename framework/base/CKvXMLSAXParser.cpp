/*
 * Turns XML text, wide or narrow, into start, end and character events for a list of handlers.
 * Parse drives the work: it asks ReadItem for one item after another, sends the events for it and
 * moves on to the position returned. ReadItem finds a tag's end with FindEnd, splits the tag with
 * the tokenizer and fills the shared attribute map, replacing entities on the way. The entity
 * table outlives a single Parse, so declarations read in one chunk of a file still apply in later
 * chunks. ParseFile relies on this and carries unfinished items over from chunk to chunk.
 */
#include "framework/base/CKvXMLSAXParser.h"

#include "framework/base/CKvFile.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextEncoding.h"

#include <climits>
#include <cstring>

namespace {

// The markers the reader looks for, in either character type.
template <typename Char> struct Markers {
    // One set per character type, built on first use and shared by all parsers, so the views
    // ReadItem and ReadDecls take of these strings stay valid.
    static const Markers& Get()
    {
        static const Markers markers;
        return markers;
    }
    // Copying unit by unit is a correct conversion only because the markers are plain ASCII.
    static std::basic_string<Char> Widen(std::string_view ascii)
    {
        return std::basic_string<Char>(ascii.begin(), ascii.end());
    }
    const std::basic_string<Char> commentOpen = Widen("<!--");
    const std::basic_string<Char> commentClose = Widen("-->");
    // Has no '<' because it is compared with a tag's content, which starts after the bracket; the
    // entity marker keeps its '<' because it is searched for inside that content.
    const std::basic_string<Char> doctype = Widen("!DOCTYPE ");
    const std::basic_string<Char> entity = Widen("<!ENTITY");
};

bool IsBlank(unsigned unit)
{
    return unit == ' ' || unit == '\n' || unit == '\r' || unit == '\t';
}

} // namespace

CKvXMLSAXParser::CKvXMLSAXParser(bool ownsHandlers)
    : m_ownsHandlers(ownsHandlers)
{
    InitEntities();
    // Attribute values may contain the blank that separates tokens; ReadItem expects name="a b" to
    // arrive as one token.
    m_tokenizer.SetQuotesGroup(true);
}

// Owned handlers are deleted here, once per list entry, so with ownership a handler must be added
// no more than once and must not be deleted elsewhere.
CKvXMLSAXParser::~CKvXMLSAXParser()
{
    if (m_ownsHandlers) {
        for (INT index = 0; index < m_handlers.GetCount(); ++index)
            delete static_cast<CKvXMLSAXListener*>(m_handlers.GetAt(index, true));
    }
    m_handlers.RemoveAll(false);
}

void CKvXMLSAXParser::InitEntities()
{
    // Names are stored without '&' and ';', the form in which Replace looks them up. Declarations
    // from a DOCTYPE go into this same table.
    m_entities = std::make_unique<CKvMapStringToString>(kEntityBuckets);
    const std::pair<const char16_t*, const char16_t*> builtIn[] = {
        {u"lt", u"<"},
        {u"gt", u">"},
        {u"amp", u"&"},
        {u"apos", u"'"},
        {u"quot", u"\""},
        {u"lbr", u"("},
        {u"rbr", u")"},
        {u"nl", u"\n"},
    };
    for (const auto& [name, text] : builtIn)
        SetMapString(m_entities.get(), name, text);
}

void CKvXMLSAXParser::AddHandler(CKvXMLSAXListener* handler)
{
    // Null is dropped here, so the event loops can call every entry without a check.
    if (handler)
        m_handlers.Add(handler);
}

// All handlers receive the same pointer address, in the order they were added. Once one takes the
// map and sets the pointer to nullptr, the handlers after it see nullptr.
void CKvXMLSAXParser::StartElement(const WCHAR* name, CKvMapStringToString** attributes)
{
    for (INT index = 0; index < m_handlers.GetCount(); ++index)
        static_cast<CKvXMLSAXListener*>(m_handlers.GetAt(index, true))
            ->startElement(name, attributes);
}

void CKvXMLSAXParser::EndElement(const WCHAR* name)
{
    for (INT index = 0; index < m_handlers.GetCount(); ++index)
        static_cast<CKvXMLSAXListener*>(m_handlers.GetAt(index, true))->endElement(name);
}

void CKvXMLSAXParser::Characters(const WCHAR* text, INT start, INT length)
{
    for (INT index = 0; index < m_handlers.GetCount(); ++index)
        static_cast<CKvXMLSAXListener*>(m_handlers.GetAt(index, true))
            ->characters(text, start, length);
}

void CKvXMLSAXParser::CharactersNarrow(const char* text, INT start, INT length)
{
    for (INT index = 0; index < m_handlers.GetCount(); ++index)
        static_cast<CKvXMLSAXListener*>(m_handlers.GetAt(index, true))
            ->charactersNarrow(text, start, length);
}

template <typename Char>
std::u16string CKvXMLSAXParser::ToWide(std::basic_string_view<Char> text) const
{
    if constexpr (sizeof(Char) == sizeof(WCHAR)) {
        return std::u16string(text.begin(), text.end());
    } else {
        // The view may end in the middle of the source, but the conversion needs a terminated
        // string. A failed conversion gives an empty string.
        const std::string terminated(text);
        KvWideText wide(NarrowToWideAlloc(terminated.c_str(), nullptr, m_encoding));
        return wide ? std::u16string(wide.get()) : std::u16string();
    }
}

// Returns the index of the '>' that closes a tag, with from just after its '<'. Brackets inside
// double quotes do not count: in a b="x>y"> the result is 9, not 6. Nested brackets are paired
// off, so in !DOCTYPE a [<!ENTITY b "c">]> the inner '>' only brings depth back from 1 to 0 and
// the last one is returned.
template <typename Char>
std::size_t CKvXMLSAXParser::FindEnd(std::basic_string_view<Char> text, std::size_t from) const
{
    // Only narrow text in the engine encoding has backslash escapes. They are stepped over whole,
    // so a quote or bracket unit within one is not taken for markup.
    const bool escapes = sizeof(Char) == 1 && m_encoding == kEncodingEngine;
    bool inQuotes = false;
    int depth = 0;
    for (std::size_t at = from; at < text.size();) {
        const Char unit = text[at];
        if (escapes && unit == Char('\\')) {
            const Char next = at + 1 < text.size() ? text[at + 1] : Char(0);
            const std::size_t step = next == Char('\\') ? 2
                : next == Char('p')                     ? 4
                : next == Char('u')                     ? 6
                                                        : 3;
            // Equality counts as well: an escape that ends exactly at the end of the text leaves
            // no room for a '>' after it.
            if (step >= text.size() - at)
                return kNoPosition; // the escape runs to the end of the text
            at += step;
            continue;
        }
        if (unit == Char('"')) {
            inQuotes = !inQuotes;
        } else if (!inQuotes && unit == Char('<')) {
            ++depth;
        } else if (!inQuotes && unit == Char('>')) {
            if (depth == 0)
                return at;
            --depth;
        }
        ++at;
    }
    return kNoPosition;
}

std::size_t CKvXMLSAXParser::FindTagEnd(std::u16string_view text, std::size_t from) const
{
    return FindEnd(text, from);
}

std::size_t CKvXMLSAXParser::FindTagEndNarrow(std::string_view text, std::size_t from) const
{
    return FindEnd(text, from);
}

// Stores the quoted entities of a DOCTYPE: <!ENTITY co "Kv"> makes &co; stand for Kv. Only
// attribute values read afterwards are affected.
template <typename Char> void CKvXMLSAXParser::ReadDecls(std::basic_string_view<Char> doctype)
{
    const std::basic_string_view<Char> keyword = Markers<Char>::Get().entity;
    std::size_t at = 0;
    while ((at = doctype.find(keyword, at)) != doctype.npos) {
        at += keyword.size();
        while (at < doctype.size() && IsBlank(static_cast<unsigned>(doctype[at])))
            ++at;
        const std::size_t nameStart = at;
        while (at < doctype.size() && doctype[at] != Char(' '))
            ++at;
        const std::basic_string_view<Char> name = doctype.substr(nameStart, at - nameStart);
        while (at < doctype.size() && IsBlank(static_cast<unsigned>(doctype[at])))
            ++at;
        // A declaration without a quoted value here is passed over, and the search for the next
        // keyword goes on from this point.
        if (at >= doctype.size() || (doctype[at] != Char('"') && doctype[at] != Char('\'')))
            continue;
        const Char quote = doctype[at];
        const std::size_t valueStart = at + 1;
        std::size_t valueEnd = doctype.find(quote, valueStart);
        // A value with no closing quote runs to the end of the DOCTYPE.
        if (valueEnd == doctype.npos)
            valueEnd = doctype.size();
        const std::basic_string_view<Char> value
            = doctype.substr(valueStart, valueEnd - valueStart);
        at = valueEnd;
        // An empty value is not stored; unless the name is already in the table, a reference to it
        // vanishes in Replace, which gives the same empty text.
        if (name.empty() || value.empty())
            continue;
        SetMapString(m_entities.get(), ToWide(name).c_str(), ToWide(value).c_str());
    }
}

void CKvXMLSAXParser::ReadEntityDecls(std::u16string_view doctype)
{
    ReadDecls(doctype);
}

void CKvXMLSAXParser::ReadEntityDeclsNarrow(std::string_view doctype)
{
    ReadDecls(doctype);
}

// Works in a single pass and does not scan inserted text again, so &amp;lt; becomes &lt; and not
// '<'.
template <typename Char>
std::basic_string<Char> CKvXMLSAXParser::Replace(std::basic_string_view<Char> value) const
{
    std::basic_string<Char> result;
    result.reserve(value.size());
    for (std::size_t at = 0; at < value.size();) {
        if (value[at] != Char('&')) {
            result += value[at++];
            continue;
        }
        std::size_t end = at + 1;
        // The length limit keeps a stray '&' from searching the whole value, and stopping at the
        // next '&' lets a later reference still be found: in "a & b &lt; c" the first '&' stays
        // and &lt; is replaced.
        while (end < value.size() && end - (at + 1) < kMaxEntityNameLength
            && value[end] != Char(';') && value[end] != Char('&'))
            ++end;
        if (end >= value.size() || value[end] != Char(';')) {
            result += value[at++]; // not a reference: the '&' and what follows stay
            continue;
        }
        const std::u16string name = ToWide(value.substr(at + 1, end - at - 1));
        if (const WCHAR* text = m_entities->GetText(name.c_str())) {
            if constexpr (sizeof(Char) == sizeof(WCHAR)) {
                result += text;
            } else {
                // The replacement goes back into the source encoding because the caller converts
                // the finished value to wide text as a whole.
                KvNarrowText narrow(WideToNarrowAlloc(text, nullptr, m_encoding));
                if (narrow)
                    result += narrow.get();
            }
        }
        at = end + 1; // an undeclared reference vanishes with its '&' and ';'
    }
    return result;
}

std::u16string CKvXMLSAXParser::ReplaceEntities(std::u16string_view value) const
{
    return Replace(value);
}

std::string CKvXMLSAXParser::ReplaceEntitiesNarrow(std::string_view value) const
{
    return Replace(value);
}

// Reads one item from position and returns the position after it, or kNoPosition when nothing
// complete is left. In that case m_incompleteAt holds the start of an unclosed comment or tag, if
// there is one. An item with no flag set, such as a comment or declaration, causes no event. The
// tokenizer and m_attributes must have been set up by Parse.
template <typename Char>
std::size_t CKvXMLSAXParser::ReadItem(
    std::basic_string_view<Char> text, std::size_t position, KvXMLItem& item)
{
    item.name.clear();
    item.start = item.end = item.text = false;
    m_incompleteAt = kNoPosition;
    const std::basic_string_view<Char> commentOpen = Markers<Char>::Get().commentOpen;
    const std::basic_string_view<Char> commentClose = Markers<Char>::Get().commentClose;
    const std::basic_string_view<Char> doctype = Markers<Char>::Get().doctype;
    std::size_t at = position;
    for (;;) {
        // Without text runs, everything before the next '<' is skipped unreported.
        if (!m_textRuns && (at = text.find(Char('<'), at)) == text.npos)
            return kNoPosition;
        if (at >= text.size() || text.substr(at).substr(0, commentOpen.size()) != commentOpen)
            break;
        const std::size_t close = text.find(commentClose, at + commentOpen.size());
        if (close == text.npos) {
            m_incompleteAt = at;
            return kNoPosition;
        }
        at = close + commentClose.size();
        // Returning here lets character data right after the comment begin an item of its own;
        // without text runs the loop simply looks for the next tag.
        if (m_textRuns)
            return at; // the comment is skipped; the next item starts after it
    }
    if (at >= text.size())
        return kNoPosition;
    if (text[at] != Char('<')) { // only with text runs
        std::size_t next = text.find(Char('<'), at);
        item.text = true;
        return next == text.npos ? text.size() : next;
    }
    const std::size_t open = at;
    std::size_t inner = open + 1;
    const std::size_t close = FindEnd(text, inner);
    if (close == kNoPosition) {
        m_incompleteAt = open;
        return kNoPosition;
    }
    if (inner < close && text[inner] == Char('/')) {
        item.end = true;
        ++inner;
    } else {
        item.start = true;
    }
    std::size_t contentEnd = close;
    // <br/> sets both flags, so Parse sends the start and then the end event for one item. The
    // slash is cut off so that it does not become part of the name or the last attribute.
    if (contentEnd > inner && text[contentEnd - 1] == Char('/')) {
        item.end = true;
        --contentEnd;
    }
    const std::basic_string_view<Char> content = text.substr(inner, contentEnd - inner);
    const std::size_t next = close + 1;
    // Declarations and processing instructions give no events; the flags set above are taken back.
    if (!content.empty() && (content[0] == Char('?') || content[0] == Char('!'))) {
        item.start = item.end = false;
        if (content.substr(0, doctype.size()) == doctype)
            ReadDecls(content);
        return next;
    }

    std::basic_string<Char>* scratch;
    if constexpr (sizeof(Char) == sizeof(WCHAR)) {
        scratch = &m_wideScratch;
        // The tokenizer takes a terminated string, while content is a view into the middle of the
        // text. Using a member lets the buffer be reused from tag to tag.
        scratch->assign(content);
        m_tokenizer.SetTextWide(scratch->c_str());
    } else {
        scratch = &m_narrowScratch;
        scratch->assign(content);
        m_tokenizer.SetTextNarrow(scratch->c_str());
    }
    auto nextToken = [this]() -> std::basic_string_view<Char> {
        const Char* token;
        if constexpr (sizeof(Char) == sizeof(WCHAR))
            token = m_tokenizer.NextTokenWide(nullptr, nullptr);
        else
            token = m_tokenizer.NextTokenNarrow(nullptr, nullptr);
        // The end of the tokens becomes an empty view, which is what the checks below stop on.
        return token ? std::basic_string_view<Char>(token) : std::basic_string_view<Char>();
    };
    const std::basic_string_view<Char> nameToken = nextToken();
    if (nameToken.empty()) {
        item.start = item.end = false;
        return next;
    }
    item.name = ToWide(nameToken);
    // Start and end tags are cut in the same way, so an overlong name still matches its
    // counterpart.
    if (item.name.size() > kMaxNameLength) {
        item.name.resize(kMaxNameLength);
        if (item.name.back() >= 0xD800 && item.name.back() <= 0xDBFF)
            item.name.pop_back(); // never half a surrogate pair
    }
    while (item.start) {
        const std::basic_string_view<Char> token = nextToken();
        if (token.empty())
            break;
        // The first '=' separates name and value, so href="a?b=c" keeps a?b=c. A token without '='
        // is ignored.
        const std::size_t equals = token.find(Char('='));
        if (equals == token.npos)
            continue;
        const std::basic_string_view<Char> name = token.substr(0, equals);
        std::basic_string_view<Char> value = token.substr(equals + 1);
        if (!value.empty() && (value.front() == Char('"') || value.front() == Char('\'')))
            value.remove_prefix(1);
        // Emptiness is tested again because a value made of a single quote mark is already used up
        // by the step above.
        if (!value.empty() && (value.back() == Char('"') || value.back() == Char('\'')))
            value.remove_suffix(1);
        const std::u16string wideName = ToWide(name);
        if (value.find(Char('&')) != value.npos) {
            const std::basic_string<Char> replaced = Replace(value);
            SetMapString(m_attributes.get(), wideName.c_str(),
                ToWide(std::basic_string_view<Char>(replaced)).c_str());
        } else {
            SetMapString(m_attributes.get(), wideName.c_str(), ToWide(value).c_str());
        }
    }
    return next;
}

std::size_t CKvXMLSAXParser::ReadTag(
    std::u16string_view text, std::size_t position, KvXMLItem& item)
{
    return ReadItem(text, position, item);
}

std::size_t CKvXMLSAXParser::ReadTagNarrow(
    std::string_view text, std::size_t position, KvXMLItem& item)
{
    return ReadItem(text, position, item);
}

// With incompleteAt null the text is final: the last text run is reported and an unclosed tag is
// dropped. Otherwise the text is a chunk, and incompleteAt receives the position from which the
// caller must present it again, or kNoPosition.
template <typename Char>
INT CKvXMLSAXParser::Parse(
    std::basic_string_view<Char> text, INT encoding, std::size_t* incompleteAt)
{
    m_encoding = encoding;
    m_tokenizer.SetEncoding(encoding);
    m_tokenizer.SetDelimitersNarrow(" ");
    m_tokenizer.Init(nullptr, u" ");
    m_attributes = std::make_unique<CKvMapStringToString>(kAttributeBuckets);
    if (incompleteAt)
        *incompleteAt = kNoPosition;
    KvXMLItem item;
    for (std::size_t position = 0; position < text.size();) {
        std::size_t next;
        if constexpr (sizeof(Char) == sizeof(WCHAR))
            next = ReadTag(text, position, item);
        else
            next = ReadTagNarrow(text, position, item);
        if (item.start) {
            // Ownership leaves m_attributes before the event because a handler may keep the map.
            // Afterwards the same map, emptied, or a new one goes back, so the next tag starts
            // without old attributes.
            CKvMapStringToString* map = m_attributes.release();
            StartElement(item.name.c_str(), &map);
            if (map)
                map->RemoveAll();
            else
                map = new CKvMapStringToString(kAttributeBuckets);
            m_attributes.reset(map);
        }
        if (item.end)
            EndElement(item.name.c_str());
        // A run of kMaxCarriedBytes or more is reported at once, so handlers must accept one text
        // in several events.
        if (item.text && incompleteAt && next == text.size()
            && next - position < kMaxCarriedBytes) {
            // A chunk of a file ends inside this text: it is reported whole with the next one.
            *incompleteAt = position;
            break;
        }
        if (item.text) {
            const std::size_t length = next - position;
            // The event's length is an INT, so a run is reported up to INT_MAX units. Its entities
            // are not replaced; handlers get the source text as it stands.
            const INT count = length > INT_MAX ? INT_MAX : static_cast<INT>(length);
            if constexpr (sizeof(Char) == sizeof(WCHAR))
                Characters(text.data() + position, 0, count);
            else
                CharactersNarrow(text.data() + position, 0, count);
        }
        if (next == kNoPosition) {
            if (incompleteAt)
                *incompleteAt = m_incompleteAt;
            break;
        }
        if (next <= position)
            break; // every item moves on; anything else would loop for ever
        position = next;
    }
    m_attributes.reset();
    return 0;
}

INT CKvXMLSAXParser::ParseText(const WCHAR* text, INT encoding)
{
    return Parse(WideView(text), encoding, nullptr);
}

INT CKvXMLSAXParser::ParseNarrow(const char* text, INT encoding)
{
    return Parse(text ? std::string_view(text) : std::string_view(), encoding, nullptr);
}

// Returns -1 when the path cannot be converted or the file cannot be opened, otherwise 0, whatever
// the state of the XML.
INT CKvXMLSAXParser::ParseFile(const char* path)
{
    KvWideText widePath(NarrowToWideAlloc(path, nullptr, kEncodingUtf8));
    if (!widePath)
        return -1;
    CKvFile file(widePath.get());
    if (!file.Open(0x20))
        return -1;
    std::string text;
    std::string chunk(kFileChunkBytes, '\0');
    for (;;) {
        const INT read = file.Read(chunk.data(), static_cast<INT>(chunk.size()));
        if (read <= 0) {
            // No further data will come, so this pass is final and also reports a text run held
            // back earlier.
            Parse(std::string_view(text), kEncodingAnsi, nullptr); // the last line
            break;
        }
        text.append(chunk.data(), static_cast<std::size_t>(read));
        // Chunks end at a line end; a tag, comment or text run still open there is carried
        // over whole to the next pass instead of being cut.
        const std::size_t lineEnd = text.rfind('\n');
        // Without a line end, reading goes on until the limit is reached; then all the text is
        // parsed, so a file with one huge line does not pile up unparsed.
        if (lineEnd == text.npos && text.size() < kMaxCarriedBytes)
            continue;
        const std::size_t cut = lineEnd == text.npos ? text.size() : lineEnd + 1;
        std::size_t incompleteAt = kNoPosition;
        Parse(std::string_view(text).substr(0, cut), kEncodingAnsi, &incompleteAt);
        std::size_t carryFrom = cut;
        // The parsed part starts at offset 0 of text, so incompleteAt is valid in both. With
        // "<a>\n<b" the cut is 4; if text runs are on, the line end at 3 is held back and "\n<b"
        // is carried, otherwise "<b".
        if (incompleteAt != kNoPosition && text.size() - incompleteAt < kMaxCarriedBytes)
            carryFrom = incompleteAt; // an endless tag is malformed: it is not carried for ever
        text.erase(0, carryFrom);
    }
    file.Close();
    return 0;
}
