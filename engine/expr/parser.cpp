// TKSParser: conversion of expressions into postfix form and its evaluation
// on a stack of variant values.
//
// Converted form: operands are written as their source text and one blank
// (numbers, 'literals', [bracketed parts], names, name[index]); a function
// call is written whole, "NAME(args)", without the blank; every operator is a
// single byte (the Op values below).
#include "expr/parser.h"

#include "expr/convertcheck.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using values::Variant;

namespace {

// Operator bytes of the converted form.
enum Op : unsigned char {
    opGreaterEqual = 1,
    opLessEqual = 2,
    opNotEqual = 3,
    opOr = 4,
    opAnd = 5,
    opInt = 6,
    opFrac = 7,
    opNegate = 9,
    opUnaryPlus = 10,
    opStr = 11,
    opNot = 12,
    opMod = 13,
    opRound = 14,
    opOpen = '(',
    opMultiply = '*',
    opAdd = '+',
    opSubtract = '-',
    opDivide = '/',
    opLess = '<',
    opEqual = '=',
    opGreater = '>',
};

// A smaller priority binds tighter; "(" is only ever on the conversion stack.
//
// These priorities are the meaning of every stored template's conditions, so
// they stay as the reports were written against: OR and AND bind as tightly
// as "*", tighter than the comparisons, and a condition such as
// [a > 1 AND b > 2] reads as a > (1 AND b) > 2. Templates put parentheses
// around each comparison; changing the table would silently change which
// bands print in reports that rely on it.
int priority(unsigned char op)
{
    switch (op) {
    case opInt: case opFrac: case opRound: case opStr:
        return 0;
    case opOr: case opAnd: case opMod: case opMultiply: case opDivide: case opNot:
        return 1;
    case opAdd: case opSubtract: case opNegate: case opUnaryPlus:
        return 2;
    case opGreaterEqual: case opLessEqual: case opNotEqual: case opLess: case opEqual: case opGreater:
        return 3;
    default:
        return 5;
    }
}

bool isUnary(unsigned char op)
{
    return op == opNegate || op == opUnaryPlus || op == opNot || op == opInt || op == opFrac
        || op == opRound || op == opStr;
}

struct Keyword {
    const char* text;
    Op op;
};
constexpr Keyword kKeywords[] = {
    {"INT", opInt}, {"FRAC", opFrac}, {"ROUND", opRound}, {"OR", opOr},
    {"AND", opAnd}, {"NOT", opNot}, {"STR", opStr}, {"MOD", opMod},
};

int keywordOperator(std::string_view text)
{
    for (const Keyword& keyword : kKeywords) {
        if (platform::sameName(text, keyword.text))
            return keyword.op;
    }
    return -1;
}

bool startsNumber(char c)
{
    return c == ',' || c == '.' || (c >= '0' && c <= '9');
}

// Bytes that can only be a mistyped operator where an operand is expected.
bool isForeignOperator(char c)
{
    return std::string_view("!&|^~?\\]{}`").find(c) != std::string_view::npos;
}

// An expression as messages quote it: long ones only in part, so that an
// error about a 100 KB text is a line, not the text again.
std::string quoted(std::string_view text)
{
    constexpr std::size_t kShown = 200;
    if (text.size() <= kShown)
        return "'" + std::string(text) + "'";
    std::size_t cut = 0;
    while (cut < kShown)
        cut += platform::charLength(text, cut);
    return "'" + std::string(text.substr(0, cut)) + "...'";
}

// Postfix conversion of one expression (shunting yard with the table's priorities).
class Converter {
public:
    explicit Converter(std::string_view source) : source_(source) {}

    // The byte reached: where a failed conversion stopped.
    std::size_t position() const { return pos_; }

    std::string run()
    {
        while (pos_ < source_.size()) {
            char c = source_[pos_];
            if (c == '\r' || c == ' ') {
                ++pos_;
            } else if (c == '(') {
                requireOperator();
                stack_.push_back(char(opOpen));
                operand_ = false;
                afterOperator_ = false;
                ++pos_;
            } else if (c == ')') {
                closeParenthesis();
                ++pos_;
            } else if (c == ';') {
                break;
            } else if (std::string_view("*+-/<=>").find(c) != std::string_view::npos) {
                handleOperator(readOperator());
            } else {
                readOperand();
            }
        }
        if (afterOperator_)
            throw EKSExpressionError("Expression ends with an operator: " + quoted(source_));
        while (!stack_.empty()) {
            if (static_cast<unsigned char>(stack_.back()) == opOpen)
                throw EKSExpressionError("Missing ')' in expression " + quoted(source_));
            output_.push_back(stack_.back());
            stack_.pop_back();
        }
        return std::move(output_);
    }

private:
    unsigned char readOperator()
    {
        char c = source_[pos_++];
        char next = pos_ < source_.size() ? source_[pos_] : '\0';
        if (c == '<' && next == '>') {
            ++pos_;
            return opNotEqual;
        }
        if (c == '>' && next == '=') {
            ++pos_;
            return opGreaterEqual;
        }
        if (c == '<' && next == '=') {
            ++pos_;
            return opLessEqual;
        }
        return static_cast<unsigned char>(c);
    }

    void handleOperator(unsigned char op)
    {
        if (!operand_) {
            if (op == opSubtract)
                op = opNegate;
            else if (op == opAdd)
                op = opUnaryPlus;
            else if (!isUnary(op))
                throw EKSExpressionError("Operator without left operand in " + quoted(source_));
        }
        // A prefix operator has no left operand, so nothing on the stack can
        // be complete yet: popping here would turn "2 * -3" into nonsense.
        if (!isUnary(op) && !stack_.empty()
            && priority(op) >= priority(static_cast<unsigned char>(stack_.back()))) {
            while (!stack_.empty() && priority(op) >= priority(static_cast<unsigned char>(stack_.back()))) {
                output_.push_back(stack_.back());
                stack_.pop_back();
            }
        }
        stack_.push_back(static_cast<char>(op));
        operand_ = false;
        afterOperator_ = true;
    }

    void closeParenthesis()
    {
        if (afterOperator_)
            throw EKSExpressionError("Operator without right operand in " + quoted(source_));
        while (!stack_.empty() && static_cast<unsigned char>(stack_.back()) != opOpen) {
            output_.push_back(stack_.back());
            stack_.pop_back();
        }
        if (stack_.empty())
            throw EKSExpressionError("Unbalanced ')' in expression " + quoted(source_));
        stack_.pop_back();
    }

    void readOperand()
    {
        // "%" and the character after it (whole, never half of one).
        std::size_t prefixLength = 0;
        if (source_[pos_] == '%')
            prefixLength = pos_ + 1 < source_.size() ? 1 + platform::charLength(source_, pos_ + 1) : 1;
        std::string text(source_.substr(pos_, prefixLength));
        pos_ += prefixLength;
        bool isToken = false;
        if (pos_ < source_.size() && source_[pos_] == '\'') {
            std::size_t end = exprtext::findQuoteEnd(source_, pos_);
            if (end == exprtext::npos)
                throw EKSExpressionError("Unterminated string in expression " + quoted(source_));
            text.append(source_.substr(pos_, end + 1 - pos_));
            pos_ = end + 1;
        } else if (pos_ < source_.size() && source_[pos_] == '[') {
            text.append(bracketedPart());
        } else {
            std::string_view token = exprtext::readToken(source_, pos_);
            if (std::count(token.begin(), token.end(), '"') % 2 != 0)
                throw EKSExpressionError("Unterminated double quote in expression " + quoted(source_));
            text.append(token);
            if (pos_ < source_.size() && source_[pos_] == '[')
                text.append(bracketedPart());
            isToken = true;
        }
        if (text.empty())
            return;  // only control bytes: nothing to convert
        if (int op = keywordOperator(text); op >= 0) {
            handleOperator(static_cast<unsigned char>(op));
            return;
        }
        requireOperator();
        if (startsNumber(text[0])) {
            appendOperand(text);
            return;
        }
        if (isForeignOperator(text[0]))
            throw EKSExpressionError("Unknown operator '" + std::string(1, text[0]) + "' in expression "
                                     + quoted(source_));
        if (isToken && pos_ < source_.size() && source_[pos_] == '(') {
            std::size_t open = pos_;
            exprtext::CallArguments arguments;
            ++pos_;
            exprtext::scanArguments(source_, pos_, arguments);
            output_.append(text).append(source_.substr(open, pos_ - open));
            operand_ = true;
            afterOperator_ = false;
            return;
        }
        appendOperand(text);
    }

    // Two operands in a row ("10 3", "'a' 'b'", "10 div 3") have lost the
    // operator between them: refused like an operator without operands.
    void requireOperator() const
    {
        if (operand_)
            throw EKSExpressionError("Missing operator between operands in " + quoted(source_));
    }

    std::string_view bracketedPart()
    {
        std::size_t end = exprtext::findMatchingBracket(source_, pos_);
        if (end == exprtext::npos)
            throw EKSExpressionError("Missing ']' in expression " + quoted(source_));
        std::string_view part = source_.substr(pos_, end + 1 - pos_);
        pos_ = end + 1;
        return part;
    }

    void appendOperand(std::string_view text)
    {
        output_.append(text).push_back(' ');
        operand_ = true;
        afterOperator_ = false;
    }

    std::string_view source_;
    std::size_t pos_ = 0;
    std::string output_;
    std::string stack_;  // operator bytes; the top is the last byte
    bool operand_ = false;
    bool afterOperator_ = false;
};

// "1,5" and "1.5" are the same number whatever the locale says.
double parseNumber(std::string_view token)
{
    char buffer[64];
    if (token.size() < sizeof buffer) {
        for (std::size_t i = 0; i < token.size(); ++i)
            buffer[i] = token[i] == ',' ? '.' : token[i];
        double value = 0;
        auto [end, error] = std::from_chars(buffer, buffer + token.size(), value);
        if (error == std::errc() && end == buffer + token.size() && std::isfinite(value))
            return value;
    }
    throw values::VariantError(values::VariantError::Kind::Conversion,
                                 quoted(token) + " is not a valid floating point value");
}

void upperInto(std::string& out, std::string_view text)
{
    out.assign(text);
    // Only single-byte characters fold: no byte inside a longer one changes.
    for (std::size_t i = 0; i < out.size(); i += platform::charLength(out, i))
        if (out[i] >= 'a' && out[i] <= 'z')
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
}

std::string unquoted(std::string_view literal)
{
    std::string text;
    text.reserve(literal.size());
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        text.push_back(literal[i]);
        if (literal[i] == '\'' && literal[i + 1] == '\'')
            ++i;
    }
    return text;
}

// Double with Double or Integer: the variant rules give a Double, so the
// arithmetic can be done here without the general dispatch.
bool plainDoubles(const Variant& a, const Variant& b)
{
    auto simple = [](values::VarType t) { return t == values::varDouble || t == values::varInteger; };
    return simple(a.type()) && simple(b.type())
        && (a.type() == values::varDouble || b.type() == values::varDouble);
}

bool isZero(const Variant& value)
{
    if (value.type() == values::varDouble || value.type() == values::varInteger)
        return value.toDouble() == 0;
    return values::compare(values::VarCompare::Equal, value, Variant(0));
}

Variant roundToInteger(double value)
{
    double rounded = std::nearbyint(value);
    if (!(std::fabs(rounded) < 9.2e18))
        throw values::VariantError(values::VariantError::Kind::Overflow, "Arithmetic overflow");
    if (rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())
        return Variant(static_cast<int>(rounded));
    return Variant(static_cast<long long>(rounded));
}

// Values within 1e-10 of a whole number count as that number for INT and FRAC.
double snappedToWhole(double value)
{
    double rounded = std::nearbyint(value);
    return std::fabs(rounded - value) < 1e-10 ? rounded : value;
}

} // namespace

// Per-nesting-level storage of one Calc: the value stack, the name buffer and
// the argument array stay allocated between evaluations.
class TKSParser::Evaluation {
public:
    std::vector<Variant> stack = std::vector<Variant>(16);
    std::size_t count = 0;
    std::string name;
    TKSArguments arguments;

    Variant& push()
    {
        if (count == stack.size())
            stack.resize(stack.size() * 2);
        return stack[count++];
    }
};

TKSParser::TKSParser() = default;
TKSParser::~TKSParser() = default;

std::optional<TKSConvertProblem> CheckConvert(std::string_view expression)
{
    Converter converter(expression);
    try {
        converter.run();
    } catch (const EKSExpressionError& error) {
        return TKSConvertProblem{converter.position(), error.what()};
    }
    return std::nullopt;
}

std::string TKSParser::Convert(std::string_view expression) const
{
    return Converter(expression).run();
}

Variant TKSParser::Evaluate(std::string_view expression)
{
    if (auto known = converted_.find(expression); known != converted_.end())
        return Calc(known->second);
    std::string converted = Convert(expression);
    const std::size_t bytes = expression.size() + converted.size();
    if (bytes > kConvertedBytes - convertedBytes_)
        return Calc(converted);
    convertedBytes_ += bytes;
    return Calc(converted_.emplace(std::string(expression), std::move(converted)).first->second);
}

Variant TKSParser::CalcArgument(const Variant& argument)
{
    if (ArgumentsAreValues)
        return argument;
    if (argument.isString())
        return Evaluate(argument.stringValue());
    return Evaluate(argument.toString());
}

bool TKSParser::IsTrue(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return false;
    return values::compare(values::VarCompare::NotEqual, value, Variant(0));
}

bool TKSParser::CalcCondition(std::string_view expression)
{
    return IsTrue(Evaluate(expression));
}

bool TKSParser::IsPlainForm(std::string_view name, std::string_view converted)
{
    return converted == name
        || (converted.size() == name.size() + 1 && converted.back() == ' ' && converted.starts_with(name));
}

Variant TKSParser::Calc(std::string_view form)
{
    if (depth_ >= kMaxNesting)
        throw EKSExpressionError("Expression nested too deeply (more than 200 levels)");
    std::size_t level = static_cast<std::size_t>(depth_);
    ++depth_;
    platform::ScopeExit nested([this] { --depth_; });
    if (workspaces_.size() <= level)
        workspaces_.push_back(std::make_unique<Evaluation>());
    Evaluation& work = *workspaces_[level];
    std::vector<Variant>& stack = work.stack;
    stack[0] = Variant(0);
    work.count = 0;
    const values::Nulls nulls = strictNulls() ? values::Nulls::Strict : values::Nulls::Lenient;

    auto binary = [&]() -> std::pair<Variant&, Variant&> {
        if (work.count < 2)
            throw EKSExpressionError("Missing operand in expression");
        Variant& left = stack[work.count - 2];
        Variant& right = stack[work.count - 1];
        if (nulls == values::Nulls::Lenient && (left.isNull() || right.isNull()))
            values::relaxNullOperands(left, right);
        --work.count;
        return {left, right};
    };
    auto unary = [&]() -> Variant& {
        if (work.count < 1)
            throw EKSExpressionError("Missing operand in expression");
        return stack[work.count - 1];
    };
    auto arithmetic = [&](values::VarOp op) {
        auto [left, right] = binary();
        if (plainDoubles(left, right) && op != values::VarOp::Modulus) {
            double a = left.toDouble();
            double b = right.toDouble();
            left = Variant(op == values::VarOp::Add ? a + b : op == values::VarOp::Subtract ? a - b : a * b);
            return;
        }
        left = values::binaryOp(op, left, right);
    };
    auto comparison = [&](values::VarCompare op) {
        auto [left, right] = binary();
        left = Variant(values::compare(op, left, right) ? 1 : 0);
    };

    std::size_t i = 0;
    while (i < form.size()) {
        unsigned char c = static_cast<unsigned char>(form[i]);
        switch (c) {
        case opGreaterEqual: comparison(values::VarCompare::GreaterEqual); ++i; continue;
        case opLessEqual: comparison(values::VarCompare::LessEqual); ++i; continue;
        case opNotEqual: comparison(values::VarCompare::NotEqual); ++i; continue;
        case opLess: comparison(values::VarCompare::Less); ++i; continue;
        case opEqual: comparison(values::VarCompare::Equal); ++i; continue;
        case opGreater: comparison(values::VarCompare::Greater); ++i; continue;
        // OR is addition and AND multiplication of the operands' values: on the
        // 0 / 1 truth values conditions produce they are the logical operators
        // (a value counts as true when it is not 0), and templates also use them
        // on plain numbers, where only this arithmetic gives the stored result.
        case opAdd: case opOr: arithmetic(values::VarOp::Add); ++i; continue;
        case opMultiply: case opAnd: arithmetic(values::VarOp::Multiply); ++i; continue;
        case opSubtract: arithmetic(values::VarOp::Subtract); ++i; continue;
        case opMod: arithmetic(values::VarOp::Modulus); ++i; continue;
        case opDivide: {
            auto [left, right] = binary();
            // x / 0 is 0, not an error: an average or a share over an empty
            // group ([SUM(x) / COUNT]) prints 0 in stored reports instead of
            // stopping the whole report with a division error.
            if (isZero(right))
                left = Variant(0);
            else if (plainDoubles(left, right))
                left = Variant(left.toDouble() / right.toDouble());
            else
                left = values::binaryOp(values::VarOp::Divide, left, right);
            ++i;
            continue;
        }
        case opNegate: {
            Variant& value = unary();
            value = value.isNull() ? Variant(0) : values::negate(value);
            ++i;
            continue;
        }
        case opNot: {
            Variant& value = unary();
            value = Variant(value.isNull() || isZero(value) ? 1 : 0);
            ++i;
            continue;
        }
        case opRound: {
            Variant& value = unary();
            value = value.isNull() ? Variant(0) : roundToInteger(value.toDouble());
            ++i;
            continue;
        }
        case opInt: {
            Variant& value = unary();
            value = Variant(std::trunc(snappedToWhole(value.toDouble())));
            ++i;
            continue;
        }
        case opFrac: {
            Variant& value = unary();
            double x = snappedToWhole(value.toDouble());
            value = Variant(x - std::trunc(x));
            ++i;
            continue;
        }
        case opStr: {
            Variant& value = unary();
            value = value.isNull() ? Variant(std::string()) : Variant(value.toString());
            ++i;
            continue;
        }
        default:
            break;
        }
        if (c <= ' ' || c == opUnaryPlus) {
            ++i;
        } else if (c == '\'') {
            std::size_t end = exprtext::findQuoteEnd(form, i);
            if (end == exprtext::npos)
                throw EKSExpressionError("Unterminated string in expression");
            work.push() = Variant(unquoted(form.substr(i, end + 1 - i)));
            i = end + 1;
        } else if (c == '[') {
            std::size_t end = exprtext::findMatchingBracket(form, i);
            if (end == exprtext::npos)
                throw EKSExpressionError("Missing ']' in expression");
            Variant& slot = work.push();
            if (OnGetValue)
                OnGetValue(form.substr(i + 1, end - i - 1), slot);
            i = end + 1;
        } else {
            i = pushToken(work, form, i);
        }
    }
    return stack[0];
}

std::size_t TKSParser::pushToken(Evaluation& work, std::string_view form, std::size_t pos)
{
    std::string_view token = exprtext::readToken(form, pos);
    if (token.empty())
        throw EKSExpressionError("Malformed expression near " + quoted(form.substr(pos, 20)));
    if (startsNumber(token[0])) {
        work.push() = Variant(parseNumber(token));
        return pos;
    }
    if (platform::sameName(token, "TRUE") || platform::sameName(token, "FALSE")) {
        work.push() = Variant(platform::sameName(token, "TRUE") ? 1 : 0);
        return pos;
    }
    if (pos < form.size() && form[pos] == '[') {
        std::size_t end = exprtext::findMatchingBracket(form, pos);
        if (end == exprtext::npos)
            throw EKSExpressionError("Missing ']' in expression");
        std::string call = "GETARRAY(" + std::string(token) + ", "
                         + std::string(form.substr(pos + 1, end - pos - 1)) + ")";
        Variant value = Evaluate(call);
        work.push() = std::move(value);
        return end + 1;
    }
    if (pos < form.size() && form[pos] == '(') {
        exprtext::CallArguments texts;
        ++pos;
        exprtext::scanArguments(form, pos, texts);
        upperInto(work.name, token);
        for (int k = 0; k < exprtext::CallArguments::kMax; ++k)
            work.arguments[k] = Variant(std::string(texts.items[k]));
        Variant& slot = work.push();
        bool handled = false;
        if (OnFunction)
            OnFunction(work.name, work.arguments, handled, slot);
        return pos;
    }
    upperInto(work.name, token);
    Variant& slot = work.push();
    if (OnGetValue)
        OnGetValue(work.name, slot);
    return pos;
}
