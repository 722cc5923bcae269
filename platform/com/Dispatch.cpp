/*
 * Implements late-bound calls over a table of members, for both the called object and its caller.
 * On the object's side, DispatchGetIDsOfNames turns a name into an id, and DispatchInvoke finds
 * the member, converts the arguments to its declared types and passes them on in a DispatchCall.
 * The member reads its arguments and sets its result through that call, and fills text buffers of
 * the caller through OutText. On the caller's side, DispatchClient looks up and remembers ids,
 * then passes DispatchArgument values to Invoke in reversed order.
 */
#include "platform/com/Dispatch.h"

#include <algorithm>
#include <cstring>

namespace {

char16_t LowerAscii(char16_t c)
{
    // Only A to Z are folded; other letters, accented ones included, must match exactly.
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from
    // `b` as `a` has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
            [](char16_t x, char16_t y) { return LowerAscii(x) == LowerAscii(y); });
}

std::u16string LowerCopy(std::u16string_view text)
{
    std::u16string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

std::size_t ParameterCount(const DispatchMember& member)
{
    std::size_t count = 0;
    // VT_EMPTY ends the list, but a member using all kMaxDispatchParameters places has no such
    // end, so the limit is tested before the element is read.
    while (count < kMaxDispatchParameters && member.parameters[count] != VT_EMPTY)
        ++count;
    return count;
}

// Checks and prepares one argument for a parameter of `type`: by-value types are coerced into a
// copy the call owns; by-reference types keep the caller's storage.
HRESULT PrepareArgument(VARTYPE type, VARIANT& argument, VARIANT& value)
{
    VariantInit(&value);
    if (type == (VT_BYREF | VT_VARIANT)) {
        value.vt = VT_BYREF | VT_VARIANT;
        value.pvarVal = &argument; // OutText looks through a by-reference variant itself
        return S_OK;
    }
    if (type == (VT_BYREF | VT_I4)) {
        VARIANT* target = &argument;
        if (argument.vt == (VT_BYREF | VT_VARIANT) && argument.pvarVal)
            target = argument.pvarVal; // script hosts pass their variables this way
        // Only the pointer is copied, so the member writes straight into the caller's long.
        if (target->vt == (VT_BYREF | VT_I4) && target->plVal) {
            value = *target;
            return S_OK;
        }
        // Only a variable reached through a VARIANT reference may be converted in place. A plain
        // value passed directly has no variable to write back to and is a type mismatch.
        if (target != &argument && (target->vt & VT_BYREF) == 0) {
            // The caller's own variable: it becomes a long in place, then is passed by reference.
            if (target->vt != VT_I4 && FAILED(VariantChangeType(target, target, 0, VT_I4))) {
                // A variable never given a value starts as 0 should its conversion fail. One
                // holding a short 5 has become a long 5 by now, and text that is no number is
                // refused.
                if (target->vt != VT_EMPTY)
                    return DISP_E_TYPEMISMATCH;
                target->vt = VT_I4;
                target->lVal = 0;
            }
            value.vt = VT_BYREF | VT_I4;
            value.plVal = &target->lVal;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    // Converts into `value`, so the caller's argument keeps its type and content.
    const HRESULT result = VariantChangeType(&value, &argument, 0, type);
    if (FAILED(result))
        return result == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    return S_OK;
}

} // namespace

OutText::OutText(VARIANT* target)
{
    // Looks through one level of reference, so a buffer may come directly or in a script variable.
    // Anything that is not a BSTR leaves the object without a buffer, and Write then returns 0.
    if (target && target->vt == (VT_BYREF | VT_VARIANT))
        target = target->pvarVal;
    if (!target)
        return;
    BSTR buffer = nullptr;
    if (target->vt == VT_BSTR)
        buffer = target->bstrVal;
    else if (target->vt == (VT_BYREF | VT_BSTR) && target->pbstrVal)
        buffer = *target->pbstrVal;
    if (!buffer)
        return;
    m_buffer = buffer;
    // The length of the caller's string is the capacity: the caller sizes the buffer by allocating
    // that many characters.
    m_capacity = SysStringLen(buffer);
}

std::size_t OutText::Write(std::u16string_view text)
{
    if (!m_buffer)
        return 0;
    // Longer text is cut. With a capacity of 4, "abcdef" stores "abcd" and a NUL at index 4; "ab"
    // puts the NUL at index 2, while the length stated by the BSTR remains 4.
    const std::size_t count = std::min(text.size(), m_capacity);
    std::copy_n(text.begin(), count, m_buffer);
    m_buffer[count] = 0; // at most the BSTR's own NUL at m_capacity
    return count;
}

std::u16string_view DispatchCall::Text(std::size_t index) const
{
    const VARIANT& value = m_values.at(index);
    if (value.vt != VT_BSTR || !value.bstrVal)
        return {};
    // The view points into a BSTR owned by the call, so it is valid only until DispatchInvoke
    // clears the arguments. Its length comes from the prefix, so NULs inside the text are kept.
    return {value.bstrVal, SysStringLen(value.bstrVal)};
}

std::int32_t DispatchCall::Long(std::size_t index) const
{
    const VARIANT& value = m_values.at(index);
    // A value of another type reads as 0 and is not converted; the conversion took place in
    // PrepareArgument.
    return value.vt == VT_I4 ? value.lVal : 0;
}

std::int16_t DispatchCall::Short(std::size_t index) const
{
    const VARIANT& value = m_values.at(index);
    return value.vt == VT_I2 ? value.iVal : 0;
}

bool DispatchCall::Bool(std::size_t index) const
{
    const VARIANT& value = m_values.at(index);
    return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}

std::int32_t* DispatchCall::LongRef(std::size_t index) const
{
    const VARIANT& value = m_values.at(index);
    static std::int32_t unused = 0; // never reached: the table typed the parameter
    return value.vt == (VT_BYREF | VT_I4) ? value.plVal : &unused;
}

OutText DispatchCall::Out(std::size_t index) const
{
    const VARIANT& value = m_values.at(index);
    // PrepareArgument stored the address of the caller's argument here, so OutText gets that
    // argument and finds the buffer in it.
    return OutText(value.vt == (VT_BYREF | VT_VARIANT) ? value.pvarVal : nullptr);
}

void DispatchCall::ReturnLong(std::int32_t value)
{
    // A caller may pass no result variant; the value is then dropped.
    if (!m_result)
        return;
    // Clearing first frees text set by an earlier Return call, so a member may set its result more
    // than once and the last one stands.
    VariantClear(m_result);
    m_result->vt = VT_I4;
    m_result->lVal = value;
}

void DispatchCall::ReturnShort(std::int16_t value)
{
    if (!m_result)
        return;
    VariantClear(m_result);
    m_result->vt = VT_I2;
    m_result->iVal = value;
}

void DispatchCall::ReturnBool(bool value)
{
    if (!m_result)
        return;
    VariantClear(m_result);
    m_result->vt = VT_BOOL;
    m_result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void DispatchCall::ReturnText(std::u16string_view text)
{
    if (!m_result)
        return;
    VariantClear(m_result);
    m_result->vt = VT_BSTR;
    // The new string belongs to the result, so the caller frees it by clearing that variant.
    m_result->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
}

HRESULT DispatchGetIDsOfNames(
    std::span<const DispatchMember> table, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Filled before any lookup, so every id is defined even when the call fails.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    if (!names[0])
        return DISP_E_UNKNOWNNAME;
    for (const DispatchMember& member : table) {
        if (SameNameIgnoringCase(names[0], member.name)) {
            // The member's id is given even when more names follow: for two names ids[0] is set,
            // ids[1] stays DISPID_UNKNOWN and the answer is DISP_E_UNKNOWNNAME.
            ids[0] = member.id;
            // Our members take no named arguments: their names are unknown.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchInvoke(std::span<const DispatchMember> table, void* object, DISPID id, WORD flags,
    DISPPARAMS* parameters, VARIANT* result, UINT* argumentError)
{
    const auto found = std::find_if(
        table.begin(), table.end(), [id](const DispatchMember& member) { return member.id == id; });
    if (found == table.end())
        return DISP_E_MEMBERNOTFOUND;
    // The method flag is required and property-get may accompany it, as DispatchClient::Call sends
    // both. Property-get alone, or any put flag, finds no member.
    if ((flags & DISPATCH_METHOD) == 0 || (flags & ~(DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0)
        return DISP_E_MEMBERNOTFOUND;
    // Stands in for a missing parameter block, so the checks below need no null test and a member
    // without parameters can still be called.
    static DISPPARAMS none {nullptr, nullptr, 0, 0};
    if (!parameters)
        parameters = &none;
    if (parameters->cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    const std::size_t count = ParameterCount(*found);
    // The count must match exactly: parameters are neither optional nor defaulted.
    if (parameters->cArgs != count)
        return DISP_E_BADPARAMCOUNT;
    if (count != 0 && !parameters->rgvarg)
        return E_INVALIDARG;

    DispatchCall call;
    call.m_member = &*found;
    call.m_values.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        // With three parameters, index 0 is read from position 2 and index 2 from position 0. The
        // position in the caller's array, not the index, is reported through argumentError.
        const UINT position = UINT(count - 1 - index); // DISPPARAMS holds them reversed
        const HRESULT prepared = PrepareArgument(
            found->parameters[index], parameters->rgvarg[position], call.m_values[index]);
        if (FAILED(prepared)) {
            if (argumentError)
                *argumentError = position;
            // Arguments not reached yet are still empty from resize, so clearing the whole list
            // frees just the copies made so far.
            for (VARIANT& value : call.m_values)
                VariantClear(&value);
            return DISP_E_TYPEMISMATCH;
        }
    }
    // Initialised without being cleared, so old content would not be freed here;
    // DispatchClient::Call clears its result beforehand. The refusals above leave the result
    // untouched.
    if (result)
        VariantInit(result);
    call.m_result = result;
    const HRESULT answer = found->call(object, call);
    for (VARIANT& value : call.m_values)
        VariantClear(&value); // by-reference values are left to their owners
    return answer;
}

DispatchArgument::DispatchArgument()
{
    VariantInit(&m_value);
}

DispatchArgument::DispatchArgument(std::u16string_view text) : DispatchArgument()
{
    m_value.vt = VT_BSTR;
    m_value.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    // Marks the string for the destructor to free; the number constructors allocate nothing.
    m_owned = true;
}

// Without this overload a character pointer would choose the bool constructor, as a built-in
// conversion ranks before one to string_view. Null becomes empty text.
DispatchArgument::DispatchArgument(const char16_t* text)
    : DispatchArgument(std::u16string_view(text ? text : u""))
{
}

DispatchArgument::DispatchArgument(std::int32_t value) : DispatchArgument()
{
    m_value.vt = VT_I4;
    m_value.lVal = value;
}

DispatchArgument::DispatchArgument(std::int16_t value) : DispatchArgument()
{
    m_value.vt = VT_I2;
    m_value.iVal = value;
}

DispatchArgument::DispatchArgument(bool value) : DispatchArgument()
{
    m_value.vt = VT_BOOL;
    m_value.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Holds only the address, so the variable must live until the call returns; the member writes its
// answer there.
DispatchArgument DispatchArgument::LongRef(std::int32_t* value)
{
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = value;
    return DispatchArgument(reference);
}

DispatchArgument DispatchArgument::VariantRef(VARIANT* value)
{
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = value;
    return DispatchArgument(reference);
}

DispatchArgument DispatchArgument::Raw(const VARIANT& value)
{
    return DispatchArgument(value);
}

DispatchArgument::~DispatchArgument()
{
    if (m_owned)
        VariantClear(&m_value);
}

VARIANT MakeOutBuffer(UINT length)
{
    VARIANT buffer;
    VariantInit(&buffer);
    buffer.vt = VT_BSTR;
    // A null source gives zero-filled text: a length of 256 makes 512 zero bytes and a capacity of
    // 256 in OutText. The caller clears the variant. If the allocation fails bstrVal is null and
    // OutText finds no buffer.
    buffer.bstrVal = SysAllocStringLen(nullptr, length);
    return buffer;
}

DISPID DispatchClient::IdOf(std::u16string_view name, HRESULT* error)
{
    // Lower-cased so that spellings differing only in ASCII case share one cache entry, matching
    // how DispatchGetIDsOfNames compares.
    const std::u16string key = LowerCopy(name);
    if (const auto cached = m_ids.find(key); cached != m_ids.end()) {
        if (error)
            *error = S_OK;
        return cached->second;
    }
    // GetIDsOfNames wants a writable, NUL-terminated string, and the view may be neither; the
    // target gets the name as the caller spelled it.
    std::u16string text(name);
    LPOLESTR names[1] = {text.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT result = m_target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (error)
        *error = result;
    // Failures are not remembered, so an unknown name is asked for again next time.
    if (FAILED(result))
        return DISPID_UNKNOWN;
    m_ids.emplace(key, id);
    return id;
}

HRESULT DispatchClient::Call(std::u16string_view name,
    std::initializer_list<DispatchArgument> arguments, VARIANT* result, UINT* argumentError)
{
    HRESULT error = S_OK;
    const DISPID id = IdOf(name, &error);
    if (FAILED(error))
        return error;
    std::vector<VARIANT> reversed;
    reversed.reserve(arguments.size());
    // Call(name, {a, b}) sends {b, a}, the order DispatchInvoke undoes. These are shallow copies:
    // the DispatchArgument objects keep ownership and outlive Invoke, so nothing is cleared here.
    for (auto argument = std::rbegin(arguments); argument != std::rend(arguments); ++argument)
        reversed.push_back(argument->Value());
    DISPPARAMS parameters {reversed.data(), nullptr, UINT(reversed.size()), 0};
    // The result must be an initialised variant, since its old content is freed before Invoke may
    // overwrite it.
    if (result)
        VariantClear(result);
    return m_target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
        DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parameters, result, nullptr, argumentError);
}
