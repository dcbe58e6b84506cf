// SqlQuery: a prepared, forward-only query read through an SQL cursor, its
// parameters bound from the master row.
#include "data/sqlquery.h"

#include "data/sqlconnection.h"
#include "data/sqlcursor.h"
#include "data/sqlstatement.h"
#include "platform/scopeexit.h"

namespace data {

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

} // namespace

struct SqlQuery::Impl {
    std::unique_ptr<SqlCursor> cursor;
    std::vector<std::string> parameters;
    std::vector<values::Variant> boundValues;
};

const objectmodel::ClassInfo& SqlQuery::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<SqlQuery>("TSqlQuery", &DataSet::staticClassInfo())
            .prop("Database", &SqlQuery::Database)
            .prop("SQL", &SqlQuery::SQL)
            .object("MasterSource", DataSet::staticClassInfo(), &SqlQuery::MasterSource, &SqlQuery::SetMasterSource);
    return info;
}

SqlQuery::SqlQuery(objectmodel::Component* owner) : DataSet(owner), impl_(std::make_unique<Impl>()) {}

SqlQuery::~SqlQuery() { close(); }

void SqlQuery::SetMasterSource(DataSet* master)
{
    if (master == this)
        throw DataSetError(describe("a query cannot be its own master"));
    // Opening a query opens its master first: a loop would never end, and a
    // very long chain would end only with the stack.
    int steps = 0;
    for (const DataSet* d = master; d; d = masterOf(d)) {
        if (d == this)
            throw DataSetError(describe("the master " + master->title() + " follows this query: masters cannot "
                                        "form a loop"));
        if (++steps > kMaxMasterChain)
            throw DataSetError(describe("more than " + std::to_string(kMaxMasterChain) + " masters in a chain"));
    }
    master_.set(master);
}

const DataSet* SqlQuery::masterOf(const DataSet* dataSet)
{
    const auto* query = dynamic_cast<const SqlQuery*>(dataSet);
    return query ? query->MasterSource() : nullptr;
}

void SqlQuery::notification(objectmodel::Component* component, Operation operation)
{
    DataSet::notification(component, operation);
    master_.forget(component, operation);
}

std::string SqlQuery::sourceText() const
{
    std::string database;
    try {
        database = parseConnectionText(Database).display;
    } catch (const SqlError&) {
        database = "\"" + Database + "\"";
    }
    return SQL + " on " + database;
}

std::vector<std::string> SqlQuery::parameterNames(std::string_view sql)
{
    std::vector<std::string> names;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            ++i;  // a "::type" cast
        } else if (c == ':' && (i == 0 || !isNameChar(sql[i - 1])) && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            std::size_t end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            names.emplace_back(sql.substr(i + 1, end - i - 1));
            i = end - 1;
        }
    }
    return names;
}

std::vector<values::Variant> SqlQuery::parameterValues() const
{
    std::vector<values::Variant> values;
    for (const std::string& name : impl_->parameters) {
        if (!master_)
            throw DataSetError(describe("the parameter :" + name + " needs a master dataset to take its value from"));
        if (!master_->active()) {
            // Chains set up in an order that SetMasterSource could not see
            // whole are bounded here.
            static int opening = 0;
            if (opening >= kMaxMasterChain)
                throw DataSetError(describe("more than " + std::to_string(kMaxMasterChain) + " masters in a chain"));
            ++opening;
            platform::ScopeExit done([] { --opening; });
            master_->open();
        }
        const Field* field = master_->findField(name);
        if (!field)
            throw DataSetError(describe("the parameter :" + name + " names no field of the master dataset "
                                        + master_->name()));
        values.push_back(field->value());
    }
    return values;
}

void SqlQuery::execute()
{
    impl_->boundValues = parameterValues();
    std::vector<std::pair<std::string, values::Variant>> bound;
    for (std::size_t i = 0; i < impl_->parameters.size(); ++i)
        bound.emplace_back(impl_->parameters[i], impl_->boundValues[i]);
    impl_->cursor->execute(bound);
}

std::vector<DataSet::Column> SqlQuery::openSource()
{
    if (SQL.empty())
        throw DataSetError(describe("no query"));
    if (const std::string why = refusedStatement(SQL); !why.empty())
        throw DataSetError(describe("a report reads with one SELECT statement, and this query is refused: " + why));
    impl_->parameters = parameterNames(SQL);
    try {
        impl_->cursor = openSqlCursor(Database, SQL);
        execute();
        return impl_->cursor->columns();
    } catch (const SqlError& error) {
        closeSource();
        throw DataSetError(describe(error.what()));
    } catch (...) {
        closeSource();
        throw;
    }
}

bool SqlQuery::fetchRow(std::vector<values::Variant>& row)
{
    try {
        return impl_->cursor->next(row);
    } catch (const SqlError& error) {
        throw DataSetError(describe(error.what()));
    }
}

void SqlQuery::rewindSource()
{
    try {
        execute();
    } catch (const SqlError& error) {
        throw DataSetError(describe(error.what()));
    }
}

bool SqlQuery::needsRequery()
{
    if (impl_->parameters.empty())
        return false;
    const std::vector<values::Variant> values = parameterValues();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!values[i].identicalTo(impl_->boundValues[i]))
            return true;
    return false;
}

void SqlQuery::closeSource()
{
    impl_->cursor.reset();
    impl_->parameters.clear();
    impl_->boundValues.clear();
}

} // namespace data
