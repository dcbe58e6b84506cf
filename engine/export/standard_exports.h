// The export filters the engine ships (PDF, spreadsheet): what the preview's
// save dialog and the tool offer besides prepared-report files.
#pragma once

// Registers them once; later calls do nothing. Programs that export call it at
// start-up beside InitTabellomatics().
void RegisterStandardExportFilters();
