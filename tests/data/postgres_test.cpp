// SQL data from a real PostgreSQL server (the tests' private one): a master
// and its details read typed, everything read-only at the server, a wrong
// password, and a server that stops while a report reads from it.
#include "data/sqlconnection.h"
#include "data/sqlquery.h"
#include "support/postgres_server.h"
#include "values/variant_date.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

using data::DataSetError;
using data::SqlQuery;

namespace {

testpg::Server* server = nullptr;
std::string skipReason;

class PostgresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QSqlDatabase::isDriverAvailable("QPSQL")) {
            skipReason = "Qt's PostgreSQL driver is not installed (scripts/deps.sh installs it)";
            return;
        }
        server = new testpg::Server("data_tests");
        skipReason = server->start();
        if (skipReason.empty())
            skipReason = createShop();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
    }

    // The shop database, made afresh through a connection of full rights.
    static std::string createShop()
    {
        std::string error;
        for (const char* database : {"postgres", "shop"}) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "pg-writer");
            db.setHostName("localhost");
            db.setPort(server->port());
            db.setUserName("tk");
            db.setPassword(QString::fromStdString(server->password()));
            db.setDatabaseName(database);
            if (!db.open()) {
                error = db.lastError().text().toStdString();
            } else {
                QSqlQuery q(db);
                const std::vector<const char*> statements =
                    std::string(database) == "postgres"
                        ? std::vector<const char*>{"DROP DATABASE IF EXISTS shop", "CREATE DATABASE shop"}
                        : std::vector<const char*>{
                              "CREATE TABLE orders (id INTEGER, customer TEXT, day DATE, total NUMERIC(8,2))",
                              "INSERT INTO orders VALUES (1, 'Li', '2024-03-01', 12.5), (2, 'Wang', '2024-03-02', NULL)",
                              "CREATE TABLE items (order_id INTEGER, name TEXT, qty INTEGER)",
                              "INSERT INTO items VALUES (1, 'pen', 2), (1, 'ink', 1), (2, 'pad', 5)",
                              "CREATE SEQUENCE tickets"};
                for (const char* statement : statements)
                    if (!q.exec(statement))
                        error = statement + std::string(": ") + q.lastError().text().toStdString();
                db.close();
            }
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("pg-writer");
            if (!error.empty())
                return error;
        }
        return {};
    }

    static std::string openError(SqlQuery& q)
    {
        try {
            q.open();
        } catch (const DataSetError& e) {
            return e.what();
        }
        return {};
    }
};

} // namespace

TEST_F(PostgresTest, MasterAndDetailRowsComeTyped)
{
    SqlQuery orders, items;
    orders.setName("Orders");
    orders.Database = items.Database = server->url("shop");
    orders.SQL = "SELECT id, customer, day, total FROM orders ORDER BY id";
    items.SQL = "SELECT name, qty FROM items WHERE order_id = :id ORDER BY name";
    items.SetMasterSource(&orders);
    orders.open();
    EXPECT_TRUE(orders.value(0).isInteger());
    EXPECT_EQ(orders.value(1).toString(), "Li");
    ASSERT_TRUE(orders.value(2).isDate());
    EXPECT_EQ(orders.value(2).toDate(), values::encodeDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(orders.value(3).toDouble(), 12.5);
    std::vector<std::string> seen;
    for (orders.first(); !orders.eof(); orders.next())
        for (items.first(); !items.eof(); items.next())
            seen.push_back(orders.value(1).toString() + ":" + items.value(0).toString() + "x"
                           + items.value(1).toString());
    EXPECT_EQ(seen, (std::vector<std::string>{"Li:inkx1", "Li:penx2", "Wang:padx5"}));
}

// What the text check lets through still cannot change anything: the query
// runs in a read-only transaction.
TEST_F(PostgresTest, SelectsThatWouldChangeTheDatabaseAreRefusedByTheServer)
{
    const char* changing[] = {
        "SELECT nextval('tickets')",
        "SELECT set_config('default_transaction_read_only', 'off', false), nextval('tickets')",
    };
    for (const char* sql : changing) {
        SCOPED_TRACE(sql);
        SqlQuery q;
        q.Database = server->url("shop");
        q.SQL = sql;
        const std::string error = openError(q);
        EXPECT_NE(error.find("read-only transaction"), std::string::npos) << error;
    }
    SqlQuery check;
    check.Database = server->url("shop");
    check.SQL = "SELECT last_value, is_called FROM tickets";
    check.open();
    EXPECT_FALSE(check.value(1).toBool()) << "the sequence was never advanced";
}

TEST_F(PostgresTest, AWrongPasswordIsAClearErrorThatDoesNotShowIt)
{
    SqlQuery q;
    q.setName("Orders");
    q.Database = server->url("shop", "not-the-secret");
    q.SQL = "SELECT * FROM orders";
    const std::string error = openError(q);
    EXPECT_NE(error.find("does not open"), std::string::npos) << error;
    EXPECT_NE(error.find("password authentication failed"), std::string::npos) << error;
    EXPECT_NE(error.find("Orders"), std::string::npos) << error;
    EXPECT_EQ(error.find("not-the-secret"), std::string::npos) << error;
    EXPECT_FALSE(q.active());
}

// The server goes while the master's rows are being walked: the detail's next
// query fails with a clear error naming the dataset, and nothing crashes.
TEST_F(PostgresTest, AServerThatStopsMidReportEndsItWithAClearError)
{
    SqlQuery orders, items;
    orders.setName("Orders");
    items.setName("Items");
    orders.Database = items.Database = server->url("shop");
    orders.SQL = "SELECT id FROM orders ORDER BY id";
    items.SQL = "SELECT name FROM items WHERE order_id = :id";
    items.SetMasterSource(&orders);
    orders.first();
    items.first();
    ASSERT_FALSE(items.eof());
    server->stop();
    std::string error;
    try {
        for (orders.next(); !orders.eof(); orders.next())
            for (items.first(); !items.eof(); items.next()) {
            }
    } catch (const DataSetError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("Items"), std::string::npos) << error;
    orders.close();
    items.close();
    // Back for whatever runs after.
    const std::string restarted = server->start();
    EXPECT_EQ(restarted, "");
}
