/*
 * Reads GUIDs from their braced text and writes them back. Both readers share one parser and
 * differ only in the code they answer for bad text; the writer emits 38 characters and a NUL
 * itself.
 */
#include "platform/com/Guid.h"

#include "platform/base/GuidText.h"
#include "platform/base/WinError.h"

#include <cstring>
#include <string_view>

namespace {

bool ParseGuid(LPCOLESTR text, GUID& guid)
{
    // Cleared before any check, so a failed parse leaves zeros instead of the caller's old value.
    guid = GUID_NULL;
    if (!text)
        return false;
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    const std::u16string_view view(text);
    GuidFields fields;
    // The size test comes first, so front() and back() are not called on an empty view.
    if (view.size() != 38 || view.front() != u'{' || view.back() != u'}'
        || !ReadGuidText(view.substr(1, 36), fields))
        return false;
    guid.Data1 = fields.data1;
    guid.Data2 = fields.data2;
    guid.Data3 = fields.data3;
    std::memcpy(guid.Data4, fields.data4, sizeof guid.Data4);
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
        // Starts at the highest digit: four digits shift by 12, 8, 4 and 0, so 0xAB becomes 00AB.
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
