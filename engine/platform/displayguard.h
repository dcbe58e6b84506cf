// Qt ends a program with abort() when it cannot open its window system; the
// programs that show windows say so plainly instead and end with status 1.
#pragma once

#include <string>

namespace platform {

// Lives around the construction of the application object. When Qt cannot
// open a window system meanwhile, the process ends with status 1 after
// printing `message` and Qt's reason on standard error. Messages of Qt's
// platform layer are held back for that reason (and dropped when the window
// system opens). One guard at a time.
class DisplayGuard {
public:
    explicit DisplayGuard(std::string message);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

// The display the environment names, for messages: "DISPLAY=:99",
// "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=xcb", or `none`.
std::string namedDisplay(const char* none = "no DISPLAY");

} // namespace platform
