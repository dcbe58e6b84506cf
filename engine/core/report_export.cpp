// TKSReport::ExportTo: an export filter run over the prepared pages, page by
// page with progress and cancel; a stopped or failed export leaves no file.
#include "core/report.h"

#include "core/exportfilter.h"
#include "core/report_windows.h"
#include "objects/view.h"
#include "platform/scopeexit.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"

bool TKSReport::ExportTo(TKSExportFilter& filter, const std::string& fileName)
{
    CurReport = this;
    SetDocMode(ksdmPreviewing);
    filter.FileName = fileName;
    filter.Report = this;
    // The before-export handler can veto the export. A failed Setup or an empty page list also
    // returns false, and all three happen before BeginDoc, so Abandon is not called for them.
    if (filter.OnBeforeExport && !filter.OnBeforeExport(filter))
        return false;
    if (!filter.Setup() || EndPages.Count() == 0)
        return false;
    TotalPages = EndPages.Count();
    Terminated = false;
    // exporting_ is true only for the length of this call and is restored on any return.
    platform::ScopedValue exporting(exporting_, true);
    platform::ScopeExit closeProgress([this] { freeProgress(); });
    createProgress();
    if (progress_) {
        progress_->SetCaption(progressCaption());
        progressPrefix_ = platform::loadText(uitext::ProcessingPage);
        progress_->SetLine1(progressPrefix_ + "  1");
        progress_->Show();
    }

    bool completed = false;
    // Runs on every exit after this point, including a cancel and an exception from a filter call;
    // Abandon is skipped only once EndDoc has returned.
    platform::ScopeExit abandon([&] {
        if (!completed)
            filter.Abandon();
    });
    filter.BeginDoc();
    for (int i = 0; i < EndPages.Count() && !Terminated; ++i) {
        TKSReportPage* page = EndPages.LoadPage(i, false);
        // Frees page i even when it loaded as null or a filter call throws.
        platform::ScopeExit release([this, i] { EndPages.FreePage(i); });
        if (!page)
            continue;
        CurPage = page;
        filter.BeginPage(EndPages, i, *page);
        for (TKSView* view : page->Objects())
            filter.ExportObject(*view);
        ShowProgressPage(i + 1);
        filter.EndPage();
    }
    // A cancelled export returns without EndDoc, so the guard above abandons it.
    if (Terminated)
        return false;
    filter.EndDoc();
    completed = true;
    if (filter.OnAfterExport)
        filter.OnAfterExport(filter);
    return true;
}
