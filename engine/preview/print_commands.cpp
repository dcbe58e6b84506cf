// The preview as the print commands' target: its report, current page and
// readiness; the commands run only when there is a printer to print on.
#include "preview/print_commands.h"

#include "preview/preview.h"
#include "preview/printers.h"
#include "print/dialogs/printcommand.h"

namespace {

class PreviewPrintTarget : public TKSPrintTarget {
public:
    explicit PreviewPrintTarget(TKSPreview& preview) : preview_(preview), report_(preview.Report()) {}

    TKSReport* Report() const override { return report_; }
    int CurrentPage() const override { return preview_.CurrentPage(); }
    void BeginPrinting() override { preview_.SetReady(false); }
    void EndPrinting(bool takeReport) override
    {
        if (takeReport)
            preview_.TakeReport(report_);
        preview_.RedrawAll(false);
    }

private:
    TKSPreview& preview_;
    TKSReport* report_;
};

// Prepared pages and a printer beyond the engine's two entries.
bool canPrint(const TKSPreview& preview)
{
    return preview.Report() && preview.Report()->EndPages.Count() > 0 && PreviewPrinterCount() > 2;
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
