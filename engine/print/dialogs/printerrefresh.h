// The printer list read again as a print dialog or page setup opens, so that
// a queue added, removed or renamed since shows at once.
#pragma once

#include <string>

class TKSPrinter;
class TKSReport;

// Reads the list again (the system's queue list only: papers and bins of the
// queues still there are kept) and keeps the printer on its entry: the same
// queue wherever it now stands, or the default printer for entry 0 (which
// may stand for another queue now). A queue that is gone gives way to the
// default printer; the note returned says so (GBK), empty when nothing
// vanished. Selection errors are the report's to handle; without a report
// they are only undone.
std::string RereadPrinterList(TKSReport* report, TKSPrinter& printer);
