// DataSet and Field: opening, the row window and navigation over a streamed
// source, field lookup by name and typed reads of the current row.
#include "platform/dataset.h"

#include "platform/gbk.h"

namespace platform {

namespace {

// Reads that have no row to point at return a reference to this one shared null, so value() never
// has to build a temporary.
const Variant& nullValue()
{
    static const Variant null = Variant::null();
    return null;
}

} // namespace

// ---------------------------------------------------------------- Field

const ClassInfo& Field::staticClassInfo()
{
    // The class is registered as TField under Persistent with no factory, so it cannot be created
    // by class name, and it exposes FieldName as a read-only property.
    static const ClassInfo info = ClassInfo::define<Field>("TField", &Persistent::staticClassInfo())
                                      .noFactory()
                                      .prop("FieldName", [](const Field& f) { return f.fieldName(); });
    return info;
}

// A Field keeps only its owner and its column index, so every read goes through the dataset and
// sees whichever row is current.
Field::Field(DataSet& owner, int index, std::string name, FieldType type)
    : owner_(&owner), index_(index), name_(std::move(name)), type_(type)
{
}

const Variant& Field::value() const { return owner_->value(index_); }

// Null and empty values both count as null, so every typed read below returns its zero or empty
// default for either.
bool Field::isNull() const
{
    const Variant& v = value();
    return v.isNull() || v.isEmpty();
}

std::string Field::asString() const { return isNull() ? std::string() : value().toString(); }
double Field::asFloat() const { return isNull() ? 0.0 : value().toDouble(); }
std::int64_t Field::asInteger() const { return isNull() ? 0 : value().toInt64(); }
bool Field::asBoolean() const { return !isNull() && value().toBool(); }
double Field::asDateTime() const { return isNull() ? 0.0 : value().toDate(); }

// ---------------------------------------------------------------- DataSet

const ClassInfo& DataSet::staticClassInfo()
{
    // Active is marked notStored, so it is not written when the dataset is saved.
    static const ClassInfo info = ClassInfo::define<DataSet>("TDataSet", &Component::staticClassInfo())
                                      .noFactory()
                                      .prop("Active", &DataSet::active, &DataSet::setActive)
                                      .notStored();
    return info;
}

DataSet::DataSet(Component* owner) : Component(owner) {}

DataSet::~DataSet() = default;

std::string DataSet::describe(const std::string& message) const
{
    // For a dataset named Orders the result reads "Dataset Orders (<source text>): <message>";
    // without a name it starts with just "Dataset".
    std::string who = name().empty() ? std::string("Dataset") : "Dataset " + name();
    return who + " (" + sourceText() + "): " + message;
}

void DataSet::open()
{
    if (active_)
        return;
    std::vector<FieldDef> defs = openSource();
    fields_.clear();
    byUpperName_.clear();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const std::string key = upperCase(defs[i].name);
        // Field names must be unique ignoring case, and a duplicate closes the source again before
        // the dataset becomes active.
        if (!byUpperName_.emplace(key, static_cast<int>(i)).second) {
            closeSource();
            throw DataSetError(describe("the field " + defs[i].name + " appears twice"));
        }
        fields_.push_back(std::make_unique<Field>(*this, static_cast<int>(i), defs[i].name, defs[i].type));
    }
    // active_ is set before the first fetch because close() does nothing on an inactive dataset;
    // without it, a failing fetch would leave the source open.
    active_ = true;
    window_.clear();
    rowsRead_ = 0;
    exhausted_ = false;
    position_ = 0;
    try {
        eof_ = !fetch();
    } catch (...) {
        close();
        throw;
    }
    bof_ = true;
    if (!eof_)
        typeFromFirstRow();
}

// Fields the source leaves untyped (a CSV column) take the type of the first
// row's value, so that blank rows know whether a field reads as text or 0.
void DataSet::typeFromFirstRow()
{
    const std::vector<Variant>& row = window_.front();
    for (auto& f : fields_) {
        if (f->dataType() != FieldType::Unknown)
            continue;
        const Variant& v = row[static_cast<std::size_t>(f->index())];
        FieldType type = FieldType::Unknown;
        // The order of these checks matters: integers are tested before the general numeric case
        // so they become Integer, not Float. A null first value leaves the field Unknown.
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
        f->setDataType(type);
    }
}

void DataSet::close()
{
    if (!active_)
        return;
    active_ = false;
    window_.clear();
    rowsRead_ = position_ = 0;
    eof_ = bof_ = true;
    exhausted_ = false;
    closeSource();
}

// Once the source has reported its end, fetch keeps returning false until restart() clears
// exhausted_.
bool DataSet::fetch()
{
    if (exhausted_)
        return false;
    std::vector<Variant> row;
    row.reserve(fields_.size());
    if (!fetchRow(row)) {
        exhausted_ = true;
        return false;
    }
    // Short rows are padded with nulls and long rows are cut to the field count, so every held row
    // can be indexed by any valid field index.
    row.resize(fields_.size(), Variant::null());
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
    // position_ is left as it was, and the moveTo that follows sets it again.
    rewindSource();
    window_.clear();
    rowsRead_ = 0;
    exhausted_ = false;
}

// Makes `row` current, reading forward or re-reading from the start as needed.
void DataSet::moveTo(std::int64_t row)
{
    // oldest is the number of the first row still held. With 10 rows read and 4 held, rows 6 to 9
    // are available; moving to row 5 rewinds and reads again from row 0.
    const std::int64_t oldest = rowsRead_ - static_cast<std::int64_t>(window_.size());
    if (row < oldest)
        restart();
    while (rowsRead_ <= row)
        if (!fetch())
            break;
    // When the source ends before the requested row, position_ becomes rowsRead_, one past the
    // last row, and eof_ is set.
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
    bof_ = true;
}

void DataSet::next()
{
    if (!active_)
        open();
    // At eof, next does nothing, and bof_ is left unchanged.
    if (eof_)
        return;
    moveTo(position_ + 1);
    bof_ = false;
}

void DataSet::prior()
{
    if (!active_)
        open();
    // At row 0, prior only sets bof_ and does not move.
    if (position_ == 0) {
        bof_ = true;
        return;
    }
    moveTo(position_ - 1);
    bof_ = false;
}

void DataSet::last()
{
    if (!active_)
        open();
    while (fetch()) {
    }
    // On an empty source this moves to row 0, which sets eof_.
    moveTo(rowsRead_ > 0 ? rowsRead_ - 1 : 0);
    bof_ = false;
}

Field& DataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw RangeError("List index out of bounds (" + std::to_string(index) + ")");
    return *fields_[static_cast<std::size_t>(index)];
}

int DataSet::fieldIndex(std::string_view name) const
{
    // Lookup is case-insensitive because keys are upper-cased the same way as in open().
    auto it = byUpperName_.find(upperCase(name));
    return it == byUpperName_.end() ? -1 : it->second;
}

Field* DataSet::findField(std::string_view name) const
{
    const int index = fieldIndex(name);
    return index < 0 ? nullptr : fields_[static_cast<std::size_t>(index)].get();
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
    for (const auto& f : fields_)
        names.push_back(f->fieldName());
    return names;
}

const Variant& DataSet::value(int index) const
{
    // A null is returned when the dataset is inactive, at eof, given a bad index, or when the
    // current row has already left the window.
    if (!active_ || eof_ || index < 0 || index >= fieldCount())
        return nullValue();
    const std::int64_t oldest = rowsRead_ - static_cast<std::int64_t>(window_.size());
    const std::int64_t at = position_ - oldest;
    if (at < 0 || at >= static_cast<std::int64_t>(window_.size()))
        return nullValue();
    return window_[static_cast<std::size_t>(at)][static_cast<std::size_t>(index)];
}

} // namespace platform
