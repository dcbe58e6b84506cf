// The engine windows' font as the string resources name it: face 47444,
// size 47445, character set 47337.
#pragma once

namespace platform {
class Control;
}

// Unreadable or empty texts keep the font's own values.
void LocaliseDialogFont(platform::Control& control);
