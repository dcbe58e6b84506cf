// Printing a prepared report from the tool: the printer by name, page list,
// copies, collation, parity, scale, paper and offsets, the job handed to the
// queue and its id printed.
#pragma once

#include "core/report.h"

#include <optional>
#include <string>

struct ToolPrintOptions {
    std::optional<std::string> printer;  // UTF-8 printer-list name
    std::string pages;                   // empty: all
    std::optional<int> copies;           // none: the report's DefaultCopies
    bool collate = false;
    TKSPrintParity parity = ksppAll;
    std::optional<int> scale;            // none: the printer's calibration
    std::optional<int> paper;            // a paper code of the printer to scale every page to
    std::optional<int> umOffsetTop, umOffsetLeft;  // none: the report's, else the calibration's
};

// Reads one print option at argv[i] (advancing i past its value); false when
// argv[i] is no print option. `error` is set when it is one but its value is
// bad.
bool ParsePrintOption(int argc, char** argv, int& i, ToolPrintOptions& options, std::string& error);

// Prints the report's prepared pages; the queue's job ids go to standard
// output, one a line. Returns the exit status: 0 once the queue accepted the
// job, 1 with "tabellomatics COMMAND: reason" on standard error otherwise.
int PrintFromTool(TKSReport& report, const ToolPrintOptions& options, const char* command);
