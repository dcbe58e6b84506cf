// The print dialog as scripts' TPrintDialog and TPrinterSetupDialog show it,
// and TForm.Print: installed into the script windows' slot by programs that
// have both.
#pragma once

// Installs them (idempotent).
void InstallScriptPrintDialogs();
