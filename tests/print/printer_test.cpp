// The printer device over a fixed printing system: selecting printers and
// papers, the settings record, print metrics, documents handed to queues or
// files, and what happens when a queue refuses or disappears.
#include "print_support.h"

#include "platform/gbk.h"
#include "platform/qtext.h"
#include "print/printer.h"
#include "print/printercanvas.h"
#include "print/printunits.h"
#include "print/propertiesdialog.h"
#include "streams/units.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>

namespace {

using namespace printtest;
using print::FixedPrintSystem;

// Four papers with 5 mm (50 tenths) margins plus a custom size, and two bins; queue() already made
// A4 the default paper.
FixedPrintSystem::Queue office()
{
    FixedPrintSystem::Queue q = queue("office",
                                      {media("A4", "A4", 2100, 2970, 50), media("A3", "A3", 2970, 4200, 50),
                                       media("Letter", "Letter", 2159, 2794, 50), customMedia()},
                                      {slot("Upper", "Upper tray", 1), slot("Manual", "Manual feed", 4)});
    // Tests that pass bin -1 expect this slot on the job.
    q.capabilities.defaultSlot = "Upper";
    return q;
}

// A4 a tenth of a millimetre off, no A3, no colour, 300 dpi.
FixedPrintSystem::Queue mono()
{
    // A4 is one tenth off each way, enough to test matching papers across printers.
    FixedPrintSystem::Queue q = queue("mono", {media("A4", "A4", 2099, 2971), media("Letter", "Letter", 2159, 2794)});
    q.capabilities.color = false;
    q.capabilities.dpiX = q.capabilities.dpiY = 300;
    return q;
}

class PrinterTest : public ::testing::Test {
protected:
    // A GUI application must exist before any printer or canvas is created.
    void SetUp() override { ensureGuiApp(); }

    // Writes a job's document to a file for poppler's tools.
    std::string pdfFile(const std::string& bytes)
    {
        // Each call overwrites the same job.pdf in the fixture's folder.
        const std::string path = dir.filePath("job.pdf").toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // ASSERT in a void helper returns only from the helper; on success the document stays open,
    // and the caller must end or abort it.
    static void printOnePage(TKSPrinter& printer, const char* text = "Hello")
    {
        ASSERT_TRUE(printer.BeginDoc()) << printer.LastError();
        printer.BeginPage();
        graphics::Canvas& canvas = printer.Canvas();
        canvas.setFont(graphics::Font());
        canvas.textOut(100, 100, text);
        printer.EndPage();
    }

    QTemporaryDir dir;
};

TEST_F(PrinterTest, NewPrinterSelectsTheDefaultPrinterAndReadsItsDefaults)
{
    FixedPrintSystem::Queue q = office();
    // Replaces the A4 default that queue() chose, so the new printer's paper shows where its
    // default comes from.
    q.capabilities.defaultMedia = "Letter";
    FixedSystem system({q}, "office");
    TKSPrinter printer;
    // Index 0 means the default printer itself; its entry in the list is 2, with the virtual
    // printer at 1.
    EXPECT_EQ(printer.PrinterIndex(), 0);
    EXPECT_EQ(printer.PrinterInfo(), PrinterList().Info(2));
    // Code 1 is Letter; bin 1 is the Upper slot's code.
    EXPECT_EQ(printer.PaperSize(), 1);
    EXPECT_EQ(printer.Bin(), 1);
    EXPECT_EQ(printer.Orientation(), kspoPortrait);
    EXPECT_EQ(printer.CustomWidth(), 2159) << "the custom size is the physical page";
    EXPECT_EQ(printer.CustomHeight(), 2794);
}

TEST_F(PrinterTest, WithoutQueuesThePrinterIsTheVirtualOne)
{
    // With no queues, the list holds only the virtual printer, which takes A4 (code 9, 2100 wide).
    FixedSystem system({});
    TKSPrinter printer;
    EXPECT_EQ(printer.PrinterInfo(), PrinterList().Info(1));
    EXPECT_EQ(printer.PaperSize(), 9);
    EXPECT_EQ(printer.PaperWidth(), 2100);
    EXPECT_EQ(printer.DeviceMetrics().dpiY, 96) << "no device: the screen's resolution";
    EXPECT_EQ(printer.PrintableMargins(), TKSPrinterMargins{});
    EXPECT_TRUE(printer.IsColor());
    EXPECT_FALSE(printer.DevMode());
}

TEST_F(PrinterTest, SwitchingPrintersKeepsThePaperOfTheSameSize)
{
    FixedSystem system({office(), mono()}, "office");
    TKSPrinter printer;
    // Arguments are code, width, height, a force flag, orientation and bin; zero sizes take the
    // paper's size from the list.
    printer.SetPrinterInfo(9, 0, 0, true, kspoLandscape, -1);
    // Landscape swaps the reported sides: 2099 x 2971 reads as 2971 x 2099.
    printer.SetPrinterIndex(3);  // mono: its A4 is 2099 x 2971
    EXPECT_EQ(printer.PaperSize(), 9);
    EXPECT_EQ(printer.PaperWidth(), 2971);
    EXPECT_EQ(printer.PaperHeight(), 2099);

    // Going back to office first makes A3 selectable, since mono lacks it.
    printer.SetPrinterIndex(2);
    printer.SetPrinterInfo(8, 0, 0, true, kspoPortrait, -1);
    printer.SetPrinterIndex(3);  // mono has no A3
    EXPECT_TRUE(printer.IsCustomPaper(printer.PaperSize()));
    EXPECT_EQ(printer.PaperWidth(), 2970) << "the custom size carries the A3 over";
    EXPECT_EQ(printer.PaperHeight(), 4200);
    ASSERT_TRUE(printer.DevMode());
    EXPECT_TRUE(printer.DevMode()->ExplicitSize);
    EXPECT_EQ(printer.DevMode()->PaperWidth, 2970);
}

TEST_F(PrinterTest, SetPrinterInfoSelectsThePaperOrTheCustomSize)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    struct Case {
        const char* what;
        int code, width, height;
        TKSPageOrientation orientation;
        int expectCode, expectWidth, expectHeight;
    };
    // Cases run in order on one printer, each a full SetPrinterInfo; widths and heights are given
    // as the page lies. Table papers match within 10 tenths: 4210 is still A3, while 2981 (11 off)
    // becomes custom code 256.
    const Case cases[] = {
        {"a paper of the printer", 8, 2970, 4200, kspoPortrait, 8, 2970, 4200},
        {"sizes within 1 keep the paper", 8, 2971, 4199, kspoPortrait, 8, 2970, 4200},
        {"a table paper within 1 mm is that paper", 8, 2972, 4210, kspoPortrait, 8, 2970, 4200},
        {"a size more than 1 mm off is a custom size", 8, 2981, 4200, kspoPortrait, 256, 2981, 4200},
        {"a paper lying", 9, 2970, 2100, kspoLandscape, 9, 2970, 2100},
        {"missing sizes come from the list", 1, 0, 0, kspoPortrait, 1, 2159, 2794},
        {"a code the printer lacks is a custom size", 11, 1480, 2100, kspoPortrait, 256, 1480, 2100},
        {"an engine paper keeps its code", 800, 1840, 2600, kspoPortrait, 800, 1840, 2600},
        {"code 256 is the custom size", 256, 1000, 500, kspoLandscape, 256, 1000, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer.SetPrinterInfo(c.code, c.width, c.height, true, c.orientation, -1);
        EXPECT_EQ(printer.PaperSize(), c.expectCode);
        EXPECT_EQ(printer.PaperWidth(), c.expectWidth);
        EXPECT_EQ(printer.PaperHeight(), c.expectHeight);
        EXPECT_EQ(printer.Orientation(), c.orientation);
    }
}

// A driver that rounds A5 to whole points (148.2 x 209.9 mm): pages of the
// table's A5 still print on its A5, by its keyword; its own papers match
// only to a tenth of a millimetre.
TEST_F(PrinterTest, StandardPapersTheDriverRoundsAreStillThosePapers)
{
    // The driver's A5 is 1482 x 2099 against the table's 1480 x 2100.
    FixedSystem system({queue("round", {media("A5", "A5", 1482, 2099), media("Photo", "Photo", 1016, 1524)})}, "round");
    TKSPrinter printer;
    // The virtual printer picks the table's A5 (code 11); the switch keeps code 11 and takes the
    // driver's width.
    printer.SetPrinterIndex(1);  // the virtual printer: the table's A5
    printer.SetPrinterInfo(11, 0, 0, true, kspoPortrait, -1);
    printer.SetPrinterIndex(2);
    EXPECT_EQ(printer.PaperSize(), 11);
    EXPECT_EQ(printer.PaperWidth(), 1482);

    // The table's size in landscape still matches, and the job names the paper by keyword with no
    // custom width.
    printer.SetPrinterInfo(11, 2100, 1480, true, kspoLandscape, -1);
    EXPECT_EQ(printer.PaperSize(), 11);
    printOnePage(printer);
    ASSERT_TRUE(printer.EndDoc()) << printer.LastError();
    ASSERT_EQ(system->jobs().size(), 1u);
    EXPECT_EQ(system->jobs()[0].options.media, "A5");
    EXPECT_EQ(system->jobs()[0].options.customWidth, 0);

    // The driver's own paper gets its code from the list, so it is read at run time. 1017 is one
    // tenth off and matches; 1018 is two off and becomes custom.
    const int photo = printer.PrinterInfo()->Paper(1)->Code;
    printer.SetPrinterInfo(photo, 1017, 1524, true, kspoPortrait, -1);
    EXPECT_EQ(printer.PaperSize(), photo);
    printer.SetPrinterInfo(photo, 1018, 1524, true, kspoPortrait, -1);
    EXPECT_TRUE(printer.IsCustomPaper(printer.PaperSize()));
}

TEST_F(PrinterTest, EqualSettingsAreNotAppliedAgain)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    // The record now holds A4, portrait, bin 4.
    printer.SetPrinterInfo(9, 2100, 2970, true, kspoPortrait, 4);
    // Sizes within 3 tenths count as equal, and bins -1 and 65535 both count as equal to bin 4;
    // 2104, another duplex, orientation or bin 1 do not.
    EXPECT_TRUE(printer.IsEqualSettings(9, 2103, 2967, ksdpNone, kspoPortrait, -1));
    EXPECT_TRUE(printer.IsEqualSettings(9, 2100, 2970, ksdpNone, kspoPortrait, 65535));
    EXPECT_FALSE(printer.IsEqualSettings(9, 2104, 2970, ksdpNone, kspoPortrait, 4));
    EXPECT_FALSE(printer.IsEqualSettings(9, 2100, 2970, ksdpVertical, kspoPortrait, 4));
    EXPECT_FALSE(printer.IsEqualSettings(9, 2100, 2970, ksdpNone, kspoLandscape, 4));
    EXPECT_FALSE(printer.IsEqualSettings(9, 2100, 2970, ksdpNone, kspoPortrait, 1));

    // SetCopies alone leaves the record at 1 copy; equal settings write it only when the flag is
    // true.
    printer.SetCopies(3);
    printer.SetPrinterInfo(9, 2102, 2970, false, kspoPortrait, -1);
    EXPECT_EQ(printer.DevMode()->Copies, 1) << "equal settings: the record was not written again";
    printer.SetPrinterInfo(9, 2102, 2970, true, kspoPortrait, -1);
    EXPECT_EQ(printer.DevMode()->Copies, 3);
}

TEST_F(PrinterTest, ApplySettingsWritesTheRecord)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    printer.SetColorPrint(false);
    printer.SetDuplex(ksdpHorizontal);
    printer.SetCopies(2);
    printer.SetPrinterInfo(8, 4200, 2970, true, kspoLandscape, 4);
    // A3 landscape is stored by its code, with no explicit size, bin 4 and two copies.
    TKSDevMode expected{8, false, 0, 0, 2, 2, 4, 1, 3};
    EXPECT_EQ(printer.DevMode(), expected);

    // Code 801 is no paper of office, so the record switches to an explicit size.
    printer.SetPrinterInfo(801, 1840, 1300, true, kspoLandscape, -1);
    expected = {256, true, 1300, 1840, 2, 2, 1, 1, 3};  // upright explicit size, the default bin
    EXPECT_EQ(printer.DevMode(), expected);

    // Bin 99 does not exist on office.
    printer.SetPrinterInfo(9, 0, 0, true, kspoPortrait, 99);
    EXPECT_EQ(printer.DevMode()->DefaultSource, 1) << "a bin the printer lacks leaves the record's bin";
}

TEST_F(PrinterTest, PrintMetricsOfADeviceAndOfTheVirtualPrinter)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    printer.SetPrinterInfo(9, 0, 0, true, kspoPortrait, -1);
    TKSPrintMetrics metrics;
    printer.FillPrintMetrics(metrics);
    // A4 at 600 dpi: 2100 tenths gives 210 / 25.4 * 600 = 4960.6, so 4961, and 2970 gives 7016. At
    // the screen's 96 dpi that is 794 x 1123; the 5 mm margins give 118 pixels.
    EXPECT_EQ(metrics, (TKSPrintMetrics{4961, 7016, 794, 1123, 118, 118}));
    EXPECT_DOUBLE_EQ(printer.FactorX(), 4961.0 / 794);
    EXPECT_DOUBLE_EQ(printer.FactorY(), 7016.0 / 1123);
    EXPECT_EQ(printer.PrintableMargins(), (TKSPrinterMargins{118, 118, 118, 118}));

    // Landscape swaps both page sizes; the margins stay 118.
    printer.SetPrinterInfo(9, 0, 0, true, kspoLandscape, -1);
    printer.FillPrintMetrics(metrics);
    EXPECT_EQ(metrics, (TKSPrintMetrics{7016, 4961, 1123, 794, 118, 118}));

    // The virtual printer updates only the screen size, keeping the landscape A4 selected before;
    // printer pixels are left untouched.
    printer.SetPrinterIndex(1);
    metrics = {11, 22, 0, 0, 33, 44};
    printer.FillPrintMetrics(metrics);
    EXPECT_EQ(metrics, (TKSPrintMetrics{11, 22, 1123, 794, 33, 44})) << "printer pixels stay as they were";
}

TEST(PrintUnits, ScreenPixelsMatchTheEngineConversion)
{
    // Every seventh tenth up to 1200 mm; tenths * 100 is thousandths of a millimetre, the engine's
    // unit.
    for (int tenths = 0; tenths <= 12000; tenths += 7)
        ASSERT_EQ(ScreenPixelsOfTenths(tenths), toScreenPixels(tenths * 100.0, ksutMMThousandths)) << tenths;
    // 2100 tenths at 600 dpi round to 4961 pixels and back to 2100.
    EXPECT_EQ(PrinterPixelsOfTenths(2100, 600), 4961);
    EXPECT_EQ(TenthsOfPrinterPixels(4961, 600), 2100);
}

TEST_F(PrinterTest, DocumentGoesToTheQueueWithItsOptions)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    printer.SetTitle(platform::utf8ToGbk("贴纸"));
    printer.SetCopies(2);
    printer.SetColorPrint(false);
    printer.SetDuplex(ksdpVertical);
    // Bin 4 maps to the Manual slot, vertical duplex to long edge, and landscape A4 to media A4
    // with the landscape flag.
    printer.SetPrinterInfo(9, 2970, 2100, true, kspoLandscape, 4);
    printOnePage(printer, "Hello");
    ASSERT_TRUE(printer.EndDoc()) << printer.LastError();
    EXPECT_FALSE(printer.Printing());
    // The fixed system numbers jobs from 1.
    EXPECT_EQ(printer.LastJobId(), 1);

    ASSERT_EQ(system->jobs().size(), 1u);
    const FixedPrintSystem::Job job = system->jobs().front();
    EXPECT_EQ(job.queueId, "office");
    EXPECT_EQ(job.title, platform::utf8ToGbk("贴纸"));
    print::JobOptions expected;
    expected.media = "A4";
    expected.landscape = true;
    expected.slot = "Manual";
    expected.copies = 2;
    expected.color = false;
    expected.duplex = print::DuplexMode::LongEdge;
    EXPECT_EQ(job.options, expected);
    // rfind at position 0 checks that the bytes start with %PDF.
    EXPECT_EQ(job.pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdfPageSizes(pdfFile(job.pdf)), (std::vector<std::string>{"842 x 595 pts (A4)"}));
}

TEST_F(PrinterTest, CustomSizesGoToTheJobAsSizes)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    // Code 256 sends no media keyword, only the size in tenths.
    printer.SetPrinterInfo(256, 1000, 1500, true, kspoPortrait, -1);
    printOnePage(printer);
    ASSERT_TRUE(printer.EndDoc());
    const print::JobOptions options = system->jobs().front().options;
    EXPECT_EQ(options.media, "");
    EXPECT_EQ(options.customWidth, 1000);
    EXPECT_EQ(options.customHeight, 1500);
    EXPECT_EQ(options.slot, "Upper") << "the default bin is the queue's default slot";
}

TEST_F(PrinterTest, AbortedOrEmptyDocumentsPrintNothing)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    printOnePage(printer);
    // Abort discards the open page, and an empty document ends successfully without submitting a
    // job.
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    ASSERT_TRUE(printer.BeginDoc());
    EXPECT_TRUE(printer.EndDoc());
    EXPECT_TRUE(system->jobs().empty());
    EXPECT_EQ(printer.LastJobId(), 0);
}

TEST_F(PrinterTest, PagesMayChangeTheirPaperWithinADocument)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    printer.SetPrinterInfo(9, 0, 0, true, kspoPortrait, -1);
    printOnePage(printer);
    // The copied record is changed to A3 (code 8) in landscape (orientation 2).
    TKSDevMode landscapeA3 = *printer.DevMode();
    landscapeA3.PaperSize = 8;
    landscapeA3.Orientation = 2;
    printer.SetDevMode(landscapeA3);
    EXPECT_EQ(printer.DeviceMetrics().physicalSize.cx, 4961) << "applied at the next page, not now";
    printer.BeginPage();
    // A3 landscape is 4200 tenths wide, 9921 pixels at 600 dpi.
    EXPECT_EQ(printer.DeviceMetrics().physicalSize.cx, 9921);
    printer.Canvas().textOut(10, 10, "A3");
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_EQ(pdfPageSizes(pdfFile(system->jobs().front().pdf)),
              (std::vector<std::string>{"595 x 842 pts (A4)", "1191 x 842 pts (A3)"}));
}

TEST_F(PrinterTest, TextStaysTextWithItsFontEmbedded)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    printOnePage(printer, platform::utf8ToGbk("开业大酬宾 Tearvello").c_str());
    ASSERT_TRUE(printer.EndDoc());
    const std::string path = pdfFile(system->jobs().front().pdf);
    // pdftotext writes the text to stdout because of the "-" argument.
    const ProcessRun text = run("pdftotext", {QString::fromStdString(path), "-"});
    EXPECT_NE(text.out.find("开业大酬宾"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Tearvello"), std::string::npos);
    const ProcessRun fonts = run("pdffonts", {QString::fromStdString(path)});
    EXPECT_NE(fonts.out.find(" yes "), std::string::npos) << "fonts are embedded:\n" << fonts.out;
    const ProcessRun images = run("pdfimages", {"-list", QString::fromStdString(path)});
    // pdfimages -list prints two header lines, so exactly two lines means no images.
    EXPECT_EQ(std::count(images.out.begin(), images.out.end(), '\n'), 2) << "no pictures:\n" << images.out;
}

// Arcs, chords, pies and polygons reach the printed page: each figure fills
// its part of the box (the probes are canvas pixels at 600 dpi) and leaves
// the rest blank.
TEST_F(PrinterTest, ArcFiguresAndPolygonsArePrinted)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    ASSERT_TRUE(printer.BeginDoc());
    printer.BeginPage();
    graphics::Canvas& canvas = printer.Canvas();
    canvas.setBrush({graphics::clBlack, graphics::BrushStyle::Solid});
    canvas.setPen({graphics::clBlack, 4});
    using graphics::ArcFigure;
    // Quarter, half, outline and triangle side by side, each in a box of 600.
    canvas.arcFigure(ArcFigure::Pie, 0, 0, 600, 600, 600, 300, 300, 0);
    // From right to left across the middle: the upper half.
    canvas.arcFigure(ArcFigure::Chord, 700, 0, 1300, 600, 1300, 300, 700, 300);
    canvas.arcFigure(ArcFigure::Arc, 1400, 0, 2000, 600, 2000, 300, 1400, 300);
    canvas.polygon({{2100, 0}, {2700, 0}, {2400, 600}}, false);
    ASSERT_TRUE(printer.EndDoc());
    const QImage page = pdfPageImage(pdfFile(system->jobs().front().pdf), 1, 254);
    ASSERT_FALSE(page.isNull());
    // 254 dpi: 0.1 mm a pixel, the printable area 5 mm in.
    auto inked = [&](int x, int y) { return qGray(page.pixel(50 + x * 254 / 600, 50 + y * 254 / 600)) < 128; };
    const struct {
        const char* what;
        graphics::Point ink, blank;
    } cases[] = {
        {"pie: its quarter, not the opposite one", {450, 150}, {150, 450}},
        {"chord: the upper half, not the lower", {1000, 150}, {1000, 450}},
        {"arc: the top point, not the inside", {1700, 1}, {1700, 150}},
        {"polygon: the inside, not beside the tip", {2400, 100}, {2150, 500}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(inked(c.ink.x, c.ink.y)) << c.what;
        EXPECT_FALSE(inked(c.blank.x, c.blank.y)) << c.what;
    }
}

// The canvas's origin is the printable area's corner: a square drawn at (0, 0)
// lands 5 mm in from the paper's edges on a printer with 5 mm margins.
TEST_F(PrinterTest, CanvasOriginIsThePrintableAreaOfThePaper)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    ASSERT_TRUE(printer.BeginDoc());
    printer.BeginPage();
    graphics::Canvas& canvas = printer.Canvas();
    canvas.setBrush({graphics::clBlack, graphics::BrushStyle::Solid});
    // 236 pixels is 236 / 600 * 25.4, about 10 mm.
    canvas.fillRect({0, 0, 236, 236});  // 10 mm at 600 dpi
    ASSERT_TRUE(printer.EndDoc());
    const std::string pdf = pdfFile(system->jobs().front().pdf);
    const QString prefix = dir.filePath("page");
    // -singlefile writes prefix.pgm without a page number; -gray makes it a PGM.
    ASSERT_EQ(run("pdftoppm", {"-r", "254", "-gray", "-singlefile", QString::fromStdString(pdf), prefix}).status, 0);
    QImage page(prefix + ".pgm");
    ASSERT_FALSE(page.isNull());
    // At 254 dpi a pixel is 0.1 mm: ink from 5 mm to 15 mm on both axes.
    auto inked = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    // Probes sit 0.5 mm either side of each edge: 45 before the margin, 155 past the square.
    EXPECT_FALSE(inked(45, 45));
    EXPECT_TRUE(inked(55, 55));
    EXPECT_TRUE(inked(145, 145));
    EXPECT_FALSE(inked(155, 100));
    EXPECT_FALSE(inked(100, 155));
}

TEST_F(PrinterTest, FileNameTakesTheDocumentInsteadOfTheQueue)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    const QString path = dir.filePath("out.pdf");
    printer.SetFileName(platform::fromQString(path));
    printOnePage(printer);
    ASSERT_TRUE(printer.EndDoc()) << printer.LastError();
    EXPECT_TRUE(system->jobs().empty());
    EXPECT_EQ(pdfPageSizes(path.toStdString()).size(), 1u);

    // Removing the file makes the next check show that the abort wrote none.
    QFile::remove(path);
    printOnePage(printer);
    printer.Abort();
    EXPECT_FALSE(QFile::exists(path)) << "an aborted document leaves no file";

    // Writing fails only at EndDoc, and the failure submits nothing to the queue.
    printer.SetFileName(platform::fromQString(dir.filePath("no/such/folder/out.pdf")));
    printOnePage(printer);
    EXPECT_FALSE(printer.EndDoc());
    EXPECT_NE(printer.LastError().find("cannot be written"), std::string::npos) << printer.LastError();
    EXPECT_TRUE(system->jobs().empty());
}

TEST_F(PrinterTest, PrinterWithoutDeviceOnlyPrintsToAFile)
{
    FixedSystem system({});
    TKSPrinter printer;
    // The virtual printer refuses to start without a file, leaving an error and no open document.
    EXPECT_FALSE(printer.BeginDoc());
    EXPECT_FALSE(printer.Printing());
    EXPECT_NE(printer.LastError(), "");
    printer.SetFileName(platform::fromQString(dir.filePath("virtual.pdf")));
    printOnePage(printer);
    EXPECT_TRUE(printer.EndDoc());
    EXPECT_TRUE(QFile::exists(dir.filePath("virtual.pdf")));
}

TEST_F(PrinterTest, RejectedJobIsReportedAndThePrinterStaysUsable)
{
    FixedPrintSystem::Queue closed = queue("closed", {media("A4", "A4", 2100, 2970)});
    // The second queue takes list entry 3 and refuses every job.
    closed.rejectsJobs = true;
    FixedSystem system({office(), closed}, "office");
    TKSPrinter printer;
    printer.SetPrinterIndex(3);
    printOnePage(printer);
    EXPECT_FALSE(printer.EndDoc());
    // The error names the queue in quotes together with the refusal.
    EXPECT_NE(printer.LastError().find("\"closed\""), std::string::npos) << printer.LastError();
    EXPECT_NE(printer.LastError().find("not currently accepting jobs"), std::string::npos);
    EXPECT_FALSE(printer.Printing());

    // After the failure office prints again, and only its job is recorded.
    printer.SetPrinterIndex(2);
    printOnePage(printer);
    EXPECT_TRUE(printer.EndDoc()) << printer.LastError();
    EXPECT_EQ(system->jobs().size(), 1u);
}

TEST_F(PrinterTest, RemovedQueueCannotBeSelectedAndThePreviousOneStays)
{
    FixedSystem system({office(), mono()}, "office");
    TKSPrinter printer;
    // The queue stays in the list as unusable; selecting it throws, and the selection stays at
    // index 0.
    system->removeQueue("mono");
    EXPECT_THROW(printer.SetPrinterIndex(3), EKSPrinterError);
    EXPECT_EQ(printer.PrinterIndex(), 0);
    EXPECT_EQ(printer.PrinterInfo(), PrinterList().Info(2));
    EXPECT_FALSE(PrinterList().Info(3)->Usable());
    printOnePage(printer);
    EXPECT_TRUE(printer.EndDoc()) << printer.LastError();

    // Adding the queue back makes the same list entry selectable again.
    system->addQueue(mono());
    printer.SetPrinterIndex(3);
    EXPECT_EQ(printer.PrinterIndex(), 3) << "a queue that is back can be selected again";
}

TEST_F(PrinterTest, QueueRemovedWhileSelectedFailsTheJobClearly)
{
    FixedSystem system({office(), mono()}, "office");
    TKSPrinter printer;
    printer.SetPrinterIndex(3);
    // The queue goes away after it was selected, so the failure only shows at EndDoc.
    system->removeQueue("mono");
    printOnePage(printer);
    EXPECT_FALSE(printer.EndDoc());
    EXPECT_NE(printer.LastError().find("does not exist"), std::string::npos) << printer.LastError();
    printer.SetPrinterIndex(2);
    printOnePage(printer);
    EXPECT_TRUE(printer.EndDoc());
}

TEST_F(PrinterTest, WhilePrintingTheSelectionAndThePaperStay)
{
    FixedSystem system({office(), mono()}, "office");
    TKSPrinter printer;
    // While a document is open, both calls are ignored; Abort closes the document.
    printer.SetPrinterInfo(9, 0, 0, true, kspoPortrait, -1);
    ASSERT_TRUE(printer.BeginDoc());
    printer.SetPrinterIndex(3);
    printer.SetPrinterInfo(8, 0, 0, true, kspoPortrait, -1);
    EXPECT_EQ(printer.PrinterIndex(), 0);
    EXPECT_EQ(printer.PaperSize(), 9);
    printer.Abort();
}

TEST_F(PrinterTest, CanvasFollowsTheResolutionAndColourOfThePrinter)
{
    FixedSystem system({office(), mono()}, "office");
    TKSPrinter printer;
    // The canvas obtained here also follows the printer switch below.
    graphics::Canvas& canvas = printer.Canvas();
    graphics::Font font;
    font.setSize(10);
    canvas.setFont(font);
    // 10 / 72 * 600 = 83.3, stored negative as a character height; at 300 dpi 41.7 rounds to 42.
    EXPECT_EQ(canvas.logicalFont().height, -83) << "10 points at 600 dpi";
    canvas.setTextColor(graphics::clRed);
    EXPECT_EQ(canvas.textColor(), graphics::clRed);

    printer.SetPrinterIndex(3);
    canvas.setFont(font);
    EXPECT_EQ(canvas.logicalFont().height, -42) << "10 points at 300 dpi";
    EXPECT_FALSE(printer.IsColor());
    // Without colour, any colour that is not white, system colours included, prints black.
    for (graphics::Color color : {graphics::clRed, graphics::clSilver, graphics::clWindowText}) {
        canvas.setTextColor(color);
        EXPECT_EQ(canvas.textColor(), graphics::clBlack) << color;
    }
    canvas.setTextColor(graphics::clWhite);
    EXPECT_EQ(canvas.textColor(), graphics::clWhite);
    canvas.setTextColor(graphics::clBtnHighlight);
    EXPECT_EQ(canvas.textColor(), graphics::clBtnHighlight) << "a system colour that is white stays";
}

TEST_F(PrinterTest, CanvasKeepsItsStateAcrossPages)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    graphics::Canvas& canvas = printer.Canvas();
    graphics::Pen pen;
    pen.width = 7;
    canvas.setPen(pen);
    ASSERT_TRUE(printer.BeginDoc());
    printer.BeginPage();
    canvas.moveTo(0, 0);
    // The pen set before the document reaches the page's surface once something is drawn.
    EXPECT_EQ(printer.Surface().pen().width, 7) << "the page's surface took the canvas's pen";
    // The offset is the 5 mm margin at 600 dpi.
    EXPECT_EQ(canvas.deviceMetrics().physicalOffset, (graphics::Point{118, 118}));
    printer.Abort();
}

TEST_F(PrinterTest, PropertiesDialogEditsTheRecord)
{
    FixedSystem system({office()}, "office");
    TKSPrinter printer;
    // The hook stands in for the dialog: returning true keeps its edits to the record, returning
    // false discards them, so the copies stay 5.
    SetPrinterPropertiesHook([](TKSPrinterInfo& info, TKSDevMode& record) {
        EXPECT_EQ(info.QueueId(), "office");
        record.Copies = 5;
        record.DefaultSource = 4;
        return true;
    });
    EXPECT_TRUE(printer.PropertiesDialog());
    SetPrinterPropertiesHook([](TKSPrinterInfo&, TKSDevMode& record) {
        record.Copies = 9;
        return false;
    });
    EXPECT_FALSE(printer.PropertiesDialog());
    // Clearing the hook keeps it from outliving this test.
    SetPrinterPropertiesHook({});
    EXPECT_EQ(printer.DevMode()->Copies, 5);
    printOnePage(printer);
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_EQ(system->jobs().front().options.copies, 5);
    // Bin 4 set in the dialog reaches the job as the Manual slot.
    EXPECT_EQ(system->jobs().front().options.slot, "Manual");
}

} // namespace
