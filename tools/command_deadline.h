// The time limit of a command (--timeout): when it runs out the tool ends
// with a message and exit status 1, wherever the work is stuck (a script in a
// loop, a page that takes for ever), since nothing in it has to cooperate.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CommandDeadline {
public:
    // No limit when seconds is 0.
    CommandDeadline(std::string command, double seconds);
    ~CommandDeadline();
    CommandDeadline(const CommandDeadline&) = delete;
    CommandDeadline& operator=(const CommandDeadline&) = delete;

private:
    void watch(double seconds);

    std::string command_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread watcher_;
};

// The seconds of a --timeout value: a number above 0 and at most a day;
// false for anything else.
bool parseTimeoutSeconds(const char* text, double& seconds);
