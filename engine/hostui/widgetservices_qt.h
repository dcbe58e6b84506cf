// The Qt Widgets side of the widget services: boxes, the printer properties
// dialog and hidden forms, installed by registerHostControls().
#pragma once

#include "platform/dialogs.h"
#include "platform/printer_properties.h"

#include <string_view>

namespace hostui {

int qtMessageBox(std::string_view text, std::string_view caption, int flags);
platform::DialogAnswer qtInputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText);
bool qtPrinterProperties(std::string_view printerName, platform::PrinterProperties& properties);

// Installs the Qt widget services (once).
void installQtWidgetServices();

} // namespace hostui
