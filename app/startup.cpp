// Start-up of the program in its fixed order: engine initialisation, title,
// main window (its form data loads the report), hidden about box.
#include "startup.h"

#include "aboutform.h"
#include "core/engine_init.h"
#include "export/standard_exports.h"
#include "hostui/controls.h"
#include "mainform.h"
#include "platform/beep.h"
#include "platform/dialogs.h"
#include "preview/report_windows_impl.h"
#include "print/dialogs/scriptprintdialogs.h"
#include "scriptforms/scriptforms.h"

#include <QApplication>

TearvelloWindows::TearvelloWindows() = default;
TearvelloWindows::TearvelloWindows(TearvelloWindows&&) noexcept = default;
TearvelloWindows& TearvelloWindows::operator=(TearvelloWindows&&) noexcept = default;
TearvelloWindows::~TearvelloWindows()
{
    // The about box may be shown from the main window: destroy it first.
    Form2.reset();
    Form1.reset();
}

void StartTearvelloEngine()
{
    // The program has windows: the widget side of boxes and dialogs first, so
    // that the engine's start-up makes its hidden dialog form.
    hostui::registerHostControls();
    InitTabellomatics();
    RegisterStandardExportFilters();
    InstallScriptWindows();
    InstallReportWindows();
    InstallScriptPrintDialogs();
    // Scripts' Beep sounds the desktop's bell (the tool keeps the terminal's).
    platform::setBeepHook([] { QApplication::beep(); });
    // The title is the owner of message boxes; no display name is given to
    // Qt, which would add it to every window's title with a separator of its
    // own ("打印 — Tearvello" beside "预览 - Tearvello").
    platform::setApplicationTitle("Tearvello");
}

TearvelloWindows StartTearvello()
{
    StartTearvelloEngine();
    TearvelloWindows windows;
    windows.Form1 = std::make_unique<TForm1>();
    windows.Form2 = std::make_unique<TForm2>();
    return windows;
}
