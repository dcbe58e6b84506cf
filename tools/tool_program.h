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

// The Qt application the commands draw with (offscreen when there is no
// display): a widget application in the full tool; null when one exists.
std::unique_ptr<QCoreApplication> MakeToolApplication();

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
