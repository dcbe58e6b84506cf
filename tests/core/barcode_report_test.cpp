// Barcodes in reports: a list with one barcode per data row read back by zbar
// from the drawn prepared file, the template stream keeping the object by class
// name, data a symbology refuses stopping the report with the reason, and
// scripts creating, changing and reading barcodes.
#include "data_support.h"
#include "pagebuilder_support.h"

#include "graphics/image_canvas.h"
#include "objects/barcode.h"
#include "platform/gbk.h"
#include "script/fm.h"
#include "streams/stream.h"
#include "support/barcode_reader.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace pagebuilder_test;

namespace {

// Error texts are held in GBK; they are converted so they can print in failures and be searched
// for the UTF-8 reasons below.
std::string utf8(const std::string& gbk) { return platform::gbkToUtf8(gbk); }

class BarCodeReportTest : public PageBuilderTest {
protected:
    // Holds the CSV files the data sources read. The temporary directory takes the prepared file
    // and PNGs, and is removed with the fixture.
    data_test::DataFiles files;
    QTemporaryDir dir;

    TKSBarCodeView& addBarCode(TKSReportPage& page, const std::string& text, TKSSymbology symbology, int top)
    {
        // The page takes ownership of the new view; the reference stays usable while the page
        // lives.
        TKSBarCodeView& code = page.Adopt(std::make_unique<TKSBarCodeView>());
        code.Symbology = symbology;
        // The code sits 5 mm from the left and is 60 x 12 mm, so one fits in each 15 mm data row.
        code.umLeft = 5000;
        code.umTop = top;
        code.umWidth = 60000;
        code.umHeight = 12000;
        code.Memo = {text};
        return code;
    }
    // A 100 x 150 mm page whose data band prints one 15 mm row per record of Customers.
    TKSBarCodeView& customerList(const std::string& csv, TKSSymbology symbology)
    {
        data_test::addCsv(host, "Customers", files.csv("customers.csv", csv));
        TKSReportPage& page = addPage();
        // Paper sizes are in tenths of a millimetre here, so 1000 x 1500 is 100 x 150 mm.
        page.ChangePaper(kCustomPaperSize, 1000, 1500, kDefaultPaperBin, kspoPortrait);
        addBand(page, ksbtMasterData, "Rows", 0, 15000).SetDataSetName("Customers");
        // The bracketed expression is expanded for each record, so each row's barcode carries that
        // row's code.
        return addBarCode(page, "[Customers.\"code\"]", symbology, 0);
    }
    // A prepared page drawn at 300 dpi, as a PNG file.
    static QString drawPage(TKSReport& source, int index, const QString& path)
    {
        TKSEndPage* page = source.EndPages.Page(index);
        // For example, a width of 1000 tenths of a millimetre is 1000 / 254 * 300 = 1181.1, which
        // gives 1181 dots.
        const int w = roundHalfEven(page->PageWidth / 254.0 * 300);
        const int h = roundHalfEven(page->PageHeight / 254.0 * 300);
        graphics::ImageCanvas canvas(w, h, 300, 300);
        // The prepared page must be loaded before drawing and is freed afterwards, so only one
        // page is held at a time.
        source.EndPages.LoadPage(index, false);
        source.EndPages.DrawPage(index, canvas, {0, 0, w, h});
        source.EndPages.FreePage(index);
        EXPECT_TRUE(graphics::savePng(canvas, path.toStdString()));
        // Returns the path so the call can feed zbar directly.
        return path;
    }
};

} // namespace

TEST_F(BarCodeReportTest, AListPrintsOneBarcodePerRowReadBackFromThePreparedFile)
{
    const std::vector<std::string> codes = {"C-1001", "C-1002", "SHOP-77", "C-1004", "X9/42", "C-1006"};
    std::string csv = "code,name\n";
    for (const std::string& code : codes)
        csv += code + ",n\n";
    // The last row has no code, so the list prints seven objects but zbar finds only six symbols.
    csv += ",no code\n";  // an empty field prints no symbol, as an empty text prints nothing
    customerList(csv, ksbcCode128);
    ASSERT_TRUE(prepare()) << utf8(report->ErrorText);
    ASSERT_EQ(pages(), 1);
    std::vector<std::string> printed = texts(0);
    std::vector<std::string> expected = codes;
    expected.push_back("");
    EXPECT_EQ(printed, expected);

    const std::string file = dir.filePath("list.ksp").toStdString();
    // Saving and loading into a report in another host makes zbar read what the file holds, not
    // the pages still in memory.
    report->SavePreparedReport(file);
    objectmodel::Component otherHost;
    auto* loaded = new TKSReport(&otherHost);
    ASSERT_TRUE(loaded->LoadPreparedReport(file));
    ASSERT_EQ(loaded->EndPages.Count(), 1);
    std::vector<std::string> read;
    for (const barcodes::Decoded& d : barcodes::zbar(drawPage(*loaded, 0, dir.filePath("list.png")))) {
        EXPECT_EQ(d.format, "CODE-128");
        read.push_back(d.text);
    }
    // Both lists are sorted, so the test does not depend on the order in which zbar reports
    // symbols.
    std::sort(read.begin(), read.end());
    std::vector<std::string> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(read, sorted);
}

TEST_F(BarCodeReportTest, TheTemplateKeepsTheBarcodeByClassName)
{
    TKSReportPage& page = addPage();
    addBand(page, ksbtReportTitle, "Title", 0, 40000);
    TKSBarCodeView& code = addBarCode(page, "[Customers.\"code\"]", ksbcQRCode, 0);
    code.QRLevel = ksqlH;
    code.QuietZone = 2;
    code.ShowText = false;
    code.RotationType = ksrt90;
    streams::MemoryStream s;
    report->SaveToStream(s);
    // Type 100, then the class name as a Word-counted string.
    EXPECT_NE(s.toString().find(std::string("\x64\x0E\x00TKSBarCodeView", 17)), std::string::npos);

    // Rewinds the same stream so it can be loaded into a second report.
    s.seek(0);
    objectmodel::Component otherHost;
    auto* loaded = new TKSReport(&otherHost);
    loaded->LoadFromStream(s);
    EXPECT_FALSE(loaded->ErrorFlag) << utf8(loaded->ErrorText);
    auto* back = dynamic_cast<TKSBarCodeView*>(loaded->Pages.Page(0)->FindObject("BarCode1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Symbology, ksbcQRCode);
    EXPECT_EQ(back->QRLevel, ksqlH);
    EXPECT_EQ(back->QuietZone, 2);
    EXPECT_FALSE(back->ShowText);
    EXPECT_EQ(back->RotationType, ksrt90);
    EXPECT_EQ(back->Memo, code.Memo);
}

// The report stops, shows the reason with the object's name in the error box
// and keeps no pages: nothing half-printed, no blank where the code should be.
TEST_F(BarCodeReportTest, DataASymbologyRefusesStopsTheReportWithTheReason)
{
    struct Case {
        TKSSymbology symbology;
        TKSQRLevel level;
        std::string badCode;
        const char* reason;
    };
    const Case cases[] = {
        {ksbcEAN13, ksqlM, "59012341234A", "EAN-13 不能编码“59012341234A”：要 12 位数字，或连校验位 13 位"},
        {ksbcQRCode, ksqlH, std::string(1400, 'x'), "纠错等级 H 的 QR 码放不下"},
        {ksbcCode39, ksqlM, "abc", "Code 39 不能编码“abc”"},
    };
    // Each case builds its own report in its own host; the fixture's report is kept here and
    // restored after the loop.
    TKSReport* const fixtureReport = report;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        objectmodel::Component caseHost;
        report = new TKSReport(&caseHost);
        report->ShowProgress = false;
        // Messages are cleared per case, so the count of one below belongs to this case alone.
        messages.clear();
        data_test::DataFiles data;
        // The first row holds a code every listed symbology accepts; only the second row should
        // stop the report.
        data_test::addCsv(caseHost, "Customers", data.csv("c.csv", "code\n590123412345\n" + c.badCode + "\n"));
        TKSReportPage& page = addPage();
        addBand(page, ksbtMasterData, "Rows", 0, 15000).SetDataSetName("Customers");
        TKSBarCodeView& code = addBarCode(page, "[Customers.\"code\"]", c.symbology, 0);
        code.QRLevel = c.level;
        EXPECT_FALSE(prepare());
        EXPECT_TRUE(report->ErrorFlag);
        EXPECT_EQ(pages(), 0);
        const std::string text = utf8(report->ErrorText);
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("BarCode1"), std::string::npos) << text;
        // Exactly one message is shown, and it is the same text as the stored error.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], report->ErrorText);
    }
    report = fixtureReport;
}

TEST_F(BarCodeReportTest, ScriptsCreateChangeAndReadBackBarcodes)
{
    TKSReportPage& page = addPage();
    addBand(page, ksbtReportTitle, "Title", 0, 40000);
    addBarCode(page, "stored", ksbcCode128, 0);
    report->Interpreter().setSource(
        "var B: TKSBarCodeView;\n"
        "begin\n"
        "  B := TKSBarCodeView.Create;\n"
        "  B.Symbology := ksbcEAN8; B.QRLevel := ksqlQ; B.QuietZone := 3; B.ShowText := False;\n"
        "  B.RotationType := ksrt180; B.Memo.Text := '9638507';\n"
        "  Result := IntToStr(B.Symbology) + IntToStr(B.QRLevel) + IntToStr(B.QuietZone) + IntToStr(Ord(B.ShowText)) +\n"
        "    IntToStr(B.RotationType) + ' ' + B.Memo.Text + B.ClassName;\n"
        "  B.Free\n"
        "end");
    // The digits trace the assignments in order: Symbology 3, QRLevel 2, QuietZone 3, Ord(False) 0
    // and RotationType 2. Then come a space and the memo text, which ends in CR LF, and last the
    // class name.
    EXPECT_EQ(report->Interpreter().Run().toString(), "32302 9638507\r\nTKSBarCodeView");

    // The Main procedure runs during preparation, so its changes reach the printed copy of
    // BarCode1.
    report->Script = {"unit Report;", "interface", "implementation",
                      "procedure Main;", "begin",
                      "  BarCode1.Symbology := ksbcUPCA;", "  BarCode1.Memo.Text := '03600029145';",
                      "end;", "end."};
    ASSERT_TRUE(prepare()) << utf8(report->ErrorText);
    // The prepared copy is loaded to check its fields and freed before drawPage loads it again.
    TKSReportPage* prepared = report->EndPages.LoadPage(0, false);
    auto* printed = dynamic_cast<TKSBarCodeView*>(prepared->FindObject("BarCode1"));
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->Symbology, ksbcUPCA);
    EXPECT_EQ(printed->Memo, std::vector<std::string>{"03600029145"});
    report->EndPages.FreePage(0);
    const std::vector<barcodes::Decoded> read = barcodes::zbar(drawPage(*report, 0, dir.filePath("script.png")));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].format, "UPC-A");
    // zbar returns the 11 digits given plus a twelfth, the check digit.
    EXPECT_EQ(read[0].text, "036000291452");
}
