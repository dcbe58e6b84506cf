// The engine windows' localisation: the font named by the string resources
// (face 47444, size 47445, character set 47337) and captions by number.
#pragma once

#include <QString>

namespace hostui {
class Control;
}

void LocaliseFont(hostui::Control& control);

// The UI text of that number for a window, or the built-in caption (UTF-8)
// when the loaded text is empty.
QString UiText(int id, const char* builtIn);
