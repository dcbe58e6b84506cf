// What a report may send to a database: exactly one SELECT (or WITH ...
// SELECT), checked on the text before it reaches the driver, and table names
// quoted as identifiers.
#pragma once

#include <string>
#include <string_view>

namespace data {

// The reason the text is not one plain query, empty when it is one: a second
// statement, a first word other than SELECT or WITH, a WITH whose statement
// is not a SELECT, or an INTO (which makes tables or server files of a
// SELECT). Quoted texts, quoted names and comments are skipped.
std::string refusedStatement(std::string_view sql);

// "SELECT * FROM " and the table named by `table` (GBK), each dotted part
// quoted as an identifier in the driver's manner ("..." or `...` for QMYSQL),
// so that a name cannot carry SQL of its own.
std::string selectAllFrom(std::string_view driver, std::string_view table);

} // namespace data
