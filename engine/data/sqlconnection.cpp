// SqlConnection: checking the driver, opening a uniquely named Qt SQL
// connection and removing it again.
#include "data/sqlconnection.h"

#include "platform/gbk.h"
#include "platform/qtext.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace platform {

SqlConnection::SqlConnection(std::string_view text) : info_(parseConnectionText(text))
{
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(info_.driver)))
        throw SqlError("the Qt SQL driver " + info_.driver + " is not installed (database \"" + info_.display
                       + "\")");
    if (isSqlite()) {
        // SQLite would create a missing file; a report only reads.
        const QFileInfo file(toQString(info_.database));
        if (!file.isFile())
            throw SqlError("the database file \"" + info_.database + "\" does not exist");
    }
    static std::atomic<int> counter{0};
    name_ = "tabellomatics-sql-" + std::to_string(++counter);
    bool opened = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(info_.driver), QString::fromStdString(name_));
        db.setDatabaseName(toQString(info_.database));
        if (!info_.host.empty())
            db.setHostName(toQString(info_.host));
        if (info_.port > 0)
            db.setPort(info_.port);
        if (!info_.user.empty())
            db.setUserName(toQString(info_.user));
        if (!info_.password.empty())
            db.setPassword(toQString(info_.password));
        if (isSqlite())
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        opened = db.open();
        if (!opened)
            error = db.lastError().text();
        else if (isSqlite())
            // Rows are read once, front to back: a small page cache is enough.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -256"));
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(QString::fromStdString(name_));
        throw SqlError("the database \"" + info_.display + "\" does not open: " + fromQString(error));
    }
}

SqlConnection::~SqlConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(QString::fromStdString(name_), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromStdString(name_));
}

} // namespace platform
