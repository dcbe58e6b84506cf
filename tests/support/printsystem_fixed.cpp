// The fixed-data printing system: answers from the queues it was given and
// records jobs instead of printing them.
#include "support/printsystem_fixed.h"

#include "print/printerlist.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace print {

// The queues and the default id are stored as given; the default id is not checked against the
// queues, and queues() reports it as it stands.
FixedPrintSystem::FixedPrintSystem(std::vector<Queue> queues, std::string defaultId)
    : queues_(std::move(queues)), defaultId_(std::move(defaultId))
{
}

void FixedPrintSystem::addQueue(Queue queue)
{
    // The mutex is recursive because capabilities(), status(), submit() and cancel() hold it and
    // then call queue(), which locks it again on the same thread.
    std::lock_guard lock(mutex_);
    queues_.push_back(std::move(queue));
}

void FixedPrintSystem::removeQueue(std::string_view id)
{
    std::lock_guard lock(mutex_);
    // Every queue with this id is removed. Jobs recorded for it stay in jobs_, and cancel() still
    // marks them cancelled when it finds no queue.
    std::erase_if(queues_, [&](const Queue& q) { return q.id == id; });
}

FixedPrintSystem::Queue* FixedPrintSystem::queue(std::string_view id)
{
    std::lock_guard lock(mutex_);
    auto it = std::find_if(queues_.begin(), queues_.end(), [&](const Queue& q) { return q.id == id; });
    // The pointer goes into queues_, so it stays valid only until the next addQueue() or
    // removeQueue() changes that vector.
    return it == queues_.end() ? nullptr : &*it;
}

void FixedPrintSystem::setDefault(std::string id)
{
    std::lock_guard lock(mutex_);
    // The id is not checked against the queues; it is handed out by queues() as it stands.
    defaultId_ = std::move(id);
}

std::vector<FixedPrintSystem::Job> FixedPrintSystem::jobs() const
{
    std::lock_guard lock(mutex_);
    // The jobs are returned by value, so the caller gets a snapshot; later submits and cancels do
    // not show in it.
    return jobs_;
}

int FixedPrintSystem::capabilityReads(std::string_view id) const
{
    std::lock_guard lock(mutex_);
    auto it = reads_.find(id);
    // Gives zero for an id that was never asked for, including ids no queue has.
    return it == reads_.end() ? 0 : it->second;
}

QueueList FixedPrintSystem::queues()
{
    std::lock_guard lock(mutex_);
    QueueList list;
    // When unreachable, only the error is set: the list has no queues and an empty default id.
    if (unreachable) {
        list.error = "the print server cannot be reached";
        return list;
    }
    for (const Queue& q : queues_)
        list.queues.push_back({q.id, q.name.empty() ? q.id : q.name, q.status});
    list.defaultId = defaultId_;
    return list;
}

CapabilitiesResult FixedPrintSystem::capabilities(std::string_view queueId)
{
    std::lock_guard lock(mutex_);
    // The read is counted before the unreachable and missing checks, so failed reads count too.
    // The map's std::less<> lets capabilityReads() find a string_view key without building a
    // string.
    ++reads_[std::string(queueId)];
    CapabilitiesResult result;
    if (unreachable) {
        result.problem = QueueProblem::Unreachable;
        result.error = "the print server cannot be reached";
    } else if (Queue* q = queue(queueId)) {
        result.capabilities = q->capabilities;
    } else {
        result.problem = QueueProblem::Missing;
        result.error = "The printer or class does not exist.";
    }
    return result;
}

std::optional<QueueStatus> FixedPrintSystem::status(std::string_view queueId)
{
    std::lock_guard lock(mutex_);
    // Unreachable and an unknown id both give nullopt, so the caller cannot tell them apart.
    Queue* q = unreachable ? nullptr : queue(queueId);
    if (!q)
        return std::nullopt;
    return q->status;
}

JobResult FixedPrintSystem::submit(std::string_view queueId, const std::string& pdfPath, std::string_view title,
                                   const JobOptions& options)
{
    std::lock_guard lock(mutex_);
    JobResult result;
    Queue* q = unreachable ? nullptr : queue(queueId);
    if (!q) {
        result.error = unreachable ? "the print server cannot be reached" : "The printer or class does not exist.";
        return result;
    }
    // rejectsJobs refuses jobs even while the status reports the queue as accepting jobs.
    if (q->rejectsJobs || !q->status.acceptingJobs) {
        result.error = "The printer or class is not currently accepting jobs.";
        return result;
    }
    // An unreadable document fails before anything is recorded or counted.
    std::ifstream file(pdfPath, std::ios::binary);
    if (!file) {
        result.error = "the document " + pdfPath + " cannot be read";
        return result;
    }
    // The whole file is read into the job's pdf bytes, so a test can compare exactly what was
    // sent.
    jobs_.push_back({std::string(queueId), std::string(title), options,
                     std::string(std::istreambuf_iterator<char>(file), {})});
    // Each accepted job raises the queue's waiting count; cancel() lowers it again.
    ++q->status.waitingJobs;
    // The job id is the job's 1-based place in jobs_: the first job gets 1, the third gets 3. Jobs
    // are never removed, so an id is never given twice.
    result.jobId = int(jobs_.size());
    return result;
}

bool FixedPrintSystem::cancel(std::string_view queueId, int jobId)
{
    std::lock_guard lock(mutex_);
    // Ids outside 1..jobs_.size() are refused; with 3 jobs, 0 and 4 return false.
    if (unreachable || jobId <= 0 || jobId > int(jobs_.size()))
        return false;
    Job& job = jobs_[std::size_t(jobId - 1)];
    // A second cancel of the same job, or a job id given with another queue's id, returns false.
    if (job.cancelled || job.queueId != queueId)
        return false;
    job.cancelled = true;
    // If the queue was removed meanwhile, the job is still marked cancelled and true is returned;
    // the count never goes below zero.
    if (Queue* q = queue(queueId); q && q->status.waitingJobs > 0)
        --q->status.waitingJobs;
    return true;
}

ScopedFixedPrintSystem::ScopedFixedPrintSystem(std::vector<FixedPrintSystem::Queue> queues, std::string defaultId)
{
    auto owned = std::make_unique<FixedPrintSystem>(std::move(queues), std::move(defaultId));
    // The raw pointer must be taken before the move, since owned is empty afterwards.
    system = owned.get();
    previous_ = setPrintSystem(std::move(owned));
    // The printer list is read again so it shows the fixed queues and not those of the system that
    // was replaced.
    PrinterList().Refresh();
}

ScopedFixedPrintSystem::~ScopedFixedPrintSystem()
{
    // Puts the previous system back, then reads the printer list again so the fixed queues drop
    // out of it.
    setPrintSystem(std::move(previous_));
    PrinterList().Refresh();
}

} // namespace print
