// tabellomatics-full: the whole engine, windows included; it runs every
// command of the tool.
#include "tool_program.h"

#include "core/engine_init.h"
#include "export/standard_exports.h"
#include "hostui/controls.h"
#include "print/dialogs/scriptprintdialogs.h"
#include "scriptforms/scriptforms.h"
#include "templatetext/templatetext.h"

#include <QApplication>

#include <cstdio>

const bool kFullTool = true;

std::unique_ptr<QCoreApplication> MakeToolApplication() { return MakeOffscreenApplication<QApplication>(); }

void StartToolEngine()
{
    hostui::registerHostControls();  // the tool has windows (preview, script forms)
    InitTabellomatics();
    templatetext::InstallTemplateText();  // reports load template texts as streams
    RegisterStandardExportFilters();
    InstallScriptWindows();
    InstallScriptPrintDialogs();  // scripts' TPrintDialog shows the print dialog
}

bool RunsHere(const ToolCommand&, int, char**)
{
    return true;
}

void KeepToolArguments(int, char**) {}

void HoldToolOutput() {}
void WriteHeldToolOutput() {}
void DropHeldToolOutput() {}

int HandOverToFullTool()
{
    std::fprintf(stderr, "tabellomatics: this is the full tool already\n");
    return 1;
}
