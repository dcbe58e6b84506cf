// The preview's page setup: filling the dialog's settings from the report and
// its first prepared page, and applying a confirmed change to the report, its
// template pages, its stored settings and its prepared pages.
#include "preview/preview_pagesetup.h"

#include "core/report.h"
#include "preview/preview.h"
#include "print/dialogs/pagesetting_fill.h"
#include "print/dialogs/pagesetupform.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "script/values.h"
#include "streams/units.h"

#include <QComboBox>

namespace {

int thousandths(double millimetres)
{
    return roundHalfEven(millimetres * 1000);
}

// The name a report stores for a printer-list entry.
std::string storedPrinterName(int index)
{
    if (index == TKSPrinterList::kDefaultEntry)
        return "Default Printer";
    if (index == TKSPrinterList::kVirtualEntry)
        return "Virtual Printer";
    return PrinterList().Name(index);
}

void applySetting(TKSReport& report, const TKSPageSetting& s)
{
    report.ReportInfo.ReportTitle = s.Title;
    report.SetDoublePass(s.DoublePass);
    report.Taoda = s.Taoda;
    report.ColorPrint = s.ColorPrint;
    const int left = thousandths(s.MarginLeft()), top = thousandths(s.MarginTop()),
              right = thousandths(s.MarginRight()), bottom = thousandths(s.MarginBottom());
    TKSEndPage& first = *report.EndPages.Page(0);
    first.MarginLeft = left;
    first.MarginTop = top;
    first.MarginRight = right;
    first.MarginBottom = bottom;
    first.PageOrientation = s.PageOrientation();
    first.PageBin = s.PageBin;
    for (int i = 0; i < report.Pages.Count(); ++i) {
        auto* page = dynamic_cast<TKSReportPage*>(report.Pages.Page(i));
        if (!page)
            continue;
        page->MarginLeft = left;
        page->MarginTop = top;
        page->MarginRight = right;
        page->MarginBottom = bottom;
        page->ChangePaper(s.PageSize, s.PageWidth, s.PageHeight, s.PageBin, s.PageOrientation());
    }
}

} // namespace

void PreviewPageSetup(TKSPreview& preview)
{
    TKSReport* report = preview.Report();
    if (!report || report->EndPages.Count() == 0)
        return;
    const int noted = report->Printer().PrinterIndex();
    TKSPageSetupForm form;
    TKSPageSetting& setting = form.PageSetting;
    FillPageSetting(setting, *report, *report->EndPages.Page(0), noted);
    if (!form.Execute())
        return;
    const int chosen = form.cmbPrinterNames->currentIndex();
    // The report prepares on the printer it names, so the name follows a change.
    if (chosen != noted && report->ChangePrinter(chosen))
        report->PrinterName = storedPrinterName(chosen);
    applySetting(*report, setting);
    report->SaveReportSetting();
    if (preview.OnPageSetupChange) {
        objectmodel::EventArgs args{makeObjectValue(&setting)};
        preview.OnPageSetupChange(&preview, args);
    }
    if (!preview.PagesFromFile) {
        preview.KeepReportInfo();
        preview.SetReady(false);
        report->PrepareReport();
        preview.TakeReport(report);
    }
    preview.RedrawAll(true);
}

void TKSPreview::KeepReportInfo()
{
    if (report_)
        savedInfo_ = report_->ReportInfo;
}
