// What differs between the two programs of the command-line tool (see
// tools/CMakeLists.txt): tabellomatics runs the commands that need neither
// windows, printers nor SQL drivers and hands every other run over to
// tabellomatics-full, which holds the whole engine.
#pragma once

#include "command.h"

#include <QCoreApplication>

#include <memory>

// True in tabellomatics-full, which runs every command and lists them.
extern const bool kFullTool;

// The Qt application the commands draw with, on the offscreen platform: a
// widget application in the full tool; null when one exists.
std::unique_ptr<QCoreApplication> MakeToolApplication();

// An application of class App on the offscreen platform whatever DISPLAY
// says: a command without windows neither needs a display nor draws
// differently on one. The option wins over QT_QPA_PLATFORM and leaves the
// environment as it is for whatever the command starts; the application
// keeps references to the arguments for its whole life.
template <class App>
std::unique_ptr<QCoreApplication> MakeOffscreenApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    static int argc = 3;
    static char name[] = "tabellomatics", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    return std::make_unique<App>(argc, argv);
}

// The engine's start before a command runs: its vocabulary and export
// filters, and in the full tool its windows.
void StartToolEngine();

// Whether this program runs the command with these arguments (argv[0] is
// the command's name).
bool RunsHere(const ToolCommand& command, int argc, char** argv);

// Continues the whole run (the tool's own arguments, kept by main) in the
// full tool, in place of this process; returns an exit status only when it
// cannot.
int HandOverToFullTool();

// The tool's own arguments, for HandOverToFullTool.
void KeepToolArguments(int argc, char** argv);

// A template is tried in this program when it runs here: one that needs
// windows, SQL or printing fails here (their vocabulary is not loaded) and
// the run then continues in the full tool from the start. What the attempt
// prints is held back meanwhile, so that nothing is printed twice. The full
// tool holds nothing.
void HoldToolOutput();
void WriteHeldToolOutput();  // the attempt succeeded (or the process ends by its time limit)
void DropHeldToolOutput();   // the run continues in the full tool
