// The preview as the print commands' target: its report, current page and
// readiness; the commands run only when there is a printer to print on.
#include "preview/print_commands.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "preview/preview.h"
#include "preview/printers.h"
#include "print/dialogs/printcommand.h"
#include "print/printerlist.h"

#include <QPointer>
#include <QWidget>

namespace {

// Where an accepted job went and the number the queue gave it, so that the
// user can look for it in the queue (GBK).
std::string jobStatus(const TKSReport& report)
{
    int index = report.PrinterIndex;
    if (index == TKSPrinterList::kDefaultEntry)
        index = PrinterList().DefaultIndex();
    std::string ids;
    for (int id : report.PrintJobIds)
        ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    return platform::utf8ToGbk("已送往打印机 ") + PrinterList().Name(index) + platform::utf8ToGbk("，作业号 ") + ids;
}

// The preview window stays open to the user while the job runs (the job
// lets the window system work between pages), so it may be closed meanwhile:
// the preview is looked at again only while its widget is alive.
class PreviewPrintTarget : public TKSPrintTarget {
public:
    explicit PreviewPrintTarget(TKSPreview& preview)
        : preview_(preview), alive_(preview.widget()), report_(preview.Report())
    {
    }

    TKSReport* Report() const override { return report_; }
    int CurrentPage() const override { return preview_.CurrentPage(); }
    void BeginPrinting() override
    {
        // Ids left by an earlier job must not pass for this one's.
        report_->PrintJobIds.clear();
        preview_.SetStatusText(TKSPreview::kMessagePanel, {});
        preview_.SetReady(false);
    }
    void EndPrinting(bool takeReport) override
    {
        if (!alive_)
            return;
        if (takeReport)
            preview_.TakeReport(report_);
        if (!report_->PrintJobIds.empty())
            preview_.SetStatusText(TKSPreview::kMessagePanel, jobStatus(*report_));
        preview_.RedrawAll(false);
    }

private:
    TKSPreview& preview_;
    QPointer<QWidget> alive_;
    TKSReport* report_;
};

// Prepared pages, a printer beyond the engine's two entries, and no job of
// the report running (the print button can be pressed again meanwhile).
bool canPrint(const TKSPreview& preview)
{
    const TKSReport* report = preview.Report();
    return report && report->EndPages.Count() > 0 && !report->IsPrinting() && PreviewPrinterCount() > 2;
}

} // namespace

void InstallPrintCommands()
{
    TKSPreviewCommandHandlers& handlers = PreviewCommandHandlers();
    handlers.Print = [](TKSPreview& preview) {
        if (!canPrint(preview))
            return;
        PreviewPrintTarget target(preview);
        RunPrintCommand(target);
    };
    handlers.PrintCurrentPage = [](TKSPreview& preview) {
        if (!canPrint(preview))
            return;
        PreviewPrintTarget target(preview);
        RunPrintCurrentPageCommand(target);
    };
}
