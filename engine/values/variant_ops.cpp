// Variant operators: arithmetic with Delphi's type promotion, logical/bitwise
// operators, negation and comparison, with strict or lenient null operands.
#include "values/variant.h"
#include "values/variant_detail.h"

#include <cmath>
#include <limits>

namespace values {

using namespace detail;

namespace {

// ---- numeric view of an operand ----------------------------------------------------

// Operand kinds in promotion order: the result takes the highest kind present
// (Date is special-cased by each operator).
enum class NumKind { Int, Int64, Currency, Double, Date };

// The form every operator computes with: kind says which field holds the value, i for Int, Int64
// and Currency (Currency already in its scaled form) and d for Double and Date, while the other
// field stays zero.
struct Num {
    NumKind kind;
    std::int64_t i = 0;  // Int, Int64, Currency (scaled)
    double d = 0;        // Double, Date
};

Num numOf(const Variant& v)
{
    switch (v.type()) {
    case varEmpty:
        return {NumKind::Int};
    case varBoolean:
        return {NumKind::Int, v.payload() ? -1 : 0};  // Delphi's true is -1
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord:
        return {NumKind::Int, v.payload()};
    case varInt64:
        return {NumKind::Int64, v.payload()};
    case varCurrency:
        return {NumKind::Currency, v.toCurrency().scaled};
    case varSingle: case varDouble: case varString: case varOleStr:
        return {NumKind::Double, 0, v.toDouble()};
    case varDate:
        return {NumKind::Date, 0, v.toDouble()};
    default:
        if (v.isArray())
            throwInvalidOperation();
        throwConversion(v.type(), varDouble);
    }
}

double toDouble(const Num& n)
{
    switch (n.kind) {
    case NumKind::Int: case NumKind::Int64: return double(n.i);
    // Currency holds its value multiplied by Currency::kScale, so this division gives the plain
    // number back.
    case NumKind::Currency: return double(n.i) / Currency::kScale;
    default: return n.d;
    }
}

std::int64_t toInt64(const Num& n)
{
    switch (n.kind) {
    case NumKind::Int: case NumKind::Int64: return n.i;
    // Double and Date are rounded by roundToInt64; a value outside the Int64 range raises an
    // arithmetic overflow.
    case NumKind::Currency: return roundCurrency(n.i);
    default:
        if (auto rounded = roundToInt64(n.d))
            return *rounded;
        throwArithmeticOverflow();
    }
}

// Brings an Int or Int64 operand to Currency's scaled form. It is only used when Currency is the
// highest kind, so no Double or Date reaches it, because their value sits in d and not in i. A
// large Int64 whose scaled form passes the Int64 range raises an overflow.
std::int64_t toScaled(const Num& n)
{
    if (n.kind == NumKind::Currency)
        return n.i;
    std::int64_t scaled = 0;
    if (__builtin_mul_overflow(n.i, Currency::kScale, &scaled))
        throwArithmeticOverflow();
    return scaled;
}

// An Int-family result: Integer when it fits in 32 bits, else Int64.
Variant fittedInteger(std::int64_t value)
{
    // For example, 70000 * 70000 = 4900000000 is outside the 32-bit range, so it becomes an Int64;
    // 0 - 5 stays an Integer.
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<int>(value));
    return Variant(static_cast<long long>(value));
}

Variant currencyOf(std::int64_t scaled) { return Variant(Currency{scaled}); }

// ---- arithmetic ---------------------------------------------------------------------

std::int64_t checkedInt64(VarOp op, std::int64_t a, std::int64_t b, bool& overflow)
{
    std::int64_t r = 0;
    // Every op other than Add and Subtract is taken as Multiply. Callers pass only Add, Subtract
    // or Multiply here.
    switch (op) {
    case VarOp::Add: overflow = __builtin_add_overflow(a, b, &r); break;
    case VarOp::Subtract: overflow = __builtin_sub_overflow(a, b, &r); break;
    default: overflow = __builtin_mul_overflow(a, b, &r); break;
    }
    return r;
}

double doubleArith(VarOp op, double a, double b)
{
    switch (op) {
    case VarOp::Add: return a + b;
    case VarOp::Subtract: return a - b;
    default: return a * b;
    }
}

// For a Currency times a plain integer, only one operand carries the scale, so the raw product is
// already scaled: 1.5 times 3 is the scaled 1.5 times 3, which is the scaled 4.5. Two Currencies
// carry the scale twice. Their 128-bit product is divided by the scale once, and a remainder of
// exactly half the scale rounds to the even neighbour: a product of 1.5 units becomes 2, one of
// 0.5 units becomes 0.
Variant currencyArith(VarOp op, const Num& a, const Num& b)
{
    std::int64_t r = 0;
    if (op == VarOp::Multiply) {
        if (a.kind != NumKind::Currency || b.kind != NumKind::Currency) {
            const Num& money = a.kind == NumKind::Currency ? a : b;
            const Num& factor = a.kind == NumKind::Currency ? b : a;
            if (__builtin_mul_overflow(money.i, factor.i, &r))
                throwArithmeticOverflow();
            return currencyOf(r);
        }
        // Both scaled: divide the exact product by the scale, ties to even.
        __int128 product = __int128(a.i) * b.i;
        __int128 whole = product / Currency::kScale, rest = product % Currency::kScale;
        // The division truncates toward zero, so rest has the product's sign, and the adjustment
        // moves the result away from zero.
        __int128 magnitude = rest < 0 ? -rest : rest;
        if (magnitude * 2 > Currency::kScale || (magnitude * 2 == Currency::kScale && whole % 2 != 0))
            whole += rest < 0 ? -1 : 1;
        if (whole > std::numeric_limits<std::int64_t>::max() || whole < std::numeric_limits<std::int64_t>::min())
            throwArithmeticOverflow();
        return currencyOf(static_cast<std::int64_t>(whole));
    }
    // Add and Subtract: both operands in scaled form, then checked integer arithmetic.
    bool overflow = false;
    r = checkedInt64(op, toScaled(a), toScaled(b), overflow);
    if (overflow)
        throwArithmeticOverflow();
    return currencyOf(r);
}

// +, - and * of two numeric operands.
Variant numericArith(VarOp op, const Num& a, const Num& b)
{
    // Date plus or minus a number stays a Date. Date minus Date gives the difference as a Double,
    // and any product with a Date is a Double.
    bool aDate = a.kind == NumKind::Date, bDate = b.kind == NumKind::Date;
    if (aDate || bDate) {
        double r = doubleArith(op, toDouble(a), toDouble(b));
        if (op == VarOp::Multiply || (op == VarOp::Subtract && aDate && bDate))
            return Variant(r);
        return Variant::fromDate(r);
    }
    // NumKind is ordered Int < Int64 < Currency < Double, so the maximum is the kind the result
    // takes. Date was already handled above.
    NumKind top = std::max(a.kind, b.kind);
    if (top == NumKind::Double)
        return Variant(doubleArith(op, toDouble(a), toDouble(b)));
    if (top == NumKind::Currency)
        return currencyArith(op, a, b);
    bool overflow = false;
    std::int64_t r = checkedInt64(op, a.i, b.i, overflow);
    if (top == NumKind::Int64) {
        if (overflow)
            throwArithmeticOverflow();
        return Variant(static_cast<long long>(r));
    }
    // 32-bit operands (LongWord included) overflow Int64 only when multiplied.
    if (overflow)
        return Variant(double(a.i) * double(b.i));
    return fittedInteger(r);
}

// Always gives a Double, even for two integers: 7 / 2 is 3.5. A zero divisor raises
// DivisionByZero, 0 / 0 included.
Variant divide(const Num& a, const Num& b)
{
    double divisor = toDouble(b);
    if (divisor == 0)
        throw VariantError(VariantError::Kind::DivisionByZero, "Floating point division by zero");
    return Variant(toDouble(a) / divisor);
}

// Both operands are first made integers through toInt64, so Doubles and Currencies are rounded
// before dividing. C++ division truncates toward zero and the remainder takes the dividend's sign:
// -7 div 2 is -3, -7 mod 2 is -1.
Variant integerDivide(VarOp op, const Num& a, const Num& b)
{
    std::int64_t x = toInt64(a), y = toInt64(b);
    if (y == 0)
        throwDivisionByZero();
    std::int64_t r = 0;
    if (y == -1)  // the one quotient that can overflow: min / -1
        r = op == VarOp::Modulus ? 0 : (x == std::numeric_limits<std::int64_t>::min() ? (throwArithmeticOverflow(), 0) : -x);
    else
        r = op == VarOp::Modulus ? x % y : x / y;
    // The result is Int64 only when an operand was an Int64. Otherwise, Currency and Double
    // operands included, the result is sized by fittedInteger.
    if (a.kind == NumKind::Int64 || b.kind == NumKind::Int64)
        return Variant(static_cast<long long>(r));
    return fittedInteger(r);
}

// ---- logical and bitwise ---------------------------------------------------------------

// A Boolean view for logical operators: Booleans, Empty (false) and texts "True"/"False".
std::optional<bool> logicalOf(const Variant& v)
{
    if (v.isBoolean())
        return v.payload() != 0;
    if (v.isEmpty())
        return false;
    // Texts give a Boolean only when parseBoolText accepts them; numbers and other types give
    // none.
    if (v.isString())
        return parseBoolText(v.stringValue());
    return std::nullopt;
}

// Works as a logical operator only when both sides have a Boolean view and at least one side
// really is a Boolean. Otherwise it works bitwise on the Int64 views: True and 6 is -1 & 6 = 6.
// Any op other than And and Or computes Xor.
Variant logicalOrBitwise(VarOp op, const Variant& left, const Variant& right)
{
    std::optional<bool> a = logicalOf(left), b = logicalOf(right);
    if (a && b && (left.isBoolean() || right.isBoolean())) {
        switch (op) {
        case VarOp::And: return Variant(*a && *b);
        case VarOp::Or: return Variant(*a || *b);
        default: return Variant(*a != *b);
        }
    }
    Num na = numOf(left), nb = numOf(right);
    std::int64_t x = toInt64(na), y = toInt64(nb);
    std::int64_t r = op == VarOp::And ? (x & y) : op == VarOp::Or ? (x | y) : (x ^ y);
    if (na.kind == NumKind::Int64 || nb.kind == NumKind::Int64)
        return Variant(static_cast<long long>(r));
    return fittedInteger(r);
}

// Types that are neither numbers nor texts; they never enter arithmetic.
bool isReferenceKind(const Variant& v)
{
    return v.isCustom() || v.type() == varDispatch || v.type() == varUnknown || v.type() == varError;
}

// Empty adds nothing to the text. The result is an OleStr only when each side is an OleStr or
// Empty, so OleStr + String gives a String.
Variant concatenate(const Variant& left, const Variant& right)
{
    std::string text = left.isString() ? left.stringValue() : std::string();
    if (right.isString())
        text += right.stringValue();
    bool ole = (left.type() == varOleStr || left.isEmpty()) && (right.type() == varOleStr || right.isEmpty());
    return ole ? Variant::fromOleStr(std::move(text)) : Variant(std::move(text));
}

// Null is checked first, so Null with an array still gives Null. A reference operand raises a
// conversion error whose target is String when the other side is a text, else Double. Add
// concatenates only when both sides are texts or Empty and at least one is a text, so "1" + 2 is
// the Double 3 and Empty + Empty is the Integer 0.
Variant strictBinaryOp(VarOp op, const Variant& left, const Variant& right)
{
    if (left.isNull() || right.isNull())
        return Variant::null();
    if (left.isArray() || right.isArray())
        throwInvalidOperation();
    if (isReferenceKind(left))
        throwConversion(left.type(), right.isString() ? varString : varDouble);
    if (isReferenceKind(right))
        throwConversion(right.type(), left.isString() ? varString : varDouble);
    switch (op) {
    case VarOp::Add:
        if ((left.isString() || left.isEmpty()) && (right.isString() || right.isEmpty())
            && (left.isString() || right.isString()))
            return concatenate(left, right);
        [[fallthrough]];
    case VarOp::Subtract:
    case VarOp::Multiply:
        return numericArith(op, numOf(left), numOf(right));
    case VarOp::Divide:
        return divide(numOf(left), numOf(right));
    case VarOp::IntDivide:
    case VarOp::Modulus:
        return integerDivide(op, numOf(left), numOf(right));
    default:
        return logicalOrBitwise(op, left, right);
    }
}

// ---- comparison -----------------------------------------------------------------------

std::partial_ordering orderOf(int sign)
{
    return sign < 0 ? std::partial_ordering::less : sign > 0 ? std::partial_ordering::greater
                                                           : std::partial_ordering::equivalent;
}

std::partial_ordering compareText(const std::string& a, const std::string& b)
{
    return orderOf(a.compare(b));  // char_traits<char>::compare orders bytes as unsigned
}

// Integers compare exactly, so Int64 9007199254740993 is greater than 9007199254740992 although
// both become the same double. Integer against Currency compares in 128-bit scaled form, which
// cannot overflow. Every other pair, Date included, compares as doubles.
std::partial_ordering compareNumbers(const Num& a, const Num& b)
{
    bool aExact = a.kind == NumKind::Int || a.kind == NumKind::Int64;
    bool bExact = b.kind == NumKind::Int || b.kind == NumKind::Int64;
    if (aExact && bExact)
        return a.i <=> b.i;
    if ((aExact || a.kind == NumKind::Currency) && (bExact || b.kind == NumKind::Currency)) {
        auto scaled = [](const Num& n) { return n.kind == NumKind::Currency ? __int128(n.i) : __int128(n.i) * Currency::kScale; };
        return scaled(a) <=> scaled(b);
    }
    return toDouble(a) <=> toDouble(b);
}

// The left custom handler is asked first. If it gives no answer, the right one is asked with the
// arguments swapped and its sign reversed. Without an answer, two non-custom values of the same
// type compare by payload. Every other pair raises a conversion error that names the
// reference-kind side first.
std::partial_ordering compareReferences(const Variant& left, const Variant& right)
{
    if (left.isCustom()) {
        if (const CustomVariantType* handler = customTypeHandler(left.type()))
            if (auto sign = handler->compare(left, right))
                return orderOf(*sign);
    }
    if (right.isCustom()) {
        if (const CustomVariantType* handler = customTypeHandler(right.type()))
            if (auto sign = handler->compare(right, left))
                return orderOf(-*sign);
    }
    if (!left.isCustom() && !right.isCustom() && left.type() == right.type())
        return left.payload() <=> right.payload();  // Dispatch, Unknown, Error: identity
    if (isReferenceKind(left))
        throwConversion(left.type(), right.type());
    throwConversion(right.type(), left.type());
}

// A string against a non-string value: by the value's kind when the string
// converts to it, else both as texts.
std::partial_ordering compareStringWith(const Variant& text, const Variant& other)
{
    const std::string& s = text.stringValue();
    if (other.isBoolean()) {
        if (auto flag = parseBoolText(s))
            return *flag <=> (other.payload() != 0);
    } else if (other.isDate()) {
        if (auto date = parseDateTime(s))
            return *date <=> other.toDouble();
        if (auto number = parseFloat(s))
            return *number <=> other.toDouble();
    } else if (auto number = parseFloat(s)) {
        // "10" against Integer 9 compares as numbers and is greater, while "abc" against 9 falls
        // through to comparing the texts "abc" and "9".
        return compareNumbers({NumKind::Double, 0, *number}, numOf(other));
    }
    return compareText(s, other.toString());
}

std::partial_ordering strictCompare(const Variant& left, const Variant& right)
{
    // Two Nulls are equivalent; a Null against anything else is less.
    if (left.isNull() || right.isNull())
        return int(!left.isNull()) <=> int(!right.isNull());  // Null is the smallest value
    if (left.isArray() || right.isArray())
        throwInvalidOperation();
    if (isReferenceKind(left) || isReferenceKind(right))
        return compareReferences(left, right);
    if (left.isEmpty() && right.isEmpty())
        return std::partial_ordering::equivalent;
    if (left.isString() && right.isString())
        return compareText(left.stringValue(), right.stringValue());
    // A text against Empty compares with the empty text, so Empty equals "" and is less than "a".
    if (left.isString())
        return right.isEmpty() ? compareText(left.stringValue(), std::string()) : compareStringWith(left, right);
    if (right.isString())
        return left.isEmpty() ? compareText(std::string(), right.stringValue()) : 0 <=> compareStringWith(right, left);
    if (left.isBoolean() && (right.isBoolean() || right.isEmpty()))
        return (left.payload() != 0) <=> (right.payload() != 0);
    if (right.isBoolean() && left.isEmpty())
        return false <=> (right.payload() != 0);
    // What is left compares numerically: Empty as 0 and True as -1, so True < 0.
    return compareNumbers(numOf(left), numOf(right));
}

} // namespace

// A single Null operand becomes the zero value of the other operand's kind. Null + "ab" becomes ""
// + "ab", Null + 5 becomes 0 + 5, and Null And True becomes False And True.
void relaxNullOperands(Variant& left, Variant& right)
{
    auto emptyValueLike = [](const Variant& other) {
        if (other.isString())
            return Variant(std::string());
        if (other.isBoolean())
            return Variant(false);
        return Variant(0);
    };
    if (left.isNull() && right.isNull())
        left = Variant(0);
    else if (left.isNull())
        left = emptyValueLike(right);
    else if (right.isNull())
        right = emptyValueLike(left);
}

Variant binaryOp(VarOp op, const Variant& left, const Variant& right, Nulls nulls)
{
    // Copies are made only when a Null has to be replaced; otherwise the operands are passed on as
    // they are.
    if (nulls == Nulls::Lenient && (left.isNull() || right.isNull())) {
        Variant l = left, r = right;
        relaxNullOperands(l, r);
        return strictBinaryOp(op, l, r);
    }
    return strictBinaryOp(op, left, right);
}

std::partial_ordering compareValues(const Variant& left, const Variant& right, Nulls nulls)
{
    if (nulls == Nulls::Lenient && (left.isNull() || right.isNull())) {
        Variant l = left, r = right;
        relaxNullOperands(l, r);
        return strictCompare(l, r);
    }
    return strictCompare(left, right);
}

// With an unordered result, as for a NaN Double, every relation is false except NotEqual, which is
// true.
bool compare(VarCompare op, const Variant& left, const Variant& right, Nulls nulls)
{
    std::partial_ordering order = compareValues(left, right, nulls);
    switch (op) {
    case VarCompare::Equal: return order == 0;
    case VarCompare::NotEqual: return order != 0;
    case VarCompare::Less: return order < 0;
    case VarCompare::LessEqual: return order <= 0;
    case VarCompare::Greater: return order > 0;
    case VarCompare::GreaterEqual: return order >= 0;
    }
    return false;
}

// Single, Double and Date keep their type when negated. Everything else is computed as 0 minus the
// value: Integer -2147483648 becomes the Int64 2147483648, True becomes Integer 1, the text "5"
// becomes the Double -5, and Int64 min raises an overflow.
Variant negate(const Variant& value)
{
    switch (value.type()) {
    case varNull:
        return value;
    case varSingle:
        return Variant::fromSingle(-static_cast<float>(value.toDouble()));
    case varDouble:
        return Variant(-value.toDouble());
    case varDate:
        return Variant::fromDate(-value.toDouble());
    default:
        return numericArith(VarOp::Subtract, Num{NumKind::Int}, numOf(value));
    }
}

// Booleans, and texts that parseBoolText accepts, give a logical not. Everything else gives the
// bitwise complement of its rounded integer view: Empty and Byte 0 give Integer -1, and LongWord
// 4294967295 gives the Int64 -4294967296.
Variant notValue(const Variant& value)
{
    if (value.isNull())
        return value;
    if (value.isBoolean())
        return Variant(value.payload() == 0);
    if (value.isString())
        if (auto flag = parseBoolText(value.stringValue()))
            return Variant(!*flag);
    Num n = numOf(value);
    std::int64_t r = ~toInt64(n);
    if (n.kind == NumKind::Int64)
        return Variant(static_cast<long long>(r));
    return fittedInteger(r);
}

} // namespace values
