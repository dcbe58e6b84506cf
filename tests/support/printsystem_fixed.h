// A printing system of fixed data for tests: queues, their capabilities and
// states as given, and a record of every job handed to it.
#pragma once

#include "print/printsystem.h"

#include <map>
#include <memory>
#include <mutex>

namespace print {

class FixedPrintSystem : public PrintSystem {
public:
    struct Queue {
        std::string id;
        std::string name;  // display name; the id when empty
        QueueCapabilities capabilities;
        QueueStatus status;
        bool rejectsJobs = false;
    };
    struct Job {
        std::string queueId;
        std::string title;
        JobOptions options;
        std::string pdf;  // the document's bytes
        bool cancelled = false;
    };

    FixedPrintSystem() = default;
    FixedPrintSystem(std::vector<Queue> queues, std::string defaultId);

    // Every call fails as if no server answered.
    bool unreachable = false;

    void addQueue(Queue queue);
    void removeQueue(std::string_view id);
    Queue* queue(std::string_view id);
    void setDefault(std::string id);
    std::vector<Job> jobs() const;
    // How often the capabilities of each queue were asked for.
    int capabilityReads(std::string_view id) const;

    QueueList queues() override;
    CapabilitiesResult capabilities(std::string_view queueId) override;
    std::optional<QueueStatus> status(std::string_view queueId) override;
    JobResult submit(std::string_view queueId, const std::string& pdfPath, std::string_view title,
                     const JobOptions& options) override;
    // Marks the job cancelled (it stays in jobs() with cancelled set).
    bool cancel(std::string_view queueId, int jobId) override;

private:
    mutable std::recursive_mutex mutex_;
    std::vector<Queue> queues_;
    std::string defaultId_;
    std::vector<Job> jobs_;
    std::map<std::string, int, std::less<>> reads_;
};

// A FixedPrintSystem with these queues as the program's print system while
// the object lives (the printer list read again), the one before back after.
class ScopedFixedPrintSystem {
public:
    ScopedFixedPrintSystem(std::vector<FixedPrintSystem::Queue> queues, std::string defaultId);
    ~ScopedFixedPrintSystem();
    ScopedFixedPrintSystem(const ScopedFixedPrintSystem&) = delete;
    ScopedFixedPrintSystem& operator=(const ScopedFixedPrintSystem&) = delete;

    FixedPrintSystem* system = nullptr;

private:
    std::unique_ptr<PrintSystem> previous_;
};

} // namespace print
