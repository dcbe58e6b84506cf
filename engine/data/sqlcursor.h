// One SELECT on an SQL database, read forward only: the seam between the
// SqlQuery dataset and the SQL driver library (Qt SQL, data/sqlcursor_qt.cpp),
// so that programs which never read SQL need not load that library.
#pragma once

#include "data/dataset.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

class SqlCursor {
public:
    virtual ~SqlCursor() = default;
    // Binds the named parameters (":name" in the query) and runs the query
    // from its first row; SqlError when it fails or returns no rows.
    virtual void execute(const std::vector<std::pair<std::string, values::Variant>>& parameters) = 0;
    // The result's columns (after execute).
    virtual std::vector<DataSet::Column> columns() const = 0;
    // The next row's values; false after the last. SqlError on a failure.
    virtual bool next(std::vector<values::Variant>& row) = 0;
};

// Opens the database the connection text names (data/sqlconnection.h) and
// prepares the query; SqlError when the driver is missing, the database does
// not open or the query does not prepare.
std::unique_ptr<SqlCursor> openSqlCursor(std::string_view connectionText, std::string_view sql);

} // namespace data
