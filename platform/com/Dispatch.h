#pragma once
// The dispatch helper: a server describes its automation members in one static table and the
// helper answers GetIDsOfNames and Invoke from it; a host or test calls members by name through
// `DispatchClient`.
//
// Server side. Every argument is checked and coerced before the member's code runs; the member
// reads its parameters by position in declaration order (not the reversed DISPPARAMS order):
//   VT_I2, VT_I4, VT_BOOL      by value, coerced from any of them or from decimal text
//   VT_BSTR                    text in, handed over as UTF-16 (std::u16string_view)
//   VT_BYREF | VT_I4           a long the caller owns, as std::int32_t* (never null)
//   VT_BYREF | VT_VARIANT      an out string: a checked view of the caller's buffer (OutText)
// Calls answer DISP_E_BADPARAMCOUNT for a wrong count, DISP_E_NONAMEDARGS for named arguments,
// DISP_E_MEMBERNOTFOUND for an unknown DISPID or a flag other than DISPATCH_METHOD (alone or with
// DISPATCH_PROPERTYGET), DISP_E_TYPEMISMATCH with `*argumentError` set to the argument's
// DISPPARAMS position for an argument that cannot be coerced. The result pointer may be null.

#include "platform/com/Automation.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The caller's out-string buffer: writes go into the BSTR the caller allocated, bounded by its
// SysStringLen, and never past it. A VARIANT that is not a non-null VT_BSTR has no buffer.
class OutText {
public:
    explicit OutText(VARIANT* target);
    bool HasBuffer() const { return m_buffer != nullptr; }
    // Units the buffer holds, its NUL not counted.
    std::size_t Capacity() const { return m_capacity; }
    // Copies as much of `text` as fits and terminates it (the NUL after the last unit copied, or
    // the BSTR's own NUL); answers the units copied (0 without a buffer).
    std::size_t Write(std::u16string_view text);

private:
    BSTR m_buffer = nullptr;
    std::size_t m_capacity = 0;
};

class DispatchCall;
// A member's code: `object` is what DispatchInvoke was given.
using DispatchThunk = HRESULT (*)(void* object, DispatchCall& call);

// Calls a member function of `Object` from a table row.
template <typename Object, HRESULT (Object::*Member)(DispatchCall&)>
HRESULT DispatchMethod(void* object, DispatchCall& call)
{
    return (static_cast<Object*>(object)->*Member)(call);
}

inline constexpr std::size_t kMaxDispatchParameters = 8;

struct DispatchMember {
    const char16_t* name;
    DISPID id;
    VARTYPE result; // VT_EMPTY: none
    // The parameter types in declaration order, ended by the first VT_EMPTY.
    VARTYPE parameters[kMaxDispatchParameters];
    DispatchThunk call;
};

// What a member's code sees: its checked parameters and its result.
class DispatchCall {
public:
    std::u16string_view Text(std::size_t index) const;
    std::int32_t Long(std::size_t index) const;
    std::int16_t Short(std::size_t index) const;
    bool Bool(std::size_t index) const;
    std::int32_t* LongRef(std::size_t index) const;
    OutText Out(std::size_t index) const;

    void ReturnLong(std::int32_t value);
    void ReturnShort(std::int16_t value);
    void ReturnBool(bool value);
    void ReturnText(std::u16string_view text);

private:
    friend HRESULT DispatchInvoke(std::span<const DispatchMember>, void*, DISPID, WORD,
        DISPPARAMS*, VARIANT*, UINT*);
    const DispatchMember* m_member = nullptr;
    std::vector<VARIANT> m_values; // coerced copies (by value) or the caller's variants (by ref)
    VARIANT* m_result = nullptr;
};

// GetIDsOfNames over a table: the first name matched ignoring ASCII case; every other slot
// (named-argument names) gets DISPID_UNKNOWN, and DISP_E_UNKNOWNNAME is answered then.
HRESULT DispatchGetIDsOfNames(
    std::span<const DispatchMember> table, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT DispatchInvoke(std::span<const DispatchMember> table, void* object, DISPID member,
    WORD flags, DISPPARAMS* parameters, VARIANT* result, UINT* argumentError);

// One argument of a client call; the client owns what it makes (a BSTR of text).
class DispatchArgument {
public:
    DispatchArgument(std::u16string_view text);
    DispatchArgument(const char16_t* text);
    DispatchArgument(std::int32_t value);
    DispatchArgument(std::int16_t value);
    DispatchArgument(bool value);
    // VT_BYREF | VT_I4 to the caller's long.
    static DispatchArgument LongRef(std::int32_t* value);
    // VT_BYREF | VT_VARIANT to the caller's variant (an out string's buffer).
    static DispatchArgument VariantRef(VARIANT* value);
    // Any variant as given (borrowed).
    static DispatchArgument Raw(const VARIANT& value);

    DispatchArgument(const DispatchArgument&) = delete;
    DispatchArgument& operator=(const DispatchArgument&) = delete;
    ~DispatchArgument();
    const VARIANT& Value() const { return m_value; }

private:
    DispatchArgument();
    explicit DispatchArgument(const VARIANT& borrowed) : m_value(borrowed) {}
    VARIANT m_value;
    bool m_owned = false;
};

// A variant holding a zero-filled BSTR of `length` units, for out-string parameters; the caller
// clears it with VariantClear.
VARIANT MakeOutBuffer(UINT length);

// Calls members of one IDispatch by name, caching their DISPIDs.
class DispatchClient {
public:
    explicit DispatchClient(IDispatch* target) : m_target(target) {}
    // DISPATCH_METHOD; the arguments in declaration order. `result` (may be null) receives the
    // result variant, cleared first.
    HRESULT Call(std::u16string_view name, std::initializer_list<DispatchArgument> arguments,
        VARIANT* result = nullptr, UINT* argumentError = nullptr);
    // The DISPID of a name (cached), or DISPID_UNKNOWN with the error in `error`.
    DISPID IdOf(std::u16string_view name, HRESULT* error = nullptr);

private:
    IDispatch* m_target; // borrowed
    std::map<std::u16string, DISPID> m_ids; // by lower-case name
};
