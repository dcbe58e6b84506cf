// TKSPrinterList: the process-wide list of printers: the default printer and
// the virtual printer (entries 0 and 1), then every queue of the system.
#pragma once

#include "print/printerinfo.h"
#include "print/printerstatus.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TKSPrinterList {
public:
    // Entry 0 stands for the default printer, entry 1 is the virtual printer.
    static constexpr int kDefaultEntry = 0;
    static constexpr int kVirtualEntry = 1;

    // Builds the list (Refresh and FindDefault).
    TKSPrinterList();

    // Entries including the two engine entries.
    int Count() const;
    // Enumerates the queues again and finds the default among them; fails
    // soft to the two engine entries. Only the system's queue list is asked:
    // a queue still there keeps its info, and with it the papers and bins
    // read before.
    void Refresh();
    // The default index: the system's default queue, 1 (the virtual printer) when there is none.
    void FindDefault();
    int DefaultIndex() const;

    // Display name of an entry (GBK); empty outside the list.
    std::string Name(int index) const;
    // The entry of that display name (exact bytes); -1 when none.
    int IndexOf(std::string_view name) const;
    // The entry of the system's queue of that id; -1 when none.
    int IndexOfQueue(std::string_view queueId) const;
    // The entry's printer info; index 0 gives the default printer's. Null
    // outside the list. Its lists fill on their first access.
    std::shared_ptr<TKSPrinterInfo> Info(int index) const;
    // The entry's state as the print dialog shows it, asked of the system now.
    TKSPrinterStatus Status(int index) const;
    // Why the last Refresh found no queues (empty when it could ask).
    std::string LastError() const;

private:
    struct Entry {
        std::string name;
        std::shared_ptr<TKSPrinterInfo> info;
    };
    static std::shared_ptr<TKSPrinterInfo> keptInfo(const std::vector<Entry>& previous, std::string_view name,
                                                    std::string_view queueId);

    mutable std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
    std::string defaultQueueId_;  // as the system named it at the last Refresh
    int defaultIndex_ = kVirtualEntry;
    std::string lastError_;
    unsigned systemGeneration_ = 0;  // of the print system the entries were read from
};

// The process's printer list, created on first use.
TKSPrinterList& PrinterList();
