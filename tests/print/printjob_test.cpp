// The print job against the test print server: which pages print in which
// order (page lists, parity, copies and collation), the documents OnEndPrintPage
// asks for, where a page lands on the paper (scale, paper override, offsets,
// the printer's margins), the background picture, and the faults: cancel, a
// stopped, rejecting or removed queue and a server that goes away mid-job.
#include "print_support.h"

#include "core/endpages_support.h"
#include "core/printjob.h"
#include "core/report.h"
#include "graphics/graphic.h"
#include "platform/gbk.h"
#include "print/printer.h"
#include "print/printsystem_cups.h"
#include "support/test_settings.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using namespace printtest;
using endpages_test::MemoSpec;
using platform::utf8ToGbk;

// 10000 um is 10 mm, which is why the expected ink starts at 10 mm in the placement tests.
constexpr int kMargin = 10000;  // um on every side

// A page's text as pdftotext gives it.
std::string pageText(int number) { return "PAGE-" + std::to_string(number); }

// Builds the texts in the order given, duplicates kept, to match a job's page order.
std::vector<std::string> pageTexts(std::initializer_list<int> numbers)
{
    std::vector<std::string> texts;
    for (int n : numbers)
        texts.push_back(pageText(n));
    return texts;
}

// Pixels of a length in millimetres at 96 dpi.
double px(double mm) { return mm / 25.4 * 96; }

// What a page looks like once printed, for comparing prepared pages before and after a job.
struct PageSnapshot {
    // The page's decompressed object bytes. Together with metrics, any change a job leaves on a
    // page shows up as inequality.
    std::string objects;
    TKSPrintMetrics metrics;
    bool operator==(const PageSnapshot&) const = default;
};

class PrintJobTest : public ::testing::Test {
protected:
    // Without a configured test server the list is left alone; the tests that need no server
    // install a FixedSystem themselves.
    void SetUp() override
    {
        endpages_test::setUpEngine();
        isolateSettings();
        if (!testServer().empty())
            PrinterList().Refresh();
    }

    // Queue names are written in UTF-8 here but listed in GBK.
    static int indexOf(const std::string& name) { return PrinterList().IndexOf(utf8ToGbk(name)); }

    // count A4 portrait pages with margins of 10 mm; page n holds the framed
    // text "PAGE-n" in a box of 100 x 50 mm at the printable area's corner.
    static void fill(TKSReport& report, int count, TKSPageOrientation orientation = kspoPortrait)
    {
        TKSReportPage paper;
        // Paper sizes are in tenths of a millimetre, width and height swapped for landscape. The
        // memo box is 100000 x 50000 um.
        paper.ChangePaper(9, orientation == kspoPortrait ? 2100 : 2970, orientation == kspoPortrait ? 2970 : 2100,
                          kDefaultPaperBin, orientation);
        paper.MarginLeft = paper.MarginTop = paper.MarginRight = paper.MarginBottom = kMargin;
        for (int n = 1; n <= count; ++n)
            endpages_test::addPage(report.EndPages, paper, {{"Memo1", 0, 0, 100000, 50000, {pageText(n)}}});
        report.ShowProgress = false;
    }

    static void selectQueue(TKSReport& report, const std::string& name)
    {
        ASSERT_TRUE(report.ChangePrinter(indexOf(name))) << name;
    }

    // The page texts of each job the report's last print job handed over.
    static std::vector<std::vector<std::string>> jobPages(const TKSReport& report, const std::string& queue)
    {
        // One entry per job id, in the order the job handed them over, each the page texts of that
        // job's PDF.
        std::vector<std::vector<std::string>> jobs;
        for (int id : report.PrintJobIds)
            jobs.push_back(pdfPageTexts(waitForJobFile(queue, id, ".pdf")));
        return jobs;
    }

    static std::vector<PageSnapshot> snapshot(TKSReport& report)
    {
        std::vector<PageSnapshot> pages;
        for (int i = 0; i < report.EndPages.Count(); ++i)
            pages.push_back({report.EndPages.Page(i)->DecompressedBytes(), report.EndPages.Page(i)->PrintMetrics});
        return pages;
    }

    // Nothing of what came before reached the queue: checked once a job that
    // must arrive has arrived. The server works a queue's jobs in order, so an
    // earlier job that had been sent would be there by then; no fixed wait
    // that a slow server could outlast.
    static void expectOnlyTheNextJobArrives(TKSReport& report, const std::string& queue)
    {
        // Drops any progress handler the test left behind, such as one that cancels or swaps the
        // server, so it cannot act on this job.
        report.OnProgress = {};
        ASSERT_TRUE(report.PrintPreparedReport("1", 1, true, ksppAll)) << "the next job prints";
        ASSERT_EQ(report.PrintJobIds.size(), 1u);
        const int id = report.PrintJobIds[0];
        const std::string pdf = waitForJobFile(queue, id, ".pdf");
        ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf))) << "the next job's output arrived";
        EXPECT_EQ(pdfPageTexts(pdf), std::vector<std::string>{pageText(1)});
        // Every file in the queue's folder, the PDF and its options alike, must carry this job's
        // id.
        const QString ownPrefix = QString("job-%1.").arg(id);
        for (const QString& name : QDir(QString::fromStdString(kPdfFolder + queue)).entryList(QDir::Files))
            EXPECT_TRUE(name.startsWith(ownPrefix)) << "output of an earlier job arrived: " << name.toStdString();
        // lpstat prints nothing when the queue holds no pending job.
        EXPECT_EQ(cupsTool("lpstat", {"-o", QString::fromStdString(queue)}).out, "") << "jobs left in the queue";
    }
};

// --- Pages and their order ---------------------------------------------------------

TEST_F(PrintJobTest, PageListsParityCopiesAndCollationGiveThePagesInOrder)
{
    TK_REQUIRE_TEST_SERVER();
    struct Case {
        const char* pages;
        int count;
        int copies;
        bool collate;
        TKSPrintParity parity;
        std::vector<std::string> printed;
    };
    // The page list is applied first, then parity, then copies. For example, "1-4" even gives 2
    // and 4, twice when collated. Repeated pages and spaces in the list are kept.
    const Case cases[] = {
        {"1,3,5-7", 10, 1, false, ksppAll, pageTexts({1, 3, 5, 6, 7})},
        {"8-", 10, 1, false, ksppAll, pageTexts({8, 9, 10})},
        {"2,2", 3, 1, false, ksppAll, pageTexts({2, 2})},
        {" 1 - 2 ", 3, 1, false, ksppAll, pageTexts({1, 2})},
        {"", 3, 2, true, ksppAll, pageTexts({1, 2, 3, 1, 2, 3})},
        {"", 3, 2, false, ksppAll, pageTexts({1, 1, 2, 2, 3, 3})},
        {"", 5, 1, false, ksppOdd, pageTexts({1, 3, 5})},
        {"", 5, 1, false, ksppEven, pageTexts({2, 4})},
        {"1-4", 5, 2, true, ksppEven, pageTexts({2, 4, 2, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pages '") + c.pages + "', copies " + std::to_string(c.copies)
                     + (c.collate ? ", collated" : "") + ", parity " + std::to_string(c.parity));
        TKSReport report;
        fill(report, c.count);
        selectQueue(report, "tk-pdf");
        ASSERT_TRUE(report.PrintPreparedReport(c.pages, c.copies, c.collate, c.parity));
        ASSERT_EQ(report.PrintJobIds.size(), 1u) << "one document";
        EXPECT_EQ(jobPages(report, "tk-pdf")[0], c.printed);
        // 595 x 842 pts is A4, the paper fill prepares.
        EXPECT_EQ(pdfPageSizes(kPdfFolder + "tk-pdf/job-" + std::to_string(report.PrintJobIds[0]) + ".pdf")[0],
                  "595 x 842 pts (A4)");
    }
}

TEST_F(PrintJobTest, PageListsThatSelectNoPagePrintNothing)
{
    TK_REQUIRE_TEST_SERVER();
    TKSReport report;
    fill(report, 10);
    selectQueue(report, "tk-pdf");
    // A reversed range, a page past the last of 10, and page 0 each select nothing. The call then
    // returns false and hands over no job.
    for (const char* pages : {"5-3", "12", "0"}) {
        SCOPED_TRACE(pages);
        EXPECT_FALSE(report.PrintPreparedReport(pages, 1, false, ksppAll));
        EXPECT_TRUE(report.PrintJobIds.empty());
    }
    TKSReport single;
    fill(single, 1);
    // No queue is selected, but the job fails before any document is handed over.
    EXPECT_FALSE(single.PrintPreparedReport("", 1, false, ksppEven)) << "page 1 alone has no even page";
    EXPECT_TRUE(single.PrintJobIds.empty());
}

TEST_F(PrintJobTest, EndPrintPageGivesEveryPrintedPageItsOwnDocument)
{
    TK_REQUIRE_TEST_SERVER();
    struct Case {
        bool collate;
        int skipTo;  // the handler turns page index 0 into this index; -1 leaves it
        std::vector<std::vector<std::string>> jobs;
    };
    // Collated, each of the 6 printed pages is a document. Uncollated, the copies of a page share
    // one. With skipTo 1, setting the index to 1 after page index 0 makes page index 2 the next to
    // print.
    const Case cases[] = {
        {true, -1, {{"PAGE-1"}, {"PAGE-2"}, {"PAGE-3"}, {"PAGE-1"}, {"PAGE-2"}, {"PAGE-3"}}},
        {false, -1, {{"PAGE-1", "PAGE-1"}, {"PAGE-2", "PAGE-2"}, {"PAGE-3", "PAGE-3"}}},
        {false, 1, {{"PAGE-1", "PAGE-1"}, {"PAGE-3", "PAGE-3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.collate) + " " + std::to_string(c.skipTo));
        TKSReport report;
        fill(report, 3);
        selectQueue(report, "tk-pdf");
        std::vector<int> seen;
        report.OnEndPrintPage.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) {
            seen.push_back(args.at(0).toInteger());
            // The handler writes back the index of the page just printed; printing continues after
            // the index it finds there.
            if (c.skipTo >= 0 && args[0].toInteger() == 0)
                args[0] = values::Variant(c.skipTo);
        };
        ASSERT_TRUE(report.PrintPreparedReport("", 2, c.collate, ksppAll));
        EXPECT_EQ(jobPages(report, "tk-pdf"), c.jobs);
        // One call per document, for example 2 in the skip case.
        EXPECT_EQ(seen.size(), c.jobs.size()) << "called after each document";
    }
}

// A page on other paper, or one marked to start a print job, opens a document
// of its own; copies of one page stay in its document.
TEST_F(PrintJobTest, PaperChangesAndNewJobMarksStartNewDocuments)
{
    TK_REQUIRE_TEST_SERVER();
    const std::string portrait = "595 x 842 pts (A4)", landscape = "842 x 595 pts (A4)";
    struct Case {
        const char* what;
        std::vector<TKSPageOrientation> pages;
        std::vector<int> marked;  // page indexes carrying the new-print-job mark
        int copies;
        std::vector<std::vector<std::string>> jobs;
        std::vector<std::string> sizes;  // first page of each job
    };
    // A mark on page index 0 opens no empty document before it. A marked page's copies stay
    // together in the document it opens.
    const Case cases[] = {
        {"paper changes",
         {kspoPortrait, kspoLandscape, kspoLandscape, kspoPortrait},
         {},
         1,
         {pageTexts({1}), pageTexts({2, 3}), pageTexts({4})},
         {portrait, landscape, portrait}},
        {"marked page", {kspoPortrait, kspoPortrait, kspoPortrait, kspoPortrait}, {2}, 1,
         {pageTexts({1, 2}), pageTexts({3, 4})}, {portrait, portrait}},
        {"mark on the first page", {kspoPortrait, kspoPortrait}, {0}, 1, {pageTexts({1, 2})}, {portrait}},
        {"copies of a marked page", {kspoPortrait, kspoPortrait}, {1}, 2, {pageTexts({1, 1}), pageTexts({2, 2})},
         {portrait, portrait}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKSReport report;
        report.ShowProgress = false;
        for (TKSPageOrientation orientation : c.pages) {
            TKSReportPage paper;
            const bool upright = orientation == kspoPortrait;
            paper.ChangePaper(9, upright ? 2100 : 2970, upright ? 2970 : 2100, kDefaultPaperBin, orientation);
            paper.MarginLeft = paper.MarginTop = paper.MarginRight = paper.MarginBottom = kMargin;
            // Numbered by position, so page texts run 1 to n in the order the pages were added.
            const int number = report.EndPages.Count() + 1;
            endpages_test::addPage(report.EndPages, paper, {{"Memo1", 0, 0, 100000, 50000, {pageText(number)}}});
        }
        for (int index : c.marked)
            report.EndPages.Page(index)->NewPrintJob = true;
        selectQueue(report, "tk-pdf");
        ASSERT_TRUE(report.PrintPreparedReport("", c.copies, false, ksppAll));
        EXPECT_EQ(jobPages(report, "tk-pdf"), c.jobs);
        std::vector<std::string> sizes;
        for (int id : report.PrintJobIds)
            sizes.push_back(pdfPageSizes(waitForJobFile("tk-pdf", id, ".pdf")).at(0));
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST_F(PrintJobTest, JobIsNamedAfterTheReportAndAnnouncedOnce)
{
    TK_REQUIRE_TEST_SERVER();
    TKSReport report;
    fill(report, 1);
    selectQueue(report, "tk-pdf");
    int announced = 0;
    report.OnPrintReportEvent.code = [&](objectmodel::Object*, objectmodel::EventArgs&) { ++announced; };
    report.ReportInfo.ReportTitle = utf8ToGbk("月报");
    ASSERT_TRUE(report.PrintPreparedReport("", 1, true, ksppAll));
    EXPECT_EQ(announced, 1);
    // The title was set in GBK but appears in UTF-8 in the job's options file.
    const std::string options = readFile(waitForJobFile("tk-pdf", report.PrintJobIds[0], ".options"));
    EXPECT_NE(options.find("title=月报"), std::string::npos) << options;

    report.ReportInfo.ReportTitle.clear();
    report.FileName = "/home/user/reports/sales.ksp";
    // With no title, the name falls back to the file name without its folder, and then to
    // "Untitled".
    EXPECT_EQ(TKSPrintJob::DocumentTitle(report), "sales.ksp");
    report.FileName.clear();
    EXPECT_EQ(TKSPrintJob::DocumentTitle(report), "Untitled");
}

// --- The page on the paper ----------------------------------------------------------

TEST_F(PrintJobTest, ScaleOverrideAndOffsetsPlaceThePageOnThePaper)
{
    TK_REQUIRE_TEST_SERVER();
    struct Case {
        const char* what;
        int scale;
        int override;  // paper code, -1: none
        int offsetTop, offsetLeft;  // um
        const char* paper;
        double left, top, right, bottom;  // mm on the printed paper
    };
    // Ratios of A5 to A4 in width and height, applied separately because the override stretches
    // each axis on its own.
    const double a5x = 148.0 / 210, a5y = 210.0 / 297;
    // Scale halves both position and size, e.g. 10 mm becomes 5 mm. Offsets are added unscaled:
    // half size with top +5 mm and left -2 mm gives left 5 - 2 = 3 and top 5 + 5 = 10.
    const Case cases[] = {
        {"as prepared", 100, -1, 0, 0, "595 x 842 pts (A4)", 10, 10, 110, 60},
        {"half size in the top-left corner", 50, -1, 0, 0, "595 x 842 pts (A4)", 5, 5, 55, 30},
        {"0.5 cm offsets move the page 5 mm", 100, -1, 5000, 5000, "595 x 842 pts (A4)", 15, 15, 115, 65},
        {"half size moved by the offsets", 50, -1, 5000, -2000, "595 x 842 pts (A4)", 3, 10, 53, 35},
        {"stretched to A5 in width and height", 100, 11, 0, 0, "420 x 595 pts (A5)", 10 * a5x, 10 * a5y, 110 * a5x,
         60 * a5y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKSReport report;
        fill(report, 1);
        selectQueue(report, "tk-pdf");
        report.PrintScale = c.scale;
        report.mmPrintOffsetTop = c.offsetTop;
        report.mmPrintOffsetLeft = c.offsetLeft;
        // -1 means no override, so the override fields are only set for a real paper code. A5 is
        // 1480 x 2100 tenths of a millimetre.
        if (c.override > 0) {
            report.PaperOverride = c.override;
            report.PaperOverrideWidth = 1480;
            report.PaperOverrideHeight = 2100;
        }
        ASSERT_TRUE(report.PrintPreparedReport("", 1, true, ksppAll));
        const std::string pdf = waitForJobFile("tk-pdf", report.PrintJobIds.at(0), ".pdf");
        EXPECT_EQ(pdfPageSizes(pdf), std::vector<std::string>{c.paper});
        const InkBox ink = inkBox(pdfPageImage(pdf, 1, 96));
        // A tolerance of 1.5 px at 96 dpi allows for rounding of the rendered edges.
        EXPECT_NEAR(ink.left, px(c.left), 1.5);
        EXPECT_NEAR(ink.top, px(c.top), 1.5);
        EXPECT_NEAR(ink.right, px(c.right), 1.5);
        EXPECT_NEAR(ink.bottom, px(c.bottom), 1.5);
        // The job restores scale and override afterwards, so they apply to one print only.
        EXPECT_EQ(report.PrintScale, 100);
        EXPECT_EQ(report.PaperOverride, -1);
    }
}

// A printer that cannot mark the paper's edges puts its canvas origin at the
// printable corner: the job moves the page back so that it lands where the
// preview shows it.
TEST_F(PrintJobTest, PrintersMarginsDoNotMoveThePage)
{
    print::FixedPrintSystem::Queue margins = queue("margins", {media("A4", "A4", 2100, 2970, 50)});
    FixedSystem system({margins}, "margins");
    TKSReport report;
    fill(report, 1);
    selectQueue(report, "margins");
    ASSERT_TRUE(report.PrintPreparedReport("", 1, true, ksppAll));
    // FixedSystem keeps each job's PDF bytes in memory; they are written to a file because
    // pdfPageImage reads from a path.
    ASSERT_EQ(system->jobs().size(), 1u);
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("job.pdf").toStdString();
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(system->jobs()[0].pdf));
    file.close();
    const InkBox ink = inkBox(pdfPageImage(pdf, 1, 96));
    // The ink starts at 10 mm as prepared, not shifted by the printer's margin.
    EXPECT_NEAR(ink.left, px(10), 1.5);
    EXPECT_NEAR(ink.top, px(10), 1.5);
    EXPECT_NEAR(ink.right, px(110), 1.5);
}

TEST_F(PrintJobTest, BackgroundPictureIsPrintedUnlessPrintingOnPreprintedForms)
{
    TK_REQUIRE_TEST_SERVER();
    for (bool background : {true, false}) {
        SCOPED_TRACE(background);
        TKSReport report;
        TKSBkPicture picture;
        picture.Left = 400;  // screen pixels from the paper's corner, right of the framed box
        picture.Top = 500;
        // At 96 dpi a rendered pixel matches a screen pixel, so (420, 515) lies in the middle of
        // this 40 x 30 picture.
        QImage black(40, 30, QImage::Format_RGB32);
        black.fill(Qt::black);
        picture.Picture = std::make_shared<graphics::Graphic>(graphics::GraphicKind::Bitmap);
        picture.Picture->assignImage(black);
        report.EndPages.AddBackground(picture);
        fill(report, 1);
        report.EndPages.Page(0)->BackgroundIndex = 0;
        selectQueue(report, "tk-pdf");
        // Turned off only for this job; the last check expects it back on afterwards.
        report.SetPrintBackground(background);
        ASSERT_TRUE(report.PrintPreparedReport("", 1, true, ksppAll));
        const QImage page = pdfPageImage(waitForJobFile("tk-pdf", report.PrintJobIds.at(0), ".pdf"), 1, 96);
        EXPECT_EQ(qGray(page.pixel(420, 515)) < 128, background);
        EXPECT_NEAR(inkBox(page).left, px(10), 1.5) << "the page itself is printed either way";
        EXPECT_TRUE(report.PrintBackground()) << "back after the job";
    }
}

// --- Faults -----------------------------------------------------------------------------

TEST_F(PrintJobTest, CancelLeavesNothingInTheQueueAndThePagesAsTheyWere)
{
    TK_REQUIRE_TEST_SERVER();
    // A queue of its own, so that any output of the cancelled job cannot mix with other tests. The
    // Refresh that follows makes it appear in the list.
    TemporaryQueue target("cancel");
    PrinterList().Refresh();
    TKSReport report;
    fill(report, 10);
    selectQueue(report, target.name());
    const std::vector<PageSnapshot> before = snapshot(report);
    // Documents of their own for every page: some are complete when the user cancels.
    report.OnEndPrintPage.code = [](objectmodel::Object*, objectmodel::EventArgs&) {};
    // Cancels when progress reports 4, while some single-page documents are already complete.
    report.OnProgress.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) {
        if (args.at(0).toInteger() == 4)
            report.Terminated = true;
    };
    EXPECT_FALSE(report.PrintPreparedReport("", 1, true, ksppAll));
    EXPECT_TRUE(report.PrintJobIds.empty());
    // No document stays held or in progress after a cancel.
    EXPECT_FALSE(report.Printer().Printing());
    EXPECT_EQ(report.Printer().HeldDocumentCount(), 0);
    // The prepared pages must come through unchanged.
    EXPECT_EQ(snapshot(report), before);
    expectOnlyTheNextJobArrives(report, target.name());
}

TEST_F(PrintJobTest, QueueFaultsGiveAClearMessageAndLeaveThePages)
{
    TK_REQUIRE_TEST_SERVER();
    struct Case {
        const char* what;
        // cupsreject makes the queue refuse new jobs; a null tool means the queue is deleted after
        // being selected.
        const char* tool;  // applied to the queue after it was selected; none: removed
        const char* message;
    };
    const Case cases[] = {
        {"rejecting", "cupsreject", "目前不接受打印任务"},
        {"removed", nullptr, "不存在，或者打印服务器没有响应"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryQueue queue(c.what);
        PrinterList().Refresh();
        TKSReport report;
        fill(report, 2);
        selectQueue(report, queue.name());
        const std::vector<PageSnapshot> before = snapshot(report);
        if (c.tool)
            cupsTool(c.tool, {QString::fromStdString(queue.name())});
        else
            queue.remove();
        try {
            report.PrintPreparedReport("", 1, true, ksppAll);
            // Reached only if PrintPreparedReport returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const EKSPrintJobError& error) {
            const std::string message = platform::gbkToUtf8(error.what());
            // The message names the queue as well as the reason.
            EXPECT_NE(message.find(queue.name()), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(snapshot(report), before);
        EXPECT_FALSE(report.IsPrinting());
        EXPECT_FALSE(report.Printer().Printing());
        // A fault on one queue must leave the report able to print on another.
        selectQueue(report, "tk-pdf");
        EXPECT_TRUE(report.PrintPreparedReport("", 1, true, ksppAll)) << "another printer still prints";
    }
}

TEST_F(PrintJobTest, StoppedQueueTakesTheJobWithAWarning)
{
    TK_REQUIRE_TEST_SERVER();
    TemporaryQueue stopped("paused");
    // A disabled queue still accepts jobs, so the job succeeds and only a warning names the queue.
    cupsTool("cupsdisable", {QString::fromStdString(stopped.name())});
    PrinterList().Refresh();
    TKSReport report;
    fill(report, 1);
    selectQueue(report, stopped.name());
    ASSERT_TRUE(report.PrintPreparedReport("", 1, true, ksppAll));
    EXPECT_EQ(report.PrintJobIds.size(), 1u);
    const std::string warning = platform::gbkToUtf8(report.PrintWarning);
    EXPECT_NE(warning.find(stopped.name()), std::string::npos) << warning;
    EXPECT_NE(warning.find("已暂停"), std::string::npos) << warning;
}

// The server stops answering while the pages are drawn: the documents drawn
// so far are not handed anywhere, the message says why.
TEST_F(PrintJobTest, ServerGoingAwayMidJobFailsClearly)
{
    TK_REQUIRE_TEST_SERVER();
    TemporaryQueue target("away");
    PrinterList().Refresh();
    TKSReport report;
    fill(report, 4);
    selectQueue(report, target.name());
    const std::vector<PageSnapshot> before = snapshot(report);

    // Binding to port 0 gets a free loopback port; closing the socket leaves nothing listening
    // there. A connection is then refused at once, not left to time out.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(closed);  // nobody listens there now
    const std::string nowhere = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // Holds the print system setPrintSystem hands back, so that it can be put back after the job.
    std::unique_ptr<print::PrintSystem> server;
    report.OnEndPrintPage.code = [](objectmodel::Object*, objectmodel::EventArgs&) {};
    report.OnProgress.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) {
        // Swaps the server after the second page's progress, once only: server is set on the first
        // swap.
        if (args.at(0).toInteger() == 2 && !server)
            server = print::setPrintSystem(std::make_unique<print::CupsPrintSystem>(nowhere));
    };
    QElapsedTimer timer;
    timer.start();
    try {
        report.PrintPreparedReport("", 1, true, ksppAll);
        ADD_FAILURE() << "no error";
    } catch (const EKSPrintJobError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot be reached"), std::string::npos) << error.what();
    }
    // A refused connection must end the job well within 5 seconds.
    EXPECT_LT(timer.elapsed(), 5000) << "ms: the job gives up quickly";
    ASSERT_TRUE(server);
    // Restores the print system the test started with, before the check that printing works again.
    print::setPrintSystem(std::move(server));
    EXPECT_EQ(snapshot(report), before);
    expectOnlyTheNextJobArrives(report, target.name());  // printing works again with the server back
}

} // namespace
