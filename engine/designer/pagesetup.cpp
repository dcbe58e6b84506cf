#include "designer/pagesetup.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "print/dialogs/pagesetupform.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "streams/units.h"

namespace designer {

bool editPageSetup(TKSReport& report, TKSReportPage& page)
{
    TKSPageSetupForm form;
    TKSPageSetting& s = form.PageSetting;
    s.PrinterName = PrinterList().Name(report.Printer().PrinterIndex());
    s.Title = report.ReportInfo.ReportTitle;
    s.DoublePass = report.DoublePass();
    s.Taoda = report.Taoda;
    s.ColorPrint = report.ColorPrint;
    s.SetMargin(ksmsLeft, page.MarginLeft / 1000.0);
    s.SetMargin(ksmsTop, page.MarginTop / 1000.0);
    s.SetMargin(ksmsRight, page.MarginRight / 1000.0);
    s.SetMargin(ksmsBottom, page.MarginBottom / 1000.0);
    // The orientation first: changing it exchanges the sizes set after it.
    s.SetPageOrientation(page.PageOrientation == kspoLandscape ? kspoLandscape : kspoPortrait);
    s.PageBin = page.PageBin;
    s.PageSize = page.PageSize;
    s.PageWidth = page.PageWidth;
    s.PageHeight = page.PageHeight;
    if (!form.Execute())
        return false;
    report.ReportInfo.ReportTitle = s.Title;
    report.SetDoublePass(s.DoublePass);
    report.Taoda = s.Taoda;
    report.ColorPrint = s.ColorPrint;
    page.MarginLeft = roundHalfEven(s.MarginLeft() * 1000);
    page.MarginTop = roundHalfEven(s.MarginTop() * 1000);
    page.MarginRight = roundHalfEven(s.MarginRight() * 1000);
    page.MarginBottom = roundHalfEven(s.MarginBottom() * 1000);
    page.ChangePaper(s.PageSize, s.PageWidth, s.PageHeight, s.PageBin, s.PageOrientation());
    return true;
}

} // namespace designer
