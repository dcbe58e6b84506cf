// tabellomatics print, sticker --print and calibrate as a user runs them
// against the test print server: the sticker sheet on paper exactly where
// `render` draws it (one landscape A4 page, fonts embedded, text as text,
// frame lines within 2 pixels), the options reaching the job, and exit
// statuses a script can trust.
#include "print/pdf_tools.h"
#include "support/barcode_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using printtest::ProcessRun;

// Folder where the test server's PDF backend writes each queue's jobs; jobFile appends
// "<queue>/job-<id>.pdf" to it.
const std::string kPdfFolder = TK_SOURCE_DIR "/build/cups/pdf/";
// The sheets are built with this number, and the printed text is searched for it, so the count of
// its occurrences doubles as a count of strips.
const char* const kPhone = "13912345678";

// Empty when CUPS_SERVER is unset; REQUIRE_TEST_SERVER skips on that empty value.
QString server()
{
    const char* value = std::getenv("CUPS_SERVER");
    return value ? QString::fromLocal8Bit(value) : QString();
}

// A macro and not a function because GTEST_SKIP returns from the test body it appears in; the
// do/while(0) lets it stand as one statement followed by a semicolon.
#define REQUIRE_TEST_SERVER()                                                                                      \
    do {                                                                                                           \
        if (server().isEmpty())                                                                                    \
            GTEST_SKIP() << "CUPS_SERVER is not set (./test.sh starts the test print server)";                     \
    } while (0)

// Lines of a page picture: positions (centres) of the runs of rows or columns
// whose dark pixels, counted between `from` and `to` across, cover at least
// `share` of that span.
std::vector<int> lines(const QImage& image, bool vertical, int from, int to, double share)
{
    // Each position is the centre of a run of consecutive qualifying rows (or columns), so a line
    // several pixels thick counts once.
    std::vector<int> positions;
    const int count = vertical ? image.width() : image.height();
    int runStart = -1;
    // i runs one step past the last row so that a run reaching the image's edge is still closed
    // and recorded.
    for (int i = 0; i <= count; ++i) {
        int dark = 0;
        // At the extra step i == count, the condition skips the inner loop so no pixel outside the
        // image is read; dark stays 0.
        for (int j = from; i < count && j < to; ++j)
            if (qGray(vertical ? image.pixel(i, j) : image.pixel(j, i)) < 128)
                ++dark;
        // For share 0.8 across a 1123-pixel-wide picture, 0.8 × 1123 = 898.4, so at least 899 dark
        // pixels make a line.
        const bool line = i < count && dark >= share * (to - from);
        if (line && runStart < 0)
            runStart = i;
        if (!line && runStart >= 0) {
            // Dark rows 10, 11 and 12 end the run at i = 13, giving (10 + 13 − 1) / 2 = 11, the
            // middle row.
            positions.push_back((runStart + i - 1) / 2);
            runStart = -1;
        }
    }
    return positions;
}

// Pairs printed and rendered lines by index, so their counts must match first; the ASSERT returns
// only from this helper and the calling test carries on.
void expectWithin(const std::vector<int>& printed, const std::vector<int>& rendered, int pixels, const char* what)
{
    ASSERT_EQ(printed.size(), rendered.size()) << what;
    for (std::size_t i = 0; i < printed.size(); ++i)
        EXPECT_LE(std::abs(printed[i] - rendered[i]), pixels) << what << " " << i;
}

// Each test gets its own temporary folder, which holds the sheet, the outputs and the tool's
// settings folder.
class PrintToolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The tool with settings of this test's own (no calibration of the user's).
    ProcessRun tool(const QStringList& arguments)
    {
        // Pointing XDG_CONFIG_HOME into the test's folder keeps the user's saved calibration
        // offsets out of the printed positions.
        testrun::ProcessOptions options;
        options.environment.push_back({"XDG_CONFIG_HOME", dir.filePath("config")});
        return testrun::runTool(arguments, options);
    }

    // Built on the first call and reused afterwards; the path is returned even when the sticker
    // run failed, so later steps fail on a missing file.
    QString sheet()
    {
        const QString path = file("sheet.ksp");
        if (!QFile::exists(path)) {
            const ProcessRun made =
                tool({"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", kPhone, "-o", path});
            EXPECT_EQ(made.status, 0) << made.err;
        }
        return path;
    }

    // The job's PDF once the server wrote it; the tool printed its id alone on a line.
    static std::string jobFile(const ProcessRun& run, const std::string& queue = "tk-pdf")
    {
        // atoi gives 0 when the output does not start with digits, which EXPECT_GT catches; the
        // next check requires the id and a newline and nothing else.
        const int id = std::atoi(run.out.c_str());
        EXPECT_GT(id, 0) << run.out;
        EXPECT_EQ(run.out, std::to_string(id) + "\n");
        const std::string path = kPdfFolder + queue + "/job-" + std::to_string(id) + ".pdf";
        // Polls for up to 200 × 50 ms = 10 s, because the server writes the PDF after the tool has
        // returned; on timeout the path is still returned and the reader that follows fails.
        for (int i = 0; i < 200 && !QFile::exists(QString::fromStdString(path)); ++i)
            QThread::msleep(50);
        return path;
    }

    // Prepends "-h <server>" so the administration command goes to the test server and not the
    // system's; its exit status is not checked.
    ProcessRun cupsTool(const char* name, QStringList arguments)
    {
        return printtest::run(name, QStringList{"-h", server()} + arguments);
    }

    QTemporaryDir dir;
};

TEST_F(PrintToolTest, StickerSheetIsPrintedWhereTheRenderDrawsIt)
{
    REQUIRE_TEST_SERVER();
    const ProcessRun printed = tool({"print", sheet(), "--printer", "tk-pdf"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::string pdf = jobFile(printed);

    // 842 × 595 points is A4 lying on its side, so exactly one landscape page.
    EXPECT_EQ(printtest::pdfPageSizes(pdf), std::vector<std::string>{"842 x 595 pts (A4)"});
    const ProcessRun fonts = printtest::run("pdffonts", {QString::fromStdString(pdf)});
    ASSERT_EQ(fonts.status, 0);
    int fontRows = 0;
    // pdffonts prints a header and a dashed line and then one row per font; scanning starts at the
    // newline after the dashes and stops when that newline is the output's last character.
    for (std::size_t at = fonts.out.find('\n', fonts.out.find("---")); at != std::string::npos && at + 1 < fonts.out.size();
         at = fonts.out.find('\n', at + 1)) {
        // For a last row without a trailing newline, find returns npos, and substr then takes the
        // rest of the output.
        const std::string row = fonts.out.substr(at + 1, fonts.out.find('\n', at + 1) - at - 1);
        if (row.empty())
            continue;
        ++fontRows;
        // A font row must contain " yes " standing for embedded; the fontRows check below fails a
        // listing that has no font rows at all.
        EXPECT_NE(row.find(" yes "), std::string::npos) << "not embedded: " << row;
    }
    EXPECT_GT(fontRows, 0) << fonts.out;
    const std::vector<std::string> text = printtest::pdfPageTexts(pdf);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NE(text[0].find("开业大酬宾"), std::string::npos);
    EXPECT_NE(text[0].find("地址：人民路88号"), std::string::npos);
    std::size_t phones = 0;
    for (std::size_t at = text[0].find(kPhone); at != std::string::npos; at = text[0].find(kPhone, at + 1))
        ++phones;
    // 29 = one contact line plus the 28 strips.
    EXPECT_EQ(phones, 29u) << "the contact line and the 28 strips";

    const ProcessRun rendered = tool({"render", sheet(), "-o", file("sheet.png")});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    // Both pictures go to grayscale at the same resolution (the render's default and 96 dpi for
    // the PDF), so their line positions can be compared pixel by pixel.
    const QImage drawn = QImage(file("sheet.png")).convertToFormat(QImage::Format_Grayscale8);
    const QImage paper = printtest::pdfPageImage(pdf, 1, 96);
    ASSERT_EQ(paper.size(), drawn.size());

    // Frame lines across the page: the advertisement's box and the strip band.
    const std::vector<int> rows = lines(drawn, false, 0, drawn.width(), 0.8);
    ASSERT_EQ(rows.size(), 4u) << "box top and bottom, strips top and bottom";
    expectWithin(lines(paper, false, 0, paper.width(), 0.8), rows, 2, "horizontal frame lines");
    // The span starts 3 pixels below the strip band's top line and ends 3 above its bottom, so the
    // horizontal frames do not darken every column; 28 strips side by side share borders, which
    // gives 29 vertical lines.
    const std::vector<int> strips = lines(drawn, true, rows[2] + 3, rows[3] - 3, 0.9);
    EXPECT_EQ(strips.size(), 29u) << "28 strips side by side";
    expectWithin(lines(paper, true, rows[2] + 3, rows[3] - 3, 0.9), strips, 2, "strip frames");
    // Inside the advertisement's box only its left and right sides reach 90% of the height.
    const std::vector<int> box = lines(drawn, true, rows[0] + 3, rows[1] - 3, 0.9);
    EXPECT_EQ(box.size(), 2u);
    expectWithin(lines(paper, true, rows[0] + 3, rows[1] - 3, 0.9), box, 2, "advertisement frame");
}

TEST_F(PrintToolTest, StickerPrintsAsTheProgramWould)
{
    REQUIRE_TEST_SERVER();
    const ProcessRun printed =
        tool({"sticker", "--ad", "开业", "--address", "人民路", "--phone", kPhone, "--print", "--printer", "tk-pdf"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::vector<std::string> text = printtest::pdfPageTexts(jobFile(printed));
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NE(text[0].find("联系电话："), std::string::npos);
    EXPECT_NE(text[0].find("开业"), std::string::npos);

    // Usage errors exit with 2: --printer is refused without --print, and --print is refused
    // together with an output file.
    EXPECT_EQ(tool({"sticker", "--printer", "tk-pdf", "-o", file("x.png")}).status, 2) << "--printer needs --print";
    EXPECT_EQ(tool({"sticker", "--print", "-o", file("x.ksf")}).status, 2);
}

// The sheet's QR code survives the print queue: it reads back from the
// job's PDF drawn at 150 dpi.
TEST_F(PrintToolTest, StickerQrCodeReadsBackFromThePrintedPage)
{
    REQUIRE_TEST_SERVER();
    const QString link = QStringLiteral("https://example.com/shop/88");
    const ProcessRun printed = tool({"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", kPhone,
                                     "--qr", link, "--print", "--printer", "tk-pdf"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const QString pdf = QString::fromStdString(jobFile(printed));
    // Writes job-1.png, job-2.png and so on, one picture per page, so a missing job-2.png means
    // the job had a single page.
    ASSERT_TRUE(barcodes::pdfToPngs(pdf, file("job"), 150));
    const std::vector<barcodes::Decoded> found = barcodes::zbar(file("job-1.png"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "QR-Code");
    EXPECT_EQ(found[0].text, link.toStdString());
    EXPECT_FALSE(QFile::exists(file("job-2.png")));
}

// The sheet on a driverless printer (the test server's tk-ipp, on an IPP
// Everywhere printer of the test's own): one landscape page with the sheet's
// texts, on A4, reaches the printer.
TEST_F(PrintToolTest, StickerReachesADriverlessPrinterAsOnePage)
{
    REQUIRE_TEST_SERVER();
    // Both programs are needed for the driverless printer; without them the test is skipped and
    // not failed.
    if (QStandardPaths::findExecutable("ippeveprinter").isEmpty() || QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "no driverless test printer: ippeveprinter or dbus-daemon is not installed (scripts/deps.sh)";
    const QDir spool(QString::fromStdString(TK_SOURCE_DIR "/build/cups/ipp/spool"));
    const QStringList pattern = {"*-tearvello.pdf.attributes"};
    // Names present before the run are ignored, so only the file this job produced is picked up.
    const QStringList before = spool.entryList(pattern);
    const ProcessRun printed =
        tool({"sticker", "--ad", "开业", "--address", "人民路", "--phone", kPhone, "--print", "--printer", "tk-ipp"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    QString arrived;
    // Waits up to 400 × 50 ms = 20 s; the document is the file named like the attributes file
    // without its ".attributes" suffix.
    for (int i = 0; i < 400 && arrived.isEmpty(); ++i) {
        for (const QString& name : spool.entryList(pattern))
            if (!before.contains(name))
                arrived = spool.filePath(name.chopped(int(std::strlen(".attributes"))));
        if (arrived.isEmpty())
            QThread::msleep(50);
    }
    ASSERT_FALSE(arrived.isEmpty()) << "nothing reached the driverless printer";
    const std::string document = arrived.toStdString();
    const std::vector<std::string> sizes = printtest::pdfPageSizes(document);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NE(sizes[0].find("(A4)"), std::string::npos) << sizes[0];
    const std::vector<std::string> text = printtest::pdfPageTexts(document);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NE(text[0].find("开业"), std::string::npos);
    EXPECT_NE(text[0].find("联系电话："), std::string::npos);
}

// A CSV batch printed as one job: one page a row, in order, and no
// temporary file left behind.
TEST_F(PrintToolTest, StickerBatchPrintsAsOneJob)
{
    REQUIRE_TEST_SERVER();
    const QString csv = file("shops.csv");
    {
        std::ofstream out(csv.toStdString(), std::ios::binary);
        out << "ad,address,phone\n开业,人民路1号,13900000001\n大酬宾,人民路2号,13900000002\n";
    }
    const ProcessRun printed = tool({"sticker", "--csv", csv, "--print", "--printer", "tk-pdf"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::vector<std::string> text = printtest::pdfPageTexts(jobFile(printed));
    ASSERT_EQ(text.size(), 2u);
    EXPECT_NE(text[0].find("开业"), std::string::npos);
    EXPECT_NE(text[1].find("大酬宾"), std::string::npos);

    // Combining --print with -o for a batch is a usage error, status 2.
    EXPECT_EQ(tool({"sticker", "--csv", csv, "--print", "-o", file("x.pdf")}).status, 2)
        << "a printed batch writes no PDF";
}

// The printed batch's temporary file has a name no other user can guess:
// links planted at the names process ids would give are not followed, and
// nothing is left in the temporary folder.
TEST_F(PrintToolTest, StickerBatchFollowsNoPlantedLink)
{
    REQUIRE_TEST_SERVER();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString victim = file("victim.txt");
    {
        std::ofstream out(victim.toStdString(), std::ios::binary);
        out << "precious";
    }
    // The kernel's last assigned process id in this namespace; new processes normally get the ids
    // that follow it.
    std::ifstream lastPid("/proc/sys/kernel/ns_last_pid");
    long last = 0;
    ASSERT_TRUE(lastPid >> last);
    // A link to the victim at every batch file name the next 3000 ids would give, so a name built
    // from the process id would land on one of them.
    constexpr int kPlanted = 3000;  // the tool's (and its full program's) process id is among the next ones
    for (long pid = last + 1; pid <= last + kPlanted; ++pid)
        ASSERT_TRUE(QFile::link(victim, temp.filePath(QStringLiteral("tabellomatics-batch-%1.ksp").arg(pid))));
    const QString csv = file("shops.csv");
    {
        std::ofstream out(csv.toStdString(), std::ios::binary);
        out << "ad,address,phone\n开业,人民路1号,13900000001\n";
    }
    testrun::ProcessOptions options;
    options.environment.push_back({"XDG_CONFIG_HOME", dir.filePath("config")});
    // TMPDIR sends the tool's batch file into the folder holding the links.
    options.environment.push_back({"TMPDIR", temp.path()});
    const ProcessRun printed =
        testrun::runTool({"sticker", "--csv", csv, "--print", "--printer", "tk-pdf"}, options);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printtest::pdfPageTexts(jobFile(printed)).size(), 1u);
    std::ifstream in(victim.toStdString(), std::ios::binary);
    // The victim still holds exactly what was written, so no link was written through.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    // (The tool makes its runtime folder there when none is set.)
    EXPECT_EQ(QDir(temp.path()).entryList({"tabellomatics-batch-*"}, QDir::AllEntries | QDir::System).size(), kPlanted)
        << "only the planted links";
}

// The job's document is written to the temporary folder while its pages are
// drawn: a signal then leaves nothing of it behind.
TEST_F(PrintToolTest, ASignalWhileTheDocumentIsDrawnLeavesNoFile)
{
    REQUIRE_TEST_SERVER();
    const QString csv = file("many.csv");
    {
        std::ofstream out(csv.toStdString(), std::ios::binary);
        out << "ad,address,phone\n";
        // 80 rows make the document big enough that drawing it lasts long enough to be seen and
        // interrupted.
        for (int row = 0; row < 80; ++row)
            out << "开业大酬宾 " << row << ",人民路88号,13912345678\n";
    }
    const QString pages = file("many.ksp");
    const ProcessRun made = tool({"sticker", "--csv", csv, "-o", pages});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(QDir(dir.path()).mkdir("tmp") && QDir(dir.path()).mkdir("runtime"));
    // The runtime folder gets owner-only permissions because Qt checks those of a runtime folder.
    QFile::setPermissions(file("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir temporary(file("tmp"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temporary.path());
    environment.insert("XDG_RUNTIME_DIR", file("runtime"));  // else Qt makes its runtime folder in TMPDIR
    environment.insert("XDG_CONFIG_HOME", file("config"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics"), {"print", pages, "--printer", "tk-pdf"});
    ASSERT_TRUE(process.waitForStarted());
    bool drawing = false;
    // Polls every 2 ms for up to 120 s; if the run ends before any document file shows up, the
    // ASSERT fails the test instead of letting it pass without a signal.
    for (int waited = 0; !drawing && waited < 120000; waited += 2) {
        drawing = !temporary.entryList({"tabellomatics-*.pdf"}, QDir::Files | QDir::Hidden).isEmpty();
        if (!drawing) {
            ASSERT_FALSE(process.waitForFinished(2)) << "printed before its document could be seen";
        }
    }
    ASSERT_TRUE(drawing);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(120000));
    // CrashExit means the process was ended by the signal itself and did not exit with a status.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ended by the signal";
    EXPECT_EQ(temporary.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

TEST_F(PrintToolTest, OptionsReachTheJob)
{
    REQUIRE_TEST_SERVER();
    // Where the sheet's leftmost frame lands, from where it lands unchanged (pixels at 96 dpi).
    struct Case {
        QStringList options;
        std::vector<std::string> sizes;
        std::function<double(double)> left;
    };
    // The baseline is the leftmost ink of an unchanged print. For example, --offset-left 0.5 (5
    // mm) adds 5 / 25.4 × 96 ≈ 18.9 pixels, --scale 50 halves it, and A5 paper multiplies it by
    // 210/297, so 100 becomes about 70.7.
    const std::string a4 = "842 x 595 pts (A4)";
    const Case cases[] = {
        {{"--copies", "2"}, {a4, a4}, [](double l) { return l; }},
        {{"--offset-left", "0.5"}, {a4}, [](double l) { return l + 5 / 25.4 * 96; }},
        {{"--scale", "50"}, {a4}, [](double l) { return l / 2; }},
        {{"--paper", "11"}, {"595 x 420 pts (A5)"}, [](double l) { return l * 210 / 297; }},
        {{"--pages", "1", "--odd"}, {a4}, [](double l) { return l; }},
    };
    const ProcessRun plain = tool({"print", sheet(), "--printer", "tk-pdf"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const int left = printtest::inkBox(printtest::pdfPageImage(jobFile(plain), 1, 96)).left;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const ProcessRun printed = tool(QStringList{"print", sheet(), "--printer", "tk-pdf"} + c.options);
        ASSERT_EQ(printed.status, 0) << printed.err;
        const std::string pdf = jobFile(printed);
        EXPECT_EQ(printtest::pdfPageSizes(pdf), c.sizes);
        // Each option's expected left edge must hold to within 2 pixels of the value computed from
        // the baseline.
        EXPECT_NEAR(printtest::inkBox(printtest::pdfPageImage(pdf, 1, 96)).left, c.left(left), 2);
    }
}

TEST_F(PrintToolTest, ExitStatusSaysWhetherTheQueueTookTheJob)
{
    REQUIRE_TEST_SERVER();
    // The process id makes the queue name this run's own; -E enables it and makes it accept jobs,
    // and it uses the tkpdf backend with the test's PPD.
    const std::string queue = "tk-test-" + std::to_string(getpid()) + "-tool";
    cupsTool("lpadmin", {"-p", QString::fromStdString(queue), "-E", "-v", QString::fromStdString("tkpdf:/" + queue),
                         "-P", TK_SOURCE_DIR "/tests/print/fixtures/tk-pdf.ppd"});
    QFile junk(file("junk.ksp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a report at all");
    junk.close();
    struct Case {
        const char* what;
        QStringList arguments;
        const char* tool;  // applied to the queue first
        int status;
        const char* message;  // in standard error
    };
    const Case cases[] = {
        {"no file", {"print"}, nullptr, 2, "usage"},
        {"missing file", {"print", file("none.ksp")}, nullptr, 1, "cannot read"},
        {"not a report", {"print", file("junk.ksp")}, nullptr, 1, ""},
        {"unknown printer", {"print", sheet(), "--printer", "nobody"}, nullptr, 1, "no printer named \"nobody\""},
        {"no copies", {"print", sheet(), "--copies", "0"}, nullptr, 2, "--copies"},
        {"scale", {"print", sheet(), "--scale", "x"}, nullptr, 2, "--scale"},
        {"offset", {"print", sheet(), "--offset-top", "1cm"}, nullptr, 2, "--offset-top"},
        {"unknown option", {"print", sheet(), "--colour"}, nullptr, 2, "unexpected argument"},
        {"no such paper", {"print", sheet(), "--printer", "tk-pdf", "--paper", "777"}, nullptr, 1, "no paper of code 777"},
        {"no page selected", {"print", sheet(), "--printer", "tk-pdf", "--even"}, nullptr, 1, "没有要打印的页"},
        {"page list", {"print", sheet(), "--printer", "tk-pdf", "--pages", "1,x"}, nullptr, 1, "not a valid page number"},
        {"rejecting queue", {"print", sheet(), "--printer", queue.c_str()}, "cupsreject", 1, "目前不接受打印任务"},
        {"stopped queue", {"print", sheet(), "--printer", queue.c_str()}, "cupsdisable", 0, "已暂停"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The queue is made accepting and enabled before each queue case, so the rejection from
        // one case does not carry into the next.
        if (c.tool) {
            cupsTool("cupsaccept", {QString::fromStdString(queue)});
            cupsTool("cupsenable", {QString::fromStdString(queue)});
            cupsTool(c.tool, {QString::fromStdString(queue)});
        }
        const ProcessRun run = tool(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A failed run must print no digits on standard output, so a script reads no job id.
        if (c.status != 0) {
            EXPECT_EQ(run.out.find_first_of("0123456789"), std::string::npos) << "no job id: " << run.out;
        }
    }
    // Removes the temporary queue from the test server.
    cupsTool("lpadmin", {"-x", QString::fromStdString(queue)});
}

TEST_F(PrintToolTest, CalibrationSheetShowsThePrinterAndItsOffsets)
{
    REQUIRE_TEST_SERVER();
    const ProcessRun printed = tool({"calibrate", "--printer", "tk-pdf"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::string pdf = jobFile(printed);
    // 595 × 842 points: the calibration sheet is portrait A4, unlike the sticker sheet.
    EXPECT_EQ(printtest::pdfPageSizes(pdf), std::vector<std::string>{"595 x 842 pts (A4)"});
    const std::vector<std::string> text = printtest::pdfPageTexts(pdf);
    ASSERT_EQ(text.size(), 1u);
    for (const char* shown : {"打印机校准页", "tk-pdf", "上偏移(厘米): 0.00", "左偏移(厘米): 0.00", "100%", "10", "20", "30"})
        EXPECT_NE(text[0].find(shown), std::string::npos) << shown << " in " << text[0];
    // The top ruler's marks start at the paper's top edge, in the middle of the sheet.
    const QImage page = printtest::pdfPageImage(pdf, 1, 96);
    // Millimetres become pixels at 96 dpi (10 mm gives int(37.8) = 37); the rows just above and
    // below are checked as well, and the y + dy ≥ 0 guard covers the row above the edge at 0 mm.
    auto inkNear = [&](int x, double mm) {
        const int y = int(mm / 25.4 * 96);
        for (int dy = -1; dy <= 1; ++dy)
            if (y + dy >= 0 && qGray(page.pixel(x, y + dy)) < 128)
                return true;
        return false;
    };
    const int middle = page.width() / 2;
    EXPECT_TRUE(inkNear(middle, 0)) << "the ruler starts at the edge";
    // About 9 pixels right of the centre, ink must reach 10 mm down but not 9 mm, so the marks in
    // between are shorter than the 10 mm mark.
    EXPECT_TRUE(inkNear(middle + int(2.5 / 25.4 * 96), 10)) << "the long 10 mm mark";
    EXPECT_FALSE(inkNear(middle + int(2.5 / 25.4 * 96), 9)) << "only short marks between";

    // An unknown printer is a run failure (1); leaving out --printer is a usage error (2).
    EXPECT_EQ(tool({"calibrate", "--printer", "nobody"}).status, 1);
    EXPECT_EQ(tool({"calibrate"}).status, 2);
}

} // namespace
