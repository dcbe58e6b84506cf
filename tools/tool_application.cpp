// Making the application object of a command with windows: on the display,
// checked, with a plain message when there is none.
#include "tool_application.h"

#include "platform/displayguard.h"

#include <string>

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
