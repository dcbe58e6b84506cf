// Unit conversions: the fixed constants (96 px per inch, 0.03937 as a float),
// ties to even, and the decimal rounding of results.
#include "streams/units.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

TEST(Units, ToInternalUnits)
{
    struct Case {
        double value;
        TKSUnitType unit;
        std::int32_t expected;
    } cases[] = {
        {96, ksutScreenPixels, 25400},      // 25 400.05
        {1, ksutScreenPixels, 265},         // 264.58
        {316, ksutScreenPixels, 83608},     // 83 608.4998 with the float constant, .5006 with 0.03937 exact
        {-1, ksutScreenPixels, -265},
        {1, ksutInches, 25400},
        {1.5, ksutMillimeters, 1500},
        {2.5, ksutMMThousandths, 2},        // ties to even
        {3.5, ksutMMThousandths, 4},
        {-2.5, ksutMMThousandths, -2},
        {1e12, ksutMMThousandths, std::numeric_limits<std::int32_t>::max()},
        {std::nan(""), ksutMillimeters, 0},
        {5, static_cast<TKSUnitType>(9), 0},
    };
    // A rounding mode set by someone else changes nothing.
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto& c : cases)
            EXPECT_EQ(toMMThousandths(c.value, c.unit), c.expected)
                << c.value << " in unit " << c.unit << ", rounding mode " << mode;
    }
    std::fesetround(FE_TONEAREST);
}

TEST(Units, FromInternalUnits)
{
    struct Case {
        std::int32_t value;
        TKSUnitType unit;
        double expected;
    } cases[] = {
        {15000, ksutScreenPixels, 56.69},   // 56.6928
        {14000, ksutScreenPixels, 52.91},   // 52.9133
        {26084, ksutScreenPixels, 98.59},   // 98.5850006 with the float constant
        {25400, ksutInches, 1.0},
        {12345, ksutInches, 0.486},         // 0.48602...
        {1500, ksutMillimeters, 1.5},
        {-7, ksutMMThousandths, -7},
        {5, static_cast<TKSUnitType>(-1), 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(fromMMThousandths(c.value, c.unit), c.expected) << c.value << " in unit " << c.unit;
}

TEST(Units, WholePixelsRoundTwiceWithTiesToEven)
{
    struct Case {
        double value;
        TKSUnitType unit;
        std::int32_t expected;
    } cases[] = {
        {15000, ksutMMThousandths, 57},
        {14000, ksutMMThousandths, 53},
        {396, ksutMMThousandths, 2},   // 1.4967 -> 1.50 -> 2 (rounded once it would be 1)
        {661, ksutMMThousandths, 2},   // 2.4983 -> 2.50 -> 2, not 3
        {96, ksutScreenPixels, 96},
        {15, ksutMillimeters, 57},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toScreenPixels(c.value, c.unit), c.expected) << c.value << " in unit " << c.unit;
}

TEST(Units, RoundingTiesGoToTheEvenNeighbour)
{
    const std::pair<double, std::int32_t> cases[] = {
        {0.5, 0},          {1.5, 2},          {2.5, 2},          {-0.5, 0},     {-1.5, -2},
        {-2.5, -2},        {2.4999999, 2},    {2.5000001, 3},    {-2.6, -3},    {-0.4, 0},
        {1e10, INT32_MAX}, {-1e10, INT32_MIN}, {4503599627370497.0, INT32_MAX}, {1048576.5, 1048576},
        {std::nan(""), 0},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(roundHalfEven(value), expected) << value;
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(0.375, 2), 0.38);
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(-1.2345, 3), -1.234);
    EXPECT_TRUE(std::signbit(roundDecimalsHalfEven(-0.0001, 2))) << "the sign of a value rounded to zero stays";
}

TEST(Units, DesignUnitIsProcessWide)
{
    EXPECT_EQ(designUnit(), ksutScreenPixels);
    setDesignUnit(ksutMillimeters);
    EXPECT_EQ(designUnit(), ksutMillimeters);
    setDesignUnit(ksutScreenPixels);
}
