// "tabellomatics render --data": a list template prepared over a CSV file and
// over a SQLite query, a master/detail pair, and the errors of data that is
// missing or broken.
#include "list_template.h"
#include "tool_support.h"

#include "print/pdf_tools.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "streams/stream.h"
#include "support/gui_app.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The GUI application and the engine are set up once per suite. Each test gets its own temporary
// folder.
class ToolDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Rows of Orders with their Items below, and a footer with the sum of the items.
    QString writeTemplate(bool withDetail, std::vector<std::string> script = {})
    {
        // Bands stack as M at 0, D at 10000 and F at 20000, each 10000 high, and each memo sits at
        // its band's top.
        ListTemplate list;
        list.band(ksbtMasterData, "M", 0, 10000, "Orders");
        list.memo("[Orders.customer]", 0, 0, 100000, 8000);
        if (withDetail) {
            // D names M as its master, so its rows come under each Orders row.
            list.band(ksbtDetailData, "D", 10000, 10000, "Items").SetMasterBandName("M");
            list.memo("- [Items.name]", 0, 10000, 100000, 8000);
        }
        // The footer is tied to data band M.
        list.band(ksbtFooter, "F", 20000, 10000).SetDataBandName("M");
        // The detail version counts D's rows. The plain one sums amount: 2.5 + 10 = 12.5.
        list.memo(withDetail ? "Items [COUNT(D)]" : "Sum [SUM([Orders.amount])]", 0, 20000, 100000, 8000);
        // The script is empty unless a test passes one, and it is moved into the report.
        list.report().Script = std::move(script);
        // Every call overwrites list.ksf and returns its path.
        return list.save(file("list.ksf"));
    }
    QString writeDatabase()
    {
        const QString path = file("shop.db");
        {
            // A named connection keeps this apart from the default one. The braces end db and q
            // before removeDatabase, which Qt expects of a connection it removes.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tool-test-writer");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // Orders holds Li with 2.5 and Wang with 10. Items gives pen and ink to order 1 and
            // pad to order 2.
            for (const char* s : {"CREATE TABLE orders (id INTEGER, customer TEXT, amount REAL)",
                                  "INSERT INTO orders VALUES (1, 'Li', 2.5), (2, 'Wang', 10)",
                                  "CREATE TABLE items (order_id INTEGER, name TEXT)",
                                  "INSERT INTO items VALUES (1, 'pen'), (1, 'ink'), (2, 'pad')"})
                EXPECT_TRUE(q.exec(s)) << s;
        }
        QSqlDatabase::removeDatabase("tool-test-writer");
        return path;
    }
    std::string dumpOf(const QString& prepared)
    {
        // A failed dump is recorded, and its output is still returned so the caller's messages
        // show it.
        const ToolRun dump = tool({"dump", prepared});
        EXPECT_EQ(dump.status, 0) << dump.err;
        return dump.out;
    }
};

} // namespace

TEST_F(ToolDataTest, ListReportFromACsvFileAndFromASqliteQuery)
{
    const QString csv = file("orders.csv");
    // The CSV has an id column the template never uses, and the query selects only customer and
    // amount. Both sources must give the same three texts.
    std::ofstream(csv.toStdString()) << "id,customer,amount\n1,Li,2.5\n2,Wang,10\n";
    const QString db = writeDatabase();
    const QString sources[] = {"Orders=" + csv,
                               "Orders=sqlite:" + db + "?query=SELECT customer, amount FROM orders ORDER BY id"};
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const ToolRun run = tool({"render", writeTemplate(false), "--data", source, "-o", file("out.ksp")});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::string dump = dumpOf(file("out.ksp"));
        EXPECT_EQ(occurrences(dump, "  text \"Li\"\n"), 1u) << dump;
        EXPECT_EQ(occurrences(dump, "  text \"Wang\"\n"), 1u);
        EXPECT_EQ(occurrences(dump, "  text \"Sum 12.5\"\n"), 1u);
    }
}

// A template over a CSV file is prepared by the tool itself, without the
// window, printing and SQL libraries, into the same file as the full tool
// makes. One whose script opens a form continues in the full tool, and what
// the first attempt printed is not printed twice.
TEST_F(ToolDataTest, TemplatesAreTriedWithoutTheWindowLibraries)
{
    const QString csv = file("orders.csv");
    std::ofstream(csv.toStdString()) << "id,customer,amount\n1,Li,2.5\n2,Wang,10\n";
    testrun::ProcessOptions traced;
    // LD_DEBUG=files makes the glibc dynamic loader print each library it loads to stderr. If a
    // library's name is absent from err, that library was never loaded.
    traced.environment.push_back({"LD_DEBUG", "files"});
    const QStringList plain{"render", writeTemplate(false), "--data", "Orders=" + csv, "-o", file("lean.pdf")};
    const ToolRun lean = testrun::runTool(plain, traced);
    ASSERT_EQ(lean.status, 0) << lean.err;
    EXPECT_EQ(lean.err.find("libQt6Widgets"), std::string::npos) << "a plain template loaded the window library";
    QStringList again = plain;
    again.last() = file("full.pdf");
    // The same arguments but another output name, run through the full binary, and the two files
    // are compared byte for byte.
    const ToolRun full = testrun::runProcess(QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics-full"), again);
    ASSERT_EQ(full.status, 0) << full.err;
    QFile a(file("lean.pdf")), b(file("full.pdf"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll()) << "the two programs wrote different files";

    // The script shows a message, creates a form, shows the form's caption and frees the form.
    const std::vector<std::string> withForm{"unit Report;",
                                            "procedure Main;",
                                            "var F: TForm;",
                                            "begin",
                                            "  ShowMessage('before the form');",
                                            "  F := TForm.Create(nil);",
                                            "  F.Caption := 'form made';",
                                            "  ShowMessage(F.Caption);",
                                            "  F.Free;",
                                            "end;",
                                            "end."};
    const ToolRun form = testrun::runTool(
        {"render", writeTemplate(false, withForm), "--data", "Orders=" + csv, "-o", file("form.pdf")}, traced);
    ASSERT_EQ(form.status, 0) << form.out << form.err;
    // A form needs the window library, so this time it must appear in the loader log.
    EXPECT_NE(form.err.find("libQt6Widgets"), std::string::npos) << "prepared without the form's library?";
    // Each message appears exactly once, so what the lean attempt printed before the full tool
    // took over is not printed again.
    EXPECT_EQ(occurrences(form.out + form.err, "form made"), 1u) << form.out;
    EXPECT_EQ(occurrences(form.out + form.err, "before the form"), 1u) << form.out;
    EXPECT_TRUE(QFile::exists(file("form.pdf")));
}

TEST_F(ToolDataTest, DetailQueryTakesItsParameterFromTheMaster)
{
    const QString db = writeDatabase();
    // Orders comes from a table, Items from a query with master=Orders. The query's :id is taken
    // from the current Orders row's id column.
    const ToolRun run =
        tool({"render", writeTemplate(true), "--data", "Orders=sqlite:" + db + "?table=orders", "--data",
              "Items=sqlite:" + db + "?master=Orders&query=SELECT name FROM items WHERE order_id = :id ORDER BY name",
              "-o", file("out.ksp")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string dump = dumpOf(file("out.ksp"));
    const std::size_t li = dump.find("\"Li\""), ink = dump.find("\"- ink\""), pen = dump.find("\"- pen\""),
                      wang = dump.find("\"Wang\""), pad = dump.find("\"- pad\""), total = dump.find("\"Items 3\"");
    ASSERT_NE(total, std::string::npos) << dump;
    // ink comes before pen because of ORDER BY name. "Items 3" counts all three detail rows and
    // comes after both masters.
    EXPECT_TRUE(li < ink && ink < pen && pen < wang && wang < pad && pad < total) << dump;
}

TEST_F(ToolDataTest, MissingOrBrokenDataIsAClearError)
{
    const QString csv = file("orders.csv");
    // This CSV has no id column. It is the readable file the other cases can rely on.
    std::ofstream(csv.toStdString()) << "customer,amount\nLi,1\n";
    const QString cut = file("cut.csv"), surrogate = file("surrogate.csv");
    // Going by the case names below, cut.csv's third line ends inside a GB 18030 character, and
    // surrogate.csv's amount is an encoded surrogate.
    std::ofstream(cut.toStdString()) << "customer,amount\nLi,1\n\xC0\xEE\xB5,2\n";
    std::ofstream(surrogate.toStdString()) << "customer,amount\nLi,\xED\xA0\x80\n";
    const QString db = writeDatabase();
    struct Case {
        const char* name;
        QStringList data;
        int status;
        const char* message;
    };
    // Only the argument that is not NAME=SOURCE gives status 2. Every other case gives status 1,
    // with a message that names the source, the band or the query.
    const Case cases[] = {
        {"not supplied", {}, 1, "Orders (band M)"},
        {"missing file", {"--data", "Orders=" + file("none.csv")}, 1, "none.csv"},
        {"bad query", {"--data", "Orders=sqlite:" + db + "?query=SELECT nothing FROM orders"}, 1, "SELECT nothing"},
        {"no query", {"--data", "Orders=sqlite:" + db}, 1, "?query="},
        {"unknown kind", {"--data", "Orders=" + file("orders.xls")}, 1, "neither"},
        {"not NAME=SOURCE", {"--data", "Orders"}, 2, "usage"},
        {"a query that writes", {"--data", "Orders=sqlite:" + db + "?query=VACUUM INTO '" + file("copy.db") + "'"}, 1,
         "one SELECT"},
        {"a table name is only a name", {"--data", "Orders=sqlite:" + db + "?table=orders\" WHERE 0 --"}, 1,
         "no such table: orders\" WHERE 0 --"},
        {"a cut GB 18030 character", {"--data", "Orders=" + cut + "?encoding=gb18030"}, 1,
         "line 3, field 1: bytes that are not GB 18030 text"},
        {"an encoded surrogate", {"--data", "Orders=" + surrogate}, 1,
         "line 2, field 2: the unpaired surrogate U+D800 is no character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The template is rewritten for each case, and the case's data arguments are inserted
        // before the output o.ksp.
        const ToolRun run = tool(QStringList{"render", writeTemplate(false)} + c.data + QStringList{"-o", file("o.ksp")});
        EXPECT_EQ(run.status, c.status);
        const std::string printed = run.out + run.err;
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        // Lines holding the message are counted and must number exactly one, so an error printed
        // twice is caught.
        int lines = 0;
        std::istringstream in(printed);
        for (std::string line; std::getline(in, line);)
            lines += line.find(c.message) != std::string::npos;
        EXPECT_EQ(lines, 1) << "printed once: " << printed;
    }
    // The VACUUM INTO query must be refused before it runs, so copy.db must never be created.
    EXPECT_FALSE(QFile::exists(file("copy.db")));
}

// print takes the data as render does: the pages on paper are the ones render
// prepares, and a template missing its data prints nothing.
TEST_F(ToolDataTest, PrintBindsTheDataAsRenderDoes)
{
    // Skipped unless CUPS_SERVER names the print server.
    if (!std::getenv("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set (./test.sh starts the test print server)";
    const QString csv = file("orders.csv");
    std::ofstream(csv.toStdString()) << "id,customer,amount\n1,Li,2.5\n2,Wang,10\n";
    const ToolRun printed =
        tool({"print", writeTemplate(false), "--data", "Orders=" + csv, "--printer", "tk-pdf"}, file("config"));
    ASSERT_EQ(printed.status, 0) << printed.err;
    // stdout starts with the job id, and atoi reads that leading number to build the queue's file
    // name.
    const std::string pdf =
        TK_SOURCE_DIR "/build/cups/pdf/tk-pdf/job-" + std::to_string(std::atoi(printed.out.c_str())) + ".pdf";
    // Waits up to 200 × 50 ms, that is 10 s, for the queue to write the job's PDF.
    for (int i = 0; i < 200 && !QFile::exists(QString::fromStdString(pdf)); ++i)
        QThread::msleep(50);
    const std::vector<std::string> text = printtest::pdfPageTexts(pdf);
    ASSERT_EQ(text.size(), 1u);
    for (const char* shown : {"Li", "Wang", "Sum 12.5"})
        EXPECT_NE(text[0].find(shown), std::string::npos) << shown << " in " << text[0];

    // Without --data the template is refused, naming the dataset and its band, and nothing is
    // printed on stdout.
    const ToolRun missing = tool({"print", writeTemplate(false), "--printer", "tk-pdf"}, file("config"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Orders (band M)"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "") << "no job id";
    const QString prepared = file("out.ksp");
    ASSERT_EQ(tool({"render", writeTemplate(false), "--data", "Orders=" + csv, "-o", prepared}).status, 0);
    // A prepared report already has its data, so adding --data to it is refused.
    const ToolRun extra = tool({"print", prepared, "--data", "Orders=" + csv, "--printer", "tk-pdf"}, file("config"));
    EXPECT_EQ(extra.status, 1);
    EXPECT_NE(extra.err.find("a prepared report has its data"), std::string::npos) << extra.err;
    EXPECT_EQ(extra.out, "") << "no job id";
}
