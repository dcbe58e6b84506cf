// HeldOutput: descriptors 1 and 2 pointed at pipes and back. At descriptor
// level so that everything the engine prints is held, also what bypasses C's
// streams.
#include "held_output.h"

#include "platform/partfiles.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;  // the reader went away: what is left cannot be written anyway
        data += put;
        size -= std::size_t(put);
    }
}

// The hold a signal handler writes out.
std::atomic<HeldOutput*> currentHold{nullptr};

} // namespace

HeldOutput::HeldOutput()
{
    std::fflush(stdout);
    std::fflush(stderr);
    for (Stream& s : streams_) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            continue;  // nothing held for this stream: it writes where it did
        const int saved = fcntl(s.fd, F_DUPFD_CLOEXEC, 3);
        if (saved < 0 || dup2(ends[1], s.fd) < 0) {
            if (saved >= 0)
                close(saved);
            close(ends[0]);
            close(ends[1]);
            continue;
        }
        close(ends[1]);  // the stream's descriptor is now the only writing end
        s.held.reset(new char[kLimit]);  // untouched pages cost no memory
        s.saved.store(saved);
        s.pipeEnd = ends[0];
        s.reader = std::thread(drain, std::ref(s));
    }
    currentHold.store(this, std::memory_order_release);
    platform::setLastWordsOnSignal(&HeldOutput::writeOnSignal);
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
    for (;;) {
        const std::size_t length = s.length.load(std::memory_order_relaxed);
        if (!s.through.load(std::memory_order_relaxed) && length == kLimit) {
            writeAll(s.saved.load(), s.held.get(), length);
            s.through.store(true, std::memory_order_release);
        }
        if (s.through.load(std::memory_order_relaxed)) {
            char buffer[16384];
            const ssize_t got = read(s.pipeEnd, buffer, sizeof buffer);
            if (got == 0)
                return;
            if (got > 0)
                writeAll(s.saved.load(), buffer, std::size_t(got));
            continue;
        }
        const ssize_t got = read(s.pipeEnd, s.held.get() + length, kLimit - length);
        if (got == 0)
            return;
        if (got > 0)  // counted only once the bytes are in place
            s.length.store(length + std::size_t(got), std::memory_order_release);
    }
}

// Only calls that are safe in a signal handler: what the readers have
// counted, then what still waits in the pipes, each to where its stream
// wrote before.
void HeldOutput::writeOnSignal() noexcept
{
    HeldOutput* hold = currentHold.exchange(nullptr, std::memory_order_acq_rel);
    if (!hold)
        return;
    for (Stream& s : hold->streams_) {
        const int saved = s.saved.load(std::memory_order_acquire);
        if (saved < 0)
            continue;
        if (!s.through.load(std::memory_order_acquire))
            writeAll(saved, s.held.get(), s.length.load(std::memory_order_acquire));
        ::fcntl(s.pipeEnd, F_SETFL, ::fcntl(s.pipeEnd, F_GETFL) | O_NONBLOCK);
        char buffer[4096];
        for (ssize_t got; (got = ::read(s.pipeEnd, buffer, sizeof buffer)) > 0;)
            writeAll(saved, buffer, std::size_t(got));
    }
}

void HeldOutput::restore(bool keep)
{
    const std::lock_guard lock(restoring_);
    // From here on a signal ends the process without writing what is held:
    // it is written (or dropped) below.
    if (currentHold.load(std::memory_order_acquire) == this) {
        currentHold.store(nullptr, std::memory_order_release);
        platform::setLastWordsOnSignal(nullptr);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    for (Stream& s : streams_) {
        const int saved = s.saved.load();
        if (saved < 0)
            continue;
        dup2(saved, s.fd);  // closes the pipe's writing end: the reader sees its end
        s.reader.join();
        close(s.pipeEnd);
        if (keep && !s.through.load())
            writeAll(s.fd, s.held.get(), s.length.load());
        s.saved.store(-1);
        close(saved);
        s.held.reset();
        s.length.store(0);
        s.pipeEnd = -1;
    }
}
