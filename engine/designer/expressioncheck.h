// Checking the bracketed expressions of a text as the parser converts them,
// before the text is accepted, so that a mistake shows with its place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace designer {

struct ExpressionProblem {
    std::size_t offset = 0;  // byte of the text (GBK) where the fault was seen
    std::string message;     // the parser's description
};

// One expression (the inside of a bracket, an inline display format after
// " #" or " :" left aside); nothing when the parser takes it.
std::optional<ExpressionProblem> checkExpression(std::string_view expression);
// Every bracketed expression of a memo text, nested ones as a whole; a "["
// never closed is a problem at its place.
std::optional<ExpressionProblem> checkBracketedText(std::string_view text);

} // namespace designer
