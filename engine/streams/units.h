// Measurement units: every length is held in thousandths of a millimetre and
// converted at the edges; the process-wide design unit of published lengths.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// A fixed underlying type: a stored or scripted value outside the list is
// legal and converts to 0.
enum TKSUnitType : int { ksutScreenPixels, ksutInches, ksutMillimeters, ksutMMThousandths };

// Fixed conversion constants, not the real screen: 96 pixels per inch, and
// inches per millimetre as the single-precision value that takes part in
// every conversion (results depend on its exact float value).
inline constexpr double kScreenPixelsPerInch = 96.0;
inline constexpr float kInchesPerMillimetre = 0.03937f;

// The unit the floating-point published lengths are read and written in.
TKSUnitType designUnit();
void setDesignUnit(TKSUnitType unit);

// --- The conversions are inline: every length of every drawn object passes
// through them several times, and a call costs more than the arithmetic.

namespace units_detail {

inline constexpr double kInchesPerMillimetreWide = static_cast<double>(kInchesPerMillimetre);

// Ties go to the even neighbour whatever the floating-point rounding mode: a
// foreign fesetround must not alter stored lengths. The integer conversion
// truncates whatever the mode, and the fraction left is exact.
inline double nearestEven(double value)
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

inline double powerOfTen(int exponent)
{
    switch (exponent) {
    case 0: return 1;
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    case 4: return 10000;
    default: return std::pow(10.0, exponent);
    }
}

} // namespace units_detail

// Nearest whole number, ties to even, clamped to the Integer range (NaN gives 0).
inline std::int32_t roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = units_detail::nearestEven(value);
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

// Rounds to `decimals` places, ties to even.
inline double roundDecimalsHalfEven(double value, int decimals)
{
    const double scale = units_detail::powerOfTen(decimals);
    return units_detail::nearestEven(value * scale) / scale;
}

// Internal units from a value in `unit` (rounded); an unknown unit gives 0.
inline std::int32_t toMMThousandths(double value, TKSUnitType unit)
{
    using units_detail::kInchesPerMillimetreWide;
    switch (unit) {
    case ksutScreenPixels:
        return roundHalfEven(value / kScreenPixelsPerInch / kInchesPerMillimetreWide * 1000);
    case ksutInches:
        return roundHalfEven(value / kInchesPerMillimetreWide * 1000);
    case ksutMillimeters:
        return roundHalfEven(value * 1000);
    case ksutMMThousandths:
        return roundHalfEven(value);
    }
    return 0;
}

// A value in internal units expressed in `unit` (pixels to 2, inches to 4 decimals).
inline double fromMMThousandths(std::int32_t value, TKSUnitType unit)
{
    using units_detail::kInchesPerMillimetreWide;
    if (value == 0)
        return 0;  // unset frames and gaps: most lengths converted while drawing
    const double a = value;
    switch (unit) {
    case ksutScreenPixels:
        return roundDecimalsHalfEven(a / 1000 * kInchesPerMillimetreWide * kScreenPixelsPerInch, 2);
    case ksutInches:
        return roundDecimalsHalfEven(a / 1000 * kInchesPerMillimetreWide, 4);
    case ksutMillimeters:
        return a / 1000;
    case ksutMMThousandths:
        return a;
    }
    return 0;
}

// Whole screen pixels for a value in `unit`: internal units, pixels, rounded.
inline std::int32_t toScreenPixels(double value, TKSUnitType unit)
{
    return roundHalfEven(fromMMThousandths(toMMThousandths(value, unit), ksutScreenPixels));
}
