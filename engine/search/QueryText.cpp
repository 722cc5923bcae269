#include "engine/search/QueryText.h"

#include "engine/text/EngineText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

inline constexpr char kOperatorChars[] = "+-&|@()";
inline constexpr char kDroppedChars[] = "(){}[]<>_!?@#$%&*+|,;\\\"";
inline constexpr std::size_t kSearchTextMax = 127;
inline constexpr int kSearchWordsMax = 13;

bool IsOneOf(char c, const char* set)
{
    return c != 0 && std::strchr(set, c) != nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// For each byte, whether the normaliser may do anything but keep it: an operator, a dropped
// character, a blank or tab, or the start of a homograph number, superscript or accent escape.
// Most bytes of a query are kept as they are, tested here once instead of against each list.
constexpr std::array<bool, 256> MakeSpecialBytes()
{
    std::array<bool, 256> special {};
    for (const char* list : {kOperatorChars, kDroppedChars, ":^\\ \t"}) {
        for (const char* c = list; *c; ++c)
            special[static_cast<unsigned char>(*c)] = true;
    }
    return special;
}
constexpr std::array<bool, 256> kSpecialBytes = MakeSpecialBytes();

// A query no longer than "A&A" or "A & A" that agrees with it, each "A" standing for any one
// character, is a literal: "a&b" is the word, not an AND.
bool IsShortLiteral(std::string_view query)
{
    for (const std::string_view shape : {std::string_view("A&A"), std::string_view("A & A")}) {
        if (query.size() > shape.size())
            continue;
        bool agrees = true;
        for (std::size_t i = 0; i < query.size() && agrees; ++i)
            agrees = shape[i] == 'A' || shape[i] == query[i];
        if (agrees)
            return true;
    }
    return false;
}

// Copies of `run` what fits in `out` below `limit`, at `length`; returns the length after it.
std::size_t PutRunBelow(
    std::span<char> out, std::size_t length, std::size_t limit, const char* run, std::size_t count)
{
    count = std::min(count, limit > length ? limit - length : 0);
    std::memcpy(out.data() + length, run, count);
    return length + count;
}

class WordsWriter {
public:
    explicit WordsWriter(std::span<char> out)
        : m_out(out)
        , m_limit(std::min(kQueryWordsMax, out.size() - 2))
    {
    }
    bool Full() const { return m_length >= m_limit; }
    char Last() const { return m_length ? m_out[m_length - 1] : 0; }
    bool Empty() const { return m_length == 0; }
    void Put(char c)
    {
        if (!Full())
            m_out[m_length++] = c;
    }
    // As Put for each byte of the run: what passes the limit is left out.
    void PutRun(const char* run, std::size_t length)
    {
        m_length = PutRunBelow(m_out, m_length, m_limit, run, length);
    }
    void Finish()
    {
        if (Last() == ' ')
            --m_length;
        m_out[m_length] = 0;
        m_out[m_length + 1] = 0;
    }
    std::string_view Text() const { return {m_out.data(), m_length}; }

private:
    std::span<char> m_out;
    std::size_t m_limit;
    std::size_t m_length = 0;
};

// Returns whether the query held any byte that is not simply kept (a blank or hyphen among them).
bool Normalise(WordsWriter& words, const char* query, bool operatorsAllowed, bool& hadOperators)
{
    bool special = false;
    for (const char* p = query; *p && !words.Full(); ++p) {
        const char c = *p;
        if (!kSpecialBytes[static_cast<unsigned char>(c)]) {
            // Most of a query is runs of bytes kept as they are: each run is copied whole.
            const char* end = p + 1;
            while (*end && !kSpecialBytes[static_cast<unsigned char>(*end)])
                ++end;
            words.PutRun(p, static_cast<std::size_t>(end - p));
            p = end - 1;
            continue;
        }
        special = true;
        if (operatorsAllowed && IsOneOf(c, kOperatorChars)) {
            const bool wordHyphen = c == '-' && p[1] != ' '
                && (p == query
                    || (p[-1] != ' ' && p[-1] != '\t' && !IsOneOf(p[-1], kOperatorChars)));
            if (!wordHyphen) {
                if (!words.Empty() && words.Last() != ' ')
                    words.Put(' ');
                words.Put(c);
                words.Put(' ');
                hadOperators = true;
                continue;
            }
        }
        if (c == ':' && IsDigit(p[1])) {
            while (IsDigit(p[1]))
                ++p; // a homograph number
            continue;
        }
        if (c == '^' && IsDigit(p[1])) {
            ++p;
            continue;
        }
        if (c == '\\' && IsOneOf(p[1], kTextAccentMarks) && p[1] != ' ' && p[2] != ' ') {
            words.Put(c);
            words.Put(*++p);
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (!words.Empty() && words.Last() != ' ')
                words.Put(' ');
            continue;
        }
        if (IsOneOf(c, kDroppedChars))
            continue;
        words.Put(c);
    }
    words.Finish();
    return special;
}

class TokenWriter {
public:
    explicit TokenWriter(std::span<char> out)
        : m_out(out)
    {
    }
    void Put(char c)
    {
        if (m_length + 2 < m_out.size())
            m_out[m_length++] = c;
    }
    // As Put for each byte of the run: what finds no room is left out.
    void PutRun(const char* run, std::size_t length)
    {
        m_length = PutRunBelow(m_out, m_length, m_out.size() - 2, run, length);
    }
    // Ends the current token: stop words are dropped, an empty token counts nothing.
    void End(bool operatorsAllowed, bool& hadOperators, int& count)
    {
        const std::string_view token(m_out.data() + m_start, m_length - m_start);
        if (token.empty())
            return;
        if (token == "der" || token == "die" || token == "das") {
            m_length = m_start;
            return;
        }
        if (operatorsAllowed
            && (token == "AND" || token == "OR" || token == "NEAR"
                || (token.size() >= 2 && token[0] == 'N' && token[1] >= '1' && token[1] <= '9')))
            hadOperators = true;
        if (m_length + 2 >= m_out.size()) {
            m_length = m_start; // no room for its end: the token is dropped whole
            return;
        }
        m_out[m_length++] = 0;
        m_start = m_length;
        ++count;
    }
    void Finish()
    {
        m_length = m_start;
        m_out[m_length] = 0;
        m_out[m_length + 1] = 0;
    }

private:
    std::span<char> m_out;
    std::size_t m_length = 0;
    std::size_t m_start = 0;
};

int Tokenise(
    std::string_view words, std::span<char> tokens, bool operatorsAllowed, bool& hadOperators)
{
    TokenWriter writer(tokens);
    int count = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const char c = words[i];
        if (c == ' ') {
            writer.End(operatorsAllowed, hadOperators, count);
        } else if (c == '-' && i > 0 && words[i - 1] != ' ') {
            // A hyphenated word is searched as its halves joined by "_".
            writer.End(operatorsAllowed, hadOperators, count);
            writer.Put('_');
            writer.End(operatorsAllowed, hadOperators, count);
        } else {
            // The rest of the word up to a blank or hyphen, copied at once.
            std::size_t end = i + 1;
            while (end < words.size() && words[end] != ' ' && words[end] != '-')
                ++end;
            writer.PutRun(words.data() + i, end - i);
            i = end - 1;
        }
    }
    writer.End(operatorsAllowed, hadOperators, count);
    writer.Finish();
    return count;
}

} // namespace

int ParseFullTextQuery(std::span<char> words, std::span<char> tokens, const char* query,
    bool operatorsAllowed, bool& hadOperators)
{
    hadOperators = false;
    if (words.size() < 2 || tokens.size() < 2)
        return 0;
    tokens[0] = tokens[1] = 0;
    if (!query)
        query = "";
    const std::string_view text(query);
    if (IsShortLiteral(text)) {
        const std::size_t length = std::min(text.size(), words.size() - 2);
        std::memcpy(words.data(), query, length);
        words[length] = words[length + 1] = 0;
        return 0;
    }
    WordsWriter writer(words);
    const bool special = Normalise(writer, query, operatorsAllowed, hadOperators);
    const std::string_view normalised = writer.Text();
    if (!special || normalised.find_first_of(" -") == std::string_view::npos)
        return 0;
    return Tokenise(normalised, tokens, operatorsAllowed, hadOperators);
}

std::size_t QueryTokensLength(std::span<const char> tokens)
{
    std::size_t at = 0;
    while (at < tokens.size() && tokens[at] != 0)
        at += strnlen(tokens.data() + at, tokens.size() - at) + 1;
    return std::min(at + 1, tokens.size());
}

char FtxNextOperator(const char* token, int& distance)
{
    if (!token || !*token)
        return 0;
    switch (token[0]) {
    case '+':
    case '-':
    case '&':
    case '|':
    case '@':
    case '(':
    case ')':
    case '_':
        return token[0];
    case 'A':
    case 'O':
    case 'N':
        break; // perhaps an operator word
    default:
        return '$'; // no operator word begins so: most words are told at their first byte
    }
    const std::string_view text(token);
    if (text == "AT")
        return '@';
    if (text == "AND")
        return '&';
    if (text == "OR")
        return '|';
    if (text == "NEAR") {
        distance = 4;
        return 'N';
    }
    if (text.size() >= 2 && text[0] == 'N' && text[1] >= '1' && text[1] <= '9') {
        distance = text[1] - '0';
        return 'N';
    }
    return '$';
}

std::u16string QueryCutForSearch(std::u16string_view text, bool slashesToBlanks)
{
    std::u16string result(text);
    if (result.size() > kSearchTextMax) {
        result.resize(kSearchTextMax);
        const std::size_t blank = result.rfind(u' ');
        if (blank != std::u16string::npos)
            result.resize(blank);
    }
    int blanks = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (result[i] == u' ' && ++blanks == kSearchWordsMax) {
            result.resize(i);
            break;
        }
    }
    if (slashesToBlanks)
        std::replace(result.begin(), result.end(), u'/', u' ');
    return result;
}
