// The scripts' bell: the program's hook when installed, else a bell byte
// written only to a terminal.
#include "platform/beep.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

// What arrives on `fd` within a short wait.
std::string drain(int fd)
{
    std::string got;
    pollfd p{fd, POLLIN, 0};
    char buffer[16];
    // Each wait lasts up to 100 ms, and reading stops at the first quiet wait or at end of file,
    // so an empty result costs one timeout.
    while (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, std::size_t(n));
    }
    return got;
}

TEST(Beep, TheBellGoesToATerminalOnly)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // A pipe is not a terminal, so nothing is written; closing the write end then lets drain see
    // end of file.
    platform::terminalBell(pipeEnds[1]);
    ::close(pipeEnds[1]);
    EXPECT_EQ(drain(pipeEnds[0]), "");
    ::close(pipeEnds[0]);

    // A pseudo-terminal pair: the bell written to the terminal side arrives on the master.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    platform::terminalBell(terminal);
    EXPECT_EQ(drain(master), "\a");
    ::close(terminal);
    ::close(master);
}

// At namespace scope so that the captureless lambda passed as the hook can reach it.
int rung = 0;

TEST(Beep, TheInstalledHookRingsInstead)
{
    platform::setBeepHook([] { ++rung; });
    platform::beep();
    platform::beep();
    // With the hook cleared, the third beep goes to the fallback, so the count stays at 2.
    platform::setBeepHook(nullptr);
    platform::beep();
    EXPECT_EQ(rung, 2);
}

} // namespace
