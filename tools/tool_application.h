// The application object of the tool's commands that open a window (the
// full tool only; window-free commands make theirs in tool_program.h).
#pragma once

#include <QApplication>

#include <memory>

// A widget application on the display, for a command that opens a window.
// Without a display the command ends with status 1 and says so.
std::unique_ptr<QApplication> MakeWindowApplication(const char* command);
