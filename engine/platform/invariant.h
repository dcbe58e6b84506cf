// TK_INVARIANT(condition, "what broke"): a stated invariant, checked where it
// can break. The test build and debug builds check it (TK_CHECK_INVARIANTS is
// defined there by the build); a Release build compiles it away, so a check
// may cost what it must. A broken invariant is a fault of the engine, never of
// its input: input errors are raised as the engine's errors instead.
#pragma once

namespace platform {

// Prints "invariant broken: WHAT (CONDITION) at FILE:LINE" on standard error
// and aborts, so that a test, a sanitizer report or a core file shows the
// place with the stack that led there.
[[noreturn]] void invariantBroken(const char* what, const char* condition, const char* file, int line) noexcept;

} // namespace platform

#if defined(TK_CHECK_INVARIANTS)
#define TK_INVARIANT(condition, what)                                                            \
    ((condition) ? static_cast<void>(0) : ::platform::invariantBroken(what, #condition, __FILE__, __LINE__))
#else
// The condition stays visible to the compiler (names it uses are not unused)
// but is never evaluated.
#define TK_INVARIANT(condition, what) static_cast<void>(sizeof(!(condition)))
#endif
