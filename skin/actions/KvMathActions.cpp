/*
 * Integer arithmetic for skin scripts. A handler reads its operands by name from the script's
 * parameters, computes in a wider or unsigned type where 32 signed bits could overflow, and
 * returns the result as a new text. Absent operands count as 0. The table at the end binds script
 * names to handlers, and RegisterMathActions passes it to RegisterRows.
 */
#include "skin/actions/KvMathActions.h"

#include "platform/base/Random.h"
#include "skin/actions/KvActionFrame.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using namespace kvactions;

// Dividing by this maps the highest random number to exactly 1, so "max" itself can come up; it
// must match the clamp in MathRand.
constexpr double kRandomTop = 32767.0;

// The low 32 bits of a 64-bit result, as a signed number.
WCHAR* Wrapped(std::int64_t value)
{
    return NewNumber(std::int32_t(std::uint32_t(std::uint64_t(value))));
}

// Widened to 64 bits so that a sum or difference of two operands cannot overflow before Wrapped
// cuts it: 2147483647 + 1 becomes -2147483648.
std::int64_t Oper(Params* params, const WCHAR* name, void* context)
{
    return Int(0, params, name, context);
}

WCHAR* MathPlus(Params* params, void* context)
{
    // A statement of its own makes sure oper1 is evaluated before oper2; within one expression C++
    // leaves the order open.
    const std::int64_t a = Oper(params, u"oper1", context);
    return Wrapped(a + Oper(params, u"oper2", context));
}

WCHAR* MathMinus(Params* params, void* context)
{
    const std::int64_t a = Oper(params, u"oper1", context);
    return Wrapped(a - Oper(params, u"oper2", context));
}

WCHAR* MathMin(Params* params, void* context)
{
    const std::int64_t a = Oper(params, u"oper1", context);
    return Wrapped(std::min(a, Oper(params, u"oper2", context)));
}

WCHAR* MathMax(Params* params, void* context)
{
    const std::int64_t a = Oper(params, u"oper1", context);
    return Wrapped(std::max(a, Oper(params, u"oper2", context)));
}

WCHAR* MathEq(Params* params, void* context)
{
    const std::int64_t a = Oper(params, u"oper1", context);
    return NewText(a == Oper(params, u"oper2", context) ? u"true" : u"false");
}

WCHAR* MathRand(Params* params, void* context)
{
    const double low = Int(0, params, u"min", context);
    const double high = Int(0, params, u"max", context);
    const double r = std::clamp(NextRandom(), 0, 32767);
    // In floating point: a range of the whole 32 bits neither overflows nor leaves it.
    const double value = low + double(std::int64_t((r / kRandomTop) * (high - low)));
    // With min 1, max 6 and r = 20000, 0.61 * 5 is cut to 3 and the value is 4. Since max may lie
    // below min, the bounds are sorted: std::clamp needs them in order.
    return NewNumber(std::int64_t(std::clamp(value, std::min(low, high), std::max(low, high))));
}

// The operands "oper1", "oper2", ... up to the first absent one.
template <bool kOr>
WCHAR* Bitwise(Params* params, void* context)
{
    std::uint32_t result = 0;
    for (int i = 1;; ++i) {
        const std::string name8 = "oper" + std::to_string(i);
        const std::u16string name(name8.begin(), name8.end());
        const KvWideText text = EvaluateActionParam(params, name.c_str(), context);
        if (!text)
            break;
        const std::uint32_t value = std::uint32_t(Int(0, params, name.c_str(), context));
        // The first operand seeds the result, because an AND that began with 0 would stay 0. With
        // no operand at all the answer is 0.
        result = i == 1 ? value : kOr ? (result | value) : (result & value);
    }
    return NewNumber(std::int32_t(result));
}

WCHAR* MathLShift(Params* params, void* context)
{
    const std::uint32_t value = std::uint32_t(Int(0, params, u"oper1", context));
    // Kept to 0..31, since C++ leaves shifts by 32 or more undefined: a count of 33 shifts by 1.
    const std::uint32_t count = std::uint32_t(Int(0, params, u"oper2", context)) & 31u;
    return NewNumber(std::int32_t(value << count));
}

WCHAR* MathRShift(Params* params, void* context)
{
    const std::uint32_t value = std::uint32_t(Int(0, params, u"oper1", context));
    const std::uint32_t count = std::uint32_t(Int(0, params, u"oper2", context)) & 31u;
    std::uint32_t shifted = value >> count;
    // -8 shifted by 1 is 0x7FFFFFFC after the unsigned shift; the mask adds 0x80000000, which
    // gives -4.
    if ((value & 0x80000000u) && count > 0)
        shifted |= ~(0xFFFFFFFFu >> count); // the sign bit copied in
    return NewNumber(std::int32_t(shifted));
}

WCHAR* MathIf(Params* params, void* context)
{
    const bool condition = Bool(false, params, u"condition", context);
    const INT first = Int(0, params, u"value1", context);
    const INT second = Int(0, params, u"value2", context);
    return NewNumber(condition ? first : second);
}

constexpr ActionRow kMathRows[] = {
    {u"MathPlus", MathPlus, u"oper1 oper2"},
    {u"MathMinus", MathMinus, u"oper1 oper2"},
    {u"MathMin", MathMin, u"oper1 oper2"},
    {u"MathMax", MathMax, u"oper1 oper2"},
    {u"MathEq", MathEq, u"oper1 oper2"},
    {u"MathRand", MathRand, u"min max"},
    {u"MathBitwiseOR", Bitwise<true>, u"oper*"},
    {u"MathBitwiseAND", Bitwise<false>, u"oper*"},
    {u"MathBitwiseLShift", MathLShift, u"oper1 oper2"},
    {u"MathBitwiseRShift", MathRShift, u"oper1 oper2"},
    {u"MathIf", MathIf, u"condition value1 value2"},
};

} // namespace

void RegisterMathActions(CKvAppSI& script)
{
    RegisterRows(script, kMathRows);
}
