// The print and printer-setup dialogs that scripts open (TPrintDialog,
// TPrinterSetupDialog): the printing room shows them, the scripts ask here.
#pragma once

#include <string>

class QImage;

namespace hostui {

// What a script's print dialog starts with and, after OK, what the user chose.
// printRange: 0 all pages, 1 selection, 2 the pages FromPage .. ToPage.
// The page list and the selection are offered only when the script's Options
// ask for them (poPageNums, poSelection); with poWarning a machine without a
// printer says so instead of showing the dialog.
struct ScriptPrintChoice {
    int copies = 1;
    bool collate = false;
    int printRange = 0;
    int fromPage = 0, toPage = 0;
    int minPage = 0, maxPage = 0;
    bool offerPages = false, offerSelection = false;
    bool warnWithoutPrinter = false;
};

// Each shows its dialog modally and answers True for OK; the printer chosen
// is the program's printer from then on, Cancel leaves the one before.
using ScriptPrintDialog = bool (*)(ScriptPrintChoice& choice);
using ScriptPrinterSetupDialog = bool (*)();

// Installed at start-up by a program that has the print dialogs; until then
// both are null.
void setScriptPrintDialogs(ScriptPrintDialog print, ScriptPrinterSetupDialog setup);
ScriptPrintDialog scriptPrintDialog();
ScriptPrinterSetupDialog scriptPrinterSetupDialog();

// TForm.Print: prints a window's picture (screen pixels) as one page on the
// program's printer, under the job name `title` (GBK); raises what went wrong.
using ScriptImagePrinter = void (*)(const QImage& image, const std::string& title);
void setScriptImagePrinter(ScriptImagePrinter printer);
ScriptImagePrinter scriptImagePrinter();

} // namespace hostui
