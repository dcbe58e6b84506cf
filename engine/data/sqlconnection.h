// A connection to an SQL database through Qt SQL, named by one line of text:
// a SQLite file (the embedded default: nothing to install or start) or any
// other installed Qt SQL driver by URL.
#pragma once

#include "platform/error.h"

#include <memory>
#include <string>
#include <string_view>

namespace data {

// A database that does not open, a driver that is not installed, a query
// that fails; the message names the database (never its password).
class SqlError : public platform::Error {
public:
    using platform::Error::Error;
};

// The parts of a connection text:
//   FILE.db, sqlite:FILE.db           SQLite, the file must exist (opened read-only)
//   postgresql://USER:PASSWORD@HOST:PORT/DATABASE   (also postgres://, psql://)
//   mysql://..., mariadb://...        the same parts
//   odbc:CONNECTION-STRING            an ODBC data source or driver string
//                                     (PWD= and PASSWORD= are masked in messages)
// Paths and texts are GBK.
struct SqlConnectionInfo {
    std::string driver;  // Qt driver name: QSQLITE, QPSQL, QMYSQL, QODBC
    std::string database;
    std::string host, user, password;
    int port = -1;
    // The text without its password, for messages.
    std::string display;
};

// SqlError for a text of no known form.
SqlConnectionInfo parseConnectionText(std::string_view text);

class SqlConnection {
public:
    // Opens the database; SqlError when the driver is missing or it does not open.
    // Every connection is read-only at the database (see sqlconnection.cpp).
    explicit SqlConnection(std::string_view text);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const SqlConnectionInfo& info() const { return info_; }
    // The Qt connection name (for the query wrapper).
    const std::string& connectionName() const { return name_; }
    bool isSqlite() const { return info_.driver == "QSQLITE"; }
    // A driver's message with the password, should it quote it, as "***".
    std::string hidePassword(std::string message) const;
    // Ends a server's read-only transaction, changing nothing; its statements
    // can then be freed even after a failure aborted it. Closing does it too.
    void endTransaction();

private:
    SqlConnectionInfo info_;
    std::string name_;
    bool transactionEnded_ = false;
};

} // namespace data
