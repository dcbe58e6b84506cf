// Expression parser: conversion into postfix form, evaluation, null handling,
// lazy callbacks and the errors of malformed expressions.
#include "expr/parser.h"
#include "expr/variables.h"
#include "platform/gbk.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

using values::Variant;
using values::VarType;

namespace {

// Tests the expression parser in two stages. Convert turns infix text into a postfix form in which
// names, literals, brackets and calls stay as written and each operator is a single byte. Evaluate
// computes that form, asking OnGetValue for each name and OnFunction for each call. The fixture
// routes names to a TKSVariables list and calls to a few recording handlers. StrictOwner decides
// through StrictNulls whether a null operand makes the result null or takes the other side's empty
// value.
class StrictOwner : public TKSParserOwner {
public:
    bool strict = false;
    bool StrictNulls() const override { return strict; }
};

// A parser whose names come from a variable list and whose functions are a
// few recording test functions: ECHO(x) evaluates and returns its argument,
// TRACE(x) records the argument text, GETARRAY(a, i) returns "a:i".
class ParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        variables.SetValue("N", Variant(5));
        variables.SetValue("X", Variant(2.5));
        variables.SetValue("S", Variant("x"));
        variables.SetValue("EMPTYNAME", Variant::null());
        parser.Owner = &owner;
        parser.OnGetValue = [this](std::string_view name, Variant& value) {
            lookups.emplace_back(name);
            // Each lookup is recorded first. A name missing from the variables is evaluated as an
            // expression with resolving set to it, so its inner lookup of that same name hits the
            // guard and yields null.
            if (const Variant* found = variables.Find(name))
                value = *found;
            else if (name == resolving)
                value = Variant::null();  // an unknown name
            else {
                // a bracketed sub-expression, guarded against re-entering itself
                std::string saved = std::exchange(resolving, std::string(name));
                value = parser.Evaluate(name);
                resolving = saved;
            }
        };
        parser.OnFunction = [this](std::string_view name, TKSArguments& arguments, bool& handled, Variant& value) {
            // handled starts true and is cleared only for names outside these four handlers, so
            // any other call reports itself unhandled.
            handled = true;
            if (name == "ECHO") {
                // ECHO evaluates its argument text through CalcArgument, so "Echo(n * 2)" gives
                // the Double 10.0 rather than the text.
                value = parser.CalcArgument(arguments[0]);
            } else if (name == "TRACE") {
                calls.push_back(arguments[0].toString());
                value = Variant(1);
            } else if (name == "GETARRAY") {
                value = Variant(arguments[0].toString() + ":" + arguments[1].toString());
            } else if (name == "COUNTARGS") {
                // Counts the slots whose text is non-empty. Unfilled slots arrive as empty texts,
                // so the count equals the number of arguments written.
                int filled = 0;
                for (const Variant& argument : arguments)
                    filled += argument.toString().empty() ? 0 : 1;
                value = Variant(filled);
            } else {
                handled = false;
            }
        };
    }

    Variant eval(std::string_view expression) { return parser.Evaluate(expression); }

    TKSParser parser;
    StrictOwner owner;
    TKSVariables variables;
    std::vector<std::string> lookups;
    std::vector<std::string> calls;
    std::string resolving;
};

TEST_F(ParserTest, ConvertsToPostfixWithOneByteOperators)
{
    struct Case {
        const char* expression;
        std::string converted;
    };
    // Operands are separated by spaces and an operator follows its operands. Unary minus becomes
    // its own byte after the operand, and text after ";" is dropped. OR and AND rank alike and
    // apply left to right, so "a or b and c" becomes (a or b) and c.
    const Case cases[] = {
        {"2 + 3 * 4", "2 3 4 *+"},
        {"(2 + 3) * 4", "2 3 +4 *"},
        {"-5 + 2", std::string("5 \x09") + "2 +"},
        {"a >= b", "a b \x01"},
        {"a <= b", "a b \x02"},
        {"a <> b", "a b \x03"},
        {"a or b and c", "a b \x04" "c \x05"},
        {"NOT a", "a \x0C"},
        {"7 mod 3", "7 3 \x0D"},
        {"INT 7.9", "7.9 \x06"},
        {"'It''s' + s", "'It''s' s +"},
        {"[a + b] * 2", "[a + b] 2 *"},
        {"f(1, (2)) + 1", "f(1, (2))1 +"},
        {"arr[i + 1]", "arr[i + 1] "},
        {"1 + 2; 5", "1 2 +"},
        {"2 * -3", std::string("2 3 \x09") + "*"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parser.Convert(c.expression), c.converted) << c.expression;
}

// Expected value with its type code, so that 1 (Integer) and 1.0 (Double) differ.
struct ValueCase {
    const char* expression;
    Variant expected;
};

TEST_F(ParserTest, EvaluatesOperatorsWithTheirPriorities)
{
    // Arithmetic yields Doubles, while comparisons, NOT, MOD and ROUND yield Integers. The ROUND
    // cases expect halves to go to the even neighbour: 2.5 to 2, 3.5 to 4 and -2.5 to -2. INT and
    // FRAC treat 6.99999999999 and 2.9999999999999 as whole numbers. "1,5" reads as 1.5, and a
    // leading "." starts a number.
    const ValueCase cases[] = {
        {"2 + 3 * 4", Variant(14.0)},
        {"(2 + 3) * 4", Variant(20.0)},
        {"-5 + 2", Variant(-3.0)},
        {"2 * -3", Variant(-6.0)},
        {"- -4", Variant(4.0)},
        {"+4", Variant(4.0)},
        {"1 = 1", Variant(1)},
        {"1 = 2", Variant(0)},
        {"'a' <> 'b'", Variant(1)},
        {"'a' < 'b'", Variant(1)},
        {"2 >= 2", Variant(1)},
        {"3 <= 2", Variant(0)},
        {"7 MOD 3", Variant(1)},
        {"7 / 0", Variant(0)},
        {"7 / 2", Variant(3.5)},
        {"INT 7.9", Variant(7.0)},
        {"INT -7.9", Variant(-7.0)},
        {"INT 6.99999999999", Variant(7.0)},
        {"ROUND 2.5", Variant(2)},
        {"ROUND 3.5", Variant(4)},
        {"ROUND -2.5", Variant(-2)},
        {"FRAC 2.9999999999999", Variant(0.0)},
        {"FRAC 2.25", Variant(0.25)},
        {"STR 12", Variant("12")},
        {"STR 2.5 + 'x'", Variant("2.5x")},
        {"'It''s'", Variant("It's")},
        {"1,5 + 1", Variant(2.5)},
        {".5 * 2", Variant(1.0)},
        {"1 + 2; 5", Variant(3.0)},
        {"NOT 0", Variant(1)},
        {"NOT 3", Variant(0)},
        {"1 AND NOT 0", Variant(1.0)},
        // AND and OR are multiplication and addition and bind like "*":
        {"1 OR 1", Variant(2.0)},
        {"(1 > 0) AND (2 > 1)", Variant(1)},
        {"1 > 0 AND 2 > 1", Variant(0)},  // reads 1 > (0 AND 2) > 1
        {"TRUE", Variant(1)},
        {"false", Variant(0)},
        {"n * x", Variant(12.5)},
        {"n + 1", Variant(6.0)},
        {"s + 'y'", Variant("xy")},
        {"[n + 1] * 2", Variant(12.0)},
        {"[[n]]", Variant(5)},
        {"\r\n1 +\r\n 2", Variant(3.0)},
    };
    for (const ValueCase& c : cases) {
        Variant value = eval(c.expression);
        EXPECT_TRUE(value.identicalTo(c.expected))
            << c.expression << " gave " << value.toString() << " (" << value.typeName() << ")";
    }
}

TEST_F(ParserTest, MixedTypesFollowTheVariantRules)
{
    // A numeric string added to a number converts to a number, and two strings concatenate.
    // Multiplying non-numeric text throws a variant error, not an expression error.
    EXPECT_TRUE(eval("'3' + 4").identicalTo(Variant(7.0)));
    EXPECT_TRUE(eval("'ab' + 'cd'").identicalTo(Variant("abcd")));
    EXPECT_EQ(eval("'3' = 3").toInteger(), 1);
    EXPECT_THROW(eval("'abc' * 2"), values::VariantError);
}

TEST_F(ParserTest, NamesAreUpperCasedAndBracketsPassedUnchanged)
{
    eval("n + [x ] + f.Name");
    // The bracket's text arrives as written; the fixture then evaluates it,
    // and resolves the unknown F.NAME once more before giving up.
    const std::vector<std::string> expected = {"N", "x ", "X", "F.NAME", "F.NAME"};
    EXPECT_EQ(lookups, expected);
}

TEST_F(ParserTest, FunctionsReceiveTenUntrimmedArgumentTexts)
{
    // Argument texts keep their spaces, so " a + 1 " arrives with both blanks. "arr[n + 1]"
    // reaches GETARRAY with the name and the bracket text as two arguments, joined here as "arr: n
    // + 1".
    EXPECT_EQ(eval("trace( a + 1 ,2)").toInteger(), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], " a + 1 ");
    EXPECT_EQ(eval("CountArgs(1,2,3,4,5,6,7,8,9,10)").toInteger(), 10);
    // Commas inside a quoted string or nested parentheses do not split arguments, so two are
    // counted.
    EXPECT_EQ(eval("countargs('a,b', (1,2))").toInteger(), 2);
    EXPECT_TRUE(eval("Echo(n * 2)").identicalTo(Variant(10.0)));
    EXPECT_TRUE(eval("arr[n + 1]").identicalTo(Variant("arr: n + 1")));
}

TEST_F(ParserTest, ArgumentsAreValuesHandsValuesThrough)
{
    // With ArgumentsAreValues set, CalcArgument returns the argument unchanged. With it cleared,
    // it evaluates the text, and an empty text evaluates to the Integer 0.
    parser.ArgumentsAreValues = true;
    EXPECT_TRUE(parser.CalcArgument(Variant("1 + 1")).identicalTo(Variant("1 + 1")));
    parser.ArgumentsAreValues = false;
    EXPECT_TRUE(parser.CalcArgument(Variant("1 + 1")).identicalTo(Variant(2.0)));
    EXPECT_TRUE(parser.CalcArgument(Variant("")).identicalTo(Variant(0)));
}

TEST_F(ParserTest, NullOperandsWithoutStrictNullsTakeTheOtherSidesEmptyValue)
{
    // Without strict nulls, a null operand stands in as the empty value of the other operand's
    // kind: 0 next to a number and "" next to text. So "emptyname = 0" is true and NOT of null is
    // 1.
    const ValueCase cases[] = {
        {"emptyname + 5", Variant(5.0)},
        {"emptyname + 'x'", Variant("x")},
        {"'x' + emptyname", Variant("x")},
        {"emptyname = 0", Variant(1)},
        {"-emptyname", Variant(0)},
        {"NOT emptyname", Variant(1)},
        {"ROUND emptyname", Variant(0)},
        {"STR emptyname", Variant("")},
    };
    for (const ValueCase& c : cases) {
        Variant value = eval(c.expression);
        EXPECT_TRUE(value.identicalTo(c.expected)) << c.expression << " gave " << value.toString();
    }
}

TEST_F(ParserTest, StrictNullsKeepsTheVariantRules)
{
    // Strict nulls make a binary operation with a null operand null.
    owner.strict = true;
    EXPECT_TRUE(eval("emptyname + 5").isNull());
    EXPECT_TRUE(eval("emptyname + 'x'").isNull());
    EXPECT_TRUE(eval("-emptyname").identicalTo(Variant(0)));  // unary minus always maps null to 0
    parser.Owner = nullptr;  // no owner: lenient
    EXPECT_TRUE(eval("emptyname + 5").identicalTo(Variant(5.0)));
}

TEST_F(ParserTest, ConditionsAreTrueWhenNotZero)
{
    // CalcCondition is true when the result is not zero. n - 5 is 0, and both a null result and an
    // empty expression count as false.
    EXPECT_TRUE(parser.CalcCondition("(n > 1) and (x > 2)"));
    EXPECT_FALSE(parser.CalcCondition("n - 5"));
    EXPECT_FALSE(parser.CalcCondition("emptyname"));
    EXPECT_FALSE(parser.CalcCondition(""));
}

TEST_F(ParserTest, PlainFormsOfNames)
{
    // IsPlainForm compares an expression text with its converted form. The cases show it true when
    // the form is the text plus a trailing space, as a single name converts, and false once an
    // operator or sign is added.
    EXPECT_TRUE(TKSParser::IsPlainForm("Amount", parser.Convert("Amount")));
    EXPECT_FALSE(TKSParser::IsPlainForm("Price*Qty", parser.Convert("Price*Qty")));
    EXPECT_TRUE(TKSParser::IsPlainForm("Order Date", "Order Date "));
    // Two names without an operator between them are no expression.
    EXPECT_THROW(parser.Convert("Order Date"), EKSExpressionError);
    EXPECT_FALSE(TKSParser::IsPlainForm("-Amount", parser.Convert("-Amount")));
}

TEST_F(ParserTest, MalformedExpressionsGiveClearErrors)
{
    // Every text here must throw, either an expression error from the parser or a variant error
    // from evaluation, with a non-empty message. They cover unbalanced delimiters, unknown
    // operators, dangling operators, eleven arguments against ten slots, a malformed number, and
    // operand pairs with no operator.
    const char* cases[] = {
        "(1 + 2",  "1 + 2)",       "f(1, 2",       "'abc",          "[a + 1",
        "a ^ 2",   "a & b",        "2 +",          "* 3",           "(1 +) 2",
        "1 = = 2", "a | b",        "f(1,2,3,4,5,6,7,8,9,10,11)",   "1.2.3 + 1",
        "12abc",   "Table1.\"Name",
        // operands without an operator between them
        "10 3",    "10 div 3",     "'abc' 'de'",   "echo('abc' 'de')", "a b",
        "(1) 2",   "1 (2)",        "(1)(2)",       "[a] 1",         "echo(1) echo(2)",
    };
    for (const char* expression : cases) {
        try {
            eval(expression);
            ADD_FAILURE() << "no error for " << expression;
        } catch (const EKSExpressionError& error) {
            EXPECT_STRNE(error.what(), "") << expression;
        } catch (const values::VariantError& error) {
            EXPECT_STRNE(error.what(), "") << expression;
        }
    }
}

TEST_F(ParserTest, DeepNestingEndsInAnErrorOrAValue)
{
    // 5000 nested parentheses still evaluate to 1.0, while 3000 nested calls or 3000 nested
    // brackets must stop with an expression error.
    std::string parentheses = std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_TRUE(eval(parentheses).identicalTo(Variant(1.0)));

    std::string nestedCalls;
    for (int i = 0; i < 3000; ++i)
        nestedCalls += "echo(";
    nestedCalls += "1" + std::string(3000, ')');
    EXPECT_THROW(eval(nestedCalls), EKSExpressionError);

    std::string brackets = std::string(3000, '[') + "1" + std::string(3000, ']');
    EXPECT_THROW(eval(brackets), EKSExpressionError);

    std::string shallow = "echo(echo(echo(2)))";
    EXPECT_TRUE(eval(shallow).identicalTo(Variant(2.0)));
}

TEST_F(ParserTest, DoubleByteTrailBytesNeverCountAsSyntax)
{
    // 0x5B ("[") and 0x27 ("'") as trail bytes of GBK characters.
    std::string name = "\x81\x5B\x81\x27";
    // The trail bytes equal "[" and "'", so a byte-by-byte scan would open a bracket or a string
    // inside the name. The name must instead be looked up whole.
    variables.SetValue(name, Variant(7));
    EXPECT_TRUE(eval(name + " + 1").identicalTo(Variant(8.0)));
    std::string literal = "'\x81\x27'";
    EXPECT_TRUE(eval(literal).identicalTo(Variant(std::string("\x81\x27"))));
}

TEST_F(ParserTest, ArbitraryBytesParseCleanUnderSanitizers)
{
    // The fixed seed keeps the 3000 rounds repeatable. About a quarter of the bytes are fully
    // random and the rest are drawn from syntax characters. Any std::exception is accepted, since
    // only a crash or a sanitizer report should fail this test.
    std::mt19937 random(12345);
    const std::string alphabet = "()[]'\"+-*/<>=;,.%0123456789 anNOTRDI\x81\x5B\x27\xFE\r\n";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            text.push_back(random() % 4 == 0 ? static_cast<char>(random() % 256)
                                             : alphabet[random() % alphabet.size()]);
        try {
            eval(text);
            parser.Calc(text);  // also as if it were a converted form
        } catch (const std::exception&) {
        }
    }
    SUCCEED();
}

} // namespace

// Long runs of prefix operators convert and evaluate without recursion (the
// nesting through brackets and calls is bounded above); a message quotes such
// an expression only in part.
TEST_F(ParserTest, LongRunsOfPrefixOperatorsEvaluate)
{
    auto repeat = [](const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += unit;
        return text;
    };
    // 100000 minus signs cancel in pairs, giving 7.0, while 50001 spaced signs are an odd count,
    // giving -7.0. 50000 NOTs leave 0 unchanged, and unary plus keeps N's Integer type.
    EXPECT_TRUE(parser.Evaluate(repeat("-", 100000) + "7").identicalTo(Variant(7.0)));
    EXPECT_TRUE(parser.Evaluate(repeat("- ", 50001) + "7").identicalTo(Variant(-7.0)));
    EXPECT_TRUE(parser.Evaluate(repeat("NOT ", 50000) + "0").identicalTo(Variant(0)));
    EXPECT_TRUE(parser.Evaluate(repeat("+", 50000) + "N").identicalTo(Variant(5)));
    try {
        // 50000 operands with no operator fail to convert, and the message must stay under 400
        // characters.
        parser.Convert(repeat("1 ", 50000));
        ADD_FAILURE() << "converted";
    } catch (const EKSExpressionError& e) {
        EXPECT_LT(std::string(e.what()).size(), 400u);
    }
}
