// Data sources of reports ("TDataSet", "TField"): rows streamed from a CSV
// file or an SQL query, one row current, a short window of rows kept for stepping back.
#pragma once

#include "data/field.h"
#include "objectmodel/component.h"
#include "values/variant.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace data {

class FieldDefs;

// A read-only, forward-streaming dataset. Descendants deliver rows one at a
// time; the dataset keeps the last kWindow rows, so that stepping back a few
// rows (a group footer reading its group's last row) costs nothing, and
// re-reads from the start only when asked for a row further back.
class DataSet : public objectmodel::Component {
public:
    TK_CLASS_INFO
    explicit DataSet(objectmodel::Component* owner = nullptr);
    ~DataSet() override;

    static constexpr std::size_t kWindow = 64;
    // More columns than this are refused on opening: every column costs a
    // field object and a slot in each kept row, so a header of commas alone
    // would otherwise cost memory out of all proportion to the file.
    static constexpr std::size_t kMaxColumns = 16384;

    // A column as the source describes it (size and required when it knows them).
    struct Column {
        std::string name;
        FieldType type = FieldType::Unknown;
        int size = 0;
        bool required = false;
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
    // No row (that passes the filter).
    bool isEmpty() const { return active_ && eof_ && bof_; }
    // 1-based number of the current row in the source; 0 when none.
    int recNo() const { return eof_ || !active_ ? 0 : static_cast<int>(position_ + 1); }
    // Rows read so far (all rows once the end was reached).
    std::int64_t rowsRead() const { return rowsRead_; }
    // The source has been read to its end.
    bool exhausted() const { return exhausted_; }
    // 0-based row of the source that is current (rowsRead() past the end).
    std::int64_t position() const { return position_; }
    // Makes row `row` (0-based, in the source) current, re-reading from the
    // start when it is behind the kept rows; false, and past the end, when
    // the source has fewer rows. The filter is not applied.
    bool moveToRow(std::int64_t row);
    // Re-reads the source and returns to the same row number.
    void refresh();
    // Where the dataset stands, to come back after a scan (Lookup).
    struct Place {
        std::int64_t position = 0;
        bool bof = true, eof = true;
    };
    Place place() const { return {position_, bof_, eof_}; }
    void returnTo(const Place& place);

    // Kept for scripts: calculated fields are computed (there are none
    // here), a Find... call found a row, controls are disabled n times.
    bool AutoCalcFields = true;
    bool Found = false;
    int ControlsDisabled = 0;

    // A row test: rows for which it is false are skipped by first, next,
    // prior and last while the dataset is filtered.
    using RowFilter = std::function<bool(const DataSet&)>;
    // The filter text (data/dbfilter.h), whether it applies, and its
    // options (foCaseInsensitive, foNoPartialCompare). A text that does not
    // parse raises DataSetError and changes nothing; a change while open
    // moves to the first row that passes.
    const std::string& filterText() const { return filterText_; }
    void setFilterText(std::string text);
    bool filtered() const { return filtered_; }
    void setFiltered(bool on);
    std::uint32_t filterOptions() const { return filterOptions_; }
    void setFilterOptions(std::uint32_t options);
    // Whether the current row passes the filter (true when not filtered).
    bool rowAccepted() const { return !filter_ || filter_(*this); }

    // The fields in Fields[] order; a field's column is fixed by the source.
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    // Fields[index]; RangeError "List index out of bounds (n)" outside.
    Field& field(int index) const;
    // The field of column `column` of the source (as fieldIndex answers).
    Field& columnField(int column) const;
    // Case-insensitive; null when there is no such field.
    Field* findField(std::string_view name) const;
    // The source column of that name; -1 when there is none.
    int fieldIndex(std::string_view name) const;
    // DataSetError naming the dataset when there is no such field.
    Field& fieldByName(std::string_view name) const;
    std::vector<std::string> fieldNames() const;
    // The current row's value of column `column`; Null past the end.
    const values::Variant& value(int column) const;
    // The null value a column without a current row reads (shared, never changed).
    static const values::Variant& noValue();
    // The columns' descriptions (TFieldDefs), refreshed on opening.
    FieldDefs& fieldDefs() const { return *fieldDefs_; }

    // Where the rows come from, for messages ("orders.csv", "SELECT ... on shop.db").
    virtual std::string sourceText() const = 0;
    // The dataset's name, else its source: how messages name it.
    std::string title() const { return name().empty() ? sourceText() : name(); }
    // The refusal of every change of data: "The dataset X is read-only".
    [[noreturn]] void refuseChange() const;

protected:
    // Opens the source and names its fields; DataSetError when it cannot.
    virtual std::vector<Column> openSource() = 0;
    // Reads the next row into `row` (one value per field); false at the end.
    virtual bool fetchRow(std::vector<values::Variant>& row) = 0;
    // Back before the first row; the next fetchRow reads it again.
    virtual void rewindSource() = 0;
    virtual void closeSource() = 0;
    // True when first() must read the rows afresh although it still holds the
    // first one (a detail query whose master moved).
    virtual bool needsRequery() { return false; }
    // Prefixes the dataset's name and source to a message.
    std::string describe(const std::string& message) const;

    void notification(objectmodel::Component* component, Operation operation) override;

private:
    friend class Field;
    bool fetch();
    void typeFromFirstRow(std::vector<Column>& columns) const;
    void makeFields(const std::vector<Column>& columns);
    void moveTo(std::int64_t row);
    void restart();
    // From the current row on, the first row the filter accepts, moving by
    // `step` (+1 / -1); false when there is none that way.
    bool seekAccepted(int step);
    void moveField(Field& field, int index);
    void forgetField(Field& field);

    std::vector<Field*> fields_;   // owned as components, in Fields[] order
    std::vector<Field*> columns_;  // the same, in source column order
    std::unique_ptr<FieldDefs> fieldDefs_;
    void applyFilter(const std::string& text, bool on, std::uint32_t options);

    RowFilter filter_;
    std::string filterText_;
    bool filtered_ = false;
    std::uint32_t filterOptions_ = 0;
    std::unordered_map<std::string, int> byUpperName_;
    std::deque<std::vector<values::Variant>> window_;  // rows [rowsRead_ - size, rowsRead_)
    std::size_t columnCount_ = 0;
    std::int64_t rowsRead_ = 0;
    std::int64_t position_ = 0;
    bool exhausted_ = false;  // the source has no more rows
    bool active_ = false, eof_ = true, bof_ = true;
};

} // namespace data
