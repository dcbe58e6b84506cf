// ExportTo and the export filters: the steps a filter sees, cancelling and
// failing without leaving files, the registry, the PDF filter's pages, texts
// and fonts, and the spreadsheet filter's cells.
#include "core/dbdataset.h"
#include "core/exportfilter.h"
#include "core/pagebuilder_support.h"
#include "data/csvdataset.h"
#include "documents/design_outlines.h"
#include "export/pdfexport.h"
#include "export/sheetlayout.h"
#include "export/standard_exports.h"
#include "export/xlsexport.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "support/document_readers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

using namespace pagebuilder_test;

namespace {

// Records what ExportTo asks of a filter; `failAt` raises at that step.
class RecordingFilter : public TKSExportFilter {
public:
    // Every step ExportTo called, in order: page steps are named "page" plus the index, and object
    // steps by the object's first memo line.
    std::vector<std::string> steps;
    // The step name at which step() throws EKSExportError after recording it. It is never checked
    // against "abandon".
    std::string failAt;
    bool setupAnswer = true;
    // Runs after each object is recorded, so a test can act in the middle of an export.
    std::function<void()> onObject;

    std::string Description() const override { return "Recorded (*.rec)"; }
    std::string ExtensionMask() const override { return "*.rec"; }
    bool Setup() override { return setupAnswer; }
    void BeginDoc() override { step("doc"); }
    void BeginPage(TKSEndPages&, int index, TKSReportPage&) override { step("page" + std::to_string(index)); }
    void ExportObject(TKSView& view) override
    {
        // An object without memo lines is recorded as "?". Otherwise the recorded texts can be
        // compared with texts(i).
        step(view.Memo.empty() ? std::string("?") : view.Memo.front());
        if (onObject)
            onObject();
    }
    void EndPage() override { step("endpage"); }
    void EndDoc() override { step("enddoc"); }
    // Abandon bypasses step(), so it is recorded but can never throw.
    void Abandon() override { steps.push_back("abandon"); }

private:
    void step(const std::string& name)
    {
        steps.push_back(name);
        if (name == failAt)
            throw EKSExportError("failed at " + name);
    }
};

class ExportTest : public PageBuilderTest {
protected:
    // The filters a program registers at start-up beside InitTabellomatics.
    ExportTest() { RegisterStandardExportFilters(); }

    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // ExportTo takes file names in GBK, while the temporary folder's paths are UTF-8.
    static std::string gbk(const QString& path) { return platform::utf8ToGbk(path.toStdString()); }

    // Rows "r1" ... of 10 mm under a page header: 26 rows fit an A4 page.
    void buildList(int rows)
    {
        TKSReportPage& page = addPage();
        addBand(page, ksbtPageHeader, "H", 0, kLine);
        addMemo(page, "Header", 1000, 0);
        // Data rows start at 20000, below the header band, with texts r1, r2 and so on.
        addRows(page, "M", rows, 20000, "r[_KS_Line]");
    }
    // Returns the first registered filter whose IsSpreadsheetExporter matches the argument. The
    // tests use false for the PDF filter. If no filter matches, it throws logic_error.
    static TKSExportFilter& registered(bool spreadsheet)
    {
        for (TKSExportFilter* filter : ExportFilters())
            if (filter->IsSpreadsheetExporter() == spreadsheet)
                return *filter;
        throw std::logic_error("filter missing");
    }
};

} // namespace

TEST_F(ExportTest, FilterSeesEveryPageAndItsObjectsInOrder)
{
    // Thirty rows need two pages when 26 fit on one.
    buildList(30);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    ASSERT_EQ(pages(), 2);
    RecordingFilter filter;
    bool after = false;
    // Runs after the export and checks that the filter saw the file name and the report during it.
    filter.OnAfterExport = [&](TKSExportFilter& f) { after = f.FileName == "out.rec" && f.Report == report; };
    ASSERT_TRUE(report->ExportTo(filter, "out.rec"));
    EXPECT_TRUE(after);
    EXPECT_EQ(report->DocMode(), ksdmPreviewing);
    // The expected order is doc, then for each page its page step, its objects' texts and endpage,
    // and finally enddoc.
    std::vector<std::string> expected{"doc"};
    for (int i = 0; i < 2; ++i) {
        expected.push_back("page" + std::to_string(i));
        for (const std::string& text : texts(i))
            expected.push_back(text);
        expected.push_back("endpage");
    }
    expected.push_back("enddoc");
    EXPECT_EQ(filter.steps, expected);
    // After the export the page store no longer holds the first page loaded.
    EXPECT_EQ(report->EndPages.Page(0)->LoadedPage(), nullptr) << "pages are released after export";
}

TEST_F(ExportTest, DeclinedExportsRunNoStep)
{
    buildList(3);
    struct Case {
        const char* what;
        bool hookAnswer, setupAnswer, pages;
    };
    // Three ways to decline an export: the OnBeforeExport hook returns false, Setup returns false,
    // or there are no prepared pages. Each must make ExportTo return false before BeginDoc.
    for (const Case& c : {Case{"hook", false, true, true}, Case{"setup", true, false, true},
                          Case{"no pages", true, true, false}}) {
        // The no-pages case clears EndPages instead of preparing.
        if (c.pages)
            ASSERT_TRUE(prepare());
        else
            report->EndPages.Clear();
        RecordingFilter filter;
        filter.setupAnswer = c.setupAnswer;
        filter.OnBeforeExport = [&](TKSExportFilter&) { return c.hookAnswer; };
        EXPECT_FALSE(report->ExportTo(filter, "x.rec")) << c.what;
        EXPECT_TRUE(filter.steps.empty()) << c.what;
    }
}

TEST_F(ExportTest, StoppedOrFailedExportIsAbandoned)
{
    buildList(30);
    ASSERT_TRUE(prepare());
    RecordingFilter stopped;
    // Stopping during the first page's first object ends the export before page 1 starts. ExportTo
    // returns false, and Abandon is the last step.
    stopped.onObject = [this] { report->Terminated = true; };
    EXPECT_FALSE(report->ExportTo(stopped, "x.rec"));
    EXPECT_EQ(std::count(stopped.steps.begin(), stopped.steps.end(), "page1"), 0);
    EXPECT_EQ(stopped.steps.back(), "abandon");

    // A failure at any step reaches the caller as EKSExportError, and the filter is abandoned
    // first.
    for (const char* step : {"doc", "page1", "endpage", "enddoc"}) {
        RecordingFilter failing;
        failing.failAt = step;
        EXPECT_THROW(report->ExportTo(failing, "x.rec"), EKSExportError) << step;
        EXPECT_EQ(failing.steps.back(), "abandon") << step;
    }
}

TEST_F(ExportTest, RegistryOffersPdfAndSpreadsheetByExtension)
{
    // Matching by extension ignores case, and a dot in a folder name ("a.b") does not count as the
    // extension.
    TKSExportFilter* pdf = ExportFilterForFile("Report.PDF");
    TKSExportFilter* xlsx = ExportFilterForFile("/tmp/a.b/list.xlsx");
    ASSERT_TRUE(pdf && xlsx);
    EXPECT_EQ(pdf->ExtensionMask(), "*.pdf");
    EXPECT_EQ(pdf->Description(), platform::utf8ToGbk("PDF 文件 (*.pdf)"));
    EXPECT_EQ(xlsx->Extension(), ".xlsx");
    EXPECT_EQ(SpreadsheetExporter(), xlsx);
    // ".xls" is not the spreadsheet filter's extension. A bare "pdf" has no extension at all, so
    // neither finds a filter.
    EXPECT_EQ(ExportFilterForFile("list.xls"), nullptr);
    EXPECT_EQ(ExportFilterForFile("pdf"), nullptr);

    auto own = std::make_unique<RecordingFilter>();
    TKSExportFilter* added = own.get();
    // A filter registered later is appended at the end of ExportFilters() and is then found by its
    // own mask.
    RegisterExportFilter(std::move(own));
    EXPECT_EQ(ExportFilters().back(), added);
    EXPECT_EQ(ExportFilterForFile("x.rec"), added);
    // The first removal returns non-null; once the filter is gone, the same call returns nullptr.
    EXPECT_NE(UnregisterExportFilter(added), nullptr);
    EXPECT_EQ(ExportFilterForFile("x.rec"), nullptr);
    EXPECT_EQ(UnregisterExportFilter(added), nullptr);
}

TEST_F(ExportTest, PdfHasOnePageOfThePapersSizeWithItsTextsPerPreparedPage)
{
    // The report's title becomes the PDF's Title entry.
    report->ReportInfo.ReportTitle = platform::utf8ToGbk("月度清单");
    buildList(30);
    TKSReportPage& wide = addPage("Page2");
    // 2970 by 2100 in landscape prints as A4 turned, 842 by 595 points.
    wide.ChangePaper(kCustomPaperSize, 2970, 2100, kDefaultPaperBin, kspoLandscape);
    addMemo(wide, platform::utf8ToGbk("横向页"), 1000, 1000).Font.setName(platform::utf8ToGbk("宋体"));
    ASSERT_TRUE(prepare()) << report->ErrorText;
    ASSERT_EQ(pages(), 3);
    const QString file = path("list.pdf");
    ASSERT_TRUE(report->ExportTo(registered(false), gbk(file)));
    EXPECT_EQ(docs::pdfInfo(file, "Pages"), "3");
    EXPECT_EQ(docs::pdfInfo(file, "Title"), "月度清单");
    // first is the number of rows on page 1, and every later row falls on page 2.
    const int first = rowsPerPage("r")[0];
    for (int page = 1; page <= 2; ++page) {
        const std::string text = docs::pdfText(file, page);
        EXPECT_NE(text.find("Header"), std::string::npos) << page;
        for (int row = 1; row <= 30; ++row) {
            // Row r is expected on page 1 exactly when r ≤ first. With first = 26, r27 to r30
            // appear only on page 2. The trailing newline keeps "r1" from matching "r10".
            const bool here = (row <= first) == (page == 1);
            EXPECT_EQ(text.find("r" + std::to_string(row) + "\n") != std::string::npos, here)
                << "row " << row << " on page " << page;
        }
    }
    EXPECT_NE(docs::pdfText(file, 3).find("横向页"), std::string::npos);
    const std::string sizes = docs::run("pdfinfo", {"-f", "1", "-l", "3", file}).out;
    EXPECT_NE(sizes.find("Page    1 size:  595 x 842 pts (A4)"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("Page    3 size:  842 x 595 pts (A4)"), std::string::npos) << sizes;
    const std::string images = docs::run("pdfimages", {"-list", file}).out;
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << "vector pages, no pictures:\n" << images;
    // Only the glyphs used are embedded: the Chinese font's file alone is
    // megabytes. Outlines of faces embedded as Type 3 are read unhinted
    // through the program's glyph loader, which must be linked in (hinting
    // would read glyphs across the whole font file).
    EXPECT_TRUE(documents::designOutlinesInPdf());
    const std::vector<docs::PdfFont> fonts = docs::pdfFonts(file);
    EXPECT_FALSE(fonts.empty());
    for (const docs::PdfFont& font : fonts)
        EXPECT_TRUE(font.embedded && font.unicode) << font.name;
    // The size limit catches a whole Chinese font file being embedded instead of only the glyphs
    // used.
    EXPECT_LT(QFile(file).size(), 100000);
}

// A face without Chinese glyphs still shows Chinese text: the characters come
// from a fallback font, embedded like the face itself.
TEST_F(ExportTest, PdfDrawsCharactersOutsideTheFontWithAFallback)
{
    TKSReportPage& page = addPage();
    TKSMemoView& memo = addMemo(page, platform::utf8ToGbk("Price 价格 ￥12"), 1000, 1000);
    memo.Font.setName("Liberation Sans");
    // Charset 0 with Liberation Sans is the face without Chinese glyphs, so "价格" and "￥" need the
    // fallback.
    memo.Font.setCharset(0);
    memo.umWidth = 150000;
    ASSERT_TRUE(prepare());
    const QString file = path("fallback.pdf");
    ASSERT_TRUE(report->ExportTo(registered(false), gbk(file)));
    EXPECT_NE(docs::pdfText(file).find("Price 价格 ￥12"), std::string::npos) << docs::pdfText(file);
    const std::vector<docs::PdfFont> fonts = docs::pdfFonts(file);
    // At least two fonts are expected, the face and its fallback, and each of them must be
    // embedded.
    EXPECT_GE(fonts.size(), 2u);
    for (const docs::PdfFont& font : fonts)
        EXPECT_TRUE(font.embedded) << font.name;
}

// A long list to PDF, its pages through the page store: 6000 rows of a CSV
// file two to a page under a page header, their total after the last row.
TEST_F(ExportTest, ThreeThousandPageListHasEveryPageAndItsTotal)
{
    QFile csv(path("rows.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("id,amount\n");
    for (int i = 1; i <= 6000; ++i)
        csv.write(QByteArray::number(i) + "," + QByteArray::number(i) + "\n");
    csv.close();
    auto* rows = new data::CsvDataSet;
    rows->FileName = gbk(csv.fileName());
    auto* dataset = new TKSDBDataset(&host);
    dataset->setName("Rows");
    dataset->insertComponent(rows);
    dataset->SetDataSet(rows);

    TKSReportPage& page = addPage();
    addBand(page, ksbtPageHeader, "H", 0, kLine);
    addMemo(page, "Page [_KS_Page]", 1000, 0);
    TKSBand& data = addBand(page, ksbtMasterData, "M", 20000, kLine);
    data.SetDataSetName("Rows");
    // Two rows per page make the 6000 rows fill 3000 pages.
    data.LinesPerPage = 2;
    addMemo(page, "Row [Rows.id]", 1000, 20000);
    addBand(page, ksbtFooter, "F", 40000, kLine).SetDataBandName("M");
    addMemo(page, "Total [SUM([Rows.amount])]", 1000, 40000);
    // A 64 KiB budget forces most prepared pages out of memory into the page store, which the
    // export must then read back.
    report->EndPages.MemoryBudget = 64 * 1024;
    ASSERT_TRUE(prepare()) << report->ErrorText;
    ASSERT_EQ(pages(), 3000);
    // More than 2000 of the 3000 pages are stored rather than kept in memory.
    EXPECT_GT(report->EndPages.StoredPageCount(), 2000);

    const QString file = path("long.pdf");
    ASSERT_TRUE(report->ExportTo(registered(false), gbk(file)));
    EXPECT_EQ(docs::pdfInfo(file, "Pages"), "3000");
    const std::string first = docs::pdfText(file, 1);
    for (const char* text : {"Page 1\n", "Row 1\n", "Row 2\n"})
        EXPECT_NE(first.find(text), std::string::npos) << text << " in " << first;
    // Row 3 must begin page 2, so it may not appear on page 1.
    EXPECT_EQ(first.find("Row 3\n"), std::string::npos);
    const std::string last = docs::pdfText(file, 3000);
    for (const char* text : {"Page 3000\n", "Row 5999\n", "Row 6000\n", "Total 18003000"})
        EXPECT_NE(last.find(text), std::string::npos) << text << " in " << last;
    // On average each page must take under 1500 bytes.
    EXPECT_LT(QFile(file).size(), 3000 * 1500) << "a page of three short lines is small";
}

TEST_F(ExportTest, UnwritableOrStoppedPdfLeavesNoFile)
{
    buildList(30);
    ASSERT_TRUE(prepare());
    // A folder that does not exist makes the export throw rather than return false.
    EXPECT_THROW(report->ExportTo(registered(false), gbk(path("missing/folder/x.pdf"))), EKSExportError);

    const QString stoppedFile = path("stopped.pdf");
    // The progress handler sets Terminated, so ExportTo stops and returns false.
    report->OnProgress.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { report->Terminated = true; };
    EXPECT_FALSE(report->ExportTo(registered(false), gbk(stoppedFile)));
    EXPECT_FALSE(QFile::exists(stoppedFile));
    // The temporary folder must end up empty, with neither the PDF nor any temporary file of the
    // export.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no temporary file is left";
}

TEST_F(ExportTest, SpreadsheetCellsFollowTheObjectsRowsAndColumns)
{
    // The V values 5, 12.50 and -0.5 become number cells, and "1,234" becomes the number 1234.
    // "007" stays text because a number would lose its leading zeros.
    installTable(host, *report, {"5", "12.50", "1,234", "007", "-0.5"});
    report->ReportInfo.ReportTitle = "List";
    TKSReportPage& page = addPage();
    addBand(page, ksbtPageHeader, "H", 0, kLine);
    addMemo(page, platform::utf8ToGbk("名称"), 1000, 0);
    addMemo(page, platform::utf8ToGbk("数量"), 60000, 0);
    addBand(page, ksbtMasterData, "M", 20000, kLine).SetDataSetName("Data1");
    addMemo(page, platform::utf8ToGbk("货品[_KS_Line]"), 1000, 20000);
    addMemo(page, "[V]", 60000, 20000);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    const QString file = path("list.xlsx");
    ASSERT_TRUE(report->ExportTo(registered(true), gbk(file)));

    // The single sheet is named after the report title.
    EXPECT_EQ(docs::sheetNames(file), (std::vector<std::string>{"List"}));
    const docs::Sheet sheet = docs::readSheet(file);
    const std::map<std::string, std::string> expected{
        {"A1", "名称"}, {"B1", "数量"},  {"A2", "货品1"}, {"B2", "5"},   {"A3", "货品2"}, {"B3", "12.5"},
        {"A4", "货品3"}, {"B4", "1234"}, {"A5", "货品4"}, {"B5", "007"}, {"A6", "货品5"}, {"B6", "-0.5"}};
    EXPECT_EQ(sheet.cells, expected);
    for (const char* number : {"B2", "B3", "B4", "B6"})
        EXPECT_TRUE(sheet.numeric.at(number)) << number;
    for (const char* text : {"A2", "B1", "B5"})
        EXPECT_FALSE(sheet.numeric.at(text)) << text;
}

// What XML 1.0 cannot carry (every C0 control but tab and the line breaks,
// U+FFFE, U+FFFF) in cells, the title and the sheet's name: every part of the
// workbook parses strictly, and the cells show what was there.
TEST_F(ExportTest, SpreadsheetOfControlsAndNoncharactersIsWellFormed)
{
    std::string controls;
    std::string shown;  // UTF-8
    // Every C0 control except line feed and carriage return goes into the cell. Each is expected
    // back as its control picture U+2400 + c, for example 0x01 as U+2401, while tab stays a tab.
    for (int c = 0; c < 0x20; ++c) {
        if (c == '\n' || c == '\r')
            continue;
        controls += char(c);
        shown += c == '\t' ? std::string("\t") : QString(QChar(char16_t(0x2400 + c))).toStdString();
    }
    report->ReportInfo.ReportTitle = std::string("T\x01\x1F", 3);
    TKSReportPage& page = addPage();
    addBand(page, ksbtReportTitle, "T", 0, kLine);
    addMemo(page, "a" + controls + "b", 1000, 0);
    // U+FFFE and U+FFFF, given as UTF-8 and converted to GBK, are expected back as U+FFFD.
    addMemo(page, platform::utf8ToGbk("x\xEF\xBF\xBEy\xEF\xBF\xBF"), 60000, 0);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    const QString file = path("controls.xlsx");
    ASSERT_TRUE(report->ExportTo(registered(true), gbk(file)));

    for (const char* member : {"xl/sharedStrings.xml", "xl/workbook.xml", "docProps/core.xml",
                               "xl/worksheets/sheet1.xml"}) {
        SCOPED_TRACE(member);
        const std::string xml = docs::unzipped(file, member);
        ASSERT_FALSE(xml.empty());
        QXmlStreamReader reader(QByteArray::fromStdString(xml));
        // Reading each member to its end makes QXmlStreamReader flag any character that XML 1.0
        // forbids.
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    }
    const docs::Sheet sheet = docs::readSheet(file);
    EXPECT_EQ(sheet.cells.at("A1"), "a" + shown + "b");
    EXPECT_EQ(sheet.cells.at("B1"), "x\uFFFDy\uFFFD");
    // The title's controls become control pictures in the sheet name too.
    EXPECT_EQ(docs::sheetNames(file), (std::vector<std::string>{"T\u2401\u241F"}));
}

TEST_F(ExportTest, SpreadsheetSheetPerPageOrOneSheetForAll)
{
    buildList(30);
    ASSERT_TRUE(prepare());
    auto& filter = dynamic_cast<TKSXLSExportFilter&>(registered(true));
    platform::ScopedValue perPage(filter.SheetPerPage, true);
    const QString file = path("pages.xlsx");
    ASSERT_TRUE(report->ExportTo(filter, gbk(file)));
    // With SheetPerPage set, each prepared page gets its own sheet, named by its page number.
    EXPECT_EQ(docs::sheetNames(file), (std::vector<std::string>{"第1页", "第2页"}));
    const int first = rowsPerPage("r")[0];
    const docs::Sheet second = docs::readSheet(file, 2);
    EXPECT_EQ(second.cells.at("A1"), "Header");
    EXPECT_EQ(second.cells.at("A2"), "r" + std::to_string(first + 1));
    // The second sheet holds its own header cell plus rows first + 1 to 30.
    EXPECT_EQ(second.cells.size(), std::size_t(1 + 30 - first));

    // With one sheet, each page's cells follow the previous page's. The 30 rows plus two header
    // rows fill A1 to A32.
    filter.SheetPerPage = false;
    const QString single = path("single.xlsx");
    ASSERT_TRUE(report->ExportTo(filter, gbk(single)));
    const docs::Sheet all = docs::readSheet(single);
    const std::string firstPageEnd = "A" + std::to_string(first + 1);
    const std::string secondPageStart = "A" + std::to_string(first + 2);
    // Page 1 puts the header in A1 and rows 1 to first in A2 to A(first + 1), so page 2's header
    // lands in A(first + 2).
    EXPECT_EQ(all.cells.at(firstPageEnd), "r" + std::to_string(first));
    EXPECT_EQ(all.cells.at(secondPageStart), "Header") << "the second page's rows follow the first's";
    EXPECT_EQ(all.cells.at("A32"), "r30");
    EXPECT_EQ(all.cells.size(), 32u);
}

TEST(SheetNumber, NumbersAsWrittenAndTextsThatMustStayTexts)
{
    struct Case {
        const char* text;
        std::optional<double> value;
        const char* format;
    };
    // Accepted texts keep their written form through Format: trailing decimals give "0.000",
    // grouping in threes gives "#,##0.00", and a percent gives the value divided by 100 with
    // "0.0%". Texts a number cell would change stay text: blanks, a leading plus, leading zeros,
    // grouping not in threes, a bare leading or trailing dot, an exponent, or 16 whole digits.
    const Case cases[] = {
        {"42", 42, ""},
        {"-7", -7, ""},
        {"3.250", 3.25, "0.000"},
        {" -7 ", std::nullopt, ""},  // a number would lose the blanks
        {"+3.250", std::nullopt, ""},
        {"12 ", std::nullopt, ""},
        {"0.5", 0.5, "0.0"},
        {"1,234,567.89", 1234567.89, "#,##0.00"},
        {"12.5%", 0.125, "0.0%"},
        {"0", 0, ""},
        {"007", std::nullopt, ""},
        {"1,23", std::nullopt, ""},
        {"12,3456", std::nullopt, ""},
        {"1234,567", std::nullopt, ""},
        {"3.", std::nullopt, ""},
        {".5", std::nullopt, ""},
        {"1e5", std::nullopt, ""},
        {"12 34", std::nullopt, ""},
        {"1234567890123456", std::nullopt, ""},
        {"123456789012345", 123456789012345.0, ""},
        {"", std::nullopt, ""},
        {"-", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<TKSSheetNumber> number = SheetNumber(c.text);
        ASSERT_EQ(number.has_value(), c.value.has_value()) << c.text;
        if (!number)
            continue;
        EXPECT_DOUBLE_EQ(number->Value, *c.value) << c.text;
        EXPECT_EQ(number->Format, c.format) << c.text;
    }
}

TEST(SheetLayout, NearbyEdgesShareRowsAndColumnsAndPagesFollowEachOther)
{
    // Edges within 500 of each other are merged into one row or column edge.
    TKSSheetLayout layout(500);
    // Each box is given as page, left, top, right and bottom.
    const std::size_t a = layout.Add({0, 1000, 2000, 20000, 7000});
    // b's top of 2300 is within 500 of a's 2000, so b shares a's row. c's left of 1400 is within
    // 500 of 1000, so c shares a's column. d's left of 30000 is within 500 of b's 30400, so d
    // shares b's column.
    const std::size_t b = layout.Add({0, 30400, 2300, 50000, 7000});   // one row with a
    const std::size_t c = layout.Add({0, 1400, 12000, 20000, 17000});  // a's column
    const std::size_t d = layout.Add({0, 30000, 12000, 60000, 19000});
    const std::size_t e = layout.Add({1, 1000, 1000, 20000, 5000});    // next page, first row
    layout.Arrange();
    EXPECT_EQ(std::vector<int>({layout.Row(a), layout.Row(b), layout.Row(c), layout.Row(d), layout.Row(e)}),
              (std::vector<int>{0, 0, 1, 1, 2}));
    EXPECT_EQ(std::vector<int>({layout.Column(a), layout.Column(b), layout.Column(c), layout.Column(d)}),
              (std::vector<int>{0, 1, 0, 1}));
    ASSERT_EQ(layout.ColumnCount(), 2);
    // Column 0 runs from its edge at 1000 to column 1's edge at 30000, giving 29000. Column 1's
    // edge is 30000 even though b's left is 30400.
    EXPECT_EQ(layout.ColumnWidth(0), 29000);
    // Column 1 runs from 30000 to d's right edge at 60000, the widest right edge, giving 30000.
    EXPECT_EQ(layout.ColumnWidth(1), 30000) << "the last column reaches the widest right edge";
    ASSERT_EQ(layout.RowCount(), 3);
    // Row 0 runs from 2000 to row 1's top at 12000. Row 1 ends at d's bottom of 19000, giving
    // 7000. Row 2 holds e on the next page, from 1000 to 5000.
    EXPECT_EQ(layout.RowHeight(0), 10000);
    EXPECT_EQ(layout.RowHeight(1), 7000) << "a page's last row reaches its lowest box";
    EXPECT_EQ(layout.RowHeight(2), 4000);
}
