// Characters beyond GBK through the tool's whole path: a stored template whose
// text holds them, data from CSV files (UTF-8 and GB 18030) and a SQLite text
// column, the prepared-report file loaded again, the PDF's text and print.
#include "list_template.h"
#include "tool_support.h"

#include "print/pdf_tools.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "streams/stream.h"
#include "support/document_readers.h"
#include "support/gui_app.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <fstream>

namespace {

// The template's own text: CJK extension B, emoji, accented Latin, the euro.
const char* const kCaption = "店名：𠮷野家😀 Crème €";
// The data's: extension B and later, an emoji, Hangul, accents, the euro.
const char* const kCustomers[] = {"𠮷田 𪚥", "Æble €5 😀", "서울 Café"};

class ToolCharactersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // One line per row of Orders: the caption, then the customer.
    QString writeTemplate()
    {
        ListTemplate list;
        list.band(ksbtMasterData, "M", 0, 10000, "Orders");
        list.memo(platform::utf8ToGbk(std::string(kCaption) + " [Orders.customer]"), 0, 0, 180000, 8000);
        return list.save(file("list.ksf"));
    }

    QString writeCsv(const char* name, bool gb18030)
    {
        std::string text = "customer\n";
        for (const char* customer : kCustomers)
            text += (gb18030 ? platform::utf8ToGbk(customer) : std::string(customer)) + "\n";
        const QString path = file(name);
        std::ofstream(path.toStdString(), std::ios::binary) << text;
        return path;
    }

    QString writeDatabase()
    {
        const QString path = file("shop.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "characters-writer");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("CREATE TABLE orders (id INTEGER, customer TEXT)"));
            int id = 0;
            for (const char* customer : kCustomers) {
                q.prepare("INSERT INTO orders VALUES (?, ?)");
                q.addBindValue(++id);
                q.addBindValue(QString::fromUtf8(customer));
                EXPECT_TRUE(q.exec());
            }
        }
        QSqlDatabase::removeDatabase("characters-writer");
        return path;
    }

    static void expectEveryText(const std::string& text)
    {
        for (const char* customer : kCustomers)
            EXPECT_NE(text.find(std::string(kCaption) + " " + customer), std::string::npos) << customer << " in\n"
                                                                                             << text;
    }
};

} // namespace

TEST_F(ToolCharactersTest, TemplateAndDataReachThePreparedFileAndThePdfText)
{
    const QString templ = writeTemplate();
    const QString sources[] = {
        "Orders=" + writeCsv("utf8.csv", false),
        "Orders=" + writeCsv("gb.csv", true) + "?encoding=gb18030",
        "Orders=" + writeCsv("detected.csv", true),
        "Orders=sqlite:" + writeDatabase() + "?query=SELECT customer FROM orders ORDER BY id",
    };
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        QFile::remove(file("out.ksp"));
        QFile::remove(file("out.pdf"));
        const ToolRun run = tool({"render", templ, "--data", source, "-o", file("out.ksp")});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        // The prepared-report file is read back by the tool itself.
        const ToolRun dump = tool({"dump", file("out.ksp")});
        ASSERT_EQ(dump.status, 0) << dump.err;
        expectEveryText(dump.out);
        ASSERT_EQ(tool({"render", file("out.ksp"), "-o", file("out.pdf")}).status, 0);
        expectEveryText(docs::pdfText(file("out.pdf")));
        for (const docs::PdfFont& font : docs::pdfFonts(file("out.pdf")))
            EXPECT_TRUE(font.embedded && font.unicode) << font.name;
    }
}

// The print path writes its own PDF documents: the queue's file holds the text.
TEST_F(ToolCharactersTest, PrintedPagesCarryTheText)
{
    if (!std::getenv("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set (./test.sh starts the test print server)";
    const ToolRun printed = tool(
        {"print", writeTemplate(), "--data", "Orders=" + writeCsv("utf8.csv", false), "--printer", "tk-pdf"},
        file("config"));
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::string pdf =
        TK_SOURCE_DIR "/build/cups/pdf/tk-pdf/job-" + std::to_string(std::atoi(printed.out.c_str())) + ".pdf";
    for (int i = 0; i < 200 && !QFile::exists(QString::fromStdString(pdf)); ++i)
        QThread::msleep(50);
    const std::vector<std::string> text = printtest::pdfPageTexts(pdf);
    ASSERT_EQ(text.size(), 1u);
    expectEveryText(text[0]);
}
