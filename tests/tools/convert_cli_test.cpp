// "tabellomatics convert" between template streams and template texts, and
// template texts wherever the tool takes a template: a hand-written list
// report renders as the same report built in code, faults end with their
// place and status 2, and nothing is written for them.
#include "list_template.h"
#include "tool_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "streams/stream.h"
#include "support/document_readers.h"
#include "support/gui_app.h"

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The list report of the README, as a report author writes it.
const char* const kListText = R"(object Report: TKSReport
  object Page1: TKSReportPage
    PageSize = 256
    MarginLeft = 10000
    MarginTop = 10000
    MarginRight = 10000
    MarginBottom = 10000
    object Orders: TKSBandMasterData
      Width = 180000
      Height = 10000
      DataSetName = 'Orders'
    end
    object Customer: TKSMemoView
      Width = 100000
      Height = 8000
      Memo = ('[Orders.customer]')
    end
    object Summary: TKSBandFooter
      Top = 20000
      Width = 180000
      Height = 10000
      DataBandName = 'Orders'
    end
    object Total: TKSMemoView
      Top = 20000
      Width = 100000
      Height = 8000
      Memo = ('Sum [SUM([Orders.amount])]')
    end
  end
end
)";

// Shares one engine set-up per suite; each test writes its inputs and outputs into its own
// temporary folder.
class ToolConvertTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    static std::string bytesOf(const QString& path)
    {
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Writes the bytes in binary mode and returns the full path, so a test can make and name a
    // file in one expression.
    QString write(const char* name, const std::string& bytes) const
    {
        std::ofstream(file(name).toStdString(), std::ios::binary) << bytes;
        return file(name);
    }

    // The same list report built in code, as the tool's data tests build it.
    QString listTemplateInCode() const
    {
        // Mirrors kListText object by object, so both forms should render the same pages.
        ListTemplate list;
        TKSReportPage& page = list.page();
        // The same 10 mm margins on all four sides as the text gives.
        page.MarginLeft = page.MarginTop = page.MarginRight = page.MarginBottom = 10000;
        list.band(ksbtMasterData, "Orders", 0, 10000, "Orders");
        // Renamed to Customer so the object names match those of the text.
        list.memo("[Orders.customer]", 0, 0, 100000, 8000).SetName("Customer");
        // The footer sits at top 20000 and sums over the Orders band, as Summary does in the text.
        list.band(ksbtFooter, "Summary", 20000, 10000).SetDataBandName("Orders");
        list.memo("Sum [SUM([Orders.amount])]", 0, 20000, 100000, 8000).SetName("Total");
        return list.save(file("code.ksf"));
    }
};

TEST_F(ToolConvertTest, ConvertsBothWaysThroughFilesAndStandardStreams)
{
    const QString original = QStringLiteral(TK_SOURCE_DIR "/tests/tools/fixtures/writes.ksf");
    const ToolRun toText = tool({"convert", original, file("writes.kst")});
    ASSERT_EQ(toText.status, 0) << toText.err;
    // With both ends files, standard output stays empty.
    EXPECT_EQ(toText.out, "");
    EXPECT_EQ(bytesOf(file("writes.kst")).rfind("object Report: TKSReport\n", 0), 0u);
    const ToolRun back = tool({"convert", file("writes.kst"), file("writes.ksf")});
    ASSERT_EQ(back.status, 0) << back.err;
    // The round trip must give the stream back byte for byte, not merely a report that draws the
    // same.
    EXPECT_TRUE(bytesOf(file("writes.ksf")) == bytesOf(original));

    // A dash stands for standard input or output: the first convert turns the stream into text on
    // the pipe, the second turns that text back into a stream.
    const QString pipe = QStringLiteral("'%1' convert - - < '%2' | '%1' convert - - > '%3'")
                             .arg(QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics"), original, file("piped.ksf"));
    const ToolRun piped = docs::run("sh", {"-c", pipe});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(bytesOf(file("piped.ksf")) == bytesOf(original));
}

TEST_F(ToolConvertTest, AFaultyTextEndsWithItsPlaceAndStatusTwoAndWritesNothing)
{
    std::string bad = kListText;
    // Misspells the footer's property; 12 is the length of DataBandName.
    bad.replace(bad.find("DataBandName"), 12, "DataBandNme");
    const QString path = write("bad.kst", bad);
    const std::string expected = path.toStdString() + ":22:7: unknown property DataBandNme of TKSBandFooter\n";
    for (const QStringList& arguments : {QStringList{"convert", path, file("out.ksf")},
                                         QStringList{"render", path, "-o", file("out.pdf")},
                                         QStringList{"dump", path}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun run = tool(arguments);
        EXPECT_EQ(run.status, 2);
        // The last line (the platform may print notes of its own before it).
        ASSERT_GE(run.err.size(), expected.size()) << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - expected.size()), expected);
        // The expected text must start a line: either it is all of standard error, or a newline
        // comes right before it.
        EXPECT_TRUE(run.err.size() == expected.size() || run.err[run.err.size() - expected.size() - 1] == '\n');
        EXPECT_EQ(run.out, "");
    }
    // A fault leaves neither the stream nor the PDF behind, for convert as for render.
    EXPECT_FALSE(QFile::exists(file("out.ksf")));
    EXPECT_FALSE(QFile::exists(file("out.pdf")));

    // Text to text is refused as well: convert only turns one form into the other.
    const ToolRun same = tool({"convert", path, file("again.kst")});
    EXPECT_EQ(same.status, 2);
    EXPECT_NE(same.err.find("already a template text"), std::string::npos) << same.err;
}

TEST_F(ToolConvertTest, AHandWrittenListReportRendersAsTheSameReportBuiltInCode)
{
    const QString csv = file("orders.csv");
    // The amounts 2.5 and 10 add up to 12.5, the value the footer must print after "Sum".
    std::ofstream(csv.toStdString()) << "id,customer,amount\n1,Li,2.5\n2,Wang,10\n";
    const QString text = write("list.kst", kListText);
    const QString code = listTemplateInCode();
    // Both templates render with the same CSV, each to its own path with .pdf appended.
    for (const QString& input : {text, code}) {
        const ToolRun run = tool({"render", input, "--data", "Orders=" + csv, "-o", input + ".pdf"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::string fromText = docs::pdfText(text + ".pdf");
    EXPECT_NE(fromText.find("Wang"), std::string::npos) << fromText;
    EXPECT_NE(fromText.find("Sum 12.5"), std::string::npos) << fromText;
    // The whole extracted texts must be equal, so both forms draw the same words in the same
    // order.
    EXPECT_EQ(fromText, docs::pdfText(code + ".pdf"));
}

TEST_F(ToolConvertTest, DumpAndFindTakeATemplateText)
{
    const QString text = write("title.kst", "object Report: TKSReport\n"
                                            "  object Page1: TKSReportPage\n"
                                            "    object Title: TKSBandReportTitle\n"
                                            "      Width = 180000\n"
                                            "      Height = 20000\n"
                                            "    end\n"
                                            "    object Ad: TKSMemoView\n"
                                            "      Width = 180000\n"
                                            "      Height = 10000\n"
                                            "      Memo = ('开业大酬宾')\n"
                                            "    end\n"
                                            "  end\n"
                                            "end\n");
    const QString stream = file("title.ksf");
    // The stream made from the text is what the dump and find of the text are compared with.
    ASSERT_EQ(tool({"convert", text, stream}).status, 0);
    const ToolRun dumpText = tool({"dump", text});
    ASSERT_EQ(dumpText.status, 0) << dumpText.err;
    EXPECT_NE(dumpText.out.find("开业大酬宾"), std::string::npos) << dumpText.out;
    // The dumps must agree exactly, so reading a text yields the same template the converted
    // stream holds.
    EXPECT_EQ(dumpText.out, tool({"dump", stream}).out);
    const ToolRun found = tool({"find", text, "酬宾"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.out.find("found page=1"), std::string::npos) << found.out;
    // find must report the same places in the text as in the stream.
    EXPECT_EQ(found.out, tool({"find", stream, "酬宾"}).out);
}

TEST_F(ToolConvertTest, AHugeTextIsRefusedWithoutBeingRead)
{
    const QString path = file("huge.kst");
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << "object Report: TKSReport\n";
        // Seeking to one byte before 100 << 20 (104857600) and writing a newline makes the file
        // that long without writing the gap.
        out.seekp((100 << 20) - 1);
        out << '\n';  // a sparse file of 100 MB
    }
    const ToolRun run = tool({"convert", path, file("huge.ksf")});
    // 100 MB exceeds the 32 MB limit, so convert ends with status 2 and names the limit.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("larger than the 32 MB a template text may have"), std::string::npos) << run.err;
    // A refused text writes no output.
    EXPECT_FALSE(QFile::exists(file("huge.ksf")));
}

} // namespace
