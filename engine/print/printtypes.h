// Values shared by the printer layer and the pages that print through it:
// orientation, duplex, paper and bin codes with a meaning of their own, and
// the print metrics every page keeps.
#pragma once

#include <cstdint>

enum TKSPageOrientation : std::uint8_t { kspoPortrait, kspoLandscape };
enum TKSDuplex : std::uint8_t { ksdpNone, ksdpHorizontal, ksdpVertical };

// Paper code of a size chosen by the user.
inline constexpr int kCustomPaperSize = 256;
// Bin code of "the printer's default bin" as pages store it.
inline constexpr int kDefaultPaperBin = 65535;
// The paper code new printers start with (A4).
inline constexpr int kA4PaperSize = 9;

// What the printer reports for one paper: paper size in printer pixels, page
// size in screen pixels, physical offsets in printer pixels.
struct TKSPrintMetrics {
    int PaperWidth = 0, PaperHeight = 0;
    int PageWidthPixels = 0, PageHeightPixels = 0;
    int OffsetLeft = 0, OffsetTop = 0;
    bool operator==(const TKSPrintMetrics&) const = default;
};
