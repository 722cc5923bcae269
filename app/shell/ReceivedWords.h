#pragma once
// Words other programs send to the main window with WM_COPYDATA: the word message (dwData 0;
// byte 0 flags, bit 1 meaning byte 1 carries a parameter; then UTF-16 units, the sender's
// terminator counted among them) and the base program's 8-bit text message. The operations are
// CKvPdkApp's and CPdkApp's (app/shell/PdkApp.h); this header holds the checks of the data.

#include "platform/win/WinUserTypes.h"

#include <cstddef>
#include <optional>
#include <string>

// The most UTF-16 units (and 8-bit characters) a received word may have.
inline constexpr std::size_t kReceivedWordMax = 254;
// The word message's flag: byte 1 carries a parameter.
inline constexpr BYTE kCopyDataHasParameter = 2;
// The longest word the word finder takes from a received text.
inline constexpr std::size_t kReceivedFinderUnits = 128;

struct ReceivedWord {
    std::u16string text; // exactly the units sent, up to the first NUL
    BYTE parameter = 0; // a position below the text's length, else 0
};
// The word of a word message; none unless dwData is 0, the data is there and at least 4 bytes
// long, and 1..254 units follow the two bytes.
std::optional<ReceivedWord> ParseWordMessage(const COPYDATASTRUCT* data);

struct ReceivedText {
    int version = 0;
    std::string text; // the bytes before the terminator, blanks and controls trimmed
};
// The 8-bit text message; none when the data is missing or too short or holds no text.
std::optional<ReceivedText> ParseTextMessage(const COPYDATASTRUCT* data);
