// What the platform layer needs of Qt Widgets (boxes, the printer properties
// dialog, forms) reached through one table, so that programs without windows
// neither link nor map the widget library. registerHostControls() installs it.
#pragma once

#include "platform/dialogs.h"

#include <string_view>

namespace hostui {
class Form;
}

namespace platform {

struct PrinterProperties;

struct WidgetServices {
    int (*messageBox)(std::string_view text, std::string_view caption, int flags);
    DialogAnswer (*inputBox)(std::string_view caption, std::string_view prompt, std::string_view defaultText);
    bool (*printerProperties)(std::string_view printerName, PrinterProperties& properties);
    // A hidden, borderless form off the screen, named name.
    hostui::Form* (*createHiddenForm)(const char* name);
    void (*destroyForm)(hostui::Form* form);
};

void installWidgetServices(const WidgetServices& services);
// Null in programs that never installed them (no windows can be shown).
const WidgetServices* widgetServices();

// A hidden form for dialogs to belong to; null without widget services.
hostui::Form* createHiddenForm(const char* name);
void destroyForm(hostui::Form* form);

} // namespace platform
