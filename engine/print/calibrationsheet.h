// The calibration sheet: millimetre rulers along the paper's edges, crosses
// at the printable area's corners, the printer's name and the offsets and
// scale in force, so that a user can measure how far a printer shifts the
// page and type the correction into the print dialog.
#pragma once

#include "print/calibration.h"

#include <string>

class TKSPrinter;

struct TKSCalibrationResult {
    bool Printed = false;
    int JobId = 0;
    std::string Error;  // GBK; why it was not printed
};

// Prints one sheet on the printer's current paper (portrait), the rulers
// moved and scaled by the calibration as a print job would move a page.
TKSCalibrationResult PrintCalibrationSheet(TKSPrinter& printer, const TKSPrinterCalibration& calibration);
