// SqlConnection: checking the driver, opening a uniquely named Qt SQL
// connection read-only and removing it again.
#include "data/sqlconnection.h"

#include "platform/gbk.h"
#include "platform/qtext.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace data {

namespace {

// SQLite keeps the journal mode in bytes 18 and 19 of the file's header: 2
// is write-ahead logging.
bool isWalFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2 && header[19] == 2;
}

// The name SQLite opens the file by. A write-ahead-log database makes even a
// reader create its -wal and -shm files beside it and leave them there; when
// it has no -wal file, everything is in the database file itself, which is
// then opened as immutable: read as it is, with no files beside it.
QString sqliteName(const std::string& database, bool& uri)
{
    const QString path = platform::toQString(database);
    uri = false;
    if (!isWalFile(path) || QFileInfo::exists(path + QStringLiteral("-wal")))
        return path;
    uri = true;
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
         + QStringLiteral("?mode=ro&immutable=1");
}

// Everything a report sends runs read-only at the database: SQLite's
// read-only open and query-only mode, a read-only transaction (kept open for
// the connection's lifetime) on servers, the ODBC read-only access mode.
void setReadOnlyOptions(QSqlDatabase& db, const SqlConnectionInfo& info)
{
    if (info.driver == "QSQLITE") {
        bool uri = false;
        db.setDatabaseName(sqliteName(info.database, uri));
        db.setConnectOptions(uri ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")
                                 : QStringLiteral("QSQLITE_OPEN_READONLY"));
    } else if (info.driver == "QODBC") {
        db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
    }
}

// The statements that make the open connection read-only; false when one
// fails (the reason in `error`).
bool enterReadOnly(QSqlDatabase& db, const SqlConnectionInfo& info, QString& error)
{
    QSqlQuery q(db);
    auto run = [&](const char* sql) {
        if (q.exec(QString::fromLatin1(sql)))
            return true;
        error = q.lastError().text();
        return false;
    };
    if (info.driver == "QSQLITE")
        // Rows are read once, front to back: a small page cache is enough.
        return run("PRAGMA query_only = 1") && run("PRAGMA cache_size = -256");
    if (info.driver == "QPSQL")
        return run("START TRANSACTION READ ONLY");
    if (info.driver == "QMYSQL")
        return run("SET SESSION TRANSACTION READ ONLY") && run("START TRANSACTION READ ONLY");
    if (db.driver()->hasFeature(QSqlDriver::Transactions) && !db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace

SqlConnection::SqlConnection(std::string_view text) : info_(parseConnectionText(text))
{
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(info_.driver)))
        throw SqlError("the Qt SQL driver " + info_.driver + " is not installed (database \"" + info_.display
                       + "\")");
    if (isSqlite()) {
        // SQLite would create a missing file; a report only reads.
        const QFileInfo file(platform::toQString(info_.database));
        if (!file.isFile())
            throw SqlError("the database file \"" + info_.database + "\" does not exist");
    }
    static std::atomic<int> counter{0};
    name_ = "tabellomatics-sql-" + std::to_string(++counter);
    bool opened = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(info_.driver), QString::fromStdString(name_));
        db.setDatabaseName(platform::toQString(info_.database));
        if (!info_.host.empty())
            db.setHostName(platform::toQString(info_.host));
        if (info_.port > 0)
            db.setPort(info_.port);
        if (!info_.user.empty())
            db.setUserName(platform::toQString(info_.user));
        if (!info_.password.empty())
            db.setPassword(platform::toQString(info_.password));
        setReadOnlyOptions(db, info_);
        opened = db.open();
        if (!opened)
            error = db.lastError().text();
        else if (!enterReadOnly(db, info_, error)) {
            db.close();
            opened = false;
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(QString::fromStdString(name_));
        throw SqlError("the database \"" + info_.display + "\" does not open: " + hidePassword(platform::fromQString(error)));
    }
}

void SqlConnection::endTransaction()
{
    if (isSqlite() || transactionEnded_)
        return;
    transactionEnded_ = true;
    QSqlDatabase db = QSqlDatabase::database(QString::fromStdString(name_), false);
    if (db.isOpen())
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
}

std::string SqlConnection::hidePassword(std::string message) const
{
    if (info_.password.size() < 3)
        return message;
    for (std::size_t at; (at = message.find(info_.password)) != std::string::npos;)
        message.replace(at, info_.password.size(), "***");
    return message;
}

SqlConnection::~SqlConnection()
{
    endTransaction();
    {
        QSqlDatabase db = QSqlDatabase::database(QString::fromStdString(name_), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromStdString(name_));
}

} // namespace data
