// Making the tool's application object: offscreen for window-free commands,
// the display (checked, with a plain message) for those with windows.
#include "tool_application.h"

#include "platform/displayguard.h"

#include <string>

std::unique_ptr<QApplication> MakeToolApplication()
{
    if (QApplication::instance())
        return nullptr;
    // The option wins over QT_QPA_PLATFORM and leaves the environment as it
    // is for whatever the command starts. QApplication keeps references to
    // both for its whole life.
    static int argc = 3;
    static char name[] = "tabellomatics", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

std::unique_ptr<QApplication> MakeWindowApplication(const char* command)
{
    if (QApplication::instance())
        return nullptr;
    platform::DisplayGuard guard("tabellomatics " + std::string(command) + ": no display to open the window on ("
                                 + platform::namedDisplay()
                                 + "); the commands that open no window (render, sticker, print, ...) need none");
    static int argc = 1;
    static char name[] = "tabellomatics";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}
