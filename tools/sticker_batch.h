// Batch sheets: one sticker sheet per row of a CSV file (columns ad, address,
// phone and an optional qr), prepared through the print button's template and script and
// streamed page by page into one PDF or prepared-report file.
#pragma once

#include <string>

class TStickerSheet;

// csvPath and output are UTF-8; output ends in ".pdf" or ".ksp". Returns the
// exit status (2 for a text too long to print or a row that would print by
// mistake unless the sheet allows blanks, 1 for other errors); errors
// name the CSV line, and nothing is left under the output name when the
// batch fails.
int RunStickerBatch(TStickerSheet& sheet, const std::string& csvPath, const std::string& output);

// True for the outputs a batch writes.
bool IsBatchOutput(const std::string& output);
