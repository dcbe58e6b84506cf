// The scripts' Beep: the program's hook, or the terminal bell on standard
// error when that is a terminal.
#include "platform/beep.h"

#include <atomic>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<BeepHook> installed{nullptr};

} // namespace

void setBeepHook(BeepHook hook) { installed.store(hook); }

void beep()
{
    if (const BeepHook hook = installed.load())
        hook();
    else
        terminalBell();
}

void terminalBell(int fd)
{
    // A bell that cannot be written is no loss: nothing to report.
    if (::isatty(fd) && ::write(fd, "\a", 1) != 1)
        return;
}

} // namespace platform
