// Start-up of the program in its fixed order: engine initialisation, title,
// main window (its form data loads the report), hidden about box.
#include "startup.h"

#include "aboutform.h"
#include "core/engine_init.h"
#include "export/standard_exports.h"
#include "hostui/controls.h"
#include "mainform.h"
#include "platform/dialogs.h"
#include "preview/report_windows_impl.h"
#include "scriptforms/scriptforms.h"

#include <QGuiApplication>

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
    platform::registerHostControls();
    InitTabellomatics();
    RegisterStandardExportFilters();
    InstallScriptWindows();
    InstallReportWindows();
    platform::setApplicationTitle("Tearvello");
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tearvello"));
}

TearvelloWindows StartTearvello()
{
    StartTearvelloEngine();
    TearvelloWindows windows;
    windows.Form1 = std::make_unique<TForm1>();
    windows.Form2 = std::make_unique<TForm2>();
    return windows;
}
