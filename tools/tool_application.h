// The application object of the tool's commands: on Qt's offscreen platform for
// the commands that open no window, on the display for those that do.
#pragma once

#include <QApplication>

#include <memory>

// A widget application on the offscreen platform, whatever DISPLAY says, so
// that a command without windows neither needs a display nor draws
// differently on one; null when an application exists.
std::unique_ptr<QApplication> MakeToolApplication();

// A widget application on the display, for a command that opens a window.
// Without a display the command ends with status 1 and says so.
std::unique_ptr<QApplication> MakeWindowApplication(const char* command);
