/*
 * Walks a borrowed text with one position that moves forward past a token at a time. Setting a
 * text fixes its width, and the token call of the other width then gives nullptr. Both token calls
 * go through the same range search, which marks begin and end without copying; the callers then
 * copy the range out. Delimiters, quote and encoding settings are read during the search, so a
 * change between tokens takes effect from the next one.
 */
#include "framework/base/CKvTokenizer.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextEncoding.h"

#include <cstring>
#include <string_view>

void CKvTokenizer::Init(const WCHAR* text, const WCHAR* delimiters)
{
    m_wideDelimiters = delimiters ? delimiters : kDefaultDelimiters;
    SetTextWide(text);
}

void CKvTokenizer::SetTextWide(const WCHAR* text)
{
    m_wideText = text;
    m_narrowText = nullptr;
    m_wide = true;
    m_position = 0;
    m_length = WideLength(text);
    m_insideQuotes = false;
    // Swapping with an empty string releases the storage, so a token pointer returned earlier
    // without a buffer is dead after this.
    std::u16string().swap(m_wideToken);
    std::string().swap(m_narrowToken);
}

void CKvTokenizer::SetTextNarrow(const char* text)
{
    m_narrowText = text;
    m_wideText = nullptr;
    m_wide = false;
    m_position = 0;
    m_length = text ? std::strlen(text) : 0;
    m_insideQuotes = false;
    std::u16string().swap(m_wideToken);
    std::string().swap(m_narrowToken);
}

void CKvTokenizer::SetDelimitersNarrow(const char* delimiters)
{
    m_narrowDelimiters = delimiters ? delimiters : " ,;";
}

template <typename Char>
bool CKvTokenizer::NextRange(
    const Char* text, std::basic_string_view<Char> delimiters, std::size_t& begin, std::size_t& end)
{
    if (!text)
        return false;
    // Leading delimiters are skipped, so a run of them gives no empty tokens: "a,,b" yields a and
    // b.
    while (m_position < m_length && delimiters.find(text[m_position]) != delimiters.npos)
        ++m_position;
    if (m_position >= m_length)
        return false;
    begin = m_position;
    m_insideQuotes = false;
    const bool escapes = sizeof(Char) == 1 && m_encoding == kEncodingEngine;
    std::size_t at = begin;
    while (at < m_length) {
        const Char unit = text[at];
        if (escapes && unit == Char('\\')) {
            at = at + 2 <= m_length ? at + 2 : m_length; // never past the end
            continue;
        }
        if (m_quotesGroup && unit == Char('"'))
            m_insideQuotes = !m_insideQuotes;
        else if (!m_insideQuotes && delimiters.find(unit) != delimiters.npos)
            break;
        ++at;
    }
    end = at;
    // The delimiter that ended the token is stepped over, or stays under the position when it is
    // to be kept; the next call skips it either way.
    m_position = at < m_length && !m_keepDelimiter ? at + 1 : at;
    return true;
}

const WCHAR* CKvTokenizer::NextTokenWide(WCHAR* buffer, INT* size)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!m_wide || !NextRange<WCHAR>(m_wideText, m_wideDelimiters, begin, end))
        return nullptr;
    const std::u16string_view token(m_wideText + begin, end - begin);
    if (!buffer) {
        m_wideToken.assign(token);
        return m_wideToken.c_str();
    }
    // The position has already moved, so after a token that does not fit the next call goes on
    // with the one behind it. For "ab" the buffer needs 3 units, terminator included.
    if (!size || *size <= 0 || token.size() + 1 > static_cast<std::size_t>(*size)) {
        if (size)
            *size = static_cast<INT>(token.size() + 1);
        return nullptr;
    }
    std::memcpy(buffer, token.data(), token.size() * sizeof(WCHAR));
    buffer[token.size()] = 0;
    return buffer;
}

const char* CKvTokenizer::NextTokenNarrow(char* buffer, INT* size)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    if (m_wide || !NextRange<char>(m_narrowText, m_narrowDelimiters, begin, end))
        return nullptr;
    const std::string_view token(m_narrowText + begin, end - begin);
    if (!buffer) {
        m_narrowToken.assign(token);
        return m_narrowToken.c_str();
    }
    if (!size || *size <= 0 || token.size() + 1 > static_cast<std::size_t>(*size)) {
        if (size)
            *size = static_cast<INT>(token.size() + 1);
        return nullptr;
    }
    std::memcpy(buffer, token.data(), token.size());
    buffer[token.size()] = 0;
    return buffer;
}

// Counts splits rather than tokens: "a,,b" gives 3 although two tokens come out, and an empty
// remainder gives 1.
INT CKvTokenizer::CountTokens() const
{
    INT count = 1;
    bool inside = false;
    for (std::size_t at = m_position; at < m_length; ++at) {
        // The byte goes through unsigned char so that values above 127 are not sign-extended in
        // the wider unit.
        const WCHAR unit = m_wide ? m_wideText[at] : static_cast<unsigned char>(m_narrowText[at]);
        if (!m_wide && m_encoding == kEncodingEngine && unit == u'\\') {
            ++at;
            continue;
        }
        if (m_quotesGroup && unit == u'"') {
            inside = !inside;
            continue;
        }
        const bool delimiter = m_wide
            ? m_wideDelimiters.find(unit) != m_wideDelimiters.npos
            : m_narrowDelimiters.find(static_cast<char>(unit)) != m_narrowDelimiters.npos;
        if (delimiter && !inside)
            ++count;
    }
    return count;
}
