// One fuzz loop of a test: a modest, fixed number of rounds in ./test.sh, or
// as long as TK_FUZZ_SECONDS says when bench/fuzz.sh runs it for longer. A
// long run prints its mutations per second and findings, and keeps the
// input of the round in progress in TK_FUZZ_DIR, so that a round that
// crashes the process can be replayed.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

class FuzzRun {
public:
    FuzzRun(std::string name, int rounds, unsigned seed) : name_(std::move(name)), rounds_(rounds), random_(seed)
    {
        if (const char* seconds = std::getenv("TK_FUZZ_SECONDS")) {
            long_ = true;
            stopAt_ = std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(seconds));
            const char* fixed = std::getenv("TK_FUZZ_SEED");
            seed_ = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
            random_.seed(seed_);
            const char* dir = std::getenv("TK_FUZZ_DIR");
            currentFile_ = std::string(dir ? dir : ".") + "/current-" + name_ + ".bin";
        }
    }
    ~FuzzRun()
    {
        if (!long_)
            return;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        std::printf("fuzz %s: %ld mutations in %.1f s (%.0f per second), seed %u, findings %d\n", name_.c_str(),
                    round_, seconds, seconds > 0 ? double(round_) / seconds : 0.0, seed_, findings_);
    }
    FuzzRun(const FuzzRun&) = delete;
    FuzzRun& operator=(const FuzzRun&) = delete;

    // Starts the next round; false when the rounds or the time are used up.
    bool next()
    {
        if (long_)
            return std::chrono::steady_clock::now() < stopAt_ && (++round_, true);
        return round_ < rounds_ && (++round_, true);
    }
    long round() const { return round_; }
    bool longRun() const { return long_; }
    std::mt19937& random() { return random_; }
    std::size_t pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random_) : 0; }

    // The round's input, kept on disk during a long run only.
    void keep(std::string_view input) const
    {
        if (!long_)
            return;
        std::ofstream(currentFile_, std::ios::binary | std::ios::trunc).write(input.data(), std::streamsize(input.size()));
    }
    // Something a long run reports instead of stopping (the test itself
    // fails only on what it asserts).
    void finding(std::string_view what)
    {
        ++findings_;
        if (long_)
            std::fprintf(stderr, "fuzz %s finding in round %ld: %.*s\n", name_.c_str(), round_, int(what.size()),
                         what.data());
    }
    int findings() const { return findings_; }

private:
    std::string name_;
    int rounds_;
    std::mt19937 random_;
    unsigned seed_ = 0;
    bool long_ = false;
    long round_ = 0;
    int findings_ = 0;
    std::string currentFile_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point stopAt_;
};
