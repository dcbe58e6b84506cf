// Reports over real data: a master/detail report from a SQLite file with a
// group and footer totals, checked object by object; a cross-tab of rows by
// months with row and column totals; and data sources that fail.
#include "data_support.h"
#include "pagebuilder_support.h"

#include "objects/calcmemo.h"

using namespace pagebuilder_test;

namespace {

// Builds reports from files that DataFiles writes and binds them as named datasets of the host
// with the data_test helpers. Each test then calls prepare() and compares the text and position of
// each printed object, taken from objects(0), with a table. A detail or cross query is tied to its
// master through source(), so the master's addQuery must run first or findComponent has nothing to
// find. addCalc adds a calculating memo, and the caller sets its CalcOptions afterwards. The
// failing-source test throws the report away and rebuilds it for each case.
class DataReportTest : public PageBuilderTest {
protected:
    // Owns a QTemporaryDir, so the files it writes are deleted with the fixture, and every path it
    // returns is valid only for the test's life.
    data_test::DataFiles files;

    // Positions are in thousandths of a millimetre, so the fixed height of 8000 is 8 mm, inside a
    // 10 mm line. The reference is returned so that the caller can set AggrBandName before
    // prepare().
    TKSCalcMemoView& addCalc(TKSReportPage& page, const std::string& text, int left, int top, int width)
    {
        TKSCalcMemoView& calc = page.Adopt(std::make_unique<TKSCalcMemoView>());
        calc.umLeft = left;
        calc.umTop = top;
        calc.umWidth = width;
        calc.umHeight = 8000;
        calc.Memo = {text};
        return calc;
    }
    // Reaches through the report dataset to the data::DataSet that bindSource gave it; that
    // source, not the report dataset, is what SetMasterSource takes.
    data::DataSet* source(const std::string& dataset)
    {
        return dynamic_cast<TKSDBDataset*>(host.findComponent(dataset))->DataSet();
    }
};

} // namespace

TEST_F(DataReportTest, MasterDetailFromSQLiteWithGroupsAndFooterTotals)
{
    // The rows are inserted as ids 1, 3, 2, so the printed order comes only from the ORDER BY of
    // the master query.
    const std::string db = files.sqlite(
        "shop.db", {"CREATE TABLE orders (id INTEGER, customer TEXT, region TEXT)",
                    "INSERT INTO orders VALUES (1, 'Li', 'North'), (3, 'Zhao', 'South'), (2, 'Wang', 'North')",
                    "CREATE TABLE items (order_id INTEGER, name TEXT, qty INTEGER, price REAL)",
                    "INSERT INTO items VALUES (1, 'pen', 2, 1.5), (1, 'ink', 1, 4.0), (2, 'pad', 5, 2.0), "
                    "(3, 'pen', 1, 1.5), (3, 'pad', 2, 2.0)"});
    data_test::addQuery(host, "Orders", db, "SELECT id, customer, region FROM orders ORDER BY region, id");
    // The detail query is parametrised by :id, and the expectations need it to be re-run with each
    // Orders row's id: order 1 gives ink and pen, order 2 gives pad.
    data_test::addQuery(host, "Items", db,
                        "SELECT name, qty, qty * price AS amount FROM items WHERE order_id = :id ORDER BY name",
                        source("Orders"));
    TKSReportPage& page = addPage();
    // The header prints again whenever Orders.region changes, which gives North once for orders 1
    // and 2, then South for order 3.
    addBand(page, ksbtGroupHeader, "G", 0, kLine).SetPrintCondition("Orders.region");
    addMemo(page, "Region [Orders.region]", 0, 0);
    // Each memo sits at its band's top, so it falls inside that band and is printed with it.
    addBand(page, ksbtMasterData, "M", 10000, kLine).SetDataSetName("Orders");
    addMemo(page, "[Orders.id] [Orders.customer]", 0, 10000);
    TKSBand& detail = addBand(page, ksbtDetailData, "D", 20000, kLine);
    detail.SetDataSetName("Items");
    // Binding D to M runs the detail once per order, which is what lets the DF footer print a
    // subtotal per order.
    detail.SetMasterBandName("M");
    addMemo(page, "[Items.name]", 10000, 20000);
    addMemo(page, "[Items.qty]", 70000, 20000);
    addMemo(page, "[Items.amount]", 130000, 20000);
    // Without a band argument, SUM covers the detail rows of the current order only: 4 + 3 = 7,
    // then 10, then 4 + 1.5 = 5.5.
    addBand(page, ksbtFooter, "DF", 30000, kLine).SetDataBandName("D");
    addMemo(page, "Order total [SUM([Items.amount])]", 10000, 30000);
    addBand(page, ksbtGroupFooter, "GF", 40000, kLine);
    // Naming D sums detail rows across the whole group, 7 + 10 = 17 for North, while COUNT(M)
    // counts the group's master rows, 2 for North.
    addMemo(page, "Region total [SUM([Items.amount], D)] in [COUNT(M)] orders", 0, 40000);
    addBand(page, ksbtFooter, "MF", 50000, kLine).SetDataBandName("M");
    // The same sum at the master footer spans every order: 17 + 5.5 = 22.5.
    addMemo(page, "Grand total [SUM([Items.amount], D)]", 0, 50000);
    addBand(page, ksbtPageFooter, "PF", 60000, kLine);
    addMemo(page, "Page [_KS_Page]", 0, 60000);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    ASSERT_EQ(pages(), 1);
    struct Expected {
        const char* text;
        int left, row;  // row: the band's place, 10 mm each
    };
    // Items print by name, so ink (1 × 4.0 = 4) comes before pen (2 × 1.5 = 3). Amounts print
    // without trailing zeros: 4, not 4.0, and 1.5 stays 1.5.
    const Expected expected[] = {
        {"Region North", 0, 0},     {"1 Li", 0, 1},          {"ink", 10000, 2},
        {"1", 70000, 2},            {"4", 130000, 2},        {"pen", 10000, 3},
        {"2", 70000, 3},            {"3", 130000, 3},        {"Order total 7", 10000, 4},
        {"2 Wang", 0, 5},           {"pad", 10000, 6},       {"5", 70000, 6},
        {"10", 130000, 6},          {"Order total 10", 10000, 7},
        {"Region total 17 in 2 orders", 0, 8},
        {"Region South", 0, 9},     {"3 Zhao", 0, 10},       {"pad", 10000, 11},
        {"2", 70000, 11},           {"4", 130000, 11},       {"pen", 10000, 12},
        {"1", 70000, 12},           {"1.5", 130000, 12},     {"Order total 5.5", 10000, 13},
        {"Region total 5.5 in 1 orders", 0, 14},
        {"Grand total 22.5", 0, 15},
    };
    const std::vector<Printed> printed = objects(0);
    // The page footer prints after the last band, so it is the one object past the table and is
    // checked on its own.
    ASSERT_EQ(printed.size(), std::size(expected) + 1) << "and the page footer";
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(printed[i].text, expected[i].text);
        EXPECT_EQ(printed[i].left, expected[i].left);
        // The bands are stacked on the prepared page with no gap, each kLine high, so band n
        // starts at n × kLine.
        EXPECT_EQ(printed[i].top, expected[i].row * kLine);
    }
    EXPECT_EQ(printed.back().text, "Page 1");
}

TEST_F(DataReportTest, CrossTabOfRowsByMonthsWithRowAndColumnTotals)
{
    // Ink has two February sales, and GROUP BY adds them to one cell of 10. Pen has no February
    // row, so COALESCE turns its cell into 0.
    const std::string db = files.sqlite(
        "sales.db", {"CREATE TABLE products (id INTEGER, name TEXT)",
                     "INSERT INTO products VALUES (1, 'Pen'), (2, 'Ink')",
                     "CREATE TABLE months (month TEXT)",
                     "INSERT INTO months VALUES ('2024-01'), ('2024-02'), ('2024-03')",
                     "CREATE TABLE sales (product INTEGER, month TEXT, amount INTEGER)",
                     "INSERT INTO sales VALUES (1, '2024-01', 10), (1, '2024-03', 5), (2, '2024-02', 7), "
                     "(2, '2024-02', 3), (2, '2024-03', 1)"});
    data_test::addQuery(host, "Products", db, "SELECT id, name FROM products ORDER BY id");
    data_test::addQuery(host, "Months", db, "SELECT month FROM months ORDER BY month");
    // One cell per month for the current product, months without sales too.
    data_test::addQuery(host, "Cells", db,
                        "SELECT m.month, COALESCE(SUM(s.amount), 0) AS amount FROM months m LEFT JOIN sales s "
                        "ON s.month = m.month AND s.product = :id GROUP BY m.month ORDER BY m.month",
                        source("Products"));
    TKSReportPage& page = addPage();
    // Columns: product names 0..30 mm, one month per 20 mm, totals behind.
    TKSBand& crossHeader = addBand(page, ksbtCrossHeader, "CH", 0, 200000);
    crossHeader.umLeft = 0;
    crossHeader.umWidth = 30000;
    // The CD column is repeated once per Months record, moving right by its width: 30, 50 and 70
    // mm for the three months.
    TKSBand& crossData = addBand(page, ksbtCrossData, "CD", 0, 200000);
    crossData.umLeft = 30000;
    crossData.umWidth = 20000;
    crossData.SetDataSetName("Months");
    // The footer's design position of 50 mm is only where it follows one data column. With three
    // months it is printed at 30 + 3 × 20 = 90 mm.
    TKSBand& crossFooter = addBand(page, ksbtCrossFooter, "CF", 0, 200000);
    crossFooter.umLeft = 50000;
    crossFooter.umWidth = 20000;
    // Memos in the first column get its 30 mm width, all others the 20 mm of a cross column.
    // HideZeros is turned off so that empty months print as "0" and not as blanks.
    auto memo = [&](const std::string& text, int left, int top) -> TKSMemoView& {
        TKSMemoView& m = addMemo(page, text, left, top);
        m.umWidth = left == 0 ? 30000 : 20000;
        m.SetFlag(ksf::HideZeros, false);
        return m;
    };
    addBand(page, ksbtPageHeader, "PH", 0, kLine);
    memo("Product", 0, 0);
    memo("[Months.month]", 30000, 0);
    memo("Total", 50000, 0);
    TKSBand& rows = addBand(page, ksbtMasterData, "M", 10000, kLine);
    rows.SetDataSetName("Products");
    // For each product, Cells is re-run with that product's id, and its rows are read in step with
    // the Months columns. The query keeps them aligned because it returns one row per month, in
    // the same month order.
    rows.SetCrossDataSetName("Cells");
    memo("[Products.name]", 0, 10000);
    memo("[Cells.amount]", 30000, 10000);
    // Row total: every cell of the row is a row of the cross-data band.
    TKSCalcMemoView& rowTotal = addCalc(page, "[[Cells.amount]]", 50000, 10000, 20000);
    rowTotal.CalcOptions.AggrBandName = "CD";
    addBand(page, ksbtFooter, "F", 20000, kLine).SetDataBandName("M");
    memo("Total", 0, 20000);
    // Column totals: kept per cross column; the grand total over every cell.
    memo("[SUM([Cells.amount])]", 30000, 20000);
    // In the footer the same CD aggregate runs over every product's cells, so it gives 15 + 11 =
    // 26, the sum of the column totals 10 + 10 + 6.
    TKSCalcMemoView& grand = addCalc(page, "[[Cells.amount]]", 50000, 20000, 20000);
    grand.CalcOptions.AggrBandName = "CD";
    ASSERT_TRUE(prepare()) << report->ErrorText;
    ASSERT_EQ(pages(), 1);
    const std::vector<std::vector<std::string>> grid = {{"Product", "2024-01", "2024-02", "2024-03", "Total"},
                                                        {"Pen", "10", "0", "5", "15"},
                                                        {"Ink", "0", "10", "1", "11"},
                                                        {"Total", "10", "10", "6", "26"}};
    const std::vector<Printed> printed = objects(0);
    // Four printed rows of five columns each, in order row by row and left to right within a row.
    ASSERT_EQ(printed.size(), 20u);
    for (std::size_t row = 0; row < grid.size(); ++row)
        for (std::size_t column = 0; column < grid[row].size(); ++column) {
            const Printed& p = printed[row * 5 + column];
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            EXPECT_EQ(p.text, grid[row][column]);
            EXPECT_EQ(p.top, int(row) * kLine);
            // Column 0 is at 0. The others step by 20 mm from 30 mm, so the Total column lands at
            // 30000 + 3 × 20000 = 90000.
            EXPECT_EQ(p.left, column == 0 ? 0 : 30000 + int(column - 1) * 20000);
        }
}

TEST_F(DataReportTest, CrossColumnsMeasureTheRowForEveryCrossRecord)
{
    // The second note is long enough to wrap inside a 20 mm cell, while the first fits on one
    // line.
    const std::string csv = files.csv("notes.csv", "note\nshort\none two three four five six seven eight nine ten\n");
    data_test::addCsv(host, "Notes", csv);
    TKSReportPage& page = addPage();
    TKSBand& crossData = addBand(page, ksbtCrossData, "CD", 0, 200000);
    crossData.umLeft = 0;
    crossData.umWidth = 20000;
    crossData.SetDataSetName("Notes");
    TKSBand& rows = addBand(page, ksbtMasterData, "M", 0, kLine);
    rows.SetDataSetName("1");
    // A stretched band grows to fit its tallest stretched memo. Here that memo is repeated in each
    // cross column.
    rows.SetFlag(ksbf::Stretched, true);
    TKSMemoView& cell = addMemo(page, "[Notes.note]", 0, 0);
    cell.umWidth = 20000;
    cell.SetFlag(ksf::Stretched, true);
    cell.SetFlag(ksf::WordWrap, true);
    // A second band below M, whose top on the prepared page shows how tall M ended up.
    addBand(page, ksbtMasterData, "After", 20000, kLine).SetDataSetName("1");
    addMemo(page, "after", 40000, 20000);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    const std::vector<Printed> printed = objects(0);
    // The note cell once per cross column, two in all, then "after".
    ASSERT_EQ(printed.size(), 3u);
    // The second record's text wraps onto several lines: the row grows for it
    // even though the first record's text is one line.
    EXPECT_GT(printed[2].top, kLine);
    // Equality with the taller cell shows that the row was measured for each cross record, not
    // only for the first one.
    EXPECT_EQ(printed[2].top, std::max(printed[0].height, printed[1].height));
}

TEST_F(DataReportTest, DataSourcesThatFailStopTheReportWithAClearError)
{
    // Valid files, so the last two cases fail on the SQL or the field name and not on opening the
    // source.
    const std::string db = files.sqlite("ok.db", {"CREATE TABLE t (a INTEGER)", "INSERT INTO t VALUES (1)"});
    const std::string csv = files.csv("ok.csv", "a\n1\n");
    struct Case {
        const char* name;
        std::function<void()> bind;
        const char* text;
        std::vector<std::string> expected;  // parts of the error text
    };
    const Case cases[] = {
        {"missing CSV file", [&] { data_test::addCsv(host, "Data", files.path("none.csv")); }, "[Data.a]",
         {"Data", "none.csv"}},
        {"not CSV", [&] { data_test::addCsv(host, "Data", files.csv("bin.csv", std::string("a\n\0\x01", 4))); },
         "[Data.a]", {"Data", "bin.csv", "NUL"}},
        {"database does not open", [&] { data_test::addQuery(host, "Data", files.path("none.db"), "SELECT 1"); },
         "[Data.a]", {"Data", "none.db"}},
        {"query error", [&] { data_test::addQuery(host, "Data", db, "SELECT b FROM t"); }, "[Data.a]",
         {"Data", "SELECT b FROM t"}},
        {"unknown field", [&] { data_test::addCsv(host, "Data", csv); }, "[Data.b]", {"Data", "ok.csv", "no field named"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the report and the previous case's "Data" dataset are deleted, so the next bind can
        // use the name "Data" again on a fresh report.
        delete report;
        delete host.findComponent("Data");
        report = new TKSReport(&host);
        report->ShowProgress = false;
        // The dataset is bound before the page is built, because the band looks up "Data" by name.
        c.bind();
        TKSReportPage& page = addPage();
        addBand(page, ksbtMasterData, "M", 0, kLine).SetDataSetName("Data");
        addMemo(page, c.text, 0, 0);
        // Cleared for each case so that the count checks that exactly one message was shown for
        // this failure.
        messages.clear();
        EXPECT_FALSE(prepare());
        EXPECT_EQ(pages(), 0);
        // Each expected part names the report dataset and the failing file, SQL or reason, so that
        // the user can tell which source broke.
        for (const std::string& part : c.expected)
            EXPECT_NE(report->ErrorText.find(part), std::string::npos) << report->ErrorText;
        EXPECT_EQ(messages.size(), 1u) << "one message box tells the user";
    }
}
