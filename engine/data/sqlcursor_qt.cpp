// SQL cursors over Qt SQL: a prepared, forward-only QSqlQuery on its own
// connection, values typed from Qt's (numbers, texts as GBK, dates, Null).
#include "data/sqlcursor.h"

#include "data/sqlconnection.h"
#include "data/typedtext.h"
#include "platform/qtext.h"
#include "values/variant_date.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <algorithm>

namespace data {

namespace {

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

double dayNumber(QDate date) { return values::tryEncodeDate(date.year(), date.month(), date.day()).value_or(0.0); }

double dayFraction(QTime time)
{
    return values::tryEncodeTime(time.hour(), time.minute(), time.second(), time.msec()).value_or(0.0);
}

// SQLite keeps dates as texts; ISO date texts read as dates there.
values::Variant toVariant(const QVariant& value, bool sqlite)
{
    if (value.isNull() || !value.isValid())
        return values::Variant::null();
    switch (value.typeId()) {
    case QMetaType::Bool: return values::Variant(value.toBool());
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: return values::Variant(value.toInt());
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: {
        const qlonglong n = value.toLongLong();
        return n >= INT32_MIN && n <= INT32_MAX ? values::Variant(static_cast<int>(n)) : values::Variant(static_cast<long long>(n));
    }
    case QMetaType::Double: return values::Variant::fromData(value.toDouble());
    // A single's digits as a double are not the ones stored: rounded as computed values are.
    case QMetaType::Float: return values::Variant(value.toDouble());
    case QMetaType::QDate: return values::Variant::fromDate(dayNumber(value.toDate()));
    case QMetaType::QTime: return values::Variant::fromDate(dayFraction(value.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return values::Variant::fromDate(dayNumber(dt.date()) + dayFraction(dt.time()));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return values::Variant(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    default: {
        std::string text = platform::fromQString(value.toString());
        return sqlite ? dateTextValue(std::move(text)) : values::Variant(std::move(text));
    }
    }
}

QVariant toQVariant(const values::Variant& value)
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
        const values::DateTimeParts p = values::decodeDateTime(value.toDate());
        const QDate date(p.year, p.month, p.day);
        if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0)
            return QVariant(date.toString(Qt::ISODate));
        return QVariant(QDateTime(date, QTime(p.hour, p.minute, p.second, p.msec)).toString(Qt::ISODateWithMs));
    }
    return QVariant(platform::toQString(value.toString()));
}

class QtSqlCursor : public SqlCursor {
public:
    QtSqlCursor(std::string_view connectionText, std::string_view sql)
        : connection_(std::make_unique<SqlConnection>(connectionText))
    {
        {
            // No handle of the connection may outlive a failure below: closing removes the connection.
            const QSqlDatabase db = QSqlDatabase::database(QString::fromStdString(connection_->connectionName()), false);
            query_ = std::make_unique<QSqlQuery>(db);
        }
        query_->setForwardOnly(true);
        if (!query_->prepare(platform::toQString(sql)))
            throw SqlError(connection_->hidePassword(platform::fromQString(query_->lastError().text())));
    }
    ~QtSqlCursor() override
    {
        query_.reset();  // before the connection goes
        connection_->endTransaction();
    }

    void execute(const std::vector<std::pair<std::string, values::Variant>>& parameters) override
    {
        query_->finish();
        for (const auto& [name, value] : parameters)
            query_->bindValue(QString::fromStdString(":" + name), toQVariant(value));
        if (!query_->exec())
            throw SqlError(connection_->hidePassword(platform::fromQString(query_->lastError().text())));
        if (!query_->isSelect())
            throw SqlError("the query returns no rows (a report reads with SELECT)");
        columns_ = query_->record().count();
    }

    std::vector<DataSet::Column> columns() const override
    {
        const QSqlRecord record = query_->record();
        std::vector<DataSet::Column> fields;
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            // SQLite declares most columns loosely; their values decide.
            const FieldType type = connection_->isSqlite() && fieldTypeOf(field.metaType()) == FieldType::String
                                       ? FieldType::Unknown
                                       : fieldTypeOf(field.metaType());
            fields.push_back({platform::fromQString(field.name()), type, std::max(0, field.length()),
                              field.requiredStatus() == QSqlField::Required});
        }
        return fields;
    }

    bool next(std::vector<values::Variant>& row) override
    {
        if (!query_->next()) {
            if (query_->lastError().isValid())
                throw SqlError(connection_->hidePassword(platform::fromQString(query_->lastError().text())));
            return false;
        }
        const bool sqlite = connection_->isSqlite();
        for (int i = 0; i < columns_; ++i) {
            const QVariant value = query_->value(i);
            checkSize(value, i);
            row.push_back(toVariant(value, sqlite));
        }
        return true;
    }

private:
    // A text or binary value that large shows nowhere, and its copies on the
    // way to a page or an export would take many times its size in memory.
    static constexpr qsizetype kMaxValueBytes = qsizetype(16) << 20;

    void checkSize(const QVariant& value, int column) const
    {
        qsizetype size = 0;
        if (value.typeId() == QMetaType::QByteArray)
            size = value.toByteArray().size();
        else if (value.typeId() == QMetaType::QString)
            size = value.toString().size() * qsizetype(sizeof(char16_t));
        if (size > kMaxValueBytes)
            throw SqlError("the value of column " + platform::fromQString(query_->record().fieldName(column))
                           + " takes more than " + std::to_string(kMaxValueBytes >> 20) + " MiB");
    }

    std::unique_ptr<SqlConnection> connection_;
    std::unique_ptr<QSqlQuery> query_;
    int columns_ = 0;
};

} // namespace

std::unique_ptr<SqlCursor> openSqlCursor(std::string_view connectionText, std::string_view sql)
{
    return std::make_unique<QtSqlCursor>(connectionText, sql);
}

} // namespace data
