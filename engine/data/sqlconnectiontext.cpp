// The connection text of SQL databases: what kind of database, which file or
// server, user and password, and the text shown in messages.
#include "data/sqlconnection.h"

#include <algorithm>
#include <charconv>

namespace data {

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

} // namespace data
