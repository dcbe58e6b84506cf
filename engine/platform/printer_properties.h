// The printer properties dialog: paper (or a size of the user's own), orientation,
// paper source, copies and colour of one printer, edited in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Texts are GBK; sizes tenths of a millimetre, upright.
struct PaperChoice {
    std::string name;
    int width = 0, height = 0;
};

struct PrinterProperties {
    std::vector<PaperChoice> papers;  // the last one is the size the user enters
    int paper = 0;                    // index into papers
    int width = 2100, height = 2970;  // the size entered for the last paper
    bool landscape = false;
    std::vector<std::string> bins;
    int bin = 0;  // index into bins
    int copies = 1;
    bool color = true;
};

// Shows the dialog (captioned with the printer's name, owned by the active
// window); true with the edits when the user confirms. Without a window system,
// in a program that registered no host controls (widgetservices.h) or in
// console mode nothing is shown and the answer is false.
bool showPrinterProperties(std::string_view printerName, PrinterProperties& properties);

} // namespace platform
