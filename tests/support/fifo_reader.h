// A FIFO read on a thread of its own, so that a program writing into it
// (this process or another) is never blocked; the bytes once it is done.
#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class FifoReader {
public:
    // Opened at once (not waiting for a writer).
    explicit FifoReader(const QString& fifo)
        : fd_(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK))
    {
        thread_ = std::thread([this] {
            char buffer[65536];
            for (;;) {
                const bool last = done_;
                const ssize_t got = fd_ < 0 ? 0 : ::read(fd_, buffer, sizeof buffer);
                if (got > 0)
                    bytes_.append(buffer, std::size_t(got));
                else if (last)
                    return;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FifoReader() { stop(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Call once the writer has finished: everything it put in.
    const std::string& stop()
    {
        if (thread_.joinable()) {
            done_ = true;
            thread_.join();
            if (fd_ >= 0)
                ::close(fd_);
        }
        return bytes_;
    }

private:
    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::string bytes_;
    std::thread thread_;
};
