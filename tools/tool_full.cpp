// tabellomatics-full: the whole engine, windows included; it runs every
// command of the tool.
#include "tool_program.h"

#include "core/engine_init.h"
#include "export/standard_exports.h"
#include "hostui/controls.h"
#include "scriptforms/scriptforms.h"

#include <QApplication>

#include <cstdio>

const bool kFullTool = true;

std::unique_ptr<QCoreApplication> MakeToolApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to both for its whole life.
    static int argc = 1;
    static char name[] = "tabellomatics";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

void StartToolEngine()
{
    platform::registerHostControls();  // the tool has windows (preview, script forms)
    InitTabellomatics();
    RegisterStandardExportFilters();
    InstallScriptWindows();
}

bool RunsHere(const ToolCommand&, int, char**)
{
    return true;
}

void KeepToolArguments(int, char**) {}

int HandOverToFullTool()
{
    std::fprintf(stderr, "tabellomatics: this is the full tool already\n");
    return 1;
}
