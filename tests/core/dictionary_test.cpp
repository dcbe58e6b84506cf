// The dictionary: variables (fixed values, expressions, quoted texts, field
// references), field aliases with their retry, dataset aliases of bands, the
// script's dictionary functions, and the alias table of TKSDataDictionary.
#include "data_support.h"
#include "pagebuilder_support.h"

#include "core/datadictionary.h"
#include "data/dataset.h"
#include "script/fm.h"

using namespace pagebuilder_test;

namespace {

// Checks how the report's dictionary resolves names: variables, field aliases, field references in
// bands and in scripts, and the separate alias table of TKSDataDictionary. SetUp binds data.csv as
// dataset "Data" with two rows, Li/4 with an empty note and Wang/5/x, so an unmoved dataset reads
// Li. value() evaluates an expression through EvaluateText. script() replaces the interpreter's
// source and runs it, returning its Result. Changes made through script() persist in the
// dictionary and the dataset across calls within a test.
class DictionaryTest : public PageBuilderTest {
protected:
    data_test::DataFiles files;
    void SetUp() override
    {
        PageBuilderTest::SetUp();
        // The note is empty in the first row and "x" in the second, which the FIELDISNULL checks
        // rely on.
        data_test::addCsv(host, "Data", files.csv("data.csv", "name,n,note\nLi,4,\nWang,5,x\n"));
    }
    Variant value(const std::string& expression) { return report->EvaluateText(expression); }
    Variant script(const std::string& body)
    {
        report->Interpreter().setSource(body);
        return report->Interpreter().Run();
    }
};

} // namespace

TEST_F(DictionaryTest, VariablesReadAsTheirStoredTypeOrAsExpressions)
{
    report->Dictionary.Variables = {{"Quoted", 256, "'abc'"},  {"Sum", 256, "1+2"},     {"Rate", 5, "1.5"},
                                    {"Price", 6, "2.25"},      {"Who", 256, "Data.name"}, {"Loop", 256, "Loop+1"},
                                    {"Plain", 256, "not an expression ("}};
    struct Case {
        const char* expression;
        Variant expected;
    };
    // Price * 2 is expected as a Currency of 4.5, not a double, so the expected Variant also
    // carries the type.
    const Case cases[] = {
        {"Quoted", Variant("abc")},
        {"Sum", Variant(3)},
        {"Rate", Variant(1.5)},
        {"Price * 2", Variant(values::Currency::fromDouble(4.5))},
        // A variable holding a field reference reads the field.
        {"Who", Variant("Li")},
        // An expression that does not evaluate is its own text.
        {"Plain", Variant("not an expression (")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const Variant v = value(c.expression);
        // An Equal comparison can match values of different types, so the isString check
        // separately catches a number returned where text was expected, or the reverse.
        EXPECT_TRUE(values::compare(values::VarCompare::Equal, v, c.expected)) << v.toString();
        EXPECT_EQ(v.isString(), c.expected.isString());
    }
    // A variable whose expression names itself ends instead of recursing.
    EXPECT_NO_FATAL_FAILURE(value("Loop"));
}

TEST_F(DictionaryTest, FieldReferencesThroughAliasesWithOneRetry)
{
    // "Sales" maps a whole dataset and "Sales.Buyer" a single field. Sales.n therefore goes
    // through the dataset alias to Data.n.
    report->Dictionary.FieldAliases = {{"Sales", 256, "Data"}, {"Sales.Buyer", 256, "Data.name"}};
    EXPECT_EQ(value("Sales.Buyer").toString(), "Li");
    EXPECT_EQ(value("Sales.n").toInteger(), 4);
    // Dataset and field names are matched without regard to case.
    EXPECT_EQ(value("data.NAME").toString(), "Li");
    EXPECT_TRUE(value("FIELDISNULL(Data.note)").toBool());
    EXPECT_FALSE(value("FIELDISNULL(Data.name)").toBool());
    // A stale dataset alias is dropped and the reference tried as written.
    report->Dictionary.ResetPass();
    report->Dictionary.FieldAliases = {{"Data", 256, "Gone"}};
    EXPECT_EQ(value("Data.n").toInteger(), 4);
    // The retry removes the stale alias from the table as well as ignoring it for this reference.
    EXPECT_TRUE(report->Dictionary.FieldAliases.empty());
}

TEST_F(DictionaryTest, AMisspeltFieldOfADataSourceIsAnErrorNamingIt)
{
    try {
        value("Data.nmae");
        FAIL() << "no error";
    } catch (const data::DataSetError& e) {
        const std::string message = e.what();
        // The message upper-cases the field name and names the CSV file, so the misspelling can be
        // traced to its source.
        EXPECT_NE(message.find("NMAE"), std::string::npos) << message;
        EXPECT_NE(message.find("data.csv"), std::string::npos) << message;
    }
}

TEST_F(DictionaryTest, BandsFindTheirDatasetThroughAnAliasAndReadPlainFieldNames)
{
    report->Dictionary.FieldAliases = {{"People", 256, "Data"}};
    TKSReportPage& page = addPage();
    // The band's dataset name is an alias, and "[name]" without a dataset prefix reads from
    // whatever dataset the band resolves to.
    addBand(page, ksbtMasterData, "M", 0, kLine).SetDataSetName("People");
    addMemo(page, "[name]:[n]", 0, 0);
    ASSERT_TRUE(prepare()) << report->ErrorText;
    EXPECT_EQ(texts(0), (std::vector<std::string>{"Li:4", "Wang:5"}));
}

TEST_F(DictionaryTest, BlankRowsReadFieldsAsEmptyTextOrZero)
{
    EXPECT_EQ(value("Data.n").toInteger(), 4);
    report->SetAppendBlanking(true);
    const Variant name = value("Data.name"), n = value("Data.n");
    // Blanking is switched off before the checks, so a failed expectation cannot leave it on for
    // the calls that follow.
    report->SetAppendBlanking(false);
    EXPECT_TRUE(name.isString());
    EXPECT_EQ(name.toString(), "");
    // Blank fields keep their field's type: an integer field gives 0, not empty text.
    EXPECT_TRUE(n.isInteger());
    EXPECT_EQ(n.toInteger(), 0);
}

TEST_F(DictionaryTest, ScriptReachesVariablesArraysAndFields)
{
    report->Dictionary.Variables = {{"Total", 256, "1+1"}};
    EXPECT_EQ(script("begin Result := Total end").toInteger(), 2);
    // Assigned, a variable stops being an expression and keeps the value.
    script("begin Total := 'x+1' end");
    EXPECT_EQ(script("begin Result := Total end").toString(), "x+1");
    EXPECT_EQ(report->Dictionary.Variables[0].Value, "x+1");
    script("begin SetArray('A', 2, 42) end");
    EXPECT_EQ(script("begin Result := GetArray('A', 2) end").toInteger(), 42);
    // The note is null in the first row, so Ord gives 1 and the result is "Li" + "1".
    EXPECT_EQ(script("begin Result := GetFieldValue('Data.name') + IntToStr(Ord(FieldIsNull('Data.note'))) end")
                  .toString(),
              "Li1");
}

// The script filters a report dataset's source; the dictionary then reads
// the rows that pass, and the fields answer as typed field objects.
TEST_F(DictionaryTest, ScriptFiltersADataSourceTheReportReads)
{
    // Only Wang has n > 4. Fields[1] is the n column, read back as an integer field object.
    EXPECT_EQ(script("begin Data.DataSet.Open; Data.DataSet.Filter := 'n > 4'; Data.DataSet.Filtered := True; "
                     "Result := Data.DataSet.FieldByName('name').DisplayText + Data.DataSet.Fields[1].ClassName end")
                  .toString(),
              "WangTIntegerField");
    EXPECT_EQ(value("Data.name").toString(), "Wang");
    // Turning the filter off returns to the first record, with RecNo counted from 1, and the
    // dictionary reads Li again.
    EXPECT_EQ(script("begin Data.DataSet.Filtered := False; Result := Data.DataSet.RecNo end").toInteger(), 1);
    EXPECT_EQ(value("Data.name").toString(), "Li");
}

TEST_F(DictionaryTest, DataDictionaryGivesFieldsTheirDisplayAlias)
{
    auto* table = new data::CsvDataSet(&host);
    // The aliases live in rows of TableName, FieldName and FieldAlias. A lookup that matches no
    // row gives "".
    table->FileName = files.csv("aliases.csv", "TableName,FieldName,FieldAlias\nData,name,Customer\nData,n,Count\n");
    TKSDataDictionary dictionary(&host);
    dictionary.SetDataSet(table);
    EXPECT_EQ(dictionary.FieldAlias("Data", "n"), "Count");
    EXPECT_EQ(dictionary.FieldAlias("data", "NAME"), "Customer");
    EXPECT_EQ(dictionary.FieldAlias("Data", "note"), "");
    // Pointing the alias column at a name the table lacks makes every lookup return "" rather than
    // fail.
    dictionary.FieldFieldNames.FieldAlias = "Missing";
    EXPECT_EQ(dictionary.FieldAlias("Data", "n"), "");
}
