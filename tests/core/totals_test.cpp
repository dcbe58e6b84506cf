// Totals: the aggregate functions in footer bands (groups, resets, counts of
// invisible rows) and the calculated object (every kind, filter, distinct
// counting, group reset, exact currency sums, money spelling, two-pass totals).
#include "data_support.h"
#include "pagebuilder_support.h"

#include "objects/calcmemo.h"
#include "platform/gbk.h"

using namespace pagebuilder_test;

namespace {

// Runs the page builder over CSV data to check totals. TotalsTest extends PageBuilderTest with
// three helpers: one writes a CSV file and registers it with the host under a name, one adds
// calculated memos of a fixed size, and one searches the printed texts of every page. Each test
// builds pages and bands through the base class helpers, prepares the report, and compares the
// printed texts, or the error text when preparing fails.
class TotalsTest : public PageBuilderTest {
protected:
    data_test::DataFiles files;

    // The file is named after the data set plus .csv, so a second data set needs its own name.
    void addData(const std::string& csv, const char* name = "Data")
    {
        data_test::addCsv(host, name, files.csv(std::string(name) + ".csv", csv));
    }
    // Every calculated memo is 50000 wide and 8000 high; callers set their options on the returned
    // reference before preparing.
    TKSCalcMemoView& addCalc(TKSReportPage& page, const std::string& name, const std::string& text, int left, int top)
    {
        TKSCalcMemoView& calc = page.Adopt(std::make_unique<TKSCalcMemoView>());
        calc.SetName(name);
        calc.umLeft = left;
        calc.umTop = top;
        calc.umWidth = 50000;
        calc.umHeight = 8000;
        calc.Memo = {text};
        return calc;
    }
    // The texts printed on every page that start with `prefix`.
    std::vector<std::string> printedWith(const std::string& prefix)
    {
        std::vector<std::string> found;
        // Pages in order and, within a page, texts in the order texts returns them.
        for (int i = 0; i < pages(); ++i)
            for (const std::string& t : texts(i))
                if (t.rfind(prefix, 0) == 0)
                    found.push_back(t);
        return found;
    }
};

} // namespace

TEST_F(TotalsTest, AggregatesOfAGroupFooterStartAgainForEachGroup)
{
    // Group a holds 1, 2 and 6; group b holds 5 and 3.
    addData("grp,price\na,1\na,2\na,6\nb,5\nb,3\n");
    TKSReportPage& page = addPage();
    // A new group starts whenever Data.grp changes.
    addBand(page, ksbtGroupHeader, "G", 0, kLine).SetPrintCondition("Data.grp");
    addMemo(page, "G:[Data.grp]", 0, 0);
    addBand(page, ksbtMasterData, "M", 20000, kLine).SetDataSetName("Data");
    addMemo(page, "r:[Data.price]", 0, 20000);
    addBand(page, ksbtGroupFooter, "GF", 40000, kLine);
    addMemo(page, "[SUM([Data.price])]|[AVG([Data.price])]|[MIN([Data.price])]|[MAX([Data.price])]|[COUNT(M)]", 0,
            40000);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    // MIN starts above every value, also in the first group; AVG of 1, 2, 6 is 3.
    EXPECT_EQ(texts(0), (std::vector<std::string>{"G:a", "r:1", "r:2", "r:6", "9|3|1|6|3", "G:b", "r:5", "r:3",
                                                  "8|4|3|5|2"}));
}

TEST_F(TotalsTest, CountWithFlagOneCountsRowsOfAnInvisibleBand)
{
    addData("n\n1\n2\n3\n");
    TKSReportPage& page = addPage();
    TKSBand& rows = addBand(page, ksbtMasterData, "M", 0, kLine);
    rows.SetDataSetName("Data");
    rows.Visible = false;
    addMemo(page, "row", 0, 0);
    addBand(page, ksbtFooter, "F", 20000, kLine);
    // COUNT(M) leaves out the rows of the invisible band, giving 0; with flag 1 they count, giving
    // 3, and the sum is 1 + 2 + 3 = 6.
    TKSMemoView& counts = addMemo(page, "[COUNT(M)]/[COUNT(M, 1)]/[SUM([Data.n], M, 1)]", 0, 20000);
    // Without this the 0 of COUNT(M) would be hidden.
    counts.SetFlag(ksf::HideZeros, false);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    EXPECT_EQ(texts(0), (std::vector<std::string>{"0/3/6"}));
}

TEST_F(TotalsTest, CalculatedObjectsOfEveryKind)
{
    // n is 1, 2, 6 and 3: sum 12, count 4, average 3, maximum 6, minimum 1.
    addData("v,n\nA,1\nA,2\nB,6\nA,3\n");
    struct Case {
        const char* name;
        TKSDBCalcType type;
        const char* text;
        const char* filter;
        bool distinct;
        const char* expected;
    };
    const Case cases[] = {
        {"Sum", ksdcSum, "sum [[Data.n]]", "", false, "sum 12"},
        {"Count", ksdcCount, "count [[Data.n]]", "", false, "count 4"},
        {"Avg", ksdcAvg, "avg [[Data.n]]", "", false, "avg 3"},
        {"Max", ksdcMax, "max [[Data.n]]", "", false, "max 6"},
        {"Min", ksdcMin, "min [[Data.n]]", "", false, "min 1"},
        {"Filtered", ksdcSum, "over one [[Data.n]]", "[Data.n] > 1", false, "over one 11"},
        // A, A, B, A: three changes of value.
        {"Distinct", ksdcCount, "changes [[Data.v]]", "", true, "changes 3"},
        // No bracket: the count is appended.
        {"Bare", ksdcCount, "rows ", "", false, "rows 4"},
    };
    TKSReportPage& page = addPage();
    addBand(page, ksbtMasterData, "M", 0, kLine).SetDataSetName("Data");
    // 100000 high so the calculated memos, each one kLine lower than the last, fit in the footer.
    addBand(page, ksbtFooter, "F", 20000, 100000);
    int top = 20000;
    for (const Case& c : cases) {
        TKSCalcMemoView& calc = addCalc(page, c.name, c.text, 0, top);
        top += kLine;
        calc.CalcOptions.CalcType = c.type;
        calc.CalcOptions.AggrBandName = "M";
        calc.CalcOptions.Filter = c.filter;
        calc.RepeatedOptions.SuppressRepeated = c.distinct;
    }
    // A formula: starts at 100 and takes each row's n away.
    TKSCalcMemoView& user = addCalc(page, "User", "left [[Data.n]]", 0, top);
    user.CalcOptions.CalcType = ksdcUser;
    user.CalcOptions.AggrBandName = "M";
    // 100 minus 1 + 2 + 6 + 3 gives 88.
    user.CalcOptions.IntalizeValue = "100";
    user.CalcOptions.AggregateValue = "User.Value - [Data.n]";
    ASSERT_TRUE(prepare()) << report->ErrorText;
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.expected);
    expected.push_back("left 88");
    EXPECT_EQ(texts(0), expected);
}

TEST_F(TotalsTest, GroupResetStartsTheValueAgainAtEachGroupHeader)
{
    addData("grp,n\na,1\na,2\nb,5\n");
    TKSReportPage& page = addPage();
    addBand(page, ksbtGroupHeader, "G", 0, kLine).SetPrintCondition("Data.grp");
    addBand(page, ksbtMasterData, "M", 20000, kLine).SetDataSetName("Data");
    addBand(page, ksbtGroupFooter, "GF", 40000, kLine);
    for (bool grouped : {true, false}) {
        TKSCalcMemoView& calc = addCalc(page, grouped ? "Grouped" : "Running", grouped ? "g[[Data.n]]" : "r[[Data.n]]",
                                        grouped ? 0 : 60000, 40000);
        calc.CalcOptions.AggrBandName = "M";
        // With no reset after printing, only the group reset restarts a value: Grouped prints 1 +
        // 2 = 3, then 5, while Running goes from 3 to 3 + 5 = 8.
        calc.CalcOptions.ResetAfterPrint = false;
        if (grouped)
            calc.CalcOptions.ResetGroupName = "G";
    }
    ASSERT_TRUE(prepare()) << report->ErrorText;
    EXPECT_EQ(texts(0), (std::vector<std::string>{"g3", "r3", "g5", "r8"}));
}

TEST_F(TotalsTest, CurrencySumOfTenthsIsExact)
{
    std::string csv = "x\n";
    // Ten rows of 0.1.
    for (int i = 0; i < 10; ++i)
        csv += "0.1\n";
    addData(csv);
    TKSReportPage& page = addPage();
    addBand(page, ksbtMasterData, "M", 0, kLine).SetDataSetName("Data");
    addBand(page, ksbtFooter, "F", 20000, kLine);
    for (bool currency : {true, false}) {
        TKSCalcMemoView& calc = addCalc(page, currency ? "Money" : "Float", "[[Data.x]]", currency ? 0 : 60000, 20000);
        calc.CalcOptions.AggrBandName = "M";
        calc.SetFlag(ksf::IsCurrency, currency);
        // "Value" is the value being printed.
        calc.SetResultExpression("IIF(Value = 1, 'exact', 'off')");
    }
    ASSERT_TRUE(prepare()) << report->ErrorText;
    EXPECT_EQ(texts(0), (std::vector<std::string>{"exact", "off"}));
}

TEST_F(TotalsTest, InlineFormatAndMoneySpelling)
{
    const struct {
        bool bigNum;
        std::string expected;
    } cases[] = {{false, "Total: 1234.50"},
                 {true, "Total: " + platform::utf8ToGbk("壹仟贰佰叁拾肆元伍角整")}};
    for (const auto& c : cases) {
        // A fresh report for each case, since addPage adds to the current report and the second
        // case would otherwise get a second page.
        delete report;
        report = new TKSReport(&host);
        report->ShowProgress = false;
        TKSReportPage& page = addPage();
        addBand(page, ksbtReportTitle, "T", 0, kLine);
        TKSCalcMemoView& calc = addCalc(page, "Total", "Total: [ #N0.00]", 0, 0);
        calc.SetResultExpression("1234.5");
        // Spells the amount in Chinese capital numerals; the expected text is converted to GBK to
        // match what is printed.
        calc.SetFlag(ksf::OutBigNum, c.bigNum);
        ASSERT_TRUE(prepare()) << report->ErrorText;
        EXPECT_EQ(texts(0), (std::vector<std::string>{c.expected}));
    }
}

TEST_F(TotalsTest, TwoPassReportShowsTotalsInThePageHeader)
{
    // 60 rows of 5 mm: two pages.
    std::string csv = "n\n";
    for (int i = 1; i <= 60; ++i)
        csv += std::to_string(i) + "\n";
    addData(csv);
    report->SetDoublePass(true);
    TKSReportPage& page = addPage();
    addBand(page, ksbtPageHeader, "PH", 0, kLine);
    TKSCalcMemoView& grand = addCalc(page, "Grand", "all [[Data.n]]", 0, 0);
    grand.CalcOptions.AggrBandName = "M";
    grand.CalcOptions.ResetAfterPrint = false;
    // With the double pass, the header on every page shows the total of all rows, known only at
    // the end of the first pass.
    grand.SetFlag(ksf::TotalCalc, true);
    // Keeps the default reset after printing, so each page header shows only the rows of its own
    // page.
    TKSCalcMemoView& pageTotal = addCalc(page, "PageTotal", "page [[Data.n]]", 60000, 0);
    pageTotal.CalcOptions.AggrBandName = "M";
    addBand(page, ksbtMasterData, "M", 20000, 5000).SetDataSetName("Data");
    addMemo(page, "r[Data.n]", 0, 20000, 5000);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    ASSERT_EQ(pages(), 2);
    // The number of rows printed on the first page gives the split: firstSum for the first page,
    // 1830 - firstSum for the second.
    const int firstPageRows = int(rowsPerPage("r")[0]);
    int firstSum = 0;
    for (int i = 1; i <= firstPageRows; ++i)
        firstSum += i;
    // Every header shows the total only the end of the report knows, and
    // the total of the rows of its own page.
    EXPECT_EQ(printedWith("all "), (std::vector<std::string>{"all 1830", "all 1830"}));
    // 1 + 2 + ... + 60 = 1830.
    EXPECT_EQ(printedWith("page "), (std::vector<std::string>{"page " + std::to_string(firstSum),
                                                              "page " + std::to_string(1830 - firstSum)}));
}

TEST_F(TotalsTest, NonNumericTextInASumIsAClearError)
{
    // The second row's text cannot be added.
    addData("n\n1\nabc\n");
    TKSReportPage& page = addPage();
    addBand(page, ksbtMasterData, "M", 0, kLine).SetDataSetName("Data");
    addBand(page, ksbtFooter, "F", 20000, kLine);
    addMemo(page, "[SUM([Data.n])]", 0, 20000);
    EXPECT_FALSE(prepare());
    // The error names the expression that failed, and no page is produced.
    EXPECT_NE(report->ErrorText.find("SUM([Data.n])"), std::string::npos) << report->ErrorText;
    EXPECT_EQ(pages(), 0);
}
