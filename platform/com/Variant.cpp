// Variants: initialising, clearing, copying and the coercions between the four value types the
// automation members use.

#include "platform/com/Automation.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>

namespace {

// Compares the whole type, flags included, so a by-reference interface does not match and its
// count is left alone by VariantCopy and VariantClear.
bool IsInterface(VARTYPE type)
{
    return type == VT_UNKNOWN || type == VT_DISPATCH;
}

// The value a variant holds, read through one level of reference.
struct Scalar {
    // `type` tells which field counts: `text` for VT_BSTR, where `number` stays 0, and `number`
    // for the rest. The text still belongs to the source, so it must be used before the source is
    // cleared.
    VARTYPE type = VT_EMPTY;
    std::int64_t number = 0;
    BSTR text = nullptr; // borrowed
};

HRESULT ReadScalar(const VARIANT& source, Scalar& scalar)
{
    if ((source.vt & VT_ARRAY) != 0)
        return DISP_E_BADVARTYPE;
    const bool byReference = (source.vt & VT_BYREF) != 0;
    const VARTYPE type = source.vt & VT_TYPEMASK;
    // The pointer members share storage with `byref`, so this one check covers every dereference
    // below.
    if (byReference && !source.byref)
        return E_INVALIDARG;
    scalar.type = type;
    switch (type) {
    case VT_EMPTY:
        // An empty variant reads as 0 and so becomes "0", 0 or False. By reference there is no
        // value to point at, so that form is refused.
        scalar.number = 0;
        return byReference ? DISP_E_BADVARTYPE : S_OK;
    case VT_I2:
        scalar.number = byReference ? *source.piVal : source.iVal;
        return S_OK;
    case VT_I4:
        scalar.number = byReference ? *source.plVal : source.lVal;
        return S_OK;
    case VT_BOOL:
        // Any nonzero Boolean becomes -1, so a stored 1 converts to the number -1 just as
        // VARIANT_TRUE does.
        scalar.number = (byReference ? *source.pboolVal : source.boolVal) != 0 ? -1 : 0;
        return S_OK;
    case VT_BSTR:
        scalar.text = byReference ? *source.pbstrVal : source.bstrVal;
        return S_OK;
    case VT_VARIANT:
        // VT_VARIANT is legal only as a reference, and the variant behind it must hold its value
        // directly. That limits the recursion to one more call, even for a variant that points at
        // itself.
        if (!byReference || (source.pvarVal->vt & VT_BYREF) != 0)
            return DISP_E_BADVARTYPE;
        return ReadScalar(*source.pvarVal, scalar);
    default:
        return DISP_E_BADVARTYPE;
    }
}

// `word` must be given in lower case, since only `text` is folded, and only its letters A to Z.
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Decimal text, blanks around allowed; none for anything else. Large values are kept as they
// are read (the range check comes after).
std::optional<std::int64_t> ParseDecimal(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    // Twenty characters hold the longest 64-bit value, a minus sign and 19 digits. Longer text
    // counts as no number at all, even if it is only padded with zeros.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::string narrow;
    for (const char16_t c : text) {
        // Without this test the cast below could turn a foreign character into a digit: U+0131
        // would be cut to 0x31, which is '1'.
        if (c > 0x7F)
            return std::nullopt;
        narrow += char(c);
    }
    std::int64_t value = 0;
    const char* first = narrow.data();
    // from_chars takes a minus sign but no plus, so the plus is skipped here. A lone "+" then
    // leaves nothing to parse and is refused.
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, narrow.data() + narrow.size(), value);
    // For VT_I2 and VT_I4 this leads to DISP_E_OVERFLOW instead of a type mismatch; for VT_BOOL it
    // is simply nonzero, so true.
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<std::int64_t>::max(); // overflows every target
    // Parsing must reach the end of the text, so "12.5" and "3abc" are refused, not cut to 12 and
    // 3.
    if (error != std::errc() || end != narrow.data() + narrow.size())
        return std::nullopt;
    return value;
}

} // namespace

// Overwrites without freeing, so it suits fresh memory; a variant that already owns a string or an
// object needs VariantClear.
void VariantInit(VARIANTARG* variant)
{
    if (!variant)
        return;
    variant->vt = VT_EMPTY;
    variant->wReserved1 = variant->wReserved2 = variant->wReserved3 = 0;
    variant->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* variant)
{
    if (!variant)
        return E_INVALIDARG;
    // A by-reference variant points at a value owned elsewhere, so nothing is freed for it.
    if ((variant->vt & (VT_BYREF | VT_ARRAY)) == 0) {
        if (variant->vt == VT_BSTR)
            SysFreeString(variant->bstrVal);
        else if (IsInterface(variant->vt) && variant->punkVal)
            variant->punkVal->Release();
    }
    // Leaves VT_EMPTY behind, so clearing the same variant twice does not free twice.
    VariantInit(variant);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if ((source->vt & VT_ARRAY) != 0)
        return DISP_E_BADVARTYPE;
    if (destination == source)
        return S_OK;
    // This plain copy is enough for numbers and for references, which go on pointing at the same
    // target. Owned strings and interfaces get their own copy or count below.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        // Copies by stored length, so null characters inside the string survive. If it fails, the
        // destination has not been touched yet.
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if (IsInterface(source->vt) && source->punkVal) {
        // Counted before the destination is cleared: if both hold the same object, releasing first
        // could destroy it.
        source->punkVal->AddRef();
    }
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

// Builds the new value in a local and replaces the destination last, so each failure return leaves
// it as it was. The flags argument is ignored. Source and destination may be the same variant.
HRESULT VariantChangeType(VARIANTARG* destination, const VARIANTARG* source, USHORT, VARTYPE type)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if ((type & (VT_ARRAY | VT_BYREF)) != 0)
        return DISP_E_BADVARTYPE;
    if (type != VT_I2 && type != VT_I4 && type != VT_BOOL && type != VT_BSTR)
        return DISP_E_BADVARTYPE;
    Scalar scalar;
    if (const HRESULT read = ReadScalar(*source, scalar); FAILED(read))
        return read;
    VARIANT result;
    VariantInit(&result);
    result.vt = type;
    if (type == VT_BSTR) {
        if (scalar.type == VT_BSTR) {
            result.bstrVal = SysAllocStringLen(scalar.text, SysStringLen(scalar.text));
        } else if (scalar.type == VT_BOOL) {
            result.bstrVal = SysAllocString(scalar.number != 0 ? u"True" : u"False");
        } else {
            const std::string digits = std::to_string(scalar.number);
            const std::u16string wide(digits.begin(), digits.end());
            result.bstrVal = SysAllocString(wide.c_str());
        }
        if (!result.bstrVal)
            return E_OUTOFMEMORY;
    } else {
        std::int64_t number = scalar.number;
        if (scalar.type == VT_BSTR) {
            // A null BSTR is a valid empty string, but the view needs a real pointer. Empty text
            // then fails as a type mismatch for each numeric or Boolean target.
            const std::u16string_view text(scalar.text ? scalar.text : u"", SysStringLen(scalar.text));
            // The words count only for a Boolean target, so "true" to VT_I4 is a mismatch. They
            // are compared untrimmed: " 1 " converts to true, " true" does not.
            if (type == VT_BOOL && EqualsIgnoringCase(text, u"true")) {
                number = -1;
            } else if (type == VT_BOOL && EqualsIgnoringCase(text, u"false")) {
                number = 0;
            } else {
                const std::optional<std::int64_t> parsed = ParseDecimal(text);
                if (!parsed)
                    return DISP_E_TYPEMISMATCH;
                number = *parsed;
            }
        }
        switch (type) {
        case VT_I2:
            // Checked before the narrowing cast: "40000" overflows VT_I2, whose maximum is 32767,
            // but fits VT_I4.
            if (number < std::numeric_limits<SHORT>::min() || number > std::numeric_limits<SHORT>::max())
                return DISP_E_OVERFLOW;
            result.iVal = SHORT(number);
            break;
        case VT_I4:
            if (number < std::numeric_limits<LONG>::min() || number > std::numeric_limits<LONG>::max())
                return DISP_E_OVERFLOW;
            result.lVal = LONG(number);
            break;
        // Only VT_BOOL gets here, as the other targets are handled above or refused at the start.
        // Any nonzero number, such as 2, gives VARIANT_TRUE.
        default:
            result.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        }
    }
    VariantClear(destination); // also in place: the old value is read already
    *destination = result;
    return S_OK;
}
