// TKSReport: the print entry point: busy flag, progress window, page list,
// the job on the report's printer, and the state every job ends with.
#include "core/report.h"

#include "core/printjob.h"
#include "core/report_windows.h"
#include "platform/scopeexit.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "print/printer.h"

bool TKSReport::PrintPreparedReport(std::string_view pageNumbers, int copies, bool collate, TKSPrintParity parity)
{
    CurReport = this;
    if (printing_)
        return false;
    if (EndPages.Count() == 0) {
        PaperOverride = -1;
        PrintScale = 100;
        return false;
    }
    platform::ScopedValue busy(printing_, true);
    Terminated = false;
    PrintJobIds.clear();
    PrintWarning.clear();
    // The end of every job, also of one that failed.
    platform::ScopeExit finished([this] {
        freeProgress();
        printBackground_ = true;
        PaperOverride = -1;
        PrintScale = 100;
        docMode_ = ksdmPrinted;
    });
    createProgress();
    if (progress_) {
        progress_->SetCaption(progressCaption());
        progressPrefix_ = platform::loadText(uitext::PrintingPage);
        progress_->SetLine1(progressPrefix_);
        progress_->Show();
    }
    const std::vector<int> pages = ParsePageList(pageNumbers, EndPages.Count());
    return RunPrintJob(pages, copies, collate, parity);
}

bool TKSReport::RunPrintJob(const std::vector<int>& pages, int copies, bool collate, TKSPrintParity parity)
{
    TKSPrintJob job(*this, Printer());
    const bool printed = job.Run(pages, copies, collate, parity);
    PrintJobIds = job.JobIds();
    PrintWarning = job.Warning();
    return printed && !PrintJobIds.empty();
}
