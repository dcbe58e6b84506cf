// The preview's question to the printer list: how many entries it holds
// (its two engine entries included), so the print commands know whether any
// real printer exists.
#pragma once

#include <optional>

int PreviewPrinterCount();
// Tests: a fixed answer; nullopt asks the printer list again.
void SetPreviewPrinterCount(std::optional<int> count);
