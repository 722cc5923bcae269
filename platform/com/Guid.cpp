#include "platform/com/Guid.h"

#include "platform/base/WinError.h"

#include <string_view>

namespace {

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `at`; false when one is not a digit.
bool ReadHex(std::u16string_view text, std::size_t at, int digits, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexValue(text[at + std::size_t(i)]);
        if (digit < 0)
            return false;
        value = (value << 4) | std::uint32_t(digit);
    }
    return true;
}

bool ParseGuid(LPCOLESTR text, GUID& guid)
{
    guid = GUID_NULL;
    if (!text)
        return false;
    const std::u16string_view view(text);
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (view.size() != 38 || view[0] != u'{' || view[37] != u'}' || view[9] != u'-'
        || view[14] != u'-' || view[19] != u'-' || view[24] != u'-')
        return false;
    std::uint32_t value = 0;
    GUID parsed {};
    if (!ReadHex(view, 1, 8, value))
        return false;
    parsed.Data1 = value;
    if (!ReadHex(view, 10, 4, value))
        return false;
    parsed.Data2 = std::uint16_t(value);
    if (!ReadHex(view, 15, 4, value))
        return false;
    parsed.Data3 = std::uint16_t(value);
    constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(view, kByteAt[i], 2, value))
            return false;
        parsed.Data4[i] = std::uint8_t(value);
    }
    guid = parsed;
    return true;
}

} // namespace

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    return ParseGuid(text, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid)
{
    if (!iid)
        return E_INVALIDARG;
    return ParseGuid(text, *iid) ? S_OK : E_INVALIDARG;
}

int StringFromGUID2(REFGUID guid, LPOLESTR text, int size)
{
    constexpr int kLength = 39;
    if (!text || size < kLength)
        return 0;
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    int at = 0;
    const auto put = [&](std::uint32_t value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            text[at++] = kDigits[(value >> shift) & 0xF];
    };
    text[at++] = u'{';
    put(guid.Data1, 8);
    text[at++] = u'-';
    put(guid.Data2, 4);
    text[at++] = u'-';
    put(guid.Data3, 4);
    text[at++] = u'-';
    put(guid.Data4[0], 2);
    put(guid.Data4[1], 2);
    text[at++] = u'-';
    for (int i = 2; i < 8; ++i)
        put(guid.Data4[i], 2);
    text[at++] = u'}';
    text[at] = 0;
    return kLength;
}
