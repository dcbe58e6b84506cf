// Batch sheets from the command line: one sheet per CSV row into one PDF or
// prepared file, and CSV files or outputs the batch refuses without leaving
// anything under the output name.
#include "support/document_readers.h"
#include "tool_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

// "开业大酬宾" in GBK.
const std::string kGrandOpeningGbk = "\xBF\xAA\xD2\xB5\xB4\xF3\xB3\xEA\xB1\xF6";

// Each test gets its own temporary folder, removed with the fixture. file() only forms a path
// inside it and creates nothing.
class BatchToolTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Writes the bytes unchanged, to shops.csv unless a name is given. A failed open is recorded
    // but the test goes on, and the path is returned either way.
    QString write(const std::string& bytes, const char* name = "shops.csv") const
    {
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.data(), qint64(bytes.size()));
        return out.fileName();
    }
    // Hidden files are listed too, so a leftover hidden file beside the output shows up in the
    // comparison. Names are sorted for a stable compare.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir dir;
};

// Three rows. The second quotes a field that holds a comma and leaves the phone empty. The third
// doubles quotes inside a quoted field, which read back as single quotes in 地址：中山路"东"段.
const std::string kThreeShops = "ad,address,phone\n"
                                "开业大酬宾,人民路88号,13912345678\n"
                                "\"新品上市, 全场八折\",解放路1号,\n"
                                "周年庆,\"中山路\"\"东\"\"段\",02087654321\n";

} // namespace

TEST_F(BatchToolTest, EveryRowBecomesAPdfPageWithItsTexts)
{
    const QString csv = write(kThreeShops);
    // The second row has no phone: printed as it is when asked.
    const ToolRun made = tool({"sticker", "--csv", csv, "--allow-blank", "-o", file("sheets.pdf")});
    ASSERT_EQ(made.status, 0) << made.err;
    const QString pdf = file("sheets.pdf");
    EXPECT_EQ(docs::pdfInfo(pdf, "Pages"), "3");
    // 842 by 595 points is A4 turned to landscape.
    EXPECT_EQ(docs::pdfInfo(pdf, "Page size"), "842 x 595 pts (A4)");

    struct Page {
        std::vector<std::string> lines;
        std::size_t strips;  // the phone number printed on each strip
        std::string phone;
    };
    const Page pages[] = {
        {{"开业大酬宾", "地址：人民路88号", "联系电话：13912345678"}, 28, "13912345678"},
        // An empty phone still gives a sheet: its texts, blank strips.
        {{"新品上市, 全场八折", "地址：解放路1号", "联系电话："}, 0, "13912345678"},
        {{"周年庆", "地址：中山路\"东\"段", "联系电话：02087654321"}, 28, "02087654321"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string text = docs::pdfText(pdf, i + 1);
        for (const std::string& line : pages[i].lines)
            EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        // The phone followed by a newline ends the contact line once and then appears once per
        // strip, so 28 strips give 29 hits. The blank row checks the first row's number against 0
        // strips, showing that nothing carried over.
        EXPECT_EQ(occurrences(text, pages[i].phone + "\n") - (pages[i].strips ? 1 : 0), pages[i].strips) << text;
    }
}

TEST_F(BatchToolTest, GbkRowsIntoAPreparedFile)
{
    // The header differs in case and adds a column, note, and is still accepted. The first row's
    // ad is GBK bytes, not UTF-8.
    const QString csv = write("AD,Address,Phone,note\n" + kGrandOpeningGbk + ",x,1,a\nsecond,y,2,b\n");
    const ToolRun made = tool({"sticker", "--csv", csv, "-o", file("sheets.ksp")});
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolRun dump = tool({"dump", file("sheets.ksp")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    // rfind at position 0 returns 0 only when the dump starts with this line.
    EXPECT_EQ(dump.out.rfind("prepared version=62 pages=2 compressed=1 title=\"Tearvello\"\n", 0), 0u) << dump.out;
    EXPECT_EQ(occurrences(dump.out, "  text \"开业大酬宾\"\n"), 1u);
    EXPECT_EQ(occurrences(dump.out, "  text \"second\"\n"), 1u);
    // "联系电话：2" comes from the second row's phone, 2.
    EXPECT_EQ(occurrences(dump.out, "  text \"联系电话：2\"\n"), 1u);
    // The written file previews and exports like any prepared file.
    const ToolRun pdf = tool({"render", file("sheets.ksp"), "-o", file("again.pdf")});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    // Two rows gave two pages, and rendering the prepared file again keeps them.
    EXPECT_EQ(docs::pdfInfo(file("again.pdf"), "Pages"), "2");
}

TEST_F(BatchToolTest, RefusedCsvNamesTheLineAndLeavesTheOutputAsItWas)
{
    struct Case {
        const char* name;
        std::string csv;
        const char* output;
        const char* message;
    };
    // The binary case builds its string with an explicit length of 6 because it holds zero bytes,
    // where a plain literal conversion would stop.
    const Case cases[] = {
        {"a column missing", "ad,address\n开业,人民路\n", "out.pdf", "line 1: the header must name the columns"},
        {"a column twice", "ad,address,phone,AD\na,b,1,c\n", "out.pdf", "line 1: the column \"ad\" appears twice"},
        {"no header", "", "out.pdf", "the file is empty"},
        {"header only", "ad,address,phone\n", "out.ksp", "no rows below the header"},
        {"quote left open", "ad,address,phone\na,b,1\n\"open,b,2\nc,d,3\n", "out.pdf",
         "line 3: a quoted field is not closed"},
        {"quote left open, prepared file", "ad,address,phone\na,b,1\n\"open,b,2\n", "out.ksp",
         "line 3: a quoted field is not closed"},
        {"text after a closing quote", "ad,address,phone\na,\"b\"x,1\n", "out.pdf", "line 2: text after the closing"},
        {"row of another width", "ad,address,phone\na,b,1\nc,d\n", "out.pdf", "line 3: 2 fields"},
        {"bytes that are not UTF-8", "ad,address,phone\n开业,人民路,1\nok,\xE5\x9C,2\n", "out.ksp",
         "line 3, field 2: bytes that are not UTF-8"},
        {"bytes that are not GB 18030", "ad,address,phone\n" + kGrandOpeningGbk + ",x,1\nok,\x81\x20,2\n", "out.pdf",
         "line 3, field 2: bytes that are not GB 18030 text"},
        {"an unpaired surrogate", "ad,address,phone\nsale \xED\xA0\xBD,x,1\n", "out.pdf",
         "line 2, field 1: the unpaired surrogate U+D83D is no character"},
        {"binary file", std::string("PK\x03\x04\0\0", 6), "out.pdf", "not a text file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so the listing at the end sees only this case's files.
        QTemporaryDir caseDir;
        const QString csv = caseDir.filePath("shops.csv");
        const QString output = caseDir.filePath(c.output);
        // The output is filled with "older file" beforehand so the test can see that the refusal
        // left it untouched.
        for (const auto& [path, bytes] : {std::pair(csv, c.csv), std::pair(output, std::string("older file"))}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes.data(), qint64(bytes.size()));
        }
        const ToolRun run = tool({"sticker", "--csv", csv, "-o", output});
        // Status 1 is a refusal of the data. The message must name both the problem and the CSV
        // file.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("shops.csv"), std::string::npos) << run.err;
        QFile older(output);
        ASSERT_TRUE(older.open(QIODevice::ReadOnly));
        EXPECT_EQ(older.readAll(), "older file");
        // Exactly the output and the CSV remain, so no temporary file was left behind.
        EXPECT_EQ(QDir(caseDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QString::fromUtf8(c.output), "shops.csv"}));
    }
}

TEST_F(BatchToolTest, UnwritableOutputMissingCsvAndWrongArguments)
{
    const QString csv = write(kThreeShops);
    // Both a PDF and a prepared output into a folder that does not exist.
    for (const char* name : {"no/such/folder/out.pdf", "no/such/folder/out.ksp"}) {
        const ToolRun run = tool({"sticker", "--csv", csv, "-o", file(name)});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
    }
    const ToolRun missing = tool({"sticker", "--csv", file("none.csv"), "-o", file("out.pdf")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.csv"), std::string::npos) << missing.err;

    // Each of these is a usage error with status 2 that mentions --csv: a PNG output, --ad given
    // together with --csv, and no -o at all.
    for (const QStringList& arguments :
         {QStringList{"sticker", "--csv", csv, "-o", file("out.png")},
          QStringList{"sticker", "--csv", csv, "--ad", "x", "-o", file("out.pdf")},
          QStringList{"sticker", "--csv", csv}}) {
        const ToolRun run = tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(run.err.find("--csv"), std::string::npos) << run.err;
    }
    // No run in this test left any file beside the CSV.
    EXPECT_EQ(entries(), QStringList{"shops.csv"});
}
