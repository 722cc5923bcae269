#pragma once
// Splits a UTF-16 or 8-bit text into tokens at delimiter characters. With the quotes-group flag,
// delimiters between double quotes do not split (the quotes stay in the token); in 8-bit engine
// text (encoding 1) a backslash and the character after it are taken together. The texts are
// borrowed: they must outlive the tokenizer's use of them.

#include "platform/base/WinTypes.h"

#include <string>

class CKvTokenizer {
public:
    static constexpr char16_t kDefaultDelimiters[] = u" ,;";

    CKvTokenizer() = default;

    // Starts on a UTF-16 text; nullptr delimiters give the default set.
    void Init(const WCHAR* text, const WCHAR* delimiters);
    // Start again on a new text (the delimiters stay); both token buffers are freed.
    void SetTextWide(const WCHAR* text);
    void SetTextNarrow(const char* text);
    void SetDelimitersNarrow(const char* delimiters);
    void SetQuotesGroup(bool group) { m_quotesGroup = group; }
    void SetKeepDelimiter(bool keep) { m_keepDelimiter = keep; }
    void SetEncoding(INT encoding) { m_encoding = encoding; }

    // The next token: without a buffer in the tokenizer's own buffer; with a buffer of *size
    // units, copied and terminated, or nullptr with *size set to the units needed when it does not
    // fit. The position moves past the token either way. nullptr without a text or at its end.
    const WCHAR* NextTokenWide(WCHAR* buffer, INT* size);
    const char* NextTokenNarrow(char* buffer, INT* size);
    // 1 + the delimiters outside quotes from the position to the end.
    INT CountTokens() const;

private:
    template <typename Char>
    bool NextRange(const Char* text, std::basic_string_view<Char> delimiters, std::size_t& begin,
        std::size_t& end);

    bool m_keepDelimiter = false;
    const WCHAR* m_wideText = nullptr;
    std::u16string m_wideDelimiters = kDefaultDelimiters;
    std::u16string m_wideToken;
    const char* m_narrowText = nullptr;
    std::string m_narrowDelimiters = " ,;";
    std::string m_narrowToken;
    std::size_t m_position = 0;
    std::size_t m_length = 0;
    INT m_encoding = 0;
    bool m_quotesGroup = false;
    bool m_insideQuotes = false;
    bool m_wide = true;
};
