// The printer properties dialog on a device settings record (paper and custom
// size, orientation, bin, copies, colour).
#pragma once

#include "print/devmode.h"
#include "print/printerinfo.h"

#include <functional>

// Shows the platform's printer properties dialog on the record with the
// printer's papers and bins; True with the edited record when the user
// confirms. Without a window system (the command-line tool) it shows nothing
// and answers False.
bool ShowPrinterProperties(TKSPrinterInfo& printer, TKSDevMode& record);

// Answers the dialog instead of showing it (tests); an empty hook shows it again.
using TKSPrinterPropertiesHook = std::function<bool(TKSPrinterInfo&, TKSDevMode&)>;
void SetPrinterPropertiesHook(TKSPrinterPropertiesHook hook);
