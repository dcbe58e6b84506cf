// The report's printer: selection by the name a template stores, the message
// and the way back when a printer cannot be selected, and template pages
// measured again for the printer selected.
#include "print_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "platform/gbk.h"
#include "print/printer.h"
#include "support/captured_boxes.h"

namespace {

using namespace printtest;
using print::FixedPrintSystem;

class ReportPrinterTest : public ::testing::Test {
protected:
    // The fixed print system offers two queues: "office", which is the default and has A4 and A3,
    // and "lowres", which has A4 only. Paper sizes are in tenths of a millimetre, so A4 is 2100 x
    // 2970.
    ReportPrinterTest()
        : system({queue("office", {media("A4", "A4", 2100, 2970), media("A3", "A3", 2970, 4200)}), lowRes()},
                 "office")
    {
        InitTabellomatics();
        // Every test starts from printer index 0, whatever an earlier test selected.
        KSPrinter().SetPrinterIndex(0);
    }

    // This queue has the same A4 paper as "office" but at 300 dpi, so a page moved here must be
    // measured again.
    static FixedPrintSystem::Queue lowRes()
    {
        FixedPrintSystem::Queue q = queue("lowres", {media("A4", "A4", 2100, 2970)});
        q.capabilities.dpiX = q.capabilities.dpiY = 300;
        return q;
    }

    // Builds a portrait page on the default bin and hands ownership to the report. The returned
    // reference stays valid while the report holds the page.
    TKSReportPage& addPage(TKSReport& report, int code, int width, int height)
    {
        auto page = std::make_unique<TKSReportPage>();
        page->ChangePaper(code, width, height, kDefaultPaperBin, kspoPortrait);
        TKSReportPage& added = *page;
        report.Pages.Add(std::move(page));
        return added;
    }

    FixedSystem system;
};

TEST_F(ReportPrinterTest, PrinterIsSelectedByTheStoredName)
{
    TKSReport report;
    struct Case {
        const char* name;
        int index;
        const char* stored;
    };
    // Index 0 is "Default Printer" and 1 is "Virtual Printer", then the fixture's queues follow in
    // order. An unknown or empty name falls back to index 0 and stores the default's name.
    const Case cases[] = {
        {"lowres", 3, "lowres"},
        {"Virtual Printer", 1, "Virtual Printer"},
        {"office", 2, "office"},
        {"nobody", 0, "Default Printer"},
        {"", 0, "Default Printer"},
        {"Default Printer", 0, "Default Printer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report.SelectPrinter(c.name);
        EXPECT_EQ(report.PrinterIndex, c.index);
        EXPECT_EQ(KSPrinter().PrinterIndex(), c.index);
        EXPECT_EQ(report.StoredPrinterName(), c.stored);
    }
}

TEST_F(ReportPrinterTest, PagesAreMeasuredAgainForAnotherPrinter)
{
    TKSReport report;
    TKSReportPage& a3 = addPage(report, 8, 2970, 4200);
    // 297 mm at 600 dpi is 297 / 25.4 * 600 = 7015.7, which rounds to 7016.
    EXPECT_EQ(a3.PrintMetrics.PaperWidth, 7016) << "600 dpi";
    EXPECT_TRUE(report.ChangePrinter(3));
    // The new printer has no A3, so the page becomes custom but keeps its 2970 x 4200 size.
    EXPECT_EQ(a3.PageSize, kCustomPaperSize) << "the second printer has no A3";
    EXPECT_EQ(a3.PageWidth, 2970);
    EXPECT_EQ(a3.PageHeight, 4200);
    // The same 297 mm at 300 dpi is 3507.9, which rounds to 3508.
    EXPECT_EQ(a3.PrintMetrics.PaperWidth, 3508) << "300 dpi";
    EXPECT_EQ(a3.PrintMetrics.PageWidthPixels, 1123);
}

TEST_F(ReportPrinterTest, PrinterThatFailsIsReportedAndThePreviousOneStays)
{
    TKSReport report;
    report.SelectPrinter("office");
    TKSReportPage& page = addPage(report, 9, 2100, 2970);
    // Removing the queue behind index 3 makes the next change of printer fail.
    system->removeQueue("lowres");
    CapturedBoxes boxes;
    EXPECT_FALSE(report.ChangePrinter(3));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(platform::gbkToUtf8(boxes.shown[0].text), "所选打印机错误");
    EXPECT_EQ(platform::gbkToUtf8(boxes.shown[0].caption), "错误");
    EXPECT_EQ(boxes.shown[0].flags, platform::MB_ICONERROR);
    EXPECT_EQ(report.PrinterIndex, 2);
    EXPECT_EQ(KSPrinter().PrinterIndex(), 2);
    EXPECT_EQ(page.PageSize, 9);
    // The A4 page keeps the office printer's measure: 210 mm at 600 dpi rounds to 4961.
    EXPECT_EQ(page.PrintMetrics.PaperWidth, 4961);
}

TEST_F(ReportPrinterTest, NewPagesTakeThePrintersPaper)
{
    // A new page copies the printer's current paper code, size and orientation, but still starts
    // on the default bin.
    KSPrinter().SetPrinterInfo(8, 4200, 2970, true, kspoLandscape, -1);
    TKSReportPage page;
    EXPECT_EQ(page.PageSize, 8);
    EXPECT_EQ(page.PageWidth, 4200);
    EXPECT_EQ(page.PageHeight, 2970);
    EXPECT_EQ(page.PageOrientation, kspoLandscape);
    EXPECT_EQ(page.PageBin, kDefaultPaperBin);
    // Puts back portrait A4 so the landscape setting does not reach pages created later from the
    // same printer.
    KSPrinter().SetPrinterInfo(9, 2100, 2970, true, kspoPortrait, -1);
}

} // namespace
