// The sound of the scripts' Beep: each program says what it is (the desktop
// program the desktop's bell); by default a bell on a terminal, if any.
#pragma once

namespace platform {

using BeepHook = void (*)();

// Installs what beep() does; null restores the terminal bell.
void setBeepHook(BeepHook hook);
void beep();

// The terminal's bell: "\a" written to `fd` when it is a terminal. Elsewhere
// (a log file, a pipe, a service) a bell byte would only be noise in the
// output, so nothing is written.
void terminalBell(int fd = 2);

} // namespace platform
