// SQL data: connection texts, typed values from SQLite, detail queries that
// follow their master, and the clear errors of databases and queries that fail.
#include "data/sqlconnection.h"
#include "data/sqlquery.h"
#include "platform/gbk.h"
#include "values/variant_date.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using data::DataSetError;
using data::SqlQuery;
using values::Variant;

namespace {

// A SQLite file made through a connection of its own.
std::string makeDatabase(const QTemporaryDir& dir, const std::vector<const char*>& statements)
{
    const QString path = dir.filePath("shop.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-writer");
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* statement : statements)
            EXPECT_TRUE(q.exec(QString::fromUtf8(statement))) << statement;
        db.close();
    }
    QSqlDatabase::removeDatabase("test-writer");
    return path.toStdString();
}

class SqlTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string database = makeDatabase(
        dir, {"CREATE TABLE orders (id INTEGER, customer TEXT, day DATE, total REAL)",
              "INSERT INTO orders VALUES (1, 'Li', '2024-03-01', 12.5), (2, 'Wang', '2024-03-02', NULL)",
              "CREATE TABLE items (order_id INTEGER, name TEXT, qty INTEGER)",
              "INSERT INTO items VALUES (1, 'pen', 2), (1, 'ink', 1), (2, 'pad', 5)"});
};

} // namespace

TEST(SqlConnectionText, FormsAndTheirParts)
{
    auto pg = data::parseConnectionText("postgresql://ann:secret@db.example:5433/sales");
    EXPECT_EQ(pg.driver, "QPSQL");
    EXPECT_EQ(pg.user, "ann");
    EXPECT_EQ(pg.password, "secret");
    EXPECT_EQ(pg.host, "db.example");
    EXPECT_EQ(pg.port, 5433);
    EXPECT_EQ(pg.database, "sales");
    EXPECT_EQ(pg.display.find("secret"), std::string::npos) << "messages never show the password";
    EXPECT_EQ(data::parseConnectionText("mariadb://h/db").driver, "QMYSQL");
    EXPECT_EQ(data::parseConnectionText("odbc:DSN=x").database, "DSN=x");
    EXPECT_EQ(data::parseConnectionText("sqlite:a.db").database, "a.db");
    EXPECT_EQ(data::parseConnectionText("/tmp/a.db").driver, "QSQLITE");
    EXPECT_THROW(data::parseConnectionText("oracle://h/db"), data::SqlError);
    EXPECT_THROW(data::parseConnectionText("mysql://h:99999/db"), data::SqlError);
    EXPECT_THROW(data::parseConnectionText("sqlite:"), data::SqlError);
}

TEST(SqlParameters, NamesOutsideQuotesAndCasts)
{
    EXPECT_EQ(SqlQuery::parameterNames("SELECT * FROM t WHERE a = :id AND b = ':no' AND c = x::int AND d=:Other"),
              (std::vector<std::string>{"id", "Other"}));
}

TEST_F(SqlTest, RowsComeTypedAndNullStaysNull)
{
    SqlQuery q;
    q.Database = "sqlite:" + database;
    q.SQL = "SELECT id, customer, day, total FROM orders ORDER BY id";
    q.open();
    ASSERT_EQ(q.fieldNames(), (std::vector<std::string>{"id", "customer", "day", "total"}));
    EXPECT_TRUE(q.value(0).isInteger());
    EXPECT_EQ(q.value(1).toString(), "Li");
    ASSERT_TRUE(q.value(2).isDate());
    EXPECT_EQ(q.value(2).toDate(), values::encodeDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 12.5);
    q.next();
    EXPECT_TRUE(q.value(3).isNull());
    EXPECT_TRUE(q.fieldByName("TOTAL").isNull());
    q.next();
    EXPECT_TRUE(q.eof());
    q.prior();
    EXPECT_EQ(q.value(0).toInteger(), 2);
    q.first();
    EXPECT_EQ(q.value(0).toInteger(), 1);
}

// A text column holding characters beyond GBK: the values come as engine text
// with every character, and engine text goes back into a query's parameter.
TEST_F(SqlTest, TextBeyondGbkComesAndGoesWhole)
{
    const std::string names = makeDatabase(
        dir, {"CREATE TABLE names (id INTEGER, name TEXT)",
              "INSERT INTO names VALUES (1, '𠮷田 😀 Zoë €5'), (2, '地址')"});
    SqlQuery q;
    q.Database = names;
    q.SQL = "SELECT name FROM names ORDER BY id";
    q.open();
    EXPECT_EQ(q.value(0).toString(), platform::utf8ToGbk("𠮷田 😀 Zoë €5"));
    EXPECT_EQ(q.value(0).toString(), "\x95\x34\xB2\x35\xCC\xEF \x94\x39\xFC\x36 Zo\x81\x30\x8A\x35 \x80" "5");

    SqlQuery master;
    master.Database = q.Database;
    master.SQL = "SELECT name AS wanted FROM names WHERE id = 1";
    master.open();
    SqlQuery detail;
    detail.Database = q.Database;
    detail.SetMasterSource(&master);
    detail.SQL = "SELECT id FROM names WHERE name = :wanted";
    detail.open();
    ASSERT_FALSE(detail.eof());
    EXPECT_EQ(detail.value(0).toInteger(), 1);
}

TEST_F(SqlTest, DetailQueryFollowsItsMaster)
{
    SqlQuery orders, items;
    orders.Database = items.Database = database;
    orders.SQL = "SELECT id FROM orders ORDER BY id";
    items.SQL = "SELECT name FROM items WHERE order_id = :id ORDER BY name";
    items.SetMasterSource(&orders);
    std::vector<std::string> seen;
    for (orders.first(); !orders.eof(); orders.next())
        for (items.first(); !items.eof(); items.next())
            seen.push_back(orders.value(0).toString() + ":" + items.value(0).toString());
    EXPECT_EQ(seen, (std::vector<std::string>{"1:ink", "1:pen", "2:pad"}));
}

TEST_F(SqlTest, FailuresNameTheDatasetAndTheDatabaseOrQuery)
{
    struct Case {
        const char* name;
        std::string database, sql;
        const char* expected;
    };
    QTemporaryDir other;
    const std::string notADatabase = other.filePath("text.db").toStdString();
    FILE* f = std::fopen(notADatabase.c_str(), "w");
    std::fputs("this is no database, just some text that is long enough to be read", f);
    std::fclose(f);
    const Case cases[] = {
        {"missing file", "sqlite:" + other.filePath("none.db").toStdString(), "SELECT 1", "does not exist"},
        {"not a database", notADatabase, "SELECT * FROM t", "not a database"},
        {"query error", database, "SELECT nope FROM orders", "nope"},
        {"no such table", database, "SELECT * FROM missing", "missing"},
        {"a report only reads", database, "DELETE FROM orders", "one SELECT"},
        {"parameter without master", database, "SELECT * FROM items WHERE order_id = :id", ":id"},
        {"a binary value too large", database, "SELECT zeroblob(17 * 1048576) AS picture",
         "the value of column picture takes more than 16 MiB"},
        {"a text too large", database, "SELECT hex(zeroblob(5 * 1048576)) AS note",
         "the value of column note takes more than 16 MiB"},
        // Whether or not the MySQL driver is installed, nothing answers there.
        {"other database", "mysql://user:pw@localhost:1/db", "SELECT 1", "localhost:1/db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqlQuery q;
        q.setName("Sales");
        q.Database = c.database;
        q.SQL = c.sql;
        try {
            q.open();
            ADD_FAILURE() << "opened";
        } catch (const DataSetError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            EXPECT_NE(message.find("Sales"), std::string::npos) << message;
            EXPECT_NE(message.find(c.sql), std::string::npos) << message;
            EXPECT_EQ(message.find(":pw@"), std::string::npos) << message;
        }
        EXPECT_FALSE(q.active());
    }
}
