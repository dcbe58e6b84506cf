// Per-printer calibration: the print offsets and scale a user found for one
// printer queue, remembered in the settings store and used whenever that
// printer prints again.
#pragma once

#include <string>
#include <string_view>

struct TKSPrinterCalibration {
    int umOffsetTop = 0;   // thousandths of a millimetre, positive moves down
    int umOffsetLeft = 0;  // positive moves right
    int Scale = 100;       // percent
    bool operator==(const TKSPrinterCalibration&) const = default;
};

// Scales outside these bounds are not kept (the print dialog's scale box
// offers the same range).
inline constexpr int kMinPrintScale = 1;
inline constexpr int kMaxPrintScale = 1000;
// Offsets beyond a metre are no calibration of a sheet of paper.
inline constexpr int kMaxCalibrationOffsetUm = 1000000;

// The settings key of a printer queue (the system's name of the queue);
// empty names (the virtual printer) have no calibration.
std::string CalibrationKey(std::string_view queueId);

// The stored calibration of a queue; the neutral one when none is stored, the
// queue name is empty or a stored value is out of bounds.
TKSPrinterCalibration LoadPrinterCalibration(std::string_view queueId);
// Stores it (nothing for an empty queue name); a neutral calibration removes
// the entry.
void SavePrinterCalibration(std::string_view queueId, const TKSPrinterCalibration& calibration);

// The queue the printer list's entry prints to (entry 0: the default queue);
// empty for the virtual printer and entries outside the list.
std::string CalibrationQueueOf(int printerIndex);
