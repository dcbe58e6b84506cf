// The process's peak resident memory over a stretch of a test: the bound a
// hostile input must stay within, measured rather than assumed.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace test_memory {

// VmHWM of /proc/self/status in bytes; 0 when it cannot be read.
inline long long peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream in(line.substr(6));
            long long kilobytes = 0;
            in >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

inline long long residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream in(line.substr(6));
            long long kilobytes = 0;
            in >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

// Resets the peak on construction (writing 5 to clear_refs sets it to the
// current size); growth() is how far the peak rose above the start since.
class PeakGrowth {
public:
    PeakGrowth()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = residentBytes();
    }
    long long growth() const { return peakResidentBytes() - start_; }

private:
    long long start_ = 0;
};

constexpr long long kMiB = 1024 * 1024;

} // namespace test_memory
