// The printing system over CUPS (libcups): queues and their state over IPP, papers
// and bins from the queue's driver description (PPD), jobs as PDF documents.
#pragma once

#include "print/printsystem.h"

#include <string>

namespace print {

// Every request connects anew with short timeouts, so that a missing or hung
// server costs at most a couple of seconds per call and never prompts for a
// password.
class CupsPrintSystem : public PrintSystem {
public:
    // server: "host:port", "host" or a domain socket path; empty: the one the
    // CUPS client environment names (CUPS_SERVER, client.conf, the default).
    explicit CupsPrintSystem(std::string server = {});

    QueueList queues() override;
    CapabilitiesResult capabilities(std::string_view queueId) override;
    std::optional<QueueStatus> status(std::string_view queueId) override;
    JobResult submit(std::string_view queueId, const std::string& pdfPath, std::string_view title,
                     const JobOptions& options) override;
    bool cancel(std::string_view queueId, int jobId) override;

    // Seconds a connection attempt or an answer may take.
    static constexpr int kConnectMilliseconds = 1500;
    static constexpr double kAnswerSeconds = 1.0;

private:
    std::string server_;
};

// Driver descriptions larger than this are not read.
inline constexpr int kMaxDescriptionBytes = 8 << 20;

// Papers, bins, resolution and defaults from a driver description file. Counts,
// sizes and resolution are clamped to the limits above; a file that is too big
// or does not parse gives nothing and the reason in error.
std::optional<QueueCapabilities> readDriverDescription(const std::string& path, std::string& error);

} // namespace print
