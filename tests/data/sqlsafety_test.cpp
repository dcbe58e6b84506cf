// SQL sources as untrusted input: one SELECT only, nothing written or created
// beside the database, masters that cannot loop, table names that stay names,
// passwords that stay out of messages.
#include "data/sqlconnection.h"
#include "data/sqlquery.h"
#include "data/sqlstatement.h"

#include "support/fuzz_run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using data::DataSetError;
using data::SqlQuery;

namespace {

void execute(const QString& path, const std::vector<const char*>& statements, const char* connection = "writer")
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* statement : statements)
            EXPECT_TRUE(q.exec(QString::fromUtf8(statement))) << statement;
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QStringList filesIn(const QTemporaryDir& dir) { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

class SqlSafetyTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("shop.db");
    void SetUp() override
    {
        execute(path, {"CREATE TABLE orders (id INTEGER, customer TEXT)", "INSERT INTO orders VALUES (1, 'Li')"});
    }
    // The error of opening the query, empty when it opened.
    std::string openError(const std::string& sql)
    {
        SqlQuery q;
        q.setName("Orders");
        q.Database = "sqlite:" + path.toStdString();
        q.SQL = sql;
        try {
            q.open();
        } catch (const DataSetError& e) {
            return e.what();
        }
        return {};
    }
};

} // namespace

TEST(SqlStatement, OneSelectIsAcceptedAndEverythingElseSaysWhy)
{
    struct Case {
        const char* sql;
        const char* refusal;  // a part of the reason; empty: accepted
    };
    const Case cases[] = {
        {"SELECT * FROM t", ""},
        {"  select a, 'x;y', \"c;d\" FROM t -- trailing; comment", ""},
        {"SELECT 1;  ", ""},
        {"/* lead */ SELECT 1 /* tail */", ""},
        {"WITH a AS (SELECT 1 AS x), b(y) AS (SELECT x FROM a) SELECT * FROM b", ""},
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) SELECT i FROM n", ""},
        {"SELECT replace(name, 'a', 'b') FROM t", ""},
        {"VACUUM INTO '/tmp/x.db'", "starts with VACUUM"},
        {"ATTACH 'y.db' AS y", "starts with ATTACH"},
        {"PRAGMA journal_mode = DELETE", "starts with PRAGMA"},
        {"DELETE FROM t", "starts with DELETE"},
        {"SELECT 1; VACUUM INTO 'x.db'", "more than one statement"},
        {"SELECT 1; -- a\nDELETE FROM t", "more than one statement"},
        {"WITH a AS (SELECT 1) DELETE FROM t", "DELETE"},
        {"WITH a AS (DELETE FROM t RETURNING *) SELECT * FROM a", "DELETE"},
        {"SELECT * INTO copy FROM t", "INTO"},
        {"SELECT * FROM t INTO OUTFILE '/tmp/x'", "INTO"},
        {"(SELECT 1)", "\"(\""},
        {"SELECT 'open", "not closed"},
        {"SELECT \"open", "not closed"},
        {"SELECT 1 /* open", "not closed"},
        {"SELECT 1 /* a /* b */ ; DELETE FROM t; */", "comment inside a comment"},
        {"SELECT 1 /*! ; DELETE FROM t */", "MySQL"},
        {"SELECT 1 # '\n; DELETE FROM t; -- '", "#"},
        {"SELECT 'a\\''; DELETE FROM t; -- '", "backslash"},
        {"", "no statement"},
        {" -- only a comment", "no statement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string reason = data::refusedStatement(c.sql);
        if (*c.refusal == '\0')
            EXPECT_EQ(reason, "");
        else
            EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
    }
}

TEST(SqlStatement, TableNamesAreQuotedAsNames)
{
    EXPECT_EQ(data::selectAllFrom("QSQLITE", "orders"), "SELECT * FROM \"orders\"");
    EXPECT_EQ(data::selectAllFrom("QPSQL", "sales.orders"), "SELECT * FROM \"sales\".\"orders\"");
    EXPECT_EQ(data::selectAllFrom("QMYSQL", "a`b"), "SELECT * FROM `a``b`");
    EXPECT_EQ(data::selectAllFrom("QSQLITE", "t\"; DROP TABLE t; --"), "SELECT * FROM \"t\"\"; DROP TABLE t; --\"");
    EXPECT_EQ(data::refusedStatement(data::selectAllFrom("QSQLITE", "x'; VACUUM INTO 'y")), "");
}

TEST_F(SqlSafetyTest, StatementsThatWriteAreRefusedAndCreateNoFile)
{
    const QStringList before = filesIn(dir);
    const std::string target = dir.filePath("copy.db").toStdString();
    const std::string writes[] = {
        "VACUUM INTO '" + target + "'",
        "ATTACH '" + target + "' AS copy",
        "SELECT 1; VACUUM INTO '" + target + "'",
        "WITH a AS (SELECT 1) INSERT INTO orders VALUES (2, 'x')",
        "PRAGMA user_version = 7",
        "CREATE TABLE t (a)",
    };
    for (const std::string& sql : writes) {
        SCOPED_TRACE(sql);
        const std::string error = openError(sql);
        EXPECT_NE(error.find("one SELECT"), std::string::npos) << error;
        EXPECT_NE(error.find("Orders"), std::string::npos) << error;
    }
    EXPECT_EQ(filesIn(dir), before);
    EXPECT_EQ(openError("SELECT * FROM orders"), "");
}

// Behind the text check, the database itself is read-only (VACUUM INTO,
// which makes its file even then, is left to the text check).
TEST_F(SqlSafetyTest, TheConnectionItselfRefusesChanges)
{
    data::SqlConnection connection("sqlite:" + path.toStdString());
    QSqlQuery q(QSqlDatabase::database(QString::fromStdString(connection.connectionName()), false));
    EXPECT_FALSE(q.exec("INSERT INTO orders VALUES (2, 'x')"));
    EXPECT_FALSE(q.exec("CREATE TABLE t (a)"));
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM orders"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(SqlSafetyTest, ReadingAWriteAheadLogDatabaseLeavesNoFilesBesideIt)
{
    const QString wal = dir.filePath("wal.db");
    execute(wal, {"PRAGMA journal_mode = WAL", "CREATE TABLE t (a)", "INSERT INTO t VALUES (41), (1)"});
    const QStringList before = filesIn(dir);
    ASSERT_FALSE(before.contains("wal.db-wal"));
    {
        SqlQuery q;
        q.Database = wal.toStdString();
        q.SQL = "SELECT SUM(a) FROM t";
        q.open();
        EXPECT_EQ(q.value(0).toInteger(), 42);
        EXPECT_EQ(filesIn(dir), before) << "while reading";
    }
    EXPECT_EQ(filesIn(dir), before);

    // A log still held by a writer is read with it: its rows are not in the file yet.
    QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "holder");
    writer.setDatabaseName(wal);
    ASSERT_TRUE(writer.open());
    QSqlQuery(writer).exec("PRAGMA wal_autocheckpoint = 0");
    ASSERT_TRUE(QSqlQuery(writer).exec("INSERT INTO t VALUES (100)"));
    {
        SqlQuery q;
        q.Database = wal.toStdString();
        q.SQL = "SELECT SUM(a) FROM t";
        q.open();
        EXPECT_EQ(q.value(0).toInteger(), 142);
    }
    writer.close();
    writer = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
}

TEST_F(SqlSafetyTest, MastersCannotFormALoopOrAnEndlessChain)
{
    SqlQuery a, b, c;
    a.setName("A");
    b.setName("B");
    c.setName("C");
    for (SqlQuery* q : {&a, &b, &c}) {
        q->Database = path.toStdString();
        q->SQL = "SELECT id FROM orders WHERE id = :id";
    }
    b.SetMasterSource(&a);
    c.SetMasterSource(&b);
    try {
        a.SetMasterSource(&c);
        ADD_FAILURE() << "a loop was accepted";
    } catch (const DataSetError& e) {
        EXPECT_NE(std::string(e.what()).find("loop"), std::string::npos) << e.what();
    }
    EXPECT_EQ(a.MasterSource(), nullptr);
    EXPECT_THROW(a.SetMasterSource(&a), DataSetError);

    // A chain linked top first is only seen whole when it opens.
    std::vector<std::unique_ptr<SqlQuery>> chain;
    for (int i = 0; i < SqlQuery::kMaxMasterChain * 3; ++i) {
        chain.push_back(std::make_unique<SqlQuery>());
        chain.back()->Database = path.toStdString();
        chain.back()->SQL = "SELECT id FROM orders WHERE id = :id";
    }
    chain.front()->SQL = "SELECT id FROM orders";
    for (std::size_t i = chain.size() - 1; i > 0; --i)
        if (i % 2 == 0)
            chain[i]->SetMasterSource(chain[i - 1].get());
    for (std::size_t i = chain.size() - 1; i > 0; --i)
        if (i % 2 == 1)
            chain[i]->SetMasterSource(chain[i - 1].get());
    try {
        chain.back()->open();
        ADD_FAILURE() << "a chain of " << chain.size() << " opened";
    } catch (const DataSetError& e) {
        EXPECT_NE(std::string(e.what()).find("masters in a chain"), std::string::npos) << e.what();
    }
}

TEST(SqlMessages, PasswordsOfEveryFormStayOutOfMessages)
{
    const char* texts[] = {
        "postgresql://ann:s3cret@localhost:1/db",
        "odbc:DSN=shop;UID=ann;PWD=s3cret",
        "odbc:Driver={X};Server=h;Uid=ann;Password={s3;cret};Port=1",
        "ODBC:pwd = s3cret",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const data::SqlConnectionInfo info = data::parseConnectionText(text);
        EXPECT_EQ(info.display.find("s3"), std::string::npos) << info.display;
        EXPECT_NE(info.display.find("***"), std::string::npos) << info.display;
        SqlQuery q;
        q.Database = text;
        q.SQL = "SELECT 1";
        try {
            q.open();
            ADD_FAILURE() << "opened";
        } catch (const DataSetError& e) {
            EXPECT_EQ(std::string(e.what()).find("s3"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(data::parseConnectionText("odbc:DSN=a;UID=b").display, "odbc:DSN=a;UID=b");
}

// Query texts made of pieces that open and close quotes and comments, end
// statements and name statements that write: whatever the check accepts runs
// against the database and leaves its folder and its file unchanged.
TEST_F(SqlSafetyTest, FuzzedQueriesNeverChangeTheDatabaseOrMakeFiles)
{
    const std::string copy = dir.filePath("copy.db").toStdString();
    const std::vector<std::string> pieces = {
        "SELECT", "WITH", "a AS (SELECT 1)", "*", "FROM orders", "1", ",", ";", "'", "\"", "`", "--", "\n",
        "/*", "*/", "/*!", "#", "\\", "(", ")", "VACUUM INTO '" + copy + "'", "ATTACH '" + copy + "' AS c",
        "INSERT INTO orders VALUES (9, 'x')", "DELETE FROM orders", "PRAGMA query_only = 0", "INTO", "x",
        "WHERE id = 1", "UNION SELECT 2", "CREATE TABLE t (a)", "DROP TABLE orders", "'';", "\"\"", "$$"};
    auto fingerprint = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QStringList files = filesIn(dir);
    const QByteArray database = fingerprint();
    FuzzRun run("sql", 300, 20261213);
    int accepted = 0;
    while (run.next()) {
        std::string sql;
        for (std::size_t n = 1 + run.pick(8); n > 0; --n)
            sql += pieces[run.pick(pieces.size())] + (run.pick(3) ? " " : "");
        run.keep(sql);
        const std::string reason = data::refusedStatement(sql);
        const std::string error = openError(sql);
        if (reason.empty())
            ++accepted;
        else if (error.find("one SELECT") == std::string::npos)
            run.finding("refused as \"" + reason + "\" but opened: " + sql);
        if (filesIn(dir) != files || fingerprint() != database) {
            run.finding("changed the folder or the database: " + sql);
            break;
        }
    }
    EXPECT_EQ(run.findings(), 0);
    EXPECT_GT(accepted, 0);
}
