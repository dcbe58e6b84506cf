// Dataset filters: the filter texts as a table of texts and the rows they
// keep, the texts that do not parse, and navigation over filtered rows
// (stepping back past the kept window, the ends, a filter that keeps nothing).
#include "data/csvdataset.h"
#include "data/dbfilter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using data::CsvDataSet;
using data::DataSetError;

namespace {

class FilterTest : public ::testing::Test {
protected:
    FilterTest()
    {
        path_ = dir_.filePath("people.csv").toStdString();
        std::ofstream(path_) << "id,name,price,note\n1,Li,12.5,\n2,Wang,8,x\n3,wu,20.25,y\n4,O'Neil,8,\n";
        data_.FileName = path_;
        data_.open();
    }

    // The ids of the rows the filter keeps, read forward.
    std::string kept(const std::string& text, std::uint32_t options = 0)
    {
        data_.setFilterOptions(options);
        data_.setFilterText(text);
        data_.setFiltered(true);
        std::string ids;
        for (data_.first(); !data_.eof(); data_.next())
            ids += data_.fieldByName("id").asString();
        return ids;
    }

    QTemporaryDir dir_;
    std::string path_;
    CsvDataSet data_;
};

TEST_F(FilterTest, TextsAndTheRowsTheyKeep)
{
    using data::foCaseInsensitive;
    using data::foNoPartialCompare;
    const struct {
        const char* text;
        std::uint32_t options;
        const char* ids;
    } cases[] = {
        {"", 0, "1234"},
        {"price = 8", 0, "24"},
        {"price >= 12.5", 0, "13"},
        {"price <> 8 and id < 3", 0, "1"},
        {"id = 1 or id = 4 or id = 3", 0, "134"},
        {"not (price = 8)", 0, "13"},
        {"name = 'W*'", 0, "2"},
        {"name = 'w*'", foCaseInsensitive, "23"},
        {"name = 'W*'", foNoPartialCompare, ""},
        {"name <> 'W*'", 0, "134"},
        {"name = 'O''Neil'", 0, "4"},
        {"[name] = \"Li\"", 0, "1"},
        {"note is null", 0, "14"},
        {"note is not null and price > 10", 0, "3"},
        {"note = 'x'", 0, "2"},  // a comparison with a null value is false
        {"NAME = 'li'", foCaseInsensitive, "1"},
        {"price = -8", 0, ""},
        {"name > 1", 0, "1234"},  // a text that holds no number compares with one as texts
    };
    for (const auto& c : cases)
        EXPECT_EQ(kept(c.text, c.options), c.ids) << c.text;
}

TEST_F(FilterTest, TextsThatDoNotParseChangeNothing)
{
    data_.setFilterText("id = 2");
    for (const char* text : {"price >", "price 8", "(id = 1", "name = 'open", "[name = 1", "id = 1 and", "= 1",
                             "id = 1 junk", "id = --1"}) {
        EXPECT_THROW(data_.setFilterText(text), DataSetError) << text;
        EXPECT_EQ(data_.filterText(), "id = 2") << text;
    }
    // Deep nesting is refused rather than recursed into.
    EXPECT_THROW(data_.setFilterText(std::string(5000, '(') + "id = 1" + std::string(5000, ')')), DataSetError);
    std::string longChain = "id = 1";
    for (int i = 0; i < 20000; ++i)
        longChain += " or id = 1";
    EXPECT_EQ(kept(longChain), "1");
    // A field the source lacks fails on use and leaves the old filter.
    EXPECT_EQ(kept("id = 2"), "2");
    EXPECT_THROW(data_.setFilterText("nope = 1"), DataSetError);
    EXPECT_EQ(data_.filterText(), "id = 2");
    EXPECT_EQ(data_.fieldByName("id").asString(), "2");
    data_.setFiltered(false);
    data_.setFilterText("nope = 1");
    EXPECT_THROW(data_.setFiltered(true), DataSetError);
    EXPECT_FALSE(data_.filtered());
    EXPECT_EQ(data_.recNo(), 1);
}

TEST_F(FilterTest, NavigationOverFilteredRows)
{
    EXPECT_EQ(kept("price = 8"), "24");
    data_.first();
    data_.prior();  // nothing before the first kept row: stays, at the beginning
    EXPECT_TRUE(data_.bof());
    EXPECT_EQ(data_.recNo(), 2);
    data_.last();
    EXPECT_EQ(data_.recNo(), 4);
    data_.prior();
    EXPECT_EQ(data_.recNo(), 2);
    EXPECT_FALSE(data_.bof());

    EXPECT_EQ(kept("id > 9"), "");
    EXPECT_TRUE(data_.isEmpty());
    data_.last();
    EXPECT_TRUE(data_.eof());

    data_.setFiltered(false);
    EXPECT_EQ(data_.recNo(), 1);
    EXPECT_FALSE(data_.isEmpty());
}

// Stepping back over filtered rows reads the source again once the rows
// before have left the kept window; the rows read must be the right ones.
TEST(FilterWindow, PriorBeyondTheKeptRows)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("long.csv").toStdString();
    {
        std::ofstream out(path);
        out << "n\n";
        for (int n = 1; n <= 300; ++n)
            out << n << "\n";
    }
    CsvDataSet data;
    data.FileName = path;
    data.setFilterText("n = 5 or n = 250 or n = 290");
    data.setFiltered(true);
    data.open();
    EXPECT_EQ(data.fieldByName("n").asInteger(), 5);
    data.last();
    EXPECT_EQ(data.fieldByName("n").asInteger(), 290);
    data.prior();
    EXPECT_EQ(data.fieldByName("n").asInteger(), 250);
    data.prior();
    EXPECT_EQ(data.fieldByName("n").asInteger(), 5);
    data.prior();
    EXPECT_TRUE(data.bof());
    EXPECT_EQ(data.fieldByName("n").asInteger(), 5);
}

} // namespace
