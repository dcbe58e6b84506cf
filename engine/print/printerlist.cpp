// The printer list: the two engine entries and the system's queues, the
// default among them, and each entry's state on demand.
#include "print/printerlist.h"

#include "platform/uitexts.h"

namespace {

constexpr int kDefaultPrinterText = 47007;
constexpr int kVirtualPrinterText = 47495;

} // namespace

TKSPrinterList::TKSPrinterList()
{
    // The list has its entries from construction on; PrinterList() builds it on first use.
    Refresh();
}

int TKSPrinterList::Count() const
{
    std::lock_guard lock(mutex_);
    return int(entries_.size());
}

void TKSPrinterList::Refresh()
{
    std::lock_guard lock(mutex_);
    // The old entries are set aside so keptInfo can hand their infos on; a caller's shared_ptr
    // keeps an old info alive even when it is dropped here.
    std::vector<Entry> previous = std::move(entries_);
    entries_.clear();
    // Another system's queues of the same names are other queues.
    const unsigned generation = print::printSystemGeneration();
    // A replaced print system empties previous, so every entry gets a new info and its lists are
    // read again.
    if (generation != systemGeneration_)
        previous.clear();
    systemGeneration_ = generation;
    print::QueueList queues = print::printSystem().queues();
    lastError_ = queues.error;
    for (print::QueueEntry& queue : queues.queues) {
        std::shared_ptr<TKSPrinterInfo> info = keptInfo(previous, queue.name, queue.id);
        entries_.push_back({queue.name, info ? info : std::make_shared<TKSPrinterInfo>(queue.name, queue.id)});
    }
    defaultQueueId_ = queues.defaultId;
    // Each name is inserted at the front: the virtual printer first, then the default printer
    // pushes it to index 1, giving kDefaultEntry 0 and kVirtualEntry 1.
    for (int text : {kVirtualPrinterText, kDefaultPrinterText}) {
        const std::string name = platform::loadText(text);
        std::shared_ptr<TKSPrinterInfo> info = keptInfo(previous, name, {});
        entries_.insert(entries_.begin(), {name, info ? info : std::make_shared<TKSPrinterInfo>(name, std::string())});
    }
    FindDefault();
}

// The info of the same entry in the list before (same name and queue), so
// that the printer selected keeps its info and the lists read for it.
std::shared_ptr<TKSPrinterInfo> TKSPrinterList::keptInfo(const std::vector<Entry>& previous, std::string_view name,
                                                         std::string_view queueId)
{
    for (const Entry& entry : previous)
        if (entry.name == name && entry.info->QueueId() == queueId)
            return entry.info;
    return nullptr;
}

void TKSPrinterList::FindDefault()
{
    std::lock_guard lock(mutex_);
    // The search starts after kVirtualEntry, past the engine entries. With queues A and B and B
    // the default, the entries are default, virtual, A, B and defaultIndex_ becomes 3; a default
    // id that no queue has leaves 1.
    defaultIndex_ = kVirtualEntry;
    if (defaultQueueId_.empty())
        return;
    for (std::size_t i = kVirtualEntry + 1; i < entries_.size(); ++i) {
        if (entries_[i].info->QueueId() == defaultQueueId_) {
            defaultIndex_ = int(i);
            return;
        }
    }
}

int TKSPrinterList::DefaultIndex() const
{
    std::lock_guard lock(mutex_);
    return defaultIndex_;
}

std::string TKSPrinterList::Name(int index) const
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= int(entries_.size()))
        return {};
    return entries_[std::size_t(index)].name;
}

int TKSPrinterList::IndexOf(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name)
            return int(i);
    return -1;
}

int TKSPrinterList::IndexOfQueue(std::string_view queueId) const
{
    std::lock_guard lock(mutex_);
    for (std::size_t i = kVirtualEntry + 1; i < entries_.size(); ++i)
        if (entries_[i].info->QueueId() == queueId)
            return int(i);
    return -1;
}

std::shared_ptr<TKSPrinterInfo> TKSPrinterList::Info(int index) const
{
    std::lock_guard lock(mutex_);
    // defaultIndex_ is never 0, so index 0 gives the virtual printer's info or a queue's, never
    // entry 0's own.
    if (index == kDefaultEntry)
        index = defaultIndex_;
    if (index < 0 || index >= int(entries_.size()))
        return nullptr;
    return entries_[std::size_t(index)].info;
}

TKSPrinterStatus TKSPrinterList::Status(int index) const
{
    // mutex_ is held only inside Info; the system is asked without it. An engine entry gets the
    // status of a default QueueStatus: idle, no jobs, status word 0.
    std::shared_ptr<TKSPrinterInfo> info = Info(index);
    if (!info)
        return UnavailableStatus();
    if (!info->HasQueue())
        return StatusOf({});
    std::optional<print::QueueStatus> status = print::printSystem().status(info->QueueId());
    return status ? StatusOf(*status) : UnavailableStatus();
}

std::string TKSPrinterList::LastError() const
{
    std::lock_guard lock(mutex_);
    return lastError_;
}

TKSPrinterList& PrinterList()
{
    // A function-local static, built once on the first call even when several threads make it.
    static TKSPrinterList list;
    return list;
}
