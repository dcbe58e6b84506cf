// Scripts' TPrintDialog, TPrinterSetupDialog and TForm.Print, installed into
// the slot of hostui/script_print_dialogs.h by programs that have both rooms.
#pragma once

// Installs them (idempotent).
void InstallScriptPrintDialogs();
