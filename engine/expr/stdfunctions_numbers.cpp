// Standard functions on numbers: conversions, rounding, number patterns,
// Chinese numerals and money writing, and the lazy choice IF/IIF.
#include "expr/stdfunctions_detail.h"

#include "expr/chinesenumerals.h"
#include "expr/numberformat.h"

#include <cmath>
#include <limits>

namespace stdfunctions {

namespace {

using values::VariantError;

// [[noreturn]] lets callers skip a return after the call. The error is a conversion error quoting
// the offending text.
[[noreturn]] void notA(const std::string& text, const char* what)
{
    throw VariantError(VariantError::Kind::Conversion, "'" + text + "' is not a valid " + what + " value");
}

Variant strToFloat(Call& call)
{
    Variant v = call.value(1);
    // Empty, Null and '' give 0 rather than an error; any other text must parse as a float.
    if (isEmptyText(v))
        return Variant(0);
    std::string text = v.toString();
    std::optional<double> number = values::parseFloat(text);
    if (!number)
        notA(text, "floating point");
    return Variant(*number);
}

Variant strToInt(Call& call)
{
    Variant v = call.value(1);
    if (isEmptyText(v))
        return Variant(0);
    std::string text = v.toString();
    std::optional<std::int64_t> number = values::parseInteger(text);
    // The text is parsed as 64-bit and then range-checked, so "3000000000" parses but is still
    // rejected as an integer.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        notA(text, "integer");
    return Variant(static_cast<int>(*number));
}

double ksRound(double x, int decimals)
{
    // Zero decimals use std::nearbyint, which follows the current rounding mode (ties to even by
    // default, so 2.5 gives 2). Other counts go through numberformat::roundHalfAway.
    if (decimals == 0)
        return std::nearbyint(x);
    return numberformat::roundHalfAway(x, decimals);
}

Variant currToBigNum(Call& call)
{
    Variant v = call.value(1);
    // An empty argument becomes the zero Currency; the amount is passed on as its scaled integer.
    values::Currency amount = isEmptyText(v) ? values::Currency{} : v.toCurrency();
    return Variant(chinese::currencyToBig(amount.scaled));
}

Variant cNumber(Call& call)
{
    std::string text = call.textOrEmpty(1);
    std::optional<double> number = values::parseFloat(text);
    if (!number)
        notA(text, "floating point");
    return Variant(chinese::numberToChinese(*number));
}

Variant choose(Call& call)
{
    Variant condition = call.value(1);
    // Only the chosen branch is evaluated, so the side effects or errors of the other branch never
    // happen. A Null condition picks the third argument.
    bool chosen = !condition.isNull() && condition.toBool();
    return call.value(chosen ? 2 : 3);
}

Variant greaterOrLess(Call& call, values::VarCompare replaceWhen)
{
    Variant a = call.value(1);
    Variant b = call.value(2);
    // Both arguments are evaluated. b replaces a only when the comparison holds, so for equal
    // values the first is returned.
    return values::compare(replaceWhen, b, a) ? b : a;
}

} // namespace

std::optional<Variant> callNumberFunction(int number, Call& call)
{
    using L = TKSStdFunctionLibrary;
    switch (number) {
    case L::fnStrToFloat:
        return strToFloat(call);
    case L::fnStrToInt:
        return strToInt(call);
    case L::fnSingNumToBig: {
        double x = call.valueOrZero(1).toDouble();
        return Variant(chinese::singleDigitToBig(x, call.value(2).toInteger()));
    }
    case L::fnSmallToBig:
        return Variant(chinese::digitsToBig(call.textOrEmpty(1)));
    case L::fnCurrToBigNum:
        return currToBigNum(call);
    case L::fnCNumber:
        return cNumber(call);
    case L::fnKSRound: {
        double x = call.valueOrZero(1).toDouble();
        return Variant(ksRound(x, call.value(2).toInteger()));
    }
    case L::fnAbs:
        return Variant(std::fabs(call.valueOrZero(1).toDouble()));
    case L::fnFormatFloat: {
        std::string pattern = call.textOrEmpty(1);
        return Variant(numberformat::formatNumber(pattern, call.valueOrZero(2).toDouble()));
    }
    case L::fnDiv: {
        // Only the dividend defaults to 0; the divisor is not defaulted.
        Variant a = call.valueOrZero(1);
        Variant b = call.value(2);
        b.toInt64();  // a null divisor fails here as a conversion
        return values::binaryOp(values::VarOp::IntDivide, a, b);
    }
    case L::fnMaxNum:
        return greaterOrLess(call, values::VarCompare::Greater);
    case L::fnMinNum:
        return greaterOrLess(call, values::VarCompare::Less);
    // IIF and IF are the same choice.
    case L::fnIIf:
    case L::fnIf:
        return choose(call);
    // Numbers of other groups, and unknown ones, answer nothing and keep the preset "0".
    default:
        return std::nullopt;
    }
}

} // namespace stdfunctions
