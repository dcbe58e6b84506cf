// DataSet: opening, the row window and navigation over a streamed source
// (filtered when asked), the fields of its columns and their lookup by name.
#include "data/dataset.h"

#include "data/dbdefs.h"
#include "data/dbfilter.h"
#include "platform/gbk.h"

#include <algorithm>

namespace data {

// ---------------------------------------------------------------- DataSet

const objectmodel::ClassInfo& DataSet::staticClassInfo()
{
    // TDataSet has no factory, so only subclasses are created by name; Active goes through active
    // and setActive and is not stored.
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<DataSet>("TDataSet", &objectmodel::Component::staticClassInfo())
                                      .noFactory()
                                      .prop("Active", &DataSet::active, &DataSet::setActive)
                                      .notStored();
    return info;
}

// FieldDefs lives as long as the dataset and is refreshed by makeFields at each open.
DataSet::DataSet(objectmodel::Component* owner) : objectmodel::Component(owner), fieldDefs_(std::make_unique<FieldDefs>(this)) {}

// The fields go with the dataset as owned components; they must not reach
// back into it while it is half gone.
DataSet::~DataSet()
{
    for (Field* f : fields_)
        f->detach();
    fields_.clear();
    columns_.clear();
}

void DataSet::notification(objectmodel::Component* component, Operation operation)
{
    objectmodel::Component::notification(component, operation);
    // A removed field of this dataset is dropped from both lists, so neither keeps a pointer to
    // it.
    if (operation == Operation::Remove)
        if (auto* f = dynamic_cast<Field*>(component); f && f->dataSetOrNull() == this)
            forgetField(*f);
}

void DataSet::forgetField(Field& field)
{
    fields_.erase(std::remove(fields_.begin(), fields_.end(), &field), fields_.end());
    // Its column slot is set to null rather than erased, keeping column indexes stable;
    // columnField and findField then see no field there, and makeFields rebuilds all fields at the
    // next open.
    std::replace(columns_.begin(), columns_.end(), &field, static_cast<Field*>(nullptr));
    field.detach();
}

std::string DataSet::describe(const std::string& message) const
{
    // Messages read like Dataset Orders (orders.csv): followed by the message, or Dataset (...)
    // when the component has no name.
    std::string who = name().empty() ? std::string("Dataset") : "Dataset " + name();
    return who + " (" + sourceText() + "): " + message;
}

void DataSet::refuseChange() const { throw DataSetError("The dataset " + title() + " is read-only"); }

void DataSet::open()
{
    if (active_)
        return;
    // The source opens first; on a bad column list it is closed again while the dataset stays
    // inactive.
    std::vector<Column> columns = openSource();
    if (columns.size() > kMaxColumns) {
        closeSource();
        throw DataSetError(describe("more than " + std::to_string(kMaxColumns) + " fields ("
                                    + std::to_string(columns.size()) + ")"));
    }
    std::unordered_map<std::string, int> byName;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Names are compared upper-cased, so id and ID count as the same field and fail as a
        // duplicate.
        if (!byName.emplace(platform::upperCase(columns[i].name), static_cast<int>(i)).second) {
            closeSource();
            throw DataSetError(describe("the field " + columns[i].name + " appears twice"));
        }
    }
    columnCount_ = columns.size();
    // close acts only on an active dataset, so active_ must be set before the first fetch for a
    // failing fetch to be undone by close.
    active_ = true;
    window_.clear();
    rowsRead_ = 0;
    exhausted_ = false;
    position_ = 0;
    try {
        // Only the first row is read now; eof_ is true for a source without rows.
        eof_ = !fetch();
    } catch (...) {
        close();
        throw;
    }
    bof_ = true;
    // Types come from the first row before fields exist, so makeFields creates typed fields.
    typeFromFirstRow(columns);
    byUpperName_ = std::move(byName);
    makeFields(columns);
    try {
        // A filter applies from the start: the first row it rejects moves the cursor to the first
        // accepted one.
        if (filter_ && !eof_ && !rowAccepted())
            eof_ = !seekAccepted(+1);
    } catch (...) {
        close();  // a filter on a field the source lacks
        throw;
    }
}

// Fields the source leaves untyped (a CSV column) take the type of the first
// row's value, so that blank rows know whether a field reads as text or 0.
void DataSet::typeFromFirstRow(std::vector<Column>& columns) const
{
    // With no rows, untyped columns stay Unknown.
    if (window_.empty())
        return;
    const std::vector<values::Variant>& row = window_.front();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].type != FieldType::Unknown)
            continue;
        // The row has columnCount_ entries, because fetch pads every row with Null.
        const values::Variant& v = row[i];
        FieldType type = FieldType::Unknown;
        // Checks go from more to less specific: an integer is also numeric, so isInteger comes
        // before isNumeric; a value matching none, such as Null, leaves Unknown.
        if (v.isString())
            type = FieldType::String;
        else if (v.isBoolean())
            type = FieldType::Boolean;
        else if (v.isDate())
            type = FieldType::DateTime;
        else if (v.isInteger())
            type = FieldType::Integer;
        else if (v.isNumeric())
            type = FieldType::Float;
        columns[i].type = type;
    }
}

// The fields of the columns. Fields that match the columns by name and type
// are kept, so that a reopened source answers through the same field objects.
void DataSet::makeFields(const std::vector<Column>& columns)
{
    // Fields are kept only when every column matches by position, name and type and no column lost
    // its field.
    bool same = columns_.size() == columns.size() &&
                std::find(columns_.begin(), columns_.end(), nullptr) == columns_.end();
    for (std::size_t i = 0; same && i < columns.size(); ++i)
        same = columns_[i]->fieldName() == columns[i].name && columns_[i]->dataType() == columns[i].type;
    if (!same) {
        std::vector<Field*> old = std::move(fields_);
        fields_.clear();
        columns_.clear();
        // Last first: each leaves the end of the owner's list, so freeing n
        // fields costs n steps, not n * n.
        for (auto it = old.rbegin(); it != old.rend(); ++it) {
            (*it)->detach();
            delete *it;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            Field* f = createField(columns[i].type, this);
            // Each new field is attached with its column index, so value lookups by index follow
            // the source's column order.
            f->attach(this, static_cast<int>(i), columns[i].name, columns[i].type, columns[i].size);
            f->Required = columns[i].required;
            fields_.push_back(f);
        }
        // columns_ keeps source order even after moveField reorders fields_.
        columns_ = fields_;
    }
    // The field definitions are refreshed even when the fields are kept.
    fieldDefs_->describe(columns);
}

void DataSet::close()
{
    if (!active_)
        return;
    active_ = false;
    window_.clear();
    // Counters and position are reset so that a later open starts a fresh read.
    rowsRead_ = position_ = 0;
    eof_ = bof_ = true;
    exhausted_ = false;
    closeSource();
}

bool DataSet::fetch()
{
    // Once the source reports its end it is not asked again until restart clears exhausted_.
    if (exhausted_)
        return false;
    std::vector<values::Variant> row;
    row.reserve(columnCount_);
    if (!fetchRow(row)) {
        exhausted_ = true;
        return false;
    }
    // Short rows are padded with Null up to the column count.
    row.resize(columnCount_, values::Variant::null());
    // The window holds the last kWindow rows; older ones are dropped and can be reached again only
    // by re-reading from the start.
    if (window_.size() == kWindow) {
        // Reuse the oldest row's storage.
        window_.pop_front();
    }
    window_.push_back(std::move(row));
    ++rowsRead_;
    return true;
}

void DataSet::restart()
{
    rewindSource();
    window_.clear();
    rowsRead_ = 0;
    exhausted_ = false;
}

// Makes `row` current, reading forward or re-reading from the start as needed.
void DataSet::moveTo(std::int64_t row)
{
    // oldest is the absolute index of window_.front(); with 1000 rows read and 100 in the window
    // it is 900.
    const std::int64_t oldest = rowsRead_ - static_cast<std::int64_t>(window_.size());
    // A row that has left the window is reached by rewinding and reading forward again.
    if (row < oldest)
        restart();
    while (rowsRead_ <= row)
        if (!fetch())
            break;
    // Past the end, position_ stops at rowsRead_, one past the last row, with eof_ set; with 5
    // rows, asking for row 7 gives position 5.
    position_ = std::min(row, rowsRead_);
    eof_ = position_ >= rowsRead_;
}

void DataSet::first()
{
    if (!active_)
        open();
    else if (needsRequery())
        restart();
    moveTo(0);
    if (filter_ && !eof_ && !rowAccepted())
        eof_ = !seekAccepted(+1);
    // bof_ is set even when the filter moved forward to a later row.
    bof_ = true;
}

void DataSet::next()
{
    if (!active_)
        open();
    // At the end next does nothing, so eof_ stays set.
    if (eof_)
        return;
    moveTo(position_ + 1);
    if (filter_ && !eof_ && !rowAccepted())
        eof_ = !seekAccepted(+1);
    bof_ = false;
}

void DataSet::prior()
{
    if (!active_)
        open();
    const std::int64_t from = position_;
    const bool wasEof = eof_;
    // On the first row prior only sets bof_.
    if (position_ == 0) {
        bof_ = true;
        return;
    }
    moveTo(position_ - 1);
    // Under a filter prior walks back to the nearest accepted row.
    if (filter_ && !rowAccepted() && !seekAccepted(-1)) {
        // Nothing accepted before: stay where we were, at the beginning.
        moveTo(from);
        eof_ = wasEof;
        bof_ = true;
        return;
    }
    bof_ = false;
}

void DataSet::last()
{
    if (!active_)
        open();
    // last reads the source to its end, so only the final rows up to kWindow remain in the window.
    while (fetch()) {
    }
    // An empty source gives position 0 with eof_ set.
    moveTo(rowsRead_ > 0 ? rowsRead_ - 1 : 0);
    // When no row is accepted, last ends one past the last row, at eof.
    if (filter_ && !eof_ && !rowAccepted() && !seekAccepted(-1))
        moveTo(rowsRead_);
    bof_ = false;
}

bool DataSet::seekAccepted(int step)
{
    for (;;) {
        // Going back stops at row 0 and going forward at eof; stepping back past the window
        // re-reads the source through moveTo.
        if (step < 0 && position_ == 0)
            return false;
        moveTo(position_ + step);
        if (eof_)
            return false;
        if (rowAccepted())
            return true;
    }
}

bool DataSet::moveToRow(std::int64_t row)
{
    if (!active_)
        open();
    // Negative rows clamp to 0; the filter is not consulted, so the row may be one it would hide.
    moveTo(std::max<std::int64_t>(row, 0));
    bof_ = false;
    return !eof_;
}

void DataSet::applyFilter(const std::string& text, bool on, std::uint32_t options)
{
    // The filter is compiled before any state changes, so if compileFilter throws nothing has
    // changed.
    RowFilter test = compileFilter(text, options);
    RowFilter before = std::move(filter_);
    const std::string textBefore = filterText_;
    const bool onBefore = filtered_;
    const std::uint32_t optionsBefore = filterOptions_;
    filterText_ = text;
    filtered_ = on;
    filterOptions_ = options;
    // The compiled test is installed only when the filter is on; text and options are kept either
    // way.
    filter_ = on ? std::move(test) : RowFilter();
    // An inactive dataset applies the filter at its next open.
    if (!active_)
        return;
    try {
        first();
    } catch (...) {
        // A filter naming a field the source lacks: back to the old one.
        filter_ = std::move(before);
        filterText_ = textBefore;
        filtered_ = onBefore;
        filterOptions_ = optionsBefore;
        // The old filter's first row is made current again before the error goes on to the caller.
        first();
        throw;
    }
}

// Each setter recompiles and reapplies through applyFilter, moving an active dataset to its first
// accepted row.
void DataSet::setFilterText(std::string text) { applyFilter(text, filtered_, filterOptions_); }
void DataSet::setFiltered(bool on) { applyFilter(filterText_, on, filterOptions_); }
void DataSet::setFilterOptions(std::uint32_t options) { applyFilter(filterText_, filtered_, options); }

void DataSet::returnTo(const Place& place)
{
    if (!active_)
        return;
    // A place outside the window is reached by re-reading; eof is forced when the source now has
    // fewer rows than before.
    moveTo(place.position);
    bof_ = place.bof;
    eof_ = place.eof || position_ >= rowsRead_;
}

void DataSet::refresh()
{
    if (!active_)
        return;
    const std::int64_t row = position_;
    // The source is re-read from the start and the same row index made current, then the next
    // accepted row under a filter.
    restart();
    moveTo(row);
    if (filter_ && !eof_ && !rowAccepted())
        eof_ = !seekAccepted(+1);
}

Field& DataSet::field(int index) const
{
    // Indexes follow fields_, the order moveField changes; columnField follows the source's
    // columns.
    if (index < 0 || index >= fieldCount())
        throw platform::RangeError("List index out of bounds (" + std::to_string(index) + ")");
    return *fields_[static_cast<std::size_t>(index)];
}

Field& DataSet::columnField(int column) const
{
    // A column whose field was removed counts as out of range.
    if (column < 0 || column >= static_cast<int>(columns_.size()) || !columns_[static_cast<std::size_t>(column)])
        throw platform::RangeError("List index out of bounds (" + std::to_string(column) + ")");
    return *columns_[static_cast<std::size_t>(column)];
}

int DataSet::fieldIndex(std::string_view name) const
{
    auto it = byUpperName_.find(platform::upperCase(name));
    return it == byUpperName_.end() ? -1 : it->second;
}

Field* DataSet::findField(std::string_view name) const
{
    const int column = fieldIndex(name);
    // An unknown name, or a column whose field was removed, gives null.
    return column < 0 || column >= static_cast<int>(columns_.size()) ? nullptr
                                                                       : columns_[static_cast<std::size_t>(column)];
}

Field& DataSet::fieldByName(std::string_view name) const
{
    if (Field* f = findField(name))
        return *f;
    throw DataSetError(describe("no field named " + std::string(name)));
}

std::vector<std::string> DataSet::fieldNames() const
{
    std::vector<std::string> names;
    for (const Field* f : fields_)
        names.push_back(f->fieldName());
    return names;
}

void DataSet::moveField(Field& field, int index)
{
    auto it = std::find(fields_.begin(), fields_.end(), &field);
    // A field not in this dataset is ignored.
    if (it == fields_.end())
        return;
    if (index < 0 || index >= fieldCount())
        throw platform::RangeError("List index out of bounds (" + std::to_string(index) + ")");
    fields_.erase(it);
    // Erasing before inserting puts the field exactly at index in the new order.
    fields_.insert(fields_.begin() + index, &field);
}

const values::Variant& DataSet::noValue()
{
    // A shared static Null lets value return a reference in every case.
    static const values::Variant null = values::Variant::null();
    return null;
}

const values::Variant& DataSet::value(int index) const
{
    // An inactive dataset, eof or a bad index reads as Null rather than failing.
    if (!active_ || eof_ || index < 0 || static_cast<std::size_t>(index) >= columnCount_)
        return noValue();
    const std::int64_t oldest = rowsRead_ - static_cast<std::int64_t>(window_.size());
    const std::int64_t at = position_ - oldest;
    // A current row outside the window also reads as Null.
    if (at < 0 || at >= static_cast<std::int64_t>(window_.size()))
        return noValue();
    return window_[static_cast<std::size_t>(at)][static_cast<std::size_t>(index)];
}

} // namespace data
