/*
 * Checks expressions in engine text with CheckConvert and reports only the first fault, as a byte
 * offset into the text that was passed in.
 */
#include "designer/expressioncheck.h"

#include "expr/convertcheck.h"
#include "expr/exprtext.h"
#include "platform/gbk.h"

namespace designer {

std::optional<ExpressionProblem> checkExpression(std::string_view expression)
{
    // The cut is at the first " #", or at the first " :" when there is no " #"; "Sum(x) #0.00" is
    // checked as "Sum(x)".
    std::size_t format = expression.find(" #");
    if (format == std::string_view::npos)
        format = expression.find(" :");
    if (format != std::string_view::npos)
        expression = expression.substr(0, format);
    if (auto problem = CheckConvert(expression))
        return ExpressionProblem{std::min(problem->Position, expression.size()), problem->Message};
    return std::nullopt;
}

std::optional<ExpressionProblem> checkBracketedText(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '[') {
            // Steps one whole character at a time, so a byte inside a multi-byte character is
            // never taken for '['.
            at += platform::charLength(text, at);
            continue;
        }
        const std::size_t close = exprtext::findMatchingBracket(text, at);
        if (close == exprtext::npos)
            return ExpressionProblem{at, "Missing ']'"};
        if (auto problem = checkExpression(text.substr(at + 1, close - at - 1))) {
            // The offset is moved onto the whole text: a fault at 3 inside a bracket at 5 is
            // reported at 9.
            problem->offset += at + 1;
            return problem;
        }
        at = close + 1;
    }
    return std::nullopt;
}

} // namespace designer
