// Barcodes exported to PDF: vector rectangles (no picture in the file) that a
// real decoder reads back from the pages rendered at a coarse and a fine resolution.
#include "core/exportfilter.h"
#include "core/pagebuilder_support.h"
#include "export/standard_exports.h"
#include "objects/barcode.h"
#include "platform/gbk.h"
#include "support/barcode_reader.h"
#include "support/document_readers.h"

#include <QTemporaryDir>

using namespace pagebuilder_test;

namespace {

// One barcode to print and read back. decoded differs from data where the symbology adds a check
// digit, such as the EAN-8 "5512345" read back as "55123457". format is the reader's name for the
// symbology, and the reader must report that name.
struct Symbol {
    TKSSymbology symbology;
    const char* data;     // UTF-8
    const char* decoded;
    const char* format;
    bool zbar;            // else ZXingReader
    int width, height;    // millimetres, upright
    TKSRotationType rotation;
};

// Each symbol gets its own page, and the rotations cover all four angles across the set.
const Symbol kSymbols[] = {
    {ksbcQRCode, "扫码关注 https://example.com/shop", "扫码关注 https://example.com/shop", "QR-Code", true, 40, 40, ksrtNone},
    {ksbcCode128, "PDF-128-x", "PDF-128-x", "CODE-128", true, 70, 25, ksrt90},
    {ksbcEAN13, "4006381333931", "4006381333931", "EAN-13", true, 60, 30, ksrt180},
    {ksbcEAN8, "5512345", "55123457", "EAN-8", true, 50, 30, ksrt270},
    {ksbcUPCA, "12345678901", "123456789012", "UPC-A", true, 60, 30, ksrtNone},
    {ksbcCode39, "PDF 39", "PDF 39", "CODE-39", true, 70, 25, ksrt90},
    {ksbcDataMatrix, "Data Matrix in PDF", "Data Matrix in PDF", "DataMatrix", false, 30, 30, ksrt180},
    {ksbcPDF417, "PDF417 in a PDF", "PDF417 in a PDF", "PDF417", false, 80, 35, ksrtNone},
};

// Registers the standard filters so that ExportFilterForFile finds the PDF filter. The temporary
// folder holds the PDF and the rendered pages.
class BarCodePdfTest : public PageBuilderTest {
protected:
    BarCodePdfTest() { RegisterStandardExportFilters(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(BarCodePdfTest, EverySymbologyIsVectorInThePdfAndReadBackAtAnyResolution)
{
    for (const Symbol& s : kSymbols) {
        // Each symbol gets its own page, named after its format, so page i + 1 carries
        // kSymbols[i].
        TKSReportPage& page = addPage(s.format);
        // Because umWidth is millimetres times 1000, PageWidth times 100 puts the paper in the
        // same unit: 1200 by 1300 gives a 120 mm by 130 mm page.
        page.ChangePaper(kCustomPaperSize, 1200, 1300, kDefaultPaperBin, kspoPortrait);
        // The title band spans the printable height less 1000, so the barcode placed in the page's
        // middle lies on it.
        addBand(page, ksbtReportTitle, "Title", 0, page.PageHeight * 100 - page.MarginTop - page.MarginBottom - 1000);
        TKSBarCodeView& code = page.Adopt(std::make_unique<TKSBarCodeView>());
        code.Symbology = s.symbology;
        code.RotationType = s.rotation;
        const bool sideways = s.rotation == ksrt90 || s.rotation == ksrt270;
        // At 90 or 270 degrees the box's sides swap. For example, Code 128 at 70 by 25 mm gets a
        // box 25000 wide and 70000 high.
        code.umWidth = (sideways ? s.height : s.width) * 1000;
        code.umHeight = (sideways ? s.width : s.height) * 1000;
        // In the paper's middle: ZXing looks for a Data Matrix from the picture's centre.
        code.umLeft = (page.PageWidth * 100 - code.umWidth) / 2 - page.MarginLeft;
        // Centring subtracts the margin because positions are measured from it. For the 40 mm QR
        // code, umLeft is (120000 − 40000) / 2 − MarginLeft, which is 40000 − MarginLeft.
        code.umTop = (page.PageHeight * 100 - code.umHeight) / 2 - page.MarginTop;
        // Memo text is GBK, and the table's data is UTF-8.
        code.Memo = {platform::utf8ToGbk(s.data)};
    }
    ASSERT_TRUE(prepare()) << platform::gbkToUtf8(report->ErrorText);
    ASSERT_EQ(pages(), int(std::size(kSymbols)));
    const QString file = dir.filePath("codes.pdf");
    TKSExportFilter* pdf = ExportFilterForFile("codes.pdf");
    ASSERT_NE(pdf, nullptr);
    ASSERT_TRUE(report->ExportTo(*pdf, platform::utf8ToGbk(file.toStdString())));

    const std::string images = docs::run("pdfimages", {"-list", file}).out;
    // pdfimages -list prints two header lines, so exactly two newlines means no image was written.
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << "no pictures:\n" << images;
    for (int dpi : {150, 600}) {
        const QString prefix = dir.filePath("page" + QString::number(dpi));
        // Pages are rendered as prefix-N.png with N counting from 1, the name built below.
        ASSERT_TRUE(barcodes::pdfToPngs(file, prefix, dpi));
        for (std::size_t i = 0; i < std::size(kSymbols); ++i) {
            const Symbol& s = kSymbols[i];
            SCOPED_TRACE(std::string(s.format) + " at " + std::to_string(dpi) + " dpi");
            const QString png = prefix + "-" + QString::number(int(i) + 1) + ".png";
            const std::vector<barcodes::Decoded> found = s.zbar ? barcodes::zbar(png) : barcodes::zxing(png);
            // Each page must yield exactly one barcode, of the expected format and text.
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].format, s.format);
            EXPECT_EQ(found[0].text, s.decoded);
        }
    }
}
