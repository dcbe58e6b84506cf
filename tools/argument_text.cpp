// The one check of argument text, shared by the commands that take texts.
#include "argument_text.h"

#include "platform/gbk.h"

#include <cstdio>
#include <string>

bool ArgumentIsText(const char* command, std::string_view what, std::string_view utf8)
{
    const std::string problem = platform::utf8ToGbkProblem(utf8);
    if (problem.empty())
        return true;
    std::fprintf(stderr, "tabellomatics %s: %.*s: %s\n", command, int(what.size()), what.data(), problem.c_str());
    return false;
}
