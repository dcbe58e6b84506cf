// The preview layer's answers to the report core's window requests: the
// progress window, and showing prepared pages in a preview control or window.
#include "preview/report_windows_impl.h"

#include "core/report.h"
#include "preview/custompreview.h"
#include "preview/preview.h"
#include "preview/preview_pagesetup.h"
#include "preview/preview_search.h"
#include "preview/previewform.h"
#include "preview/print_commands.h"
#include "preview/progress.h"
#include "preview/qttranslations.h"

#include <QApplication>
#include <QPointer>

namespace {

bool canShowWindows()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

class PreviewWindows : public TKSReportWindows {
public:
    std::unique_ptr<TKSProgressWindow> CreateProgress(TKSReport& report) override
    {
        if (!canShowWindows())
            return nullptr;
        auto form = std::make_unique<TKSProgressForm>();
        form->SetReport(&report);
        return form;
    }

    void ShowPreview(TKSReport& report, const std::string& caption) override
    {
        if (auto* control = dynamic_cast<TKSCustomPreview*>(report.Preview)) {
            control->ShowReport(&report);
            return;
        }
        if (!canShowWindows())
            return;
        auto* form = new TKSPreviewForm(&report);
        form->Preview->SetOptions(report.PreviewOptions());
        form->Preview->InitialDir = report.PreviewInitialDir;
        if (report.MDIPreview)
            form->widget()->setWindowState(Qt::WindowNoState);
        form->setCaption(caption);
        const QPointer<QWidget> alive = form->widget();
        form->ShowReport(&report);
        // A modal window is back from its loop and closed; the report may
        // have freed it meanwhile (its widget then went with it).
        if (alive && form->ShownModally())
            delete form;
    }
};

} // namespace

void InstallReportWindows()
{
    static PreviewWindows windows;
    SetReportWindows(&windows);
    InstallPageSetupAndSearch();
    InstallPrintCommands();
    InstallQtTranslations();
}

void InstallPageSetupAndSearch()
{
    TKSPreviewCommandHandlers& handlers = PreviewCommandHandlers();
    handlers.PageSetup = PreviewPageSetup;
    handlers.Find = PreviewFind;
    handlers.FindNext = PreviewFindNext;
}
