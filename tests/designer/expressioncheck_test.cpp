// Expressions of a memo text checked before the text is taken: where the
// parser stopped, in bytes of the engine text.
#include "designer/expressioncheck.h"

#include "platform/gbk.h"

#include <gtest/gtest.h>

using designer::checkBracketedText;

TEST(ExpressionCheck, GoodTextsPass)
{
    for (const char* text : {"no brackets at all", "[1 + 2]", "Page [_KS_Page] of [_KS_TotalPages]",
                             "[Orders.\"amount\" #N0.00]", "[SUM([Orders.amount])]", "['a]b' + \"[\"]",
                             "总计 [IIF(1 > 0, 'yes', 'no')]"})
        EXPECT_FALSE(checkBracketedText(platform::utf8ToGbk(text))) << text;
}

TEST(ExpressionCheck, FaultsAreFoundWithTheirPlace)
{
    struct Case {
        const char* text;
        std::size_t from, to;  // the place reported lies in [from, to]
    };
    for (const Case& c : {Case{"[1 + ]", 1, 5}, Case{"ab [1 +", 3, 3}, Case{"x [(1 + 2] y", 3, 10},
                          Case{"[1 2]", 1, 5}, Case{"ok [1] then [1 * * 2]", 12, 20}}) {
        const auto problem = checkBracketedText(c.text);
        ASSERT_TRUE(problem) << c.text;
        EXPECT_GE(problem->offset, c.from) << c.text;
        EXPECT_LE(problem->offset, c.to) << c.text;
        EXPECT_FALSE(problem->message.empty());
    }
}

TEST(ExpressionCheck, TheFirstFaultAfterChineseTextCountsItsBytes)
{
    const std::string text = platform::utf8ToGbk("合计 [1 + ]");
    const auto problem = checkBracketedText(text);
    ASSERT_TRUE(problem);
    EXPECT_GT(problem->offset, text.find('['));
}
