// Prepared pages written through the engine's export filters (PDF,
// spreadsheet), chosen by the output file's extension.
#pragma once

#include <string>

class TKSReport;

struct ExportOptions {
    bool sheetPerPage = false;  // spreadsheets: one sheet per page
};

// True when a registered export filter writes files with this name's extension.
bool IsExportFile(const std::string& output);

// Exports the report's prepared pages to output (UTF-8); returns the exit
// status and prints "tabellomatics COMMAND: reason" on failure.
int ExportPreparedPages(TKSReport& report, const std::string& output, const ExportOptions& options,
                        const char* command);

// Pages that this process prepares only to draw them into an output file are
// held uncompressed: compressing each page to inflate it again moments later
// costs more than keeping it plain (beyond the memory budget it waits in the
// page store on disk either way).
void HoldPagesPlainForDrawing(TKSReport& report);
