// SqlConnection: parsing the connection text, checking the driver, opening
// a uniquely named Qt SQL connection and removing it again.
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

#include <algorithm>
#include <atomic>
#include <charconv>

namespace platform {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const char* driverOfScheme(std::string_view scheme)
{
    const std::string s = lower(scheme);
    if (s == "postgresql" || s == "postgres" || s == "psql")
        return "QPSQL";
    if (s == "mysql" || s == "mariadb")
        return "QMYSQL";
    return nullptr;
}

// USER:PASSWORD@HOST:PORT/DATABASE behind "scheme://".
void parseUrl(std::string_view rest, SqlConnectionInfo& info)
{
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash + 1 >= rest.size())
        throw SqlError("no database name in \"" + info.display + "\"");
    info.database = std::string(rest.substr(slash + 1));
    std::string_view authority = rest.substr(0, slash);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view credentials = authority.substr(0, at);
        authority.remove_prefix(at + 1);
        const std::size_t colon = credentials.find(':');
        info.user = std::string(credentials.substr(0, colon));
        if (colon != std::string_view::npos)
            info.password = std::string(credentials.substr(colon + 1));
    }
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        int value = 0;
        auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (error != std::errc() || end != port.data() + port.size() || value <= 0 || value > 65535)
            throw SqlError("bad port in \"" + info.display + "\"");
        info.port = value;
        authority = authority.substr(0, colon);
    }
    info.host = std::string(authority);
}

// The text as shown in messages: the password of a URL replaced by "***".
std::string urlWithoutPassword(std::string_view text)
{
    const std::size_t scheme = text.find("://");
    if (scheme == std::string_view::npos)
        return std::string(text);
    const std::size_t start = scheme + 3;
    const std::size_t at = text.find('@', start);
    const std::size_t colon = text.find(':', start);
    if (at == std::string_view::npos || colon == std::string_view::npos || colon > at)
        return std::string(text);
    return std::string(text.substr(0, colon + 1)) + "***" + std::string(text.substr(at));
}

// An ODBC connection string with the values of PWD= and PASSWORD= replaced by
// "***" (a value may be braced, "{...}", and then hold ";").
std::string odbcWithoutPassword(std::string_view text)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        if (equals == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        std::string key = lower(text.substr(at, equals - at));
        key.erase(0, key.find_first_not_of(" \t"));
        key.erase(key.find_last_not_of(" \t") + 1);
        std::size_t end = equals + 1;
        if (end < text.size() && text[end] == '{') {
            const std::size_t close = text.find('}', end);
            end = close == std::string_view::npos ? text.size() : close + 1;
        }
        end = std::min(text.find(';', end), text.size());
        out.append(text.substr(at, equals + 1 - at));
        const bool secret = key == "pwd" || key == "password";
        out.append(secret ? std::string_view("***") : text.substr(equals + 1, end - equals - 1));
        if (end < text.size())
            out += ';';
        at = end + 1;
    }
    return out;
}

std::string withoutPassword(std::string_view text)
{
    if (lower(text.substr(0, 5)) == "odbc:")
        return std::string(text.substr(0, 5)) + odbcWithoutPassword(text.substr(5));
    return urlWithoutPassword(text);
}

} // namespace

SqlConnectionInfo parseConnectionText(std::string_view text)
{
    SqlConnectionInfo info;
    info.display = withoutPassword(text);
    if (text.empty())
        throw SqlError("no database named");
    if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos) {
        const char* driver = driverOfScheme(text.substr(0, scheme));
        if (!driver)
            throw SqlError("unknown kind of database \"" + std::string(text.substr(0, scheme))
                           + "\" (sqlite:, postgresql://, mysql://, odbc:)");
        info.driver = driver;
        parseUrl(text.substr(scheme + 3), info);
        return info;
    }
    const std::string head = lower(text.substr(0, 7));
    if (head == "sqlite:") {
        info.driver = "QSQLITE";
        info.database = std::string(text.substr(7));
    } else if (lower(text.substr(0, 5)) == "odbc:") {
        info.driver = "QODBC";
        info.database = std::string(text.substr(5));
    } else {
        info.driver = "QSQLITE";
        info.database = std::string(text);
    }
    if (info.database.empty())
        throw SqlError("no database named in \"" + info.display + "\"");
    return info;
}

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
    const QString path = toQString(database);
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
        throw SqlError("the database \"" + info_.display + "\" does not open: " + hidePassword(fromQString(error)));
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

} // namespace platform
