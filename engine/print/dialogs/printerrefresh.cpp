// Reading the printer list again and following the selected printer to its
// new entry, or to the default printer when it is gone.
#include "print/dialogs/printerrefresh.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "print/printer.h"
#include "print/printerlist.h"

namespace {

std::string goneNote(const std::string& printer)
{
    return platform::utf8ToGbk("打印机“") + printer + platform::utf8ToGbk("”已不在，改用默认打印机");
}

} // namespace

std::string RereadPrinterList(TKSReport* report, TKSPrinter& printer)
{
    TKSPrinterList& list = PrinterList();
    const int before = printer.PrinterIndex();
    const std::shared_ptr<TKSPrinterInfo> info = printer.PrinterInfo();
    list.Refresh();
    if (before < 0 || !info)
        return {};
    std::string gone;
    int index = before;
    if (before > TKSPrinterList::kVirtualEntry) {
        index = list.IndexOfQueue(info->QueueId());
        if (index < 0) {
            gone = info->DeviceName();
            index = TKSPrinterList::kDefaultEntry;
        }
    }
    // Also on the same index: entry 0 may stand for another queue now.
    if (report) {
        report->ChangePrinter(index);
    } else {
        try {
            printer.SetPrinterIndex(index);
        } catch (const std::exception&) {
            // The printer selected before stays selected.
        }
    }
    return gone.empty() ? std::string() : goneNote(gone);
}
