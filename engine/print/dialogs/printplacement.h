// Where a print job puts the pages on the paper: the scale and the print
// offsets in force for a report on its printer, with the printer's
// calibration filling in what the report does not set.
#pragma once

#include "core/report.h"

#include <string_view>

struct TKSPrintPlacement {
    int Scale = 100;        // percent
    int umOffsetTop = 0;    // thousandths of a millimetre
    int umOffsetLeft = 0;
};

// The report sets print offsets of its own (either is not 0).
bool ReportSetsOffsets(const TKSReport& report);

// The placement for the report on its printer's current queue: the printer's
// calibrated scale; the report's offsets where it sets any, else the
// printer's calibrated offsets.
TKSPrintPlacement PlacementInForce(const TKSReport& report);

// PrintPreparedReport at that scale with those offsets; the report's own
// offsets are back afterwards (also after an error).
bool PrintWithPlacement(TKSReport& report, const TKSPrintPlacement& placement, std::string_view pages, int copies,
                        bool collate, TKSPrintParity parity);
