// Printers over the real CUPS client against the project's test print server
// (scripts/cups.sh): the queues and the default, the fixture queue's lists,
// papers kept between printers, jobs that arrive as PDF files, queues that are
// stopped, reject jobs or disappear, and no server at all.
#include "print_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "platform/gbk.h"
#include "print/printer.h"
#include "print/printsystem_cups.h"
#include "support/captured_boxes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace printtest;
using platform::utf8ToGbk;

class CupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGuiApp();
        InitTabellomatics();
        if (!testServer().empty())
            PrinterList().Refresh();
    }

    static int indexOf(const std::string& name) { return PrinterList().IndexOf(utf8ToGbk(name)); }

    // The document is started and one page of text is drawn at (200, 200) in the default font.
    // EndDoc is left to the caller so each test can check its result, LastError and LastJobId. A
    // failed ASSERT here returns only from this helper, so the test goes on after it.
    static void printPage(TKSPrinter& printer, const char* text = "Tearvello")
    {
        ASSERT_TRUE(printer.BeginDoc()) << printer.LastError();
        printer.BeginPage();
        printer.Canvas().setFont(graphics::Font());
        printer.Canvas().textOut(200, 200, text);
        printer.EndPage();
    }
};

TEST_F(CupsTest, BothQueuesAreListedAndThePdfQueueIsTheDefault)
{
    TK_REQUIRE_TEST_SERVER();
    EXPECT_EQ(PrinterList().LastError(), "");
    // The no-server test sees exactly two engine entries at indices 0 and 1, so a real queue found
    // here must lie at 2 or above.
    const int pdf = indexOf("tk-pdf"), odd = indexOf("tk-odd");
    EXPECT_GE(pdf, 2);
    EXPECT_GE(odd, 2);
    EXPECT_EQ(PrinterList().DefaultIndex(), pdf);
    // The shared pointers are compared, so entry 0 must hand out the very same info object as the
    // default queue.
    EXPECT_EQ(PrinterList().Info(0), PrinterList().Info(pdf));
    // Other tests print to the same queue at the same time: it is idle again
    // once their jobs are through.
    std::string status;
    // The status is polled up to 300 times at 100 ms, about 30 seconds in all, until it reads 空闲.
    // The last status read is kept so a timeout fails with the text that was seen.
    for (int tries = 0; tries < 300; ++tries) {
        status = platform::gbkToUtf8(PrinterList().Status(pdf).Text);
        if (status == "空闲")
            break;
        QThread::msleep(100);
    }
    EXPECT_EQ(status, "空闲");
    EXPECT_EQ(PrinterList().Status(pdf).Type, "Tabellomatics Test PDF Printer");
}

TEST_F(CupsTest, FixtureQueueListsAreNormalised)
{
    TK_REQUIRE_TEST_SERVER();
    std::shared_ptr<TKSPrinterInfo> odd = PrinterList().Info(indexOf("tk-odd"));
    ASSERT_TRUE(odd);
    const std::vector<TPaperInfo> papers = odd->Papers();
    // Papers before FirstEnginePaper are the queue's own, and the rest are the engine's.
    std::vector<TPaperInfo> own(papers.begin(), papers.begin() + odd->FirstEnginePaper());
    EXPECT_EQ(own, (std::vector<TPaperInfo>{{1, "Letter, 8 1/2 x 11\"", 2159, 2794},
                                            {9, "A4 210 x 297 mm", 2099, 2971},
                                            {1028, "Photo 4 x 6", 1016, 1524},
                                            {27, "DL Envelope, 110 x 220 mm", 1100, 2200}}))
        << "the paper of size 0 is gone, the one named like USER is the custom size; table papers by the "
           "table's names";
    // Six entries follow the queue's own papers, and only the first and the last of them are
    // pinned here.
    ASSERT_EQ(papers.size(), own.size() + 6);
    EXPECT_EQ(papers[own.size()].Code, 800);
    EXPECT_EQ(papers.back(), (TPaperInfo{1027, utf8ToGbk("自定义大小"), 1000, 1500}));
    // The 65535 entry is the default bin and comes first, before the queue's trays.
    EXPECT_EQ(odd->Bins(), (std::vector<TKSBinInfo>{
                               {65535, utf8ToGbk("缺省")}, {1, "Tray 1"}, {2, "Tray 2"}, {4, "Manual Feed"}}))
        << "the bin without a usable number is cut";

    std::shared_ptr<TKSPrinterInfo> pdf = PrinterList().Info(indexOf("tk-pdf"));
    // Here the queue lists five papers of its own, and its custom size is code 256. On tk-odd the
    // custom entry is code 1027.
    EXPECT_EQ(pdf->FirstEnginePaper(), 5);
    EXPECT_EQ(pdf->CustomPaperCode(), 256) << "the driver's custom size";
    EXPECT_EQ(pdf->Paper(0)->Code, 9);
}

TEST_F(CupsTest, PaperIsKeptOrMadeCustomWhenSwitchingPrinters)
{
    TK_REQUIRE_TEST_SERVER();
    TKSPrinter printer;
    const int pdf = indexOf("tk-pdf"), odd = indexOf("tk-odd");
    printer.SetPrinterIndex(pdf);
    // A4 is code 9. tk-pdf lists it as 2100 wide and tk-odd as 2099 x 2971, so switching queues
    // keeps the code and takes each queue's own width.
    printer.SetPrinterInfo(9, 0, 0, true, kspoPortrait, -1);
    printer.SetPrinterIndex(odd);
    EXPECT_EQ(printer.PaperSize(), 9) << "A4 of 2099 x 2971 is A4";
    EXPECT_EQ(printer.PaperWidth(), 2099);
    printer.SetPrinterIndex(pdf);
    EXPECT_EQ(printer.PaperSize(), 9);
    EXPECT_EQ(printer.PaperWidth(), 2100);

    // A3 is not among tk-odd's papers, so the switch makes it a custom paper of the same size. In
    // landscape that is 4200 wide and 2970 high, in tenths of a millimetre.
    printer.SetPrinterInfo(8, 0, 0, true, kspoLandscape, -1);  // A3
    printer.SetPrinterIndex(odd);
    EXPECT_TRUE(printer.IsCustomPaper(printer.PaperSize()));
    EXPECT_EQ(printer.PaperWidth(), 4200);
    EXPECT_EQ(printer.PaperHeight(), 2970);
}

TEST_F(CupsTest, JobToThePdfQueueArrivesAsAPdfOfItsPaper)
{
    TK_REQUIRE_TEST_SERVER();
    TKSPrinter printer;
    printer.SetPrinterIndex(indexOf("tk-pdf"));
    printer.SetTitle(utf8ToGbk("贴纸 test"));
    // Landscape A4 of 2970 x 2100 tenths of a millimetre, 297 x 210 mm, becomes a PDF page of 842
    // x 595 points.
    printer.SetPrinterInfo(9, 2970, 2100, true, kspoLandscape, -1);
    printPage(printer, utf8ToGbk("开业大酬宾").c_str());
    ASSERT_TRUE(printer.EndDoc()) << printer.LastError();
    ASSERT_GT(printer.LastJobId(), 0);

    // The job's files are looked up by queue and job id. The .pdf holds the printed pages and the
    // .options the options the job arrived with.
    const std::string pdf = waitForJobFile("tk-pdf", printer.LastJobId(), ".pdf");
    EXPECT_EQ(pdfPageSizes(pdf), (std::vector<std::string>{"842 x 595 pts (A4)"}));
    // Given "-", pdftotext writes the text to standard output, which the run's out holds.
    const ProcessRun text = run("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_NE(text.out.find("开业大酬宾"), std::string::npos);
    const std::string options = readFile(waitForJobFile("tk-pdf", printer.LastJobId(), ".options"));
    // The title and text were sent in GBK, but they are matched here in their UTF-8 form.
    EXPECT_NE(options.find("title=贴纸 test"), std::string::npos) << options;
    EXPECT_NE(options.find("media=A4"), std::string::npos) << options;
    EXPECT_NE(options.find("print-color-mode=color"), std::string::npos) << options;
}

TEST_F(CupsTest, CustomSizeAndBinReachTheJob)
{
    TK_REQUIRE_TEST_SERVER();
    TKSPrinter printer;
    printer.SetPrinterIndex(indexOf("tk-odd"));
    printer.SetCopies(2);
    // 1200 x 1800 tenths of a millimetre is 120 x 180 mm. At 72 points per 25.4 mm that gives the
    // 340 x 510 points checked below, and bin 2 arrives as InputSlot=Tray2.
    printer.SetPrinterInfo(kCustomPaperSize, 1200, 1800, true, kspoPortrait, 2);
    printPage(printer);
    ASSERT_TRUE(printer.EndDoc()) << printer.LastError();
    const std::string pdf = waitForJobFile("tk-odd", printer.LastJobId(), ".pdf");
    EXPECT_EQ(pdfPageSizes(pdf), (std::vector<std::string>{"340 x 510 pts"}));
    const std::string options = readFile(waitForJobFile("tk-odd", printer.LastJobId(), ".options"));
    EXPECT_NE(options.find("InputSlot=Tray2"), std::string::npos) << options;
    EXPECT_NE(options.find("copies=2"), std::string::npos) << options;
    EXPECT_NE(options.find("print-color-mode=monochrome"), std::string::npos) << "tk-odd prints no colour";
}

TEST_F(CupsTest, StoppedQueueIsPausedAndKeepsTheJob)
{
    TK_REQUIRE_TEST_SERVER();
    TemporaryQueue stopped("stopped");
    // The queue is disabled before the list is refreshed, so the refreshed status already reads as
    // paused.
    cupsTool("cupsdisable", {QString::fromStdString(stopped.name())});
    PrinterList().Refresh();
    const int index = indexOf(stopped.name());
    ASSERT_GE(index, 2);
    EXPECT_EQ(platform::gbkToUtf8(PrinterList().Status(index).Text), "暂停");
    TKSPrinter printer;
    printer.SetPrinterIndex(index);
    printPage(printer);
    // A stopped queue still accepts the job: EndDoc succeeds with a job id, and the status then
    // counts one waiting document.
    EXPECT_TRUE(printer.EndDoc()) << printer.LastError();
    EXPECT_GT(printer.LastJobId(), 0);
    EXPECT_EQ(platform::gbkToUtf8(PrinterList().Status(index).Text), "暂停:有1篇文档正在等待打印");
}

TEST_F(CupsTest, RejectingQueueFailsTheJobClearlyAndOthersStillPrint)
{
    TK_REQUIRE_TEST_SERVER();
    TemporaryQueue closed("closed");
    // cupsreject keeps the queue in the list but makes it refuse jobs. The failure comes at
    // EndDoc, and LastError names the queue and the refusal.
    cupsTool("cupsreject", {QString::fromStdString(closed.name())});
    PrinterList().Refresh();
    const int index = indexOf(closed.name());
    EXPECT_EQ(platform::gbkToUtf8(PrinterList().Status(index).Text), "不可用");
    TKSPrinter printer;
    printer.SetPrinterIndex(index);
    printPage(printer);
    EXPECT_FALSE(printer.EndDoc());
    EXPECT_NE(printer.LastError().find(closed.name()), std::string::npos) << printer.LastError();
    EXPECT_NE(printer.LastError().find("not accepting jobs"), std::string::npos) << printer.LastError();

    // The same printer object, switched to tk-pdf, prints again, so a rejected job leaves it
    // usable.
    printer.SetPrinterIndex(indexOf("tk-pdf"));
    printPage(printer);
    EXPECT_TRUE(printer.EndDoc()) << printer.LastError();
}

TEST_F(CupsTest, RemovedQueueIsReportedAndThePreviousPrinterStaysUsable)
{
    TK_REQUIRE_TEST_SERVER();
    TemporaryQueue gone("gone");
    PrinterList().Refresh();
    const int pdf = indexOf("tk-pdf"), index = indexOf(gone.name());
    ASSERT_GE(index, 2);
    TKSReport report;
    // tk-pdf is selected first so the report has a printer to stay on when the change fails.
    report.SelectPrinter("tk-pdf");
    // The queue is removed after the list was refreshed, so its index is stale when ChangePrinter
    // is given it.
    gone.remove();
    {
        CapturedBoxes boxes;
        EXPECT_FALSE(report.ChangePrinter(index));
        // Exactly one message box is expected from the failed change, with the selected-printer
        // error text.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(platform::gbkToUtf8(boxes.shown[0].text), "所选打印机错误");
    }
    // After the failed change, PrinterIndex still points at tk-pdf, and the report's printer still
    // prints there.
    EXPECT_EQ(report.PrinterIndex, pdf);
    TKSPrinter& printer = report.Printer();
    printPage(printer);
    EXPECT_TRUE(printer.EndDoc()) << printer.LastError();
}

TEST_F(CupsTest, QueueRemovedWhileSelectedFailsTheJobClearly)
{
    TK_REQUIRE_TEST_SERVER();
    TemporaryQueue gone("selected");
    PrinterList().Refresh();
    TKSPrinter printer;
    printer.SetPrinterIndex(indexOf(gone.name()));
    // The index is taken while the queue still exists, so the removal only shows at EndDoc, with
    // the queue's name in LastError.
    gone.remove();
    printPage(printer);
    EXPECT_FALSE(printer.EndDoc());
    EXPECT_NE(printer.LastError().find(gone.name()), std::string::npos) << printer.LastError();
    printer.SetPrinterIndex(indexOf("tk-pdf"));
    printPage(printer);
    EXPECT_TRUE(printer.EndDoc()) << printer.LastError();
}

// Without any server: exactly the two engine entries, the virtual printer as
// default, and no long waits. A port nobody listens on refuses at once; a
// server that takes the connection but never answers is given up on.
TEST_F(CupsTest, NoServerMeansTheEngineEntriesOnlyAndNoLongWait)
{
    // This socket listens but never accepts or answers, so a client that connects to it waits for
    // a reply that never comes.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const int silentPort = ntohs(address.sin_port);
    // This second socket is bound only to learn a free port number. Once it is closed, connections
    // to that port are refused at once.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 asks the system for a fresh port on the same loopback address.
    address.sin_port = 0;
    bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length);
    const int closedPort = ntohs(address.sin_port);
    ::close(closed);  // bound once, nobody listens there now

    for (int port : {closedPort, silentPort}) {
        SCOPED_TRACE(port);
        // setPrintSystem returns the system it replaces. That one is put back at the end of each
        // round, so later tests use the real server again.
        auto previous = print::setPrintSystem(
            std::make_unique<print::CupsPrintSystem>("127.0.0.1:" + std::to_string(port)));
        QElapsedTimer timer;
        timer.start();
        PrinterList().Refresh();
        // Only the two engine entries remain, with entry 1 as the default and a non-empty
        // LastError.
        EXPECT_EQ(PrinterList().Count(), 2);
        EXPECT_EQ(PrinterList().DefaultIndex(), 1);
        EXPECT_NE(PrinterList().LastError(), "");
        TKSPrinter printer;
        EXPECT_EQ(printer.PrinterInfo(), PrinterList().Info(1));
        // The 3000 ms limit covers the refresh and the construction of the new printer together.
        EXPECT_LT(timer.elapsed(), 3000) << "ms for the list and a new printer";
        print::setPrintSystem(std::move(previous));
    }
    ::close(silent);
    // Once the silent socket is closed and the previous system is back, the list is refreshed so
    // later tests see the real queues.
    PrinterList().Refresh();
}

} // namespace
