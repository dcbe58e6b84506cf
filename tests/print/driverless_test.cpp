// A driverless printer over the real CUPS client: the test print server's
// queue tk-ipp, whose description CUPS made from what an IPP Everywhere printer
// (ippeveprinter, scripts/ipp-printer.sh) reports. Its papers and trays as the
// engine lists them, a job that reaches the printer as the document sent with
// its paper and tray, and the queue's state when stopped or removed.
#include "print_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "print/printer.h"
#include "support/captured_boxes.h"

namespace {

using namespace printtest;
using platform::utf8ToGbk;

// This is the queue name searched for in the printer list and selected on the report.
const std::string kQueue = "tk-ipp";

class DriverlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGuiApp();
        InitTabellomatics();
        if (!testServer().empty())
            PrinterList().Refresh();
    }

    static int indexOf(const std::string& name) { return PrinterList().IndexOf(utf8ToGbk(name)); }

    // The queue must be there whenever the tools are: scripts/cups.sh makes it.
    static int driverlessIndex()
    {
        // EXPECT is used rather than ASSERT so the index can still be returned. Callers check it
        // again with ASSERT_GE to stop the test.
        const int index = indexOf(kQueue);
        EXPECT_GE(index, 2) << "the driverless queue " << kQueue << " is missing: run scripts/cups.sh";
        return index;
    }

    // A unique job title the printer keeps as it is in its file names.
    static std::string title(const char* what) { return "tk-" + std::to_string(getpid()) + "-" + what; }

    // One page of text is drawn at (300, 300), and EndDoc is left to the caller. A failed ASSERT
    // here returns only from this helper.
    static void printPage(TKSPrinter& printer, const std::string& text)
    {
        ASSERT_TRUE(printer.BeginDoc()) << printer.LastError();
        printer.BeginPage();
        printer.Canvas().setFont(graphics::Font());
        printer.Canvas().textOut(300, 300, text);
        printer.EndPage();
    }
};

TEST_F(DriverlessTest, PapersAndTraysAreListedAsTheTableNamesThem)
{
    TK_REQUIRE_DRIVERLESS_PRINTER();
    const int index = driverlessIndex();
    ASSERT_GE(index, 2);
    std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(index);
    EXPECT_EQ(info->LoadError(), "");
    const std::vector<TPaperInfo> papers = info->Papers();
    // The queue's own papers end at FirstEnginePaper: five of them, with the table codes shown and
    // 1024 for the unnamed 62 x 100 mm label.
    const std::vector<TPaperInfo> own(papers.begin(), papers.begin() + info->FirstEnginePaper());
    // CUPS names sizes by the PPD keywords it knows, others by their size.
    EXPECT_EQ(own, (std::vector<TPaperInfo>{{1024, "62x100mm", 620, 1000},
                                            {9, "A4 210 x 297 mm", 2100, 2970},
                                            {11, "A5 148 x 210 mm", 1480, 2100},
                                            {13, "B5 182 x 257 mm", 1820, 2570},
                                            {20, "#10 Envelope, 4 1/8  x 9 1/2\"", 1048, 2413}}));
    // The list ends with the custom size, code 256, as on tk-pdf.
    EXPECT_EQ(papers.back().Code, 256) << "the custom size";
    // The 65535 default entry comes first, then the trays with codes 20, 21 and 4. Code 20 is also
    // the default bin checked below.
    EXPECT_EQ(info->Bins(), (std::vector<TKSBinInfo>{
                                {65535, utf8ToGbk("缺省")}, {20, "Tray1"}, {21, "Tray2"}, {4, "Manual"}}));
    EXPECT_EQ(info->DefaultPaperCode(), 9);
    EXPECT_EQ(info->DefaultBinCode(), 20);
    // Capabilities is optional. This queue reports colour and a horizontal resolution of 600 dpi.
    std::optional<print::QueueCapabilities> caps = info->Capabilities();
    ASSERT_TRUE(caps);
    EXPECT_TRUE(caps->color);
    EXPECT_EQ(caps->dpiX, 600);

    EXPECT_EQ(platform::gbkToUtf8(PrinterList().Status(index).Text), "空闲");
    EXPECT_NE(PrinterList().Status(index).Type.find("IPP Everywhere"), std::string::npos)
        << PrinterList().Status(index).Type;
}

TEST_F(DriverlessTest, JobReachesThePrinterAsTheDocumentSentOnItsPaperAndTray)
{
    TK_REQUIRE_DRIVERLESS_PRINTER();
    const int index = driverlessIndex();
    ASSERT_GE(index, 2);
    TKSPrinter printer;
    printer.SetPrinterIndex(index);
    // The title includes the process id, so waitForPrinterDocument finds this run's document and
    // not another one.
    const std::string name = title("a5-tray2");
    printer.SetTitle(name);
    printer.SetCopies(2);
    // Paper 11 is A5, 148 x 210 mm, and bin 21 is Tray2. At 72 points per 25.4 mm the page is
    // 419.528 x 595.276 points.
    printer.SetPrinterInfo(11, 0, 0, true, kspoPortrait, 21);  // A5 from Tray2
    printPage(printer, "Tearvello driverless");
    ASSERT_TRUE(printer.EndDoc()) << printer.LastError();

    const std::string document = waitForPrinterDocument(name);
    ASSERT_NE(document, "") << "no document reached the printer; see " << kDriverlessFolder << "log";
    EXPECT_EQ(pdfPageSizes(document), (std::vector<std::string>{"419.528 x 595.276 pts"})) << "one A5 page";
    EXPECT_EQ(pdfPageTexts(document), (std::vector<std::string>{"Tearvello driverless"}));
    const std::string attributes = readFile(document + ".attributes");
    // IPP gives media dimensions in hundredths of a millimetre, so A5 reads 14800 x 21000.
    EXPECT_NE(attributes.find("x-dimension=14800 y-dimension=21000"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("media-source=tray-2"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("IPP_COPIES=2\n"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("IPP_PRINT_COLOR_MODE=color\n"), std::string::npos) << attributes;
}

TEST_F(DriverlessTest, StoppedQueueIsPausedAndKeepsTheJob)
{
    TK_REQUIRE_DRIVERLESS_PRINTER();
    // The temporary queue is built on the driverless device, so it stands for the same printer
    // under another name.
    TemporaryQueue stopped("ipp-stopped", driverlessDevice());
    cupsTool("cupsdisable", {QString::fromStdString(stopped.name())});
    PrinterList().Refresh();
    const int index = indexOf(stopped.name());
    ASSERT_GE(index, 2);
    EXPECT_EQ(platform::gbkToUtf8(PrinterList().Status(index).Text), "暂停");
    TKSPrinter printer;
    printer.SetPrinterIndex(index);
    printPage(printer, "held");
    EXPECT_TRUE(printer.EndDoc()) << printer.LastError();
    EXPECT_GT(printer.LastJobId(), 0);
    EXPECT_EQ(platform::gbkToUtf8(PrinterList().Status(index).Text), "暂停:有1篇文档正在等待打印");
}

TEST_F(DriverlessTest, RemovedQueueIsReportedAndThePreviousPrinterStaysUsable)
{
    TK_REQUIRE_DRIVERLESS_PRINTER();
    TemporaryQueue gone("ipp-gone", driverlessDevice());
    PrinterList().Refresh();
    const int index = indexOf(gone.name());
    ASSERT_GE(index, 2);
    TKSPrinter selected;
    selected.SetPrinterIndex(index);
    TKSReport report;
    // The report selects tk-ipp before the removal, so the failed change has a printer to stay on.
    report.SelectPrinter(kQueue);
    gone.remove();

    // selected still holds the index of the removed queue. Its job fails at EndDoc with the
    // queue's name, and the report's change to that index fails with one box and keeps
    // PrinterIndex on tk-ipp.
    printPage(selected, "gone");
    EXPECT_FALSE(selected.EndDoc());
    EXPECT_NE(selected.LastError().find(gone.name()), std::string::npos) << selected.LastError();
    {
        CapturedBoxes boxes;
        EXPECT_FALSE(report.ChangePrinter(index));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(platform::gbkToUtf8(boxes.shown[0].text), "所选打印机错误");
    }
    EXPECT_EQ(report.PrinterIndex, indexOf(kQueue));
}

} // namespace
