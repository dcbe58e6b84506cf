// The system's printing as the engine needs it: the queues and the default one,
// each queue's papers, bins, state and defaults, and handing it a finished document.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print {

// Lengths are tenths of a millimetre. Display texts are GBK; keywords and
// queue ids are the system's own bytes, handed back unchanged.

// Limits on what a queue's description may make the engine hold: longer lists
// are cut, larger sizes and resolutions clamped.
inline constexpr int kMaxMediaPerQueue = 500;
inline constexpr int kMaxSlotsPerQueue = 100;
inline constexpr int kMaxPaperTenths = 100000;  // 10 m: longer is no sheet of paper
inline constexpr int kMinDpi = 72;
inline constexpr int kMaxDpi = 4800;

// One paper a queue offers, as its driver describes it (not turned for landscape).
struct PrintMedia {
    std::string keyword;  // how a job names it
    std::string name;     // display name
    int width = 0, height = 0;
    // The strips along the edges the printer cannot mark.
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    bool custom = false;  // the driver's entry for a size the user chooses
    bool operator==(const PrintMedia&) const = default;
};

// One paper source (bin).
struct InputSlot {
    std::string keyword;
    std::string name;         // display name
    std::optional<int> code;  // the driver's number for it; none when it gives no usable one
    bool operator==(const InputSlot&) const = default;
};

enum class DuplexMode { None, LongEdge, ShortEdge };

enum class QueueState { Idle, Processing, Stopped };

struct QueueStatus {
    QueueState state = QueueState::Idle;
    // The system's state keywords, e.g. "media-jam-error", "toner-low-warning".
    std::vector<std::string> reasons;
    bool acceptingJobs = true;
    int waitingJobs = 0;
    std::string model;     // driver / make and model
    std::string device;    // where the queue sends its jobs (no credentials)
    std::string location;
    std::string comment;
};

struct QueueEntry {
    std::string id;    // the system's name of the queue
    std::string name;  // display name
    QueueStatus status;
};

struct QueueList {
    std::vector<QueueEntry> queues;
    std::string defaultId;  // empty: no default
    std::string error;      // why the list is empty when the system could not be asked
};

// What a queue can do and what it does when a job asks for nothing.
struct QueueCapabilities {
    std::vector<PrintMedia> media;
    std::vector<InputSlot> slots;
    int dpiX = 0, dpiY = 0;  // 0: the driver names no resolution
    bool color = true;
    bool duplex = false;
    // Margins of sizes chosen by the user (custom sizes).
    int customMarginLeft = 0, customMarginTop = 0, customMarginRight = 0, customMarginBottom = 0;
    std::string defaultMedia;  // keywords; empty: none named
    std::string defaultSlot;
    DuplexMode defaultDuplex = DuplexMode::None;
};

enum class QueueProblem { None, Missing, Unreachable, Unreadable };

struct CapabilitiesResult {
    std::optional<QueueCapabilities> capabilities;  // none: see problem and error
    QueueProblem problem = QueueProblem::None;
    std::string error;
};

// How a finished document is to be printed.
struct JobOptions {
    std::string media;  // a media keyword; empty with a custom size or for the queue's default
    int customWidth = 0, customHeight = 0;  // used when both are above 0 (not turned for landscape)
    bool landscape = false;
    std::string slot;  // an input slot keyword; empty: the queue's default
    int copies = 1;
    bool color = true;
    DuplexMode duplex = DuplexMode::None;
    bool operator==(const JobOptions&) const = default;
};

struct JobResult {
    int jobId = 0;      // above 0 when the queue took the job
    std::string error;  // otherwise why not
};

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // Every queue and the default one; an empty list with an error when the
    // system cannot be reached.
    virtual QueueList queues() = 0;
    virtual CapabilitiesResult capabilities(std::string_view queueId) = 0;
    // Nothing when the queue is gone or the system cannot be reached.
    virtual std::optional<QueueStatus> status(std::string_view queueId) = 0;
    // Hands a PDF file (local path) to the queue.
    virtual JobResult submit(std::string_view queueId, const std::string& pdfPath, std::string_view title,
                             const JobOptions& options) = 0;
    // Takes a job the queue accepted back out of it; false when it cannot
    // (the job is gone, printed, or the system cannot be reached).
    virtual bool cancel(std::string_view /*queueId*/, int /*jobId*/) { return false; }
};

// The process's printing system: CUPS unless replaced. Safe from any thread;
// callers serialise calls on it through their own locks.
PrintSystem& printSystem();
// The system's printing system (CUPS), made on the first call of
// printSystem(): print/printsystem_system.cpp, which a program that never
// prints may replace by a definition of its own so as not to load libcups.
std::unique_ptr<PrintSystem> makeSystemPrintSystem();
// Replaces it (tests); returns the previous one. Null restores CUPS.
std::unique_ptr<PrintSystem> setPrintSystem(std::unique_ptr<PrintSystem> system);
// Changes whenever setPrintSystem replaced the system: what was read of the
// queues of one system says nothing of another's queues of the same name.
unsigned printSystemGeneration();

} // namespace print
