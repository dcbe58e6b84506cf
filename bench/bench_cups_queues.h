// Queues made on the test print server (./bench.sh starts it and names it in
// CUPS_SERVER) for one benchmark run, with the server's PDF driver
// description, and removed afterwards.
#pragma once

#include "print/printerlist.h"

#include <cstdlib>
#include <string>

namespace bench {

inline std::string cupsServer()
{
    const char* value = std::getenv("CUPS_SERVER");
    return value ? value : "";
}

class CupsQueues {
public:
    // Queues prefix0 … prefix(count-1); ok() tells whether the server took them all.
    CupsQueues(std::string prefix, int count) : prefix_(std::move(prefix)), count_(count)
    {
        for (int n = 0; n < count_; ++n) {
            const std::string command = "lpadmin -h " + cupsServer() + " -p " + name(n) + " -E -v tkpdf:/" + name(n)
                                        + " -P " TK_SOURCE_DIR "/tests/print/fixtures/tk-pdf.ppd 2>/dev/null";
            ok_ = ok_ && std::system(command.c_str()) == 0;
        }
        PrinterList().Refresh();
    }
    ~CupsQueues()
    {
        for (int n = 0; n < count_; ++n)
            std::system(("lpadmin -h " + cupsServer() + " -x " + name(n) + " 2>/dev/null").c_str());
        PrinterList().Refresh();
    }
    CupsQueues(const CupsQueues&) = delete;
    CupsQueues& operator=(const CupsQueues&) = delete;

    std::string name(int n) const { return prefix_ + std::to_string(n); }
    bool ok() const { return ok_; }

private:
    std::string prefix_;
    int count_;
    bool ok_ = true;
};

} // namespace bench
