// TKSDevMode: a printer's device settings record: what a print job asks of the
// printer (paper, explicit size, orientation, bin, copies, colour, duplex).
#pragma once

#include <optional>

struct TKSDevMode {
    int PaperSize = 9;  // paper code; 256 with an explicit size
    bool ExplicitSize = false;
    int PaperWidth = 0, PaperLength = 0;  // explicit size, upright, tenths of a millimetre
    int Orientation = 1;                  // 1 portrait, 2 landscape
    int Copies = 1;
    std::optional<int> DefaultSource;  // bin code; none: the printer chooses
    int Color = 2;                     // 1 monochrome, 2 colour
    int Duplex = 1;                    // 1 one-sided, 2 long edge (vertical), 3 short edge (horizontal)
    bool operator==(const TKSDevMode&) const = default;
};
