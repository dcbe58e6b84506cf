// The watcher thread of a command's time limit.
#include "command_deadline.h"
#include "tool_program.h"

#include "platform/partfiles.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

CommandDeadline::CommandDeadline(std::string command, double seconds) : command_(std::move(command))
{
    if (seconds > 0)
        watcher_ = std::thread([this, seconds] { watch(seconds); });
}

CommandDeadline::~CommandDeadline()
{
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
}

void CommandDeadline::watch(double seconds)
{
    std::unique_lock lock(mutex_);
    const auto limit = std::chrono::duration<double>(seconds);
    if (finished_.wait_for(lock, limit, [this] { return done_; }))
        return;
    // The work cannot be asked to stop from here (it runs on the user
    // interface thread and may never look up): end the process.
    platform::removePartFiles();
    WriteHeldToolOutput();
    std::fflush(stdout);
    std::fprintf(stderr, "tabellomatics %s: stopped: the time limit of %g seconds was exceeded\n", command_.c_str(),
                 seconds);
    std::fflush(stderr);
    std::_Exit(1);
}

bool parseTimeoutSeconds(const char* text, double& seconds)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0 || value > 86400)
        return false;
    seconds = value;
    return true;
}
