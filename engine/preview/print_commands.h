// The preview's print commands (Print, PrintCurrentPage) bound to the print
// dialog and job of the printing layer.
#pragma once

// Installs the handlers; harmless to repeat.
void InstallPrintCommands();
