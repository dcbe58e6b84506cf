// SqlQuery: a prepared, forward-only Qt SQL query; its values typed from Qt's
// (numbers, texts as GBK, dates, Null), parameters bound from the master row.
#include "data/sqlquery.h"

#include "data/sqlconnection.h"
#include "data/sqlstatement.h"
#include "data/typedtext.h"
#include "platform/qtext.h"
#include "platform/scopeexit.h"
#include "values/variant_date.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace platform {

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

FieldType fieldTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::Short: case QMetaType::UShort: return FieldType::Smallint;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return FieldType::Integer;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    case QMetaType::QString: return FieldType::String;
    default: return FieldType::Unknown;
    }
}

double dayNumber(QDate date) { return tryEncodeDate(date.year(), date.month(), date.day()).value_or(0.0); }

double dayFraction(QTime time)
{
    return tryEncodeTime(time.hour(), time.minute(), time.second(), time.msec()).value_or(0.0);
}

// SQLite keeps dates as texts; ISO date texts read as dates there.
Variant toVariant(const QVariant& value, bool sqlite)
{
    if (value.isNull() || !value.isValid())
        return Variant::null();
    switch (value.typeId()) {
    case QMetaType::Bool: return Variant(value.toBool());
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: return Variant(value.toInt());
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: {
        const qlonglong n = value.toLongLong();
        return n >= INT32_MIN && n <= INT32_MAX ? Variant(static_cast<int>(n)) : Variant(static_cast<long long>(n));
    }
    case QMetaType::Double: case QMetaType::Float: return Variant(value.toDouble());
    case QMetaType::QDate: return Variant::fromDate(dayNumber(value.toDate()));
    case QMetaType::QTime: return Variant::fromDate(dayFraction(value.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return Variant::fromDate(dayNumber(dt.date()) + dayFraction(dt.time()));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Variant(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    default: {
        std::string text = fromQString(value.toString());
        return sqlite ? dateTextValue(std::move(text)) : Variant(std::move(text));
    }
    }
}

QVariant toQVariant(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return QVariant();
    if (value.isBoolean())
        return QVariant(value.toBool());
    if (value.isInteger())
        return QVariant(static_cast<qlonglong>(value.toInt64()));
    if (value.isNumeric())
        return QVariant(value.toDouble());
    if (value.isDate()) {
        const DateTimeParts p = decodeDateTime(value.toDate());
        const QDate date(p.year, p.month, p.day);
        if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0)
            return QVariant(date.toString(Qt::ISODate));
        return QVariant(QDateTime(date, QTime(p.hour, p.minute, p.second, p.msec)).toString(Qt::ISODateWithMs));
    }
    return QVariant(toQString(value.toString()));
}

} // namespace

struct SqlQuery::Impl {
    std::unique_ptr<SqlConnection> connection;
    std::unique_ptr<QSqlQuery> query;
    std::vector<std::string> parameters;
    std::vector<Variant> boundValues;
    int columns = 0;
};

const ClassInfo& SqlQuery::staticClassInfo()
{
    static const ClassInfo info =
        ClassInfo::define<SqlQuery>("TSqlQuery", &DataSet::staticClassInfo())
            .prop("Database", &SqlQuery::Database)
            .prop("SQL", &SqlQuery::SQL)
            .object("MasterSource", DataSet::staticClassInfo(), &SqlQuery::MasterSource, &SqlQuery::SetMasterSource);
    return info;
}

SqlQuery::SqlQuery(Component* owner) : DataSet(owner), impl_(std::make_unique<Impl>()) {}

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

void SqlQuery::notification(Component* component, Operation operation)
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

std::vector<Variant> SqlQuery::parameterValues() const
{
    std::vector<Variant> values;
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
            ScopeExit done([] { --opening; });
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
    QSqlQuery& q = *impl_->query;
    for (std::size_t i = 0; i < impl_->parameters.size(); ++i)
        q.bindValue(QString::fromStdString(":" + impl_->parameters[i]), toQVariant(impl_->boundValues[i]));
    if (!q.exec())
        throw DataSetError(describe(impl_->connection->hidePassword(fromQString(q.lastError().text()))));
    if (!q.isSelect())
        throw DataSetError(describe("the query returns no rows (a report reads with SELECT)"));
}

std::vector<DataSet::Column> SqlQuery::openSource()
{
    if (SQL.empty())
        throw DataSetError(describe("no query"));
    if (const std::string why = refusedStatement(SQL); !why.empty())
        throw DataSetError(describe("a report reads with one SELECT statement, and this query is refused: " + why));
    try {
        impl_->connection = std::make_unique<SqlConnection>(Database);
    } catch (const SqlError& error) {
        throw DataSetError(describe(error.what()));
    }
    {
        // No handle of the connection may outlive a failure below: closing removes the connection.
        const QSqlDatabase db =
            QSqlDatabase::database(QString::fromStdString(impl_->connection->connectionName()), false);
        impl_->query = std::make_unique<QSqlQuery>(db);
    }
    QSqlQuery& q = *impl_->query;
    q.setForwardOnly(true);
    impl_->parameters = parameterNames(SQL);
    try {
        if (!q.prepare(toQString(SQL)))
            throw DataSetError(describe(impl_->connection->hidePassword(fromQString(q.lastError().text()))));
        execute();
    } catch (...) {
        closeSource();
        throw;
    }
    const QSqlRecord record = q.record();
    impl_->columns = record.count();
    std::vector<Column> fields;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        // SQLite declares most columns loosely; their values decide.
        const FieldType type = impl_->connection->isSqlite() && fieldTypeOf(field.metaType()) == FieldType::String
                                   ? FieldType::Unknown
                                   : fieldTypeOf(field.metaType());
        fields.push_back({fromQString(field.name()), type, std::max(0, field.length()),
                          field.requiredStatus() == QSqlField::Required});
    }
    return fields;
}

bool SqlQuery::fetchRow(std::vector<Variant>& row)
{
    QSqlQuery& q = *impl_->query;
    if (!q.next()) {
        if (q.lastError().isValid())
            throw DataSetError(describe(fromQString(q.lastError().text())));
        return false;
    }
    const bool sqlite = impl_->connection->isSqlite();
    for (int i = 0; i < impl_->columns; ++i)
        row.push_back(toVariant(q.value(i), sqlite));
    return true;
}

void SqlQuery::rewindSource()
{
    impl_->query->finish();
    execute();
}

bool SqlQuery::needsRequery()
{
    if (impl_->parameters.empty())
        return false;
    const std::vector<Variant> values = parameterValues();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!values[i].identicalTo(impl_->boundValues[i]))
            return true;
    return false;
}

void SqlQuery::closeSource()
{
    if (impl_->connection)
        impl_->connection->endTransaction();
    impl_->query.reset();
    impl_->connection.reset();
    impl_->parameters.clear();
    impl_->boundValues.clear();
}

} // namespace platform
