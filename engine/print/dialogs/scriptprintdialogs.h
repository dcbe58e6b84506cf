// The print dialog as scripts' TPrintDialog and TPrinterSetupDialog show it:
// installed into the script windows' slot by programs that have both.
#pragma once

// Installs both (idempotent).
void InstallScriptPrintDialogs();
