// Runs that write files prepare on the engine's virtual printer: the same
// command gives the same file on any machine, whatever printers it has, and
// never waits for a print server.
#pragma once

#include "print/printsystem.h"

#include <memory>

// A printing system without queues: the printer list holds the engine's two
// entries, and the default printer is the virtual printer.
std::unique_ptr<print::PrintSystem> MakeFileOutputPrintSystem();

// Puts it in place for this run; before the first report exists (reports
// take their paper from the printer as they are made).
void UseVirtualPrinterForFiles();
