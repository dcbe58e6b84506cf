// Paper lengths (tenths of a millimetre) in screen and printer pixels, by the
// engine's unit rules (streams/units.h): 96 screen pixels per inch, 0.03937
// inches per millimetre in single precision, ties to even.
#pragma once

int ScreenPixelsOfTenths(int tenths);
// Round(tenths × dpi × 0.03937 ÷ 10).
int PrinterPixelsOfTenths(int tenths, int dpi);
// Pixels of a device back to tenths of a millimetre: Round(pixels × 254 ÷ dpi).
int TenthsOfPrinterPixels(int pixels, int dpi);
