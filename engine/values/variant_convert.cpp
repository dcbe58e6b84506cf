// Variant conversions (VarAsType): to each simple type, with range checks and
// Delphi's messages, and through the handlers of custom kinds.
#include "values/variant.h"
#include "values/variant_detail.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace values {

namespace detail {

// Produces messages like "Could not convert variant of type (String) into type (Double)", using
// typeName for both sides.
void throwConversion(VarType from, VarType to)
{
    throw VariantError(VariantError::Kind::Conversion,
                       "Could not convert variant of type (" + typeName(from) + ") into type (" + typeName(to) + ")");
}

void throwConversionOverflow(VarType from, VarType to)
{
    throw VariantError(VariantError::Kind::Overflow,
                       "Overflow while converting variant of type (" + typeName(from) + ") into type (" + typeName(to) + ")");
}

void throwArithmeticOverflow() { throw VariantError(VariantError::Kind::Overflow, "Arithmetic overflow"); }
void throwDivisionByZero() { throw VariantError(VariantError::Kind::DivisionByZero, "Division by zero"); }
void throwInvalidOperation() { throw VariantError(VariantError::Kind::InvalidOperation, "Invalid variant operation"); }

// std::nearbyint gives 2.5 -> 2, 3.5 -> 4 and -2.5 -> -2. The negated range test also sends NaN
// and infinities to nullopt.
std::optional<std::int64_t> roundToInt64(double value)
{
    double rounded = std::nearbyint(value);  // the default rounding mode: ties to even
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

// Division truncates toward zero and `rest` keeps the sign. 25000 (2.5) gives 2, since the half
// goes to even. 35000 gives 4. -15000 gives whole -1 and rest -5000; that is a tie with an odd
// whole, so the result is -2. 12345 gives 1.
std::int64_t roundCurrency(std::int64_t scaled)
{
    std::int64_t whole = scaled / Currency::kScale;
    std::int64_t rest = scaled % Currency::kScale;
    std::int64_t half = Currency::kScale / 2;
    std::int64_t magnitude = rest < 0 ? -rest : rest;
    if (magnitude > half || (magnitude == half && whole % 2 != 0))
        whole += rest < 0 ? -1 : 1;
    return whole;
}

// Bytes up to and including the space are trimmed at both ends, and only ASCII capitals are
// folded, so "  TRUE " gives true while "yes" gives nullopt.
std::optional<bool> parseBoolText(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    auto equalsIgnoreCase = [&](std::string_view word) {
        if (text.size() != word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (equalsIgnoreCase("true"))
        return true;
    if (equalsIgnoreCase("false"))
        return false;
    return std::nullopt;
}

} // namespace detail

using namespace detail;

namespace {

// The value of a custom kind converted by its handler into a simple target.
Variant castCustom(const Variant& value, VarType target)
{
    if (const CustomVariantType* handler = customTypeHandler(value.type()))
        if (std::optional<Variant> result = handler->castTo(value, target); result && !result->isCustom())
            return *result;
    throwConversion(value.type(), target);
}

// The range check runs in 64 bits: 300 into Byte or -1 into Word raises the overflow message
// naming both types.
template <class Int>
Int narrowInteger(std::int64_t value, VarType from, VarType to)
{
    if (value < std::int64_t(std::numeric_limits<Int>::min()) || value > std::int64_t(std::numeric_limits<Int>::max()))
        throwConversionOverflow(from, to);
    return static_cast<Int>(value);
}

} // namespace

// ---- numbers --------------------------------------------------------------------

namespace {

// Integer text is taken exactly first, keeping values beyond a double's 53-bit precision. Other
// numeric text is rounded ties to even, so a float value of 2.5 gives 2.
std::int64_t int64FromText(const std::string& text, VarType from, VarType target)
{
    if (auto integer = parseInteger(text))
        return *integer;
    auto number = parseFloat(text);
    if (!number)
        throwConversion(from, target);
    auto rounded = roundToInt64(*number);
    if (!rounded)
        throwConversionOverflow(from, target);
    return *rounded;
}

// Int64 value of `v` for a conversion into `target` (named in messages).
std::int64_t int64Of(const Variant& v, VarType target)
{
    switch (v.type()) {
    case varEmpty:
        return 0;
    case varBoolean:
        return v.payload() ? -1 : 0;
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
        return v.payload();
    case varSingle: case varDouble: case varDate: {
        auto rounded = roundToInt64(v.toDouble());
        if (!rounded)
            throwConversionOverflow(v.type(), target);
        return *rounded;
    }
    case varCurrency:
        return roundCurrency(v.toCurrency().scaled);
    case varString: case varOleStr:
        return int64FromText(v.stringValue(), v.type(), target);
    default:
        if (v.isCustom())
            return int64Of(castCustom(v, target), target);
        throwConversion(v.type(), target);
    }
}

} // namespace

std::int64_t Variant::toInt64() const
{
    if (type_ == varInt64)
        return value_.i;
    return int64Of(*this, varInt64);
}

std::int32_t Variant::toInteger() const
{
    if (type_ == varInteger)
        return static_cast<std::int32_t>(value_.i);
    // Every source goes through Int64 and is then range-checked, so 3e9 raises an overflow rather
    // than wrapping.
    return narrowInteger<std::int32_t>(int64Of(*this, varInteger), type_, varInteger);
}

double Variant::toDouble() const
{
    switch (type_) {
    case varEmpty:
        return 0;
    case varBoolean:
        return value_.b ? -1 : 0;
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
        // Int64 magnitudes above 2^53 round to the nearest double.
        return double(value_.i);
    case varSingle:
        return value_.f;
    case varDouble: case varDate:
        return value_.d;
    case varCurrency:
        // Scaled value over 10000: 12345 gives 1.2345.
        return double(value_.i) / Currency::kScale;
    case varString: case varOleStr:
        if (auto number = parseFloat(stringValue()))
            return *number;
        throwConversion(type_, varDouble);
    default:
        if (isCustom())
            return castCustom(*this, varDouble).toDouble();
        throwConversion(type_, varDouble);
    }
}

Currency Variant::toCurrency() const
{
    // 922337203685477, the largest whole number whose scaled form fits in Int64; larger whole
    // numbers overflow before multiplying.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / Currency::kScale;
    switch (type_) {
    case varCurrency:
        return Currency{value_.i};
    case varEmpty: case varBoolean:
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64: {
        std::int64_t whole = int64Of(*this, varCurrency);
        if (whole > kLimit || whole < -kLimit)
            throwConversionOverflow(type_, varCurrency);
        return Currency{whole * Currency::kScale};
    }
    case varSingle: case varDouble: case varDate: case varString: case varOleStr: {
        double value = 0;
        if (isString()) {
            // Exact decimal reading comes first, so "0.1" becomes scaled 1000 without passing
            // through a double. Texts it refuses, such as exponent forms, fall back to the float
            // reader.
            if (auto exact = Currency::fromDecimalText(stringValue(), formatSettings().DecimalSeparator))
                return *exact;
            auto number = parseFloat(stringValue());
            if (!number)
                throwConversion(type_, varCurrency);
            value = *number;
        } else {
            value = toDouble();
        }
        try {
            return Currency::fromDouble(value);
        } catch (const VariantError&) {
            // The range error from fromDouble is re-raised with the conversion message naming the
            // source type.
            throwConversionOverflow(type_, varCurrency);
        }
    }
    default:
        if (isCustom())
            return castCustom(*this, varCurrency).toCurrency();
        throwConversion(type_, varCurrency);
    }
}

bool Variant::toBool() const
{
    switch (type_) {
    case varEmpty:
        return false;
    case varBoolean:
        return value_.b;
    case varString: case varOleStr:
        // The words True/False are tried before numbers: "0" gives false and "2" gives true.
        if (auto flag = parseBoolText(stringValue()))
            return *flag;
        if (auto number = parseFloat(stringValue()))
            return *number != 0;
        throwConversion(type_, varBoolean);
    default:
        // Error is neither an integer kind nor Currency here, so it reaches the conversion error
        // below.
        if (isInteger() || type_ == varCurrency)
            return value_.i != 0;
        if (isFloat() || isDate())
            return toDouble() != 0;
        if (isCustom())
            return castCustom(*this, varBoolean).toBool();
        throwConversion(type_, varBoolean);
    }
}

double Variant::toDate() const
{
    double value = 0;
    if (isString()) {
        // Text read as a date is returned at once, without the day-number range check applied
        // below.
        if (auto date = parseDateTime(stringValue()))
            return *date;
        auto number = parseFloat(stringValue());
        if (!number)
            throwConversion(type_, varDate);
        value = *number;
    } else if (isCustom()) {
        // The recursive toDate on the simple result applies the range check itself.
        return castCustom(*this, varDate).toDate();
    } else if (isNumeric() || isDate() || isEmpty() || isBoolean()) {
        value = toDouble();
    } else {
        // Null and reference kinds land here.
        throwConversion(type_, varDate);
    }
    // Day numbers of years 1..9999 only, so that every date can be shown.
    if (!(value >= -693593.0 && value < 2958466.0))
        throwConversionOverflow(type_, varDate);
    return value;
}

// ---- text ----------------------------------------------------------------------

std::string Variant::toString() const
{
    switch (type_) {
    case varEmpty:
        return std::string();
    case varBoolean:
        return value_.b ? "True" : "False";
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
        // LongWord is held zero-extended, so it prints as its unsigned value.
        return std::to_string(value_.i);
    case varSingle:
        return formatFloat(value_.f, 7);
    case varDouble:
        return formatFloat(value_.d);
    case varCurrency:
        return formatCurrency(value_.i);
    case varDate:
        try {
            return dateTimeToString(value_.d);
        } catch (const VariantError&) {
            // A date that cannot be shown becomes an overflow from Date into String.
            throwConversionOverflow(type_, varString);
        }
    case varString: case varOleStr:
        return stringValue();
    default:
        if (const CustomVariantType* handler = customTypeHandler(type_))
            if (auto text = handler->toString(*this))
                return *text;
        throwConversion(type_, varString);
    }
}

// ---- VarAsType ---------------------------------------------------------------------

Variant Variant::castTo(VarType target) const
{
    // A same-type cast returns a copy that shares string or array storage.
    target = target & ~varByRef;  // values are never held by reference
    if (target == type_ || target == varVariant)
        return *this;
    if (target & varArray) {
        // Only an array into an Array Variant target succeeds, and it returns the array unchanged
        // whatever its element type.
        if (isArray() && (target & varTypeMask) == varVariant)
            return *this;
        throwConversion(type_, target);
    }
    // Null survives only the same-type and varVariant cases above, and can become Empty; every
    // other target raises an error.
    if (isNull() && target != varEmpty)
        throwConversion(type_, target);
    // A conversion into a custom kind must yield exactly that code, or the conversion error is
    // raised.
    if (isCustomType(target)) {
        if (const CustomVariantType* handler = customTypeHandler(target))
            if (auto result = handler->castFrom(*this, target); result && result->type() == target)
                return *result;
        throwConversion(type_, target);
    }
    if (isCustom())
        return castCustom(*this, target).castTo(target);
    switch (target) {
    case varEmpty: return Variant();
    case varNull: return Variant::null();
    case varSmallint: return fromSmallint(narrowInteger<std::int16_t>(int64Of(*this, target), type_, target));
    case varInteger: return Variant(toInteger());
    case varShortInt: return fromShortInt(narrowInteger<std::int8_t>(int64Of(*this, target), type_, target));
    // Narrow kinds round through Int64 first: Double 255.5 rounds to 256, which overflows Byte.
    case varByte: return fromByte(narrowInteger<std::uint8_t>(int64Of(*this, target), type_, target));
    case varWord: return fromWord(narrowInteger<std::uint16_t>(int64Of(*this, target), type_, target));
    case varLongWord: return fromLongWord(narrowInteger<std::uint32_t>(int64Of(*this, target), type_, target));
    case varInt64: return Variant(static_cast<long long>(toInt64()));
    case varSingle: {
        double value = toDouble();
        // Only finite values beyond FLT_MAX overflow; infinities and NaN pass through to the
        // float.
        if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX))
            throwConversionOverflow(type_, target);
        return fromSingle(static_cast<float>(value));
    }
    case varDouble: return Variant(toDouble());
    case varCurrency: return Variant(toCurrency());
    case varDate: return fromDate(toDate());
    case varBoolean: return Variant(toBool());
    case varString: return Variant(toString());
    case varOleStr: return fromOleStr(toString());
    // Targets such as varDispatch, varUnknown, varError and unregistered codes are refused.
    default: throwConversion(type_, target);
    }
}

} // namespace values
