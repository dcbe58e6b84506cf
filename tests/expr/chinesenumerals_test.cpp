// Chinese numerals through the standard functions: money amounts, lower-case
// numbers, single capital digits, digit strings and dates.
#include "expr/evalcontext.h"
#include "expr/stdfunctions.h"
#include "platform/gbk.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* expression;
    const char* expected;  // UTF-8
};

class ChineseNumeralsTest : public ::testing::Test {
protected:
    // Runs before each test, so the standard functions are known whenever an expression is
    // evaluated.
    void SetUp() override { RegisterStdFunctionLibrary(); }

    std::string eval(const char* expression)
    {
        // The evaluator works in GBK; converting the expression in and the result back lets every
        // case be written and compared in UTF-8.
        return platform::gbkToUtf8(context.Evaluate(platform::utf8ToGbk(expression)).toString());
    }

    void expectAll(std::initializer_list<TextCase> cases)
    {
        for (const TextCase& c : cases)
            EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    }

    // gtest builds a new fixture for each test, so every test starts with a fresh context.
    TKSEvalContext context;
};

TEST_F(ChineseNumeralsTest, MoneyAmountsInCapitalNumerals)
{
    // Worked example: 100000001 has an empty 万 group between 亿 and the units, which becomes one 零,
    // giving 壹亿零壹元整. 整 follows an amount whose last unit is 元 or 角 but not one ending in 分, and an
    // empty text counts as zero.
    expectAll({
        {"CURRTOBIGNUM(1234.56)", "壹仟贰佰叁拾肆元伍角陆分"},
        {"CURRTOBIGNUM(100)", "壹佰元整"},
        {"CURRTOBIGNUM(10.5)", "壹拾元零伍角整"},
        {"CURRTOBIGNUM(1001)", "壹仟零壹元整"},
        {"CURRTOBIGNUM(10000)", "壹万元整"},
        {"CURRTOBIGNUM(100000001)", "壹亿零壹元整"},
        {"CURRTOBIGNUM(0.5)", "零伍角整"},
        {"CURRTOBIGNUM(12.05)", "壹拾贰元零伍分"},
        {"CURRTOBIGNUM(0)", "零整"},
        {"CURRTOBIGNUM(-5)", "负伍元整"},
        // zeros inside groups and empty groups across 万 and 亿
        {"CURRTOBIGNUM(100010)", "壹拾万零壹拾元整"},
        {"CURRTOBIGNUM(1010000)", "壹佰零壹万元整"},
        {"CURRTOBIGNUM(100001000)", "壹亿零壹仟元整"},
        {"CURRTOBIGNUM(110000000)", "壹亿壹仟万元整"},
        {"CURRTOBIGNUM(100100000000)", "壹仟零壹亿元整"},
        {"CURRTOBIGNUM(1000000000000)", "壹兆元整"},
        {"CURRTOBIGNUM(1000000.1)", "壹佰万元零壹角整"},
        // cents only, and one 零 where the units and the tenths are both zero
        {"CURRTOBIGNUM(0.05)", "零伍分"},
        {"CURRTOBIGNUM(10.05)", "壹拾元零伍分"},
        {"CURRTOBIGNUM(20000000.02)", "贰仟万元零贰分"},
        {"CURRTOBIGNUM(0.125)", "零壹角贰分伍厘"},  // 12.5 fen rounds to 12: no 整
        {"CURRTOBIGNUM(-1234.5)", "负壹仟贰佰叁拾肆元伍角整"},
        {"CURRTOBIGNUM('')", "零整"},
        {"CURRTOBIGNUM('88.8')", "捌拾捌元捌角整"},
    });
}

// Near the currency limit an amount is converted exactly, from a text as
// from a number; beyond it the conversion is a range error, never another
// amount.
TEST_F(ChineseNumeralsTest, AmountsNearTheCurrencyLimitStayExact)
{
    // The text and the number 922337203685477 give the same words, so a whole number of fifteen
    // digits passes through the number form unchanged; the text with four decimals adds 厘 and a
    // digit for the fourth place.
    expectAll({
        {"CURRTOBIGNUM('922337203685477')", "玖佰贰拾贰兆叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元整"},
        {"CURRTOBIGNUM(922337203685477)", "玖佰贰拾贰兆叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元整"},
        {"CURRTOBIGNUM('922337203685477.5807')", "玖佰贰拾贰兆叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分零厘柒"},
        {"CURRTOBIGNUM('-922337203685477.58')", "负玖佰贰拾贰兆叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
        {"CURRTOBIGNUM('92233720368547.7')", "玖拾贰兆贰仟叁佰叁拾柒亿贰仟零叁拾陆万捌仟伍佰肆拾柒元柒角整"},
    });
    // One ten-thousandth past the largest text above, and 1e16 as a text and as a number, must all
    // fail.
    for (const char* beyond : {"CURRTOBIGNUM('922337203685477.5808')", "CURRTOBIGNUM('1e16')", "CURRTOBIGNUM(1e16)"}) {
        // Only a VariantError of kind Overflow passes; a returned result is reported by
        // ADD_FAILURE, and any other exception type escapes and fails the test.
        try {
            eval(beyond);
            ADD_FAILURE() << beyond << " gave an amount";
        } catch (const values::VariantError& error) {
            EXPECT_EQ(error.kind(), values::VariantError::Kind::Overflow) << beyond;
        }
    }
}

TEST_F(ChineseNumeralsTest, NumbersInLowerCaseNumerals)
{
    // A number starting with 十 drops the leading 一 (十五, 十万零五) while one inside keeps it (一万零一十); 0
    // gives an empty text, a zero whole part is left out (点五), and 12.345 gives two fraction
    // digits, 十二点三五.
    expectAll({
        {"CNUMBER('1234')", "一千二百三十四"},
        {"CNUMBER('10')", "十"},
        {"CNUMBER('15')", "十五"},
        {"CNUMBER('105')", "一百零五"},
        {"CNUMBER('100005')", "十万零五"},
        {"CNUMBER('1000000')", "一百万"},
        {"CNUMBER('100000000')", "一亿"},
        {"CNUMBER('12.5')", "十二点五"},
        {"CNUMBER('0.05')", "点零五"},
        {"CNUMBER('0.5')", "点五"},
        {"CNUMBER('0')", ""},
        {"CNUMBER('-3')", "负三"},
        {"CNUMBER('110000000')", "一亿一千万"},
        {"CNUMBER('100010000')", "一亿零一万"},
        {"CNUMBER('10010')", "一万零一十"},
        {"CNUMBER('1001')", "一千零一"},
        {"CNUMBER('20.25')", "二十点二五"},
        {"CNUMBER('12.345')", "十二点三五"},
        {"CNUMBER(999999999)", "九亿九千九百九十九万九千九百九十九"},
    });
    // 999999999 is accepted but 1000000000 must throw, of any std::exception; text that is not a
    // number must throw VariantError.
    EXPECT_THROW(eval("CNUMBER('1000000000')"), std::exception);
    EXPECT_THROW(eval("CNUMBER('abc')"), values::VariantError);
    EXPECT_THROW(eval("CNUMBER('')"), values::VariantError);
}

TEST_F(ChineseNumeralsTest, SingleCapitalDigitsAndDigitStrings)
{
    // Positive positions count whole digits from the units (1 is 4 and 4 is 1 in 1234.5), negative
    // ones count decimals from the point (-1 is 5 in 1234.56); a position with no digit, 0
    // included, gives an empty text.
    expectAll({
        {"SINGNUMTOBIG(1234.5, 2)", "叁"},
        {"SINGNUMTOBIG(1234.5, 1)", "肆"},
        {"SINGNUMTOBIG(1234.5, 4)", "壹"},
        {"SINGNUMTOBIG(1234.5, 5)", ""},
        {"SINGNUMTOBIG(1234.5, 0)", ""},
        {"SINGNUMTOBIG(1234, 1)", "肆"},  // whole numbers count from their last digit
        {"SINGNUMTOBIG(1234.56, -1)", "伍"},
        {"SINGNUMTOBIG(1234.56, -2)", "陆"},
        {"SINGNUMTOBIG(1234.5, -2)", ""},
        {"SINGNUMTOBIG(-12.5, 3)", ""},  // the minus sign is no digit
        {"SMALLTOBIG('2024')", "贰零贰肆"},
        {"SMALLTOBIG(' 12 ')", "壹贰"},
        {"SMALLTOBIG('')", ""},
    });
    // SMALLTOBIG maps digit by digit after trimming blanks, so a letter or a minus sign is an
    // error rather than being skipped.
    EXPECT_THROW(eval("SMALLTOBIG('12a')"), values::VariantError);
    EXPECT_THROW(eval("SMALLTOBIG('-1')"), values::VariantError);
}

TEST_F(ChineseNumeralsTest, DatesInChineseCharacters)
{
    // The year is spelled digit by digit with the full-width ０ for zero, month and day as numbers
    // (十二月, 三十一日); the date value 0 is 30 December 1899.
    expectAll({
        {"CHINADATE(STRTODATE('2024-10-20'))", "二０二四年十月二十日"},
        {"CHINADATE(STRTODATE('2009-01-05'))", "二００九年一月五日"},
        {"CHINADATE(STRTODATE('1999-12-31'))", "一九九九年十二月三十一日"},
        {"CHINADATE(STRTODATE('2011-11-10'))", "二０一一年十一月十日"},
        {"CHINADATE(0)", "一八九九年十二月三十日"},
    });
}

} // namespace
