// The engine windows' font from the string resources: face 47444, size
// 47445, character set 47337.
#pragma once

namespace platform {
class Control;
}

void LocaliseFont(platform::Control& control);
