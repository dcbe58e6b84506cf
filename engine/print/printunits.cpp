// Paper lengths in pixels: the engine's conversion formula, step by step in
// double with the float constant widened.
#include "print/printunits.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kInchesPerMillimetre = static_cast<double>(0.03937f);
constexpr double kScreenPixelsPerInch = 96.0;

// Ties to even (the default rounding mode, which the engine never changes).
int roundEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return int(rounded);
}

} // namespace

int ScreenPixelsOfTenths(int tenths)
{
    // Internal units (thousandths of a millimetre), screen pixels to two
    // decimals, then a whole pixel.
    const double internal = double(tenths) * 100;
    const double pixels = std::nearbyint(internal / 1000 * kInchesPerMillimetre * kScreenPixelsPerInch * 100) / 100;
    return roundEven(pixels);
}

int PrinterPixelsOfTenths(int tenths, int dpi)
{
    return roundEven(double(tenths) * dpi * kInchesPerMillimetre / 10);
}

int TenthsOfPrinterPixels(int pixels, int dpi)
{
    return dpi > 0 ? roundEven(double(pixels) * 254 / dpi) : 0;
}
