// The tool's standard output and error held back while a run may still
// continue in the full tool, then written or dropped.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// While held, file descriptors 1 and 2 write into pipes drained by a thread
// each. Up to kLimit bytes a stream is kept; beyond it the stream stops being
// held and writes through (a run printing that much is not made to hold it
// all in memory; continuing in the full tool may then repeat some of it).
// Only one hold exists at a time. A signal that ends the process (SIGINT,
// SIGTERM, SIGHUP) writes what is held first, as the time limit does.
class HeldOutput {
public:
    static constexpr std::size_t kLimit = std::size_t(4) << 20;

    HeldOutput();
    ~HeldOutput();  // writes what is held when neither call below came first
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    void write();  // what was held goes out, standard output first
    void drop();   // what was held is forgotten

private:
    // The held bytes live in a buffer that never moves and are counted once
    // they are in it, so that a signal handler may write them while the
    // reader goes on.
    struct Stream {
        explicit Stream(int descriptor) : fd(descriptor) {}
        int fd;
        std::atomic<int> saved{-1};  // where the stream wrote before
        int pipeEnd = -1;  // the reading end, drained by `reader`
        std::thread reader;
        std::unique_ptr<char[]> held;  // kLimit bytes
        std::atomic<std::size_t> length{0};
        std::atomic<bool> through{false};  // past the limit: written as it comes
    };
    void restore(bool keep);
    static void drain(Stream& s);
    static void writeOnSignal() noexcept;
    std::mutex restoring_;  // the time limit's thread may write what is held
    Stream streams_[2] = {Stream(1), Stream(2)};
};
