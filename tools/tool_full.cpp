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
    // Offscreen whatever DISPLAY says: a command without windows neither
    // needs a display nor draws differently on one. The option wins over
    // QT_QPA_PLATFORM and leaves the environment as it is for whatever the
    // command starts. QApplication keeps references to both for its whole life.
    static int argc = 3;
    static char name[] = "tabellomatics", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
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
