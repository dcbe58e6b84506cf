// Paper lengths in pixels through the engine's unit conversions.
#include "print/printunits.h"

#include "streams/units.h"

int ScreenPixelsOfTenths(int tenths)
{
    return toScreenPixels(double(tenths) * 100, ksutMMThousandths);
}

int PrinterPixelsOfTenths(int tenths, int dpi)
{
    return roundHalfEven(double(tenths) * dpi * double(kInchesPerMillimetre) / 10);
}

int TenthsOfPrinterPixels(int pixels, int dpi)
{
    return dpi > 0 ? roundHalfEven(double(pixels) * 254 / dpi) : 0;
}
