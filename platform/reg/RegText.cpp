/*
 * Converts a registry root between its text form and the RegKey tree. Parsing cuts the text into
 * lines, then one pass creates keys from bracketed lines and sets values on the key named last;
 * the first error stops it with a line number and a reason, and the partial tree is discarded.
 * Formatting walks the tree depth first and writes texts and numbers readably, falling back to a
 * hex list. The two sides must stay in step: escapes, number bases and continuations written by
 * one have to be accepted by the other.
 */
#include "platform/reg/RegText.h"

#include "platform/base/Utf.h"

#include <cstdio>

namespace {

constexpr DWORD kRegSz = 1;
constexpr DWORD kRegBinary = 3;
constexpr DWORD kRegDword = 4;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t kHexLineWidth = 76; // a hex list breaks before passing this column

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Carriage returns go too, so lines ending in CR LF read like lines ending in LF.
std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Holds views into the caller's text and root name, not copies, so both must outlive the parser.
// m_index, m_line and m_pos form the cursor: the physical line, its trimmed text and the position
// in it. The parse methods advance the cursor and leave the cause of a failure in m_reason, which
// Run turns into an error.
class Parser {
public:
    Parser(std::string_view rootName, std::string_view text)
        : m_rootName(rootName)
    {
        if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
            text.remove_prefix(kUtf8Bom.size());
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            m_lines.push_back(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
    }

    Expected<std::unique_ptr<RegKey>, RegTextError> Run()
    {
        auto root = std::make_unique<RegKey>(Utf8ToWide(m_rootName));
        RegKey* section = nullptr;
        bool headerSeen = false;
        for (m_index = 0; m_index < m_lines.size(); ++m_index) {
            const std::string_view line = TrimLeft(TrimRight(m_lines[m_index]));
            // Blank lines and comments may also come before the header, and a text of nothing else
            // gives an empty root.
            if (line.empty() || line.front() == ';')
                continue;
            if (!headerSeen) {
                if (line != kRegTextHeader)
                    return Fail("the first line is not \"" + std::string(kRegTextHeader) + "\"");
                headerSeen = true;
                continue;
            }
            m_line = line;
            m_pos = 0;
            if (line.front() == '[') {
                // The pointer stays good while later sections add keys, because a RegKey owns its
                // subkeys through unique_ptr.
                section = ParseSection(*root);
                if (!section)
                    return Fail();
                continue;
            }
            if (!section)
                return Fail("a value comes before the first [key] line");
            if (!ParseValue(*section))
                return Fail();
        }
        return root;
    }

private:
    // m_index counts from zero, reported lines from one. A continued hex list has moved m_index
    // on, so the error names the physical line where reading stopped.
    Unexpected<RegTextError> Fail(std::string reason = {})
    {
        if (reason.empty())
            reason = m_reason;
        return Unexpected(RegTextError {m_index + 1, std::move(reason)});
    }

    bool Reject(std::string reason)
    {
        m_reason = std::move(reason);
        return false;
    }

    bool AtEnd() const { return m_pos >= m_line.size(); }
    // At the end of the line this gives a NUL, which is neither a hex digit nor a character the
    // syntax expects, so one comparison also covers a line that ends too soon.
    char Peek() const { return AtEnd() ? '\0' : m_line[m_pos]; }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(m_line[m_pos]))
            ++m_pos;
    }

    // Returns the key a [key] line names, creating missing keys along the path, or null after a
    // rejection. A key named by several sections is the same node, so their values add up.
    RegKey* ParseSection(RegKey& root)
    {
        if (m_line.back() != ']') {
            Reject("a [key] line does not end with ']'");
            return nullptr;
        }
        std::string_view path = m_line.substr(1, m_line.size() - 2);
        const std::size_t first = path.find('\\');
        if (!EqualsAsciiNoCase(path.substr(0, first), m_rootName)) {
            Reject("a [key] line does not begin with " + std::string(m_rootName));
            return nullptr;
        }
        RegKey* key = &root;
        // Drops the text through the next backslash, then takes the name that follows:
        // HKEY_CURRENT_USER\Software\Foo gives Software, then Foo. A trailing or doubled backslash
        // gives an empty name, which is refused.
        while (path.size() > 0 && path.find('\\') != std::string_view::npos) {
            path.remove_prefix(path.find('\\') + 1);
            const std::u16string name = Utf8ToWide(path.substr(0, path.find('\\')));
            if (!IsStorableKeyName(name)) {
                Reject("a [key] line holds an empty or unreadable key name");
                return nullptr;
            }
            bool created = false;
            key = &key->AddSubkey(name, created);
        }
        return key;
    }

    // A quoted text at m_pos: only \\ and \" are escapes, as in the files the registry editor
    // writes; control characters other than tab cannot appear (they go in hex form).
    bool ParseQuoted(std::u16string& text)
    {
        ++m_pos;
        std::string bytes;
        while (true) {
            if (AtEnd())
                return Reject("a quoted text is not closed on its line");
            const char c = m_line[m_pos++];
            if (c == '"')
                break;
            if (c == '\\') {
                if (Peek() != '\\' && Peek() != '"')
                    return Reject("a quoted text holds a backslash that is not \\\\ or \\\"");
                bytes.push_back(m_line[m_pos++]);
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return Reject("a quoted text holds a control character");
            bytes.push_back(c);
        }
        text = Utf8ToWide(bytes);
        return true;
    }

    bool ParseValue(RegKey& key)
    {
        std::u16string name;
        // The @ leaves the name empty, which stands for the default value.
        if (Peek() == '@') {
            ++m_pos;
        } else if (Peek() == '"') {
            if (!ParseQuoted(name))
                return false;
        } else {
            return Reject("a line is neither a [key], a value nor a comment");
        }
        SkipBlanks();
        if (Peek() != '=')
            return Reject("a value name is not followed by '='");
        ++m_pos;
        SkipBlanks();
        DWORD type = 0;
        std::vector<std::uint8_t> data;
        if (!ParseData(type, data))
            return false;
        // A name repeated in a section, ignoring case, replaces the type and data but keeps the
        // first spelling and place.
        key.SetValue(name, type, NormalizeRegData(type, std::move(data)));
        return true;
    }

    bool ParseData(DWORD& type, std::vector<std::uint8_t>& data)
    {
        const std::string_view rest = m_line.substr(m_pos);
        if (Peek() == '"') {
            std::u16string text;
            if (!ParseQuoted(text))
                return false;
            type = kRegSz;
            // Stored as UTF-16 with the low byte first, then a two-byte terminator, so "A" becomes
            // 41 00 00 00.
            for (char16_t c : text) {
                data.push_back(static_cast<std::uint8_t>(c & 0xFF));
                data.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            data.insert(data.end(), {0, 0});
            return ExpectLineEnd();
        }
        if (EqualsAsciiNoCase(rest.substr(0, 6), "dword:")) {
            m_pos += 6;
            DWORD number = 0;
            if (!ParseHexNumber(number))
                return false;
            type = kRegDword;
            // Low byte first: dword:00000102 becomes 02 01 00 00.
            for (int shift = 0; shift < 32; shift += 8)
                data.push_back(static_cast<std::uint8_t>(number >> shift));
            return ExpectLineEnd();
        }
        if (EqualsAsciiNoCase(rest.substr(0, 4), "hex:")) {
            m_pos += 4;
            type = kRegBinary;
            return ParseHexBytes(data);
        }
        // The type inside the brackets is hexadecimal too, so hex(b): means type 11. The list's
        // length is not checked against the type.
        if (EqualsAsciiNoCase(rest.substr(0, 4), "hex(")) {
            m_pos += 4;
            if (!ParseHexNumber(type))
                return false;
            if (m_line.substr(m_pos, 2) != "):")
                return Reject("hex(type) is not followed by \"):\"");
            m_pos += 2;
            return ParseHexBytes(data);
        }
        return Reject("a value's data is not \"text\", dword:, hex: or hex(type):");
    }

    bool ParseHexNumber(DWORD& number)
    {
        std::size_t digits = 0;
        number = 0;
        while (HexDigit(Peek()) >= 0) {
            // Eight digits fill a 32-bit DWORD; a ninth would shift the first one out.
            if (++digits > 8)
                return Reject("a hexadecimal number has more than eight digits");
            number = (number << 4) | static_cast<DWORD>(HexDigit(m_line[m_pos++]));
        }
        if (digits == 0)
            return Reject("a hexadecimal number is missing");
        return true;
    }

    // Skips a backslash that ends the line together with the line break after it.
    bool SkipContinuation()
    {
        // A backslash with more text after it is left in place; ParseHexBytes then refuses it as
        // not a digit.
        if (Peek() != '\\' || !TrimLeft(m_line.substr(m_pos + 1)).empty())
            return true;
        if (m_index + 1 == m_lines.size())
            return Reject("a hex list ends with a continuation but the text ends");
        // Moving m_index on keeps Run from reading the continued line again as a line of its own.
        m_line = TrimLeft(TrimRight(m_lines[++m_index]));
        m_pos = 0;
        return true;
    }

    // An empty list is valid and gives no bytes. A continuation is accepted before a byte, so on a
    // broken line the comma comes first; a list that ends in a comma is refused. One digit is
    // enough for a byte: 1,2 gives 01 02, while 123 fails because 12 is not followed by a comma.
    bool ParseHexBytes(std::vector<std::uint8_t>& data)
    {
        SkipBlanks();
        if (AtEnd())
            return true;
        while (true) {
            SkipBlanks();
            if (!SkipContinuation())
                return false;
            const int high = HexDigit(Peek());
            if (high < 0)
                return Reject("a hex list holds something other than two-digit bytes");
            ++m_pos;
            int byte = high;
            if (HexDigit(Peek()) >= 0)
                byte = (high << 4) | HexDigit(m_line[m_pos++]);
            data.push_back(static_cast<std::uint8_t>(byte));
            SkipBlanks();
            if (AtEnd())
                return true;
            if (Peek() != ',')
                return Reject("bytes of a hex list are not separated by ','");
            ++m_pos;
        }
    }

    bool ExpectLineEnd()
    {
        SkipBlanks();
        return AtEnd() ? true : Reject("a value line goes on after its data");
    }

    std::string_view m_rootName;
    std::vector<std::string_view> m_lines;
    std::size_t m_index = 0;
    std::string_view m_line;
    std::size_t m_pos = 0;
    std::string m_reason;
};

// Working on bytes suits UTF-8, where no byte of a multi-byte character equals a quote or
// backslash. Control characters are not escaped, and ParseQuoted refuses those other than tab, so
// the text must not hold them.
void AppendQuoted(std::string& out, std::u16string_view text)
{
    out.push_back('"');
    for (char c : WideToUtf8(text)) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

void AppendHexBytes(std::string& out, std::size_t lineStart, const std::vector<std::uint8_t>& data)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
            // Checked after a comma with another byte to follow, so no continuation is left
            // dangling. After @=hex: the line holds 6 characters plus 3 per byte; 23 bytes make 75
            // and 24 make 78, so the break comes after the 24th.
            if (out.size() - lineStart >= kHexLineWidth) {
                out += "\\\n  ";
                lineStart = out.size() - 2;
            }
        }
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0xF]);
    }
}

void AppendValue(std::string& out, const RegValue& value)
{
    const std::size_t lineStart = out.size();
    if (value.name.empty())
        out.push_back('@');
    else
        AppendQuoted(out, value.name);
    out.push_back('=');
    std::u16string text;
    // Reading the quoted form adds exactly one terminator, so text held with none or several is
    // written as a hex list of its own bytes.
    if (value.type == kRegSz && PlainRegText(value.data, text)
        && value.data.size() == 2 * (text.size() + 1)) {
        AppendQuoted(out, text);
    } else if (value.type == kRegDword && value.data.size() == 4) {
        // The top byte is widened before its shift, since a set high bit moved up by 24 would
        // reach the sign bit of an int.
        const DWORD number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16)
            | (static_cast<DWORD>(value.data[3]) << 24);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", number);
        out += digits;
    } else {
        char prefix[24];
        if (value.type == kRegBinary)
            std::snprintf(prefix, sizeof prefix, "hex:");
        else
            std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        out += prefix;
        AppendHexBytes(out, lineStart, value.data);
    }
    out.push_back('\n');
}

// The bracketed line is written even for a key without values, as that line is what makes the key
// exist when read back. The recursion goes as deep as the tree.
void AppendKey(std::string& out, const std::string& path, const RegKey& key)
{
    out += "[" + path + "]\n";
    for (const RegValue& value : key.Values())
        AppendValue(out, value);
    out.push_back('\n');
    for (std::size_t i = 0; i < key.SubkeyCount(); ++i)
        AppendKey(out, path + "\\" + WideToUtf8(key.SubkeyAt(i).Name()), key.SubkeyAt(i));
}

} // namespace

Expected<std::unique_ptr<RegKey>, RegTextError> ParseRegText(
    std::string_view rootName, std::string_view text)
{
    return Parser(rootName, text).Run();
}

std::string FormatRegText(std::string_view rootName, const RegKey& root)
{
    std::string out(kRegTextHeader);
    out += "\n\n";
    const std::string rootPath(rootName);
    // A root without values needs no section, because the parser creates the root anyway. An empty
    // tree gives the header and a blank line.
    if (!root.Values().empty()) {
        out += "[" + rootPath + "]\n";
        for (const RegValue& value : root.Values())
            AppendValue(out, value);
        out.push_back('\n');
    }
    for (std::size_t i = 0; i < root.SubkeyCount(); ++i)
        AppendKey(out, rootPath + "\\" + WideToUtf8(root.SubkeyAt(i).Name()), root.SubkeyAt(i));
    return out;
}
