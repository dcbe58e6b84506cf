/*
 * Connects the designer to the report core through one static TKSReportDesigner that
 * InstallReportDesigner registers. It opens designer windows either modeless on a file or
 * application-modal on a report in place. DesignReportTemplate runs a local event loop until the
 * window's closed signal, then returns whether the template changed.
 */
#include "designer/install.h"

#include "core/report.h"
#include "core/report_designer.h"
#include "designer/designerwindow.h"

#include "platform/qtext.h"

#include <QApplication>
#include <QFileInfo>
#include <QEventLoop>
#include <QPointer>

namespace designer {

namespace {

class Designer : public TKSReportDesigner {
public:
    bool Design(TKSReport& report) override { return DesignReportTemplate(report); }
    bool EditPrepared(TKSReport& report, int preparedPageIndex) override
    {
        // The template page that produced the prepared page.
        int page = 0;
        if (const TKSEndPage* prepared = report.EndPages.Page(preparedPageIndex))
            page = prepared->TemplatePageNo - 1;
        return DesignReportTemplate(report, page);
    }
};

} // namespace

void InstallReportDesigner()
{
    // A function-local static, so repeated calls register the same object.
    static Designer designer;
    SetReportDesigner(&designer);
}

DesignerWindow* OpenDesigner(const std::string& path)
{
    auto* window = new DesignerWindow(std::make_unique<DesignDocument>());
    if (!path.empty() && QFileInfo::exists(platform::toQString(path)))
        window->openFile(path);
    else if (!path.empty())
        window->document().setPath(path);  // a new template, saved under that name
    window->show();
    return window;
}

bool DesignReportTemplate(TKSReport& report, int pageIndex)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;  // no windows in this program
    auto document = std::make_unique<DesignDocument>(report);
    // Clamped into the report's pages: with 4 pages, 7 becomes 3, and with no pages the upper
    // bound is 0.
    document->setPageIndex(std::clamp(pageIndex, 0, std::max(0, report.Pages.Count() - 1)));
    QPointer<DesignerWindow> window = new DesignerWindow(std::move(document));
    bool changed = false;
    QEventLoop loop;
    QObject::connect(window, &DesignerWindow::closed, &loop, [&] {
        changed = window->changedOnClose();
        loop.quit();
    });
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    return changed;
}

} // namespace designer
