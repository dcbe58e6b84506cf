// Stated invariants are checked in this build: breaking one on purpose stops
// the process with the invariant's own words.
#include "platform/gbk.h"
#include "platform/invariant.h"

#include <gtest/gtest.h>

namespace {

#if defined(TK_CHECK_INVARIANTS)

TEST(InvariantDeathTest, ABrokenInvariantStopsWithItsWordsAndPlace)
{
    const int pages = 0;
    EXPECT_DEATH(TK_INVARIANT(pages > 0, "a report has a page"),
                 "invariant broken: a report has a page \\(pages > 0\\) at .*invariant_test.cpp:[0-9]+");
}

TEST(InvariantDeathTest, ABackwardStepFromBeyondTheTextIsRefused)
{
    EXPECT_EQ(platform::previousCharStart("ab", 2), 1u);
    EXPECT_DEATH(platform::previousCharStart("ab", 3), "a backward step starts inside the text or at its end");
}

#endif

TEST(Invariant, AKeptInvariantCostsNothingVisible)
{
    int evaluated = 0;
    TK_INVARIANT(++evaluated > 0, "the condition holds");
#if defined(TK_CHECK_INVARIANTS)
    EXPECT_EQ(evaluated, 1);
#else
    EXPECT_EQ(evaluated, 0) << "Release builds never evaluate the condition";
#endif
}

} // namespace
