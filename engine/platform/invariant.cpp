/*
 * Prints the broken invariant on standard error and flushes it before aborting, so the message
 * survives the abort.
 */
#include "platform/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void invariantBroken(const char* what, const char* condition, const char* file, int line) noexcept
{
    std::fprintf(stderr, "invariant broken: %s (%s) at %s:%d\n", what, condition, file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace platform
