// Decimals read from a data file: a page shows each with every digit it was
// read with (computed values stay rounded to 8 places, and a display format
// still decides), and the PDF and spreadsheet carry the same digits.
#include "core/data_support.h"
#include "core/exportfilter.h"
#include "core/pagebuilder_support.h"
#include "export/standard_exports.h"
#include "export/xlsexport.h"
#include "support/document_readers.h"

using namespace pagebuilder_test;

namespace {

class DataNumbersTest : public PageBuilderTest {
protected:
    DataNumbersTest() { RegisterStandardExportFilters(); }
    data_test::DataFiles files;
};

struct Row {
    const char* csv;       // as written in the file
    const char* shown;     // [Orders.v]
    const char* computed;  // [Orders.v * 1]; nullptr: not checked
    const char* cell;      // the spreadsheet's value of the shown text; nullptr: a text cell
};

constexpr Row kRows[] = {
    {"7e-10", "0.0000000007", "0", "7E-10"},
    {"-1944.844703384971", "-1944.844703384971", "-1944.84470338", "-1944.844703384971"},
    {"0.30000000000000004", "0.30000000000000004", "0.3", nullptr},  // 17 digits: more than a number cell keeps
    {"0.1", "0.1", "0.1", "0.1"},
    {"3.0", "3", "3", "3"},
    {"-2.5e-3", "-0.0025", "-0.0025", "-2.5E-3"},
    {"1.5e30", "1.5E30", nullptr, nullptr},
};

} // namespace

TEST_F(DataNumbersTest, DecimalsFromDataShowEveryDigitOnPagesAndInExports)
{
    std::string csv = "v\n";
    for (const Row& row : kRows)
        csv += std::string(row.csv) + "\n";
    data_test::addCsv(host, "Orders", files.csv("orders.csv", csv));
    TKSReportPage& page = addPage();
    addBand(page, ksbtMasterData, "M", 0, kLine).SetDataSetName("Orders");
    addMemo(page, "[Orders.v]", 0, 0);
    addMemo(page, "[[Orders.v] * 1]", 60000, 0);
    addMemo(page, "[Orders.v]", 120000, 0).SetDisplayFormat("N0.00");
    ASSERT_TRUE(prepare()) << report->ErrorText;
    ASSERT_EQ(pages(), 1);
    const std::vector<Printed> printed = objects(0);
    ASSERT_EQ(printed.size(), 3 * std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        SCOPED_TRACE(kRows[i].csv);
        EXPECT_EQ(printed[3 * i].text, kRows[i].shown);
        if (kRows[i].computed) {
            EXPECT_EQ(printed[3 * i + 1].text, kRows[i].computed) << "a computed value is rounded";
        }
    }
    EXPECT_EQ(printed[3 * 1 + 2].text, "-1944.84") << "the display format decides";

    const std::string pdf = files.path("orders.pdf");
    ASSERT_TRUE(report->ExportTo(*ExportFilterForFile(pdf), pdf)) << report->ErrorText;
    const std::string pdfText = docs::pdfText(QString::fromStdString(pdf));
    for (const Row& row : kRows)
        EXPECT_NE(pdfText.find(row.shown), std::string::npos) << row.shown << " in\n" << pdfText;

    const std::string xlsx = files.path("orders.xlsx");
    ASSERT_TRUE(report->ExportTo(*ExportFilterForFile(xlsx), xlsx)) << report->ErrorText;
    const docs::Sheet sheet = docs::readSheet(QString::fromStdString(xlsx));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        SCOPED_TRACE(kRows[i].csv);
        bool found = false;
        for (const auto& [ref, text] : sheet.cells) {
            if (ref.front() != 'A')
                continue;
            const bool numeric = sheet.numeric.at(ref);
            if (kRows[i].cell ? numeric && std::strtod(text.c_str(), nullptr) == std::strtod(kRows[i].cell, nullptr)
                              : !numeric && text == kRows[i].shown)
                found = true;
        }
        EXPECT_TRUE(found) << (kRows[i].cell ? "a number cell of the full value" : "a text cell of every digit");
    }
}

// Beyond 15 digits a sheet number is taken only when the text is exactly
// the shortest text of its double, which the cell then keeps.
TEST(SheetNumberDigits, SixteenDigitsOnlyWhenTheCellKeepsThemAll)
{
    const struct {
        const char* text;
        bool number;
    } cases[] = {
        {"-1944.844703384971", true},
        {"1944.844703384970", false},  // a trailing zero the cell would drop
        {"0.1000000000000001", true},
        {"1234567890123456", false},   // whole numbers of 16 digits stay codes
        {"1,944.844703384971", false},
        {"12.34567890123456%", false},
        {"0.30000000000000004", false},  // 17 digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetNumber(c.text).has_value(), c.number) << c.text;
}
