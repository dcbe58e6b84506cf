// Unit conversions. Each follows the stored formula step by step in double,
// with the float constant widened, so results match to the last rounding.
#include "streams/units.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

TKSUnitType currentDesignUnit = ksutScreenPixels;

constexpr double inchesPerMillimetre = static_cast<double>(kInchesPerMillimetre);

// Ties go to the even neighbour whatever the floating-point rounding mode: a
// foreign fesetround must not alter stored lengths. The integer conversion
// truncates whatever the mode, and the fraction left is exact; no library
// call on this hot path (every length of every drawn object passes here).
double nearestEven(double value)
{
    constexpr double kIntegral = 4503599627370496.0;  // 2^52: from here on every double is whole
    if (!(std::fabs(value) < kIntegral))
        return value;  // whole already, infinite or NaN
    const long long truncated = static_cast<long long>(value);
    const double whole = std::copysign(static_cast<double>(truncated), value);
    const double fraction = std::fabs(value - whole);
    const double step = value < 0 ? -1.0 : 1.0;
    if (fraction > 0.5 || (fraction == 0.5 && truncated % 2 != 0))
        return whole + step;
    return whole;
}

double powerOfTen(int exponent)
{
    static constexpr double kSmall[] = {1, 10, 100, 1000, 10000};
    return exponent >= 0 && exponent < int(std::size(kSmall)) ? kSmall[exponent] : std::pow(10.0, exponent);
}

} // namespace

std::int32_t roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = nearestEven(value);
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

double roundDecimalsHalfEven(double value, int decimals)
{
    const double scale = powerOfTen(decimals);
    return nearestEven(value * scale) / scale;
}

std::int32_t toMMThousandths(double value, TKSUnitType unit)
{
    switch (unit) {
    case ksutScreenPixels:
        return roundHalfEven(value / kScreenPixelsPerInch / inchesPerMillimetre * 1000);
    case ksutInches:
        return roundHalfEven(value / inchesPerMillimetre * 1000);
    case ksutMillimeters:
        return roundHalfEven(value * 1000);
    case ksutMMThousandths:
        return roundHalfEven(value);
    }
    return 0;
}

double fromMMThousandths(std::int32_t value, TKSUnitType unit)
{
    const double a = value;
    switch (unit) {
    case ksutScreenPixels:
        return roundDecimalsHalfEven(a / 1000 * inchesPerMillimetre * kScreenPixelsPerInch, 2);
    case ksutInches:
        return roundDecimalsHalfEven(a / 1000 * inchesPerMillimetre, 4);
    case ksutMillimeters:
        return a / 1000;
    case ksutMMThousandths:
        return a;
    }
    return 0;
}

std::int32_t toScreenPixels(double value, TKSUnitType unit)
{
    return roundHalfEven(fromMMThousandths(toMMThousandths(value, unit), ksutScreenPixels));
}

TKSUnitType designUnit()
{
    return currentDesignUnit;
}

void setDesignUnit(TKSUnitType unit)
{
    currentDesignUnit = unit;
}
