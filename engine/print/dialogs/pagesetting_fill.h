// The page setup dialog's settings filled from a report and one of its pages
// (a template page or a prepared one: both carry paper, bin, orientation and
// margins under the same names).
#pragma once

#include "core/report.h"
#include "print/dialogs/pagesetting.h"
#include "print/printerlist.h"

template <class Page>
void FillPageSetting(TKSPageSetting& s, const TKSReport& report, const Page& page, int printerIndex)
{
    s.PrinterName = PrinterList().Name(printerIndex);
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
}
