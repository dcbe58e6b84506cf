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
// foreign fesetround must not alter stored lengths. std::round ignores the
// mode (ties away from zero), and the tie test and the halving are exact.
// Asking for the mode instead costs more than the rounding on this hot path.
double nearestEven(double value)
{
    const double rounded = std::round(value);
    if (std::fabs(rounded - value) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return rounded;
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
