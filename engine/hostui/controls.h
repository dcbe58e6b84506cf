// Host controls: windows and controls wrapping Qt widgets, reached by scripts
// and form text through their published properties.
#pragma once

#include "hostui/controls_base.h"
#include "hostui/controls_form.h"
#include "hostui/controls_std.h"

namespace hostui {

// Registers every host control class (and its property types) with the class
// registry, so that form text can create them by name, and installs the Qt
// side of message boxes, input boxes and the printer properties dialog
// (without it they answer as in console mode). Idempotent. The controls
// themselves need a QApplication.
void registerHostControls();

} // namespace hostui
