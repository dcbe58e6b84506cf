// The slot through which scripts reach the print dialogs of the printing room
// (which lies beside the script windows, not below them).
#include "hostui/script_print_dialogs.h"

namespace hostui {

namespace {
ScriptPrintDialog printDialog = nullptr;
ScriptPrinterSetupDialog setupDialog = nullptr;
ScriptImagePrinter imagePrinter = nullptr;
} // namespace

void setScriptPrintDialogs(ScriptPrintDialog print, ScriptPrinterSetupDialog setup)
{
    printDialog = print;
    setupDialog = setup;
}

ScriptPrintDialog scriptPrintDialog() { return printDialog; }
ScriptPrinterSetupDialog scriptPrinterSetupDialog() { return setupDialog; }

void setScriptImagePrinter(ScriptImagePrinter printer) { imagePrinter = printer; }
ScriptImagePrinter scriptImagePrinter() { return imagePrinter; }

} // namespace hostui
