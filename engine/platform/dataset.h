// Data sources of reports ("TDataSet", "TField"): rows streamed from a CSV
// file or an SQL query, one row current, a short window of rows kept for stepping back.
#pragma once

#include "platform/component.h"
#include "platform/error.h"
#include "platform/variant.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// A data source that does not open, a row it cannot read, a field it does not
// have; the message names the dataset and its file or query.
class DataSetError : public Error {
public:
    using Error::Error;
};

// Ordinals as the script constants ftUnknown, ftString ... name them.
enum class FieldType { Unknown, String, Smallint, Integer, Word, Boolean, Float, Currency, BCD, Date, Time,
                       DateTime, Bytes, VarBytes, AutoInc, Blob, Memo };

class DataSet;

// One column of a dataset; its value is the current row's.
class Field : public Persistent {
public:
    TK_CLASS_INFO
    Field(DataSet& owner, int index, std::string name, FieldType type);

    const std::string& fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    void setDataType(FieldType type) { type_ = type; }
    int index() const { return index_; }
    DataSet& dataSet() const { return *owner_; }

    // Null when the row has no value there, and when no row is current.
    const Variant& value() const;
    bool isNull() const;
    bool isBlob() const { return type_ == FieldType::Blob || type_ == FieldType::Bytes; }
    std::string asString() const;
    double asFloat() const;
    std::int64_t asInteger() const;
    bool asBoolean() const;
    double asDateTime() const;

private:
    DataSet* owner_;
    int index_;
    std::string name_;
    FieldType type_;
};

// A read-only, forward-streaming dataset. Descendants deliver rows one at a
// time; the dataset keeps the last kWindow rows, so that stepping back a few
// rows (a group footer reading its group's last row) costs nothing, and
// re-reads from the start only when asked for a row further back.
class DataSet : public Component {
public:
    TK_CLASS_INFO
    explicit DataSet(Component* owner = nullptr);
    ~DataSet() override;

    static constexpr std::size_t kWindow = 64;

    struct FieldDef {
        std::string name;
        FieldType type = FieldType::Unknown;
    };

    // Opening positions on the first row. DataSetError when the source fails.
    void open();
    void close();
    bool active() const { return active_; }
    void setActive(bool on) { on ? open() : close(); }

    void first();
    void next();
    void prior();
    void last();
    // Past the last row (no row current) / at the first row after a step before it.
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return active_ && rowsRead_ == 0 && exhausted_; }
    // 1-based number of the current row; 0 when none.
    int recNo() const { return eof_ || !active_ ? 0 : static_cast<int>(position_ + 1); }
    // Rows read so far (all rows once the end was reached).
    std::int64_t rowsRead() const { return rowsRead_; }

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const;
    // Case-insensitive; null / -1 when there is no such field.
    Field* findField(std::string_view name) const;
    int fieldIndex(std::string_view name) const;
    // DataSetError naming the dataset when there is no such field.
    Field& fieldByName(std::string_view name) const;
    std::vector<std::string> fieldNames() const;
    // The current row's value of field `index`; Null past the end.
    const Variant& value(int index) const;

    // Where the rows come from, for messages ("orders.csv", "SELECT ... on shop.db").
    virtual std::string sourceText() const = 0;

protected:
    // Opens the source and names its fields; DataSetError when it cannot.
    virtual std::vector<FieldDef> openSource() = 0;
    // Reads the next row into `row` (one value per field); false at the end.
    virtual bool fetchRow(std::vector<Variant>& row) = 0;
    // Back before the first row; the next fetchRow reads it again.
    virtual void rewindSource() = 0;
    virtual void closeSource() = 0;
    // True when first() must read the rows afresh although it still holds the
    // first one (a detail query whose master moved).
    virtual bool needsRequery() { return false; }
    // Prefixes the dataset's name and source to a message.
    std::string describe(const std::string& message) const;

private:
    bool fetch();
    void typeFromFirstRow();
    void moveTo(std::int64_t row);
    void restart();

    std::vector<std::unique_ptr<Field>> fields_;
    std::unordered_map<std::string, int> byUpperName_;
    std::deque<std::vector<Variant>> window_;  // rows [rowsRead_ - size, rowsRead_)
    std::int64_t rowsRead_ = 0;
    std::int64_t position_ = 0;
    bool exhausted_ = false;  // the source has no more rows
    bool active_ = false, eof_ = true, bof_ = true;
};

} // namespace platform
