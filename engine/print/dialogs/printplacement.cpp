// The scale and offsets a print job uses: report, calibration, or both.
#include "print/dialogs/printplacement.h"

#include "platform/scopeexit.h"
#include "print/calibration.h"
#include "print/printer.h"

#include <algorithm>

bool ReportSetsOffsets(const TKSReport& report)
{
    return report.mmPrintOffsetTop != 0 || report.mmPrintOffsetLeft != 0;
}

TKSPrintPlacement PlacementInForce(const TKSReport& report)
{
    // A negative printer index (no printer selected) reads the calibration of entry 0's queue.
    const TKSPrinterCalibration calibration =
        LoadPrinterCalibration(CalibrationQueueOf(std::max(0, report.Printer().PrinterIndex())));
    TKSPrintPlacement placement{calibration.Scale, calibration.umOffsetTop, calibration.umOffsetLeft};
    // Either report offset being set replaces both calibrated offsets: with report top 500 and
    // left 0, and calibration 200 and 300, the placement is 500 and 0.
    if (ReportSetsOffsets(report)) {
        placement.umOffsetTop = report.mmPrintOffsetTop;
        placement.umOffsetLeft = report.mmPrintOffsetLeft;
    }
    return placement;
}

bool PrintWithPlacement(TKSReport& report, const TKSPrintPlacement& placement, std::string_view pages, int copies,
                        bool collate, TKSPrintParity parity)
{
    platform::ScopedValue top(report.mmPrintOffsetTop, placement.umOffsetTop);
    platform::ScopedValue left(report.mmPrintOffsetLeft, placement.umOffsetLeft);
    // Unlike the offsets, PrintScale keeps this clamped value after the call.
    report.PrintScale = std::clamp(placement.Scale, kMinPrintScale, kMaxPrintScale);
    return report.PrintPreparedReport(pages, copies, collate, parity);
}
