/*
 * Tells whether a script names an object by joining the GBK lines with newlines, running the
 * interpreter's lexer over the result and comparing each identifier token with the name, letter
 * case aside.
 */
#include "designer/scriptnames.h"

#include "script/lexer.h"
#include "script/tokens.h"

namespace designer {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z fold to lower case, so MEMO1 matches memo1, while bytes above 127 must match
        // exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

bool ScriptNames(const std::vector<std::string>& scriptLines, std::string_view name)
{
    // An empty name never matches.
    if (name.empty())
        return false;
    std::string source;
    for (const std::string& line : scriptLines) {
        source += line;
        source += '\n';
    }
    // The lexer's own reading: comments and string literals are not names.
    const auto stream = TKSInterpreterParser::tokenize(std::move(source));
    for (const TKSToken& token : stream->tokens)
        if (token.code == tok::Identifier && sameName(token.text, name))
            return true;
    return false;
}

} // namespace designer
