// CSV files made to cost memory or to hide binary data: headers of millions
// of fields, a NUL byte far into the file, and many columns freed again.
#include "data/csvdataset.h"
#include "support/peak_memory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using data::CsvDataSet;
using data::DataSetError;

namespace {

class CsvLimitsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string write(const std::string& bytes)
    {
        const std::string path = dir.filePath("data.csv").toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string openError(const std::string& path)
    {
        CsvDataSet data;
        data.FileName = path;
        try {
            for (data.first(); !data.eof(); data.next()) {
            }
        } catch (const DataSetError& e) {
            return e.what();
        }
        return {};
    }
};

std::string namedColumns(int count)
{
    std::string header;
    for (int i = 0; i < count; ++i)
        header += (i ? ",c" : "c") + std::to_string(i);
    return header + "\n";
}

} // namespace

TEST_F(CsvLimitsTest, HugeHeadersAndRowsEndInAClearErrorWithinBoundedMemory)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"8 MiB of commas", std::string(8u << 20, ',') + "\n", "more than 16384 fields"},
        {"a million named columns", namedColumns(1000000), "more than 16384 fields"},
        {"a row of commas under a short header", "a,b\n1,2\n" + std::string(4u << 20, ',') + "\n",
         "more than 16384 fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.bytes);
        test_memory::PeakGrowth peak;
        const std::string error = openError(path);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_LT(peak.growth(), 200 * test_memory::kMiB);
    }
}

TEST_F(CsvLimitsTest, ManyColumnsWithinTheLimitOpenAndAreFreed)
{
    const int kColumns = int(data::DataSet::kMaxColumns);
    const std::string path = write(namedColumns(kColumns) + std::string(kColumns - 1, ',') + "x\n");
    CsvDataSet data;
    data.FileName = path;
    data.open();
    EXPECT_EQ(data.fieldCount(), kColumns);
    EXPECT_EQ(data.fieldByName("C" + std::to_string(kColumns - 1)).value().toString(), "x");
    data.close();
    // Reopening over other columns replaces every field.
    write("a\n1\n");
    data.open();
    EXPECT_EQ(data.fieldCount(), 1);
}

TEST_F(CsvLimitsTest, ANulByteIsRefusedWhereverItStands)
{
    for (std::size_t at : {std::size_t(10), std::size_t(70000), std::size_t(200000)}) {
        SCOPED_TRACE(at);
        std::string bytes = "name,value\n";
        while (bytes.size() < at + 100)
            bytes += "row,1\n";
        bytes[at] = '\0';
        const std::string error = openError(write(bytes));
        EXPECT_NE(error.find("NUL"), std::string::npos) << error;
    }
}

// A value is capped as a database value is: over 16 MiB it is refused by line
// and field, quoted or not, before it costs its copies; one at the cap reads.
TEST_F(CsvLimitsTest, ValuesOverSixteenMebibytesAreRefusedByLineAndField)
{
    const std::size_t cap = std::size_t(16) << 20;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // nullptr: reads
    };
    const Case cases[] = {
        {"plain", "id,note\n1,short\n2," + std::string(cap + 1, 'x') + "\n", "line 3, field 2: a value longer than 16 MiB"},
        {"quoted, ending in a doubled quote", "note,id\n\"" + std::string(cap - 1, 'q') + "\"\"\"\"\",1\n",
         "line 2, field 1: a value longer than 16 MiB"},
        {"at the cap", "note\n" + std::string(cap, 'y') + "\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.bytes);
        const std::string error = openError(path);
        if (c.message) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }
    }
}
