// The engine windows' font from the string resources (kept with the widgets,
// so that the dialogs below the preview share it).
#pragma once

#include "widgets/localise.h"
