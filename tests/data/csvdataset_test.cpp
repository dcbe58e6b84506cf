// CSV data: the reader's edge cases as one table (quotes, line breaks inside
// fields, empty fields, byte-order mark, GBK, ragged rows, damaged files),
// typed values, and the dataset's navigation over a streamed file.
#include "data/csvdataset.h"
#include "data/typedtext.h"
#include "values/variant_date.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using data::CsvDataSet;
using data::DataSetError;
using values::Variant;

namespace {

// "地址" in UTF-8 and in GBK.
const std::string kAddressUtf8 = "\xE5\x9C\xB0\xE5\x9D\x80";
const std::string kAddressGbk = "\xB5\xD8\xD6\xB7";
// "𠮷😀é€" in UTF-8 and in GB 18030 (four-byte characters; the euro as A2E3).
const std::string kBeyondUtf8 = "\xF0\xA0\xAE\xB7\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC";
const std::string kBeyondGb = "\x95\x34\xB2\x35\x94\x39\xFC\x36\xA8\xA6\xA2\xE3";
// The same as engine text (the euro as code page 936 wrote it).
const std::string kBeyondEngine = "\x95\x34\xB2\x35\x94\x39\xFC\x36\xA8\xA6\x80";

class CsvTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string write(const std::string& bytes, const char* name = "data.csv")
    {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// A value as the table writes it: <null>, s:text, i:42, f:2.5, d:2024-03-01.
std::string show(const Variant& v)
{
    if (v.isNull())
        return "<null>";
    if (v.isString())
        return "s:" + v.toString();
    if (v.isDate())
        return "d:" + values::formatDateTime("yyyy-mm-dd hh:nn:ss", v.toDate());
    if (v.isInteger())
        return "i:" + v.toString();
    return "f:" + v.toString();
}

// Every row of the file, fields joined by "|".
std::vector<std::string> rowsOf(CsvDataSet& data)
{
    std::vector<std::string> rows;
    for (data.first(); !data.eof(); data.next()) {
        std::string row;
        for (int i = 0; i < data.fieldCount(); ++i)
            row += (i ? "|" : "") + show(data.value(i));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST_F(CsvTest, EdgeCasesOfTheFormat)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* encoding;
        std::vector<std::string> fields;
        std::vector<std::string> rows;
        const char* error;  // part of the message when the file is refused
    };
    const Case cases[] = {
        {"plain, LF", "a,b\n1,x\n2,y\n", "auto", {"a", "b"}, {"i:1|s:x", "i:2|s:y"}, nullptr},
        {"CRLF and no final line break", "a,b\r\n1,x\r\n2,y", "auto", {"a", "b"}, {"i:1|s:x", "i:2|s:y"}, nullptr},
        {"quoted delimiter and doubled quote", "a,b\n\"x,1\",\"say \"\"hi\"\"\"\n", "auto", {"a", "b"},
         {"s:x,1|s:say \"hi\""}, nullptr},
        {"line breaks inside quotes", "a,b\n\"one\r\ntwo\",\"3\n4\"\n5,6\n", "auto", {"a", "b"},
         {"s:one\r\ntwo|s:3\n4", "i:5|i:6"}, nullptr},
        {"empty fields are Null, quoted empty is text", "a,b,c\n,\"\",\n", "auto", {"a", "b", "c"},
         {"<null>|s:|<null>"}, nullptr},
        {"blank lines are skipped", "a\n\n1\n\n2\n\n", "auto", {"a"}, {"i:1", "i:2"}, nullptr},
        {"byte-order mark", "\xEF\xBB\xBF" "a\n" + kAddressUtf8 + "\n", "auto", {"a"}, {"s:" + kAddressGbk}, nullptr},
        {"UTF-8 without mark", "a\n" + kAddressUtf8 + "\n", "auto", {"a"}, {"s:" + kAddressGbk}, nullptr},
        {"GBK detected", "a\n" + kAddressGbk + "\n", "auto", {"a"}, {"s:" + kAddressGbk}, nullptr},
        {"GBK stated", "a\n" + kAddressGbk + "\n", "gbk", {"a"}, {"s:" + kAddressGbk}, nullptr},
        {"GBK header", kAddressGbk + ",b\n1,2\n", "auto", {kAddressGbk, "b"}, {"i:1|i:2"}, nullptr},
        {"UTF-8 beyond GBK", "a\n" + kBeyondUtf8 + "\n", "auto", {"a"}, {"s:" + kBeyondEngine}, nullptr},
        {"UTF-8 beyond GBK stated", "a\n" + kBeyondUtf8 + "\n", "utf-8", {"a"}, {"s:" + kBeyondEngine}, nullptr},
        {"GB 18030 detected", "a\n" + kBeyondGb + "\n", "auto", {"a"}, {"s:" + kBeyondGb}, nullptr},
        {"GB 18030 stated", "a\n" + kBeyondGb + "\n", "GB18030", {"a"}, {"s:" + kBeyondGb}, nullptr},
        {"GB 18030 header", kBeyondGb + ",b\n1,2\n", "auto", {kBeyondGb, "b"}, {"i:1|i:2"}, nullptr},
        {"short rows read Null", "a,b,c\n1\n1,2\n", "auto", {"a", "b", "c"}, {"i:1|<null>|<null>", "i:1|i:2|<null>"},
         nullptr},
        {"trailing empty fields are allowed", "a,b\n1,2,,\n", "auto", {"a", "b"}, {"i:1|i:2"}, nullptr},
        {"typed values", "n,f,d,t,z,p,x\n-7,2.5,2024-03-01,2024-03-01 08:30,007,+1,12 \n", "auto",
         {"n", "f", "d", "t", "z", "p", "x"},
         {"i:-7|f:2.5|d:2024-03-01 00:00:00|d:2024-03-01 08:30:00|s:007|s:+1|s:12 "}, nullptr},
        {"an unnamed column", "a,,c\n1,2,3\n", "auto", {"a", "Field2", "c"}, {"i:1|i:2|i:3"}, nullptr},
        {"stray quote inside an unquoted field is kept", "a\n5\" screen\n", "auto", {"a"}, {"s:5\" screen"}, nullptr},
        {"long row", "a,b\n1,2,3\n", "auto", {}, {}, "line 2 has 3 fields, the header names 2"},
        {"quote left open", "a\n\"open\n", "auto", {}, {}, "a quoted field is not closed"},
        {"text after a closing quote", "a,b\n\"x\"y,1\n", "auto", {}, {}, "text after the closing quote"},
        {"empty file", "", "auto", {}, {}, "no header record"},
        {"binary", std::string("PK\x03\x04\0\0", 6), "auto", {}, {}, "not a text file"},
        {"UTF-16", "\xFF\xFE" "a\0", "auto", {}, {}, "UTF-16"},
        {"duplicate field", "a,A\n1,2\n", "auto", {}, {}, "appears twice"},
        {"unknown encoding", "a\n1\n", "latin9", {}, {}, "unknown encoding"},
        // Bytes that are no text of the file's encoding, named by line and field.
        {"cut GB 18030 character", "a,b\n1," + kAddressGbk + "\xB5\n", "gbk", {}, {},
         "line 2, field 2: bytes that are not GB 18030 text"},
        {"encoded surrogate", "a\n\xED\xA0\x80\n", "utf-8", {}, {},
         "line 2, field 1: the unpaired surrogate U+D800 is no character"},
        {"cut UTF-8 character", "a\n" + kAddressUtf8 + "\n\xE4\xB8\n", "utf-8", {}, {},
         "line 3, field 1: bytes that are not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvDataSet data;
        data.setName("Orders");
        data.FileName = write(c.bytes);
        data.Encoding = c.encoding;
        if (c.error) {
            try {
                data.open();
                rowsOf(data);
                ADD_FAILURE() << "no error";
            } catch (const DataSetError& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find(c.error), std::string::npos) << message;
                // The message names the dataset and the file.
                EXPECT_NE(message.find("Orders"), std::string::npos) << message;
                EXPECT_NE(message.find(data.FileName), std::string::npos) << message;
            }
            continue;
        }
        data.open();
        EXPECT_EQ(data.fieldNames(), c.fields);
        EXPECT_EQ(rowsOf(data), c.rows);
    }
}

TEST_F(CsvTest, MissingFileIsAClearError)
{
    CsvDataSet data;
    data.setName("Orders");
    data.FileName = dir.filePath("none.csv").toStdString();
    try {
        data.open();
        FAIL() << "opened a missing file";
    } catch (const DataSetError& e) {
        EXPECT_NE(std::string(e.what()).find("none.csv"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(data.active());
}

TEST_F(CsvTest, StepsBackWithinTheWindowAndBeyondIt)
{
    std::string text = "n\n";
    for (int i = 1; i <= 300; ++i)
        text += std::to_string(i) + "\n";
    CsvDataSet data;
    data.FileName = write(text);
    data.open();
    EXPECT_EQ(data.value(0).toInteger(), 1);
    for (int i = 0; i < 299; ++i)
        data.next();
    EXPECT_EQ(data.value(0).toInteger(), 300);
    EXPECT_EQ(data.recNo(), 300);
    data.next();
    EXPECT_TRUE(data.eof());
    EXPECT_TRUE(data.value(0).isNull());
    // Past the end, one step back is the last row again.
    data.prior();
    EXPECT_FALSE(data.eof());
    EXPECT_EQ(data.value(0).toInteger(), 300);
    // Far behind the kept rows: read again from the start.
    for (int i = 0; i < 250; ++i)
        data.prior();
    EXPECT_EQ(data.value(0).toInteger(), 50);
    data.next();
    EXPECT_EQ(data.value(0).toInteger(), 51);
    data.last();
    EXPECT_EQ(data.value(0).toInteger(), 300);
    data.first();
    EXPECT_EQ(data.value(0).toInteger(), 1);
    EXPECT_EQ(data.rowsRead(), 1) << "going back to the start reads the file again rather than keeping it";
}

TEST_F(CsvTest, FieldsAreFoundInAnyLetterCaseAndTypedByTheirFirstRow)
{
    CsvDataSet data;
    data.setName("T");
    data.FileName = write("Id,Name,Amount,Day\n1,a,2.5,2024-01-02\n");
    data.open();
    ASSERT_NE(data.findField("NAME"), nullptr);
    EXPECT_EQ(data.fieldByName("amount").dataType(), data::FieldType::Float);
    EXPECT_EQ(data.fieldByName("Name").dataType(), data::FieldType::String);
    EXPECT_EQ(data.fieldByName("Id").dataType(), data::FieldType::Integer);
    EXPECT_EQ(data.fieldByName("Day").dataType(), data::FieldType::DateTime);
    EXPECT_THROW(data.fieldByName("Missing"), DataSetError);
}

TEST(TypedText, TextsThatOnlyLookLikeValuesStayTexts)
{
    EXPECT_TRUE(data::typedTextValue("2024-02-30").isString());
    EXPECT_TRUE(data::typedTextValue("1234567890123456789").isString());
    EXPECT_EQ(data::typedTextValue("12345678901").toInt64(), 12345678901LL);
    EXPECT_TRUE(data::typedTextValue("1.").isString());
    EXPECT_TRUE(data::typedTextValue("-").isString());
    EXPECT_DOUBLE_EQ(data::typedTextValue("1.5e3").toDouble(), 1500.0);
    EXPECT_DOUBLE_EQ(data::typedTextValue("0.25").toDouble(), 0.25);
}
