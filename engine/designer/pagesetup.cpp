/*
 * Runs the page setup dialog prefilled from the report, the page and the current printer index. On
 * cancel nothing is touched; on confirm the dialog's title, print switches, margins and paper are
 * copied back to the report and the page.
 */
#include "designer/pagesetup.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "print/dialogs/pagesetting_fill.h"
#include "print/dialogs/pagesetupform.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "streams/units.h"

namespace designer {

bool editPageSetup(TKSReport& report, TKSReportPage& page)
{
    TKSPageSetupForm form;
    TKSPageSetting& s = form.PageSetting;
    FillPageSetting(s, report, page, report.Printer().PrinterIndex());
    if (!form.Execute())
        return false;
    report.ReportInfo.ReportTitle = s.Title;
    report.SetDoublePass(s.DoublePass);
    report.Taoda = s.Taoda;
    report.ColorPrint = s.ColorPrint;
    // Margins are scaled by 1000 and rounded half to even, so a product of exactly 2.5 becomes 2.
    page.MarginLeft = roundHalfEven(s.MarginLeft() * 1000);
    page.MarginTop = roundHalfEven(s.MarginTop() * 1000);
    page.MarginRight = roundHalfEven(s.MarginRight() * 1000);
    page.MarginBottom = roundHalfEven(s.MarginBottom() * 1000);
    page.ChangePaper(s.PageSize, s.PageWidth, s.PageHeight, s.PageBin, s.PageOrientation());
    return true;
}

} // namespace designer
