// HeldOutput: descriptors 1 and 2 pointed at pipes and back. At descriptor
// level so that everything the engine prints is held, also what bypasses C's
// streams.
#include "held_output.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put <= 0)
            return;  // the reader went away: what is left cannot be written anyway
        data += put;
        size -= std::size_t(put);
    }
}

} // namespace

HeldOutput::HeldOutput()
{
    std::fflush(stdout);
    std::fflush(stderr);
    for (Stream& s : streams_) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            continue;  // nothing held for this stream: it writes where it did
        s.saved = fcntl(s.fd, F_DUPFD_CLOEXEC, 3);
        if (s.saved < 0 || dup2(ends[1], s.fd) < 0) {
            if (s.saved >= 0)
                close(s.saved);
            close(ends[0]);
            close(ends[1]);
            s.saved = -1;
            continue;
        }
        close(ends[1]);  // the stream's descriptor is now the only writing end
        s.pipeEnd = ends[0];
        s.reader = std::thread(drain, std::ref(s));
    }
}

HeldOutput::~HeldOutput()
{
    restore(true);
}

void HeldOutput::write()
{
    restore(true);
}

void HeldOutput::drop()
{
    restore(false);
}

void HeldOutput::drain(Stream& s)
{
    char buffer[16384];
    for (ssize_t got; (got = read(s.pipeEnd, buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            continue;  // interrupted
        if (!s.through && s.held.size() + std::size_t(got) > kLimit) {
            s.through = true;
            writeAll(s.saved, s.held.data(), s.held.size());
            s.held.clear();
            s.held.shrink_to_fit();
        }
        if (s.through)
            writeAll(s.saved, buffer, std::size_t(got));
        else
            s.held.append(buffer, std::size_t(got));
    }
}

void HeldOutput::restore(bool keep)
{
    const std::lock_guard lock(restoring_);
    std::fflush(stdout);
    std::fflush(stderr);
    for (Stream& s : streams_) {
        if (s.saved < 0)
            continue;
        dup2(s.saved, s.fd);  // closes the pipe's writing end: the reader sees its end
        s.reader.join();
        close(s.pipeEnd);
        close(s.saved);
        if (keep)
            writeAll(s.fd, s.held.data(), s.held.size());
        s.held.clear();
        s.saved = s.pipeEnd = -1;
    }
}
