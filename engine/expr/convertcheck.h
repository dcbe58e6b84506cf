// Checking an expression the way the parser converts it, with the place of
// a fault: editors show where the text goes wrong before it is accepted.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct TKSConvertProblem {
    std::size_t Position = 0;  // byte of the expression at which converting stopped
    std::string Message;       // the parser's description
};

// Nothing when the expression converts.
std::optional<TKSConvertProblem> CheckConvert(std::string_view expression);
