// The function splitter: a scan of expression text that collects call texts.
#include "expr/functionsplitter.h"

#include "expr/exprtext.h"
#include "expr/variables.h"
#include "platform/gbk.h"

#include <algorithm>

namespace {

// The delimiters a scan steps over between tokens; "(", ")", "[" and ";" are missing, so the scan
// stops at a ";" or an unmatched ")".
bool isSkippedByte(char c)
{
    switch (c) {
    case ' ': case '\r': case '*': case '+': case '-': case '/': case '<': case '=': case '>':
        return true;
    default:
        return false;
    }
}

} // namespace

void TKSFunctionSplitter::Split(std::string_view expression)
{
    split(expression, 0);
}

// The comparison is with the upper-case form, so FunctionNames must hold upper-case names.
bool TKSFunctionSplitter::isListed(std::string_view token) const
{
    const std::string upper = platform::upperCase(token);
    return std::find(FunctionNames.begin(), FunctionNames.end(), upper) != FunctionNames.end();
}

bool TKSFunctionSplitter::variableText(std::string_view name, std::string& text) const
{
    // A known variable that is Null or Empty still counts, with an empty text.
    if (!Variables || name.empty() || Variables->IndexOf(name) < 0)
        return false;
    const values::Variant value = Variables->GetValue(name);
    text = value.isNull() || value.isEmpty() ? std::string() : value.toString();
    return true;
}

void TKSFunctionSplitter::split(std::string_view expression, int depth)
{
    // The depth grows with each variable's text and nested argument, so variables that refer to
    // each other end in an error.
    if (depth > kMaxDepth)
        throw EKSExpressionError("Expression variables refer to each other too deeply");
    const std::string_view text = exprtext::trimmed(expression);
    // Text that starts with a single quote is a literal and is not scanned.
    if (text.empty() || text.front() == '\'')
        return;

    std::size_t p = 0;
    std::string nested;  // a variable's text; scanned before the next token
    while (p < text.size()) {
        if (text[p] == '[') {
            std::size_t close = exprtext::findMatchingBracket(text, p);
            // An unclosed "[" takes the rest of the text as its part.
            const std::size_t end = close == exprtext::npos ? text.size() : close;
            const std::string_view part = text.substr(p + 1, end - p - 1);
            // A bracketed variable name is replaced by its value's text; any other bracketed part
            // is scanned as an expression.
            if (variableText(part, nested))
                split(nested, depth + 1);
            else
                split(part, depth + 1);
            p = end + 1;
            continue;
        }
        const std::string_view token = exprtext::readToken(text, p);
        if (p < text.size() && text[p] == '(') {
            // The call text starts at the function name, after any skipped leading bytes.
            const std::size_t start = static_cast<std::size_t>(token.data() - text.data());
            ++p;
            exprtext::CallArguments arguments;
            exprtext::scanArguments(text, p, arguments);
            // Only the first three arguments are scanned for calls.
            for (int i = 0; i < std::min(arguments.count, 3); ++i)
                split(arguments.items[i], depth + 1);
            // Inner calls are added before the call around them, e.g. "SUM(ABS(x))" gives "ABS(x)"
            // and then "SUM(ABS(x))" when both names are listed.
            if (isListed(token))
                Output.emplace_back(text.substr(start, p - start));
            continue;
        }
        if (variableText(token, nested))
            split(nested, depth + 1);
        // When no delimiter can be stepped over and no token was read, the scan ends.
        if (p < text.size() && isSkippedByte(text[p]))
            ++p;
        else if (token.empty())
            break;
    }
}
