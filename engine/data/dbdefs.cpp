// Field, index and constraint descriptions: their collections, lookups by
// name and by fields, and the refusal to change a dataset's own definitions.
#include "data/dbdefs.h"

#include "data/dataset.h"
#include "platform/gbk.h"

namespace data {

namespace {

// Keeps the descriptions of fields, indexes and check constraints as typed collections, each item
// read back through itemAs, which raises PropertyError when a slot holds another class. A
// FieldDefs bound to a dataset takes its entries from that dataset's source: add, clearAll and
// assigning another collection are refused there, while appendDef fills it without that check.
// FieldDefs::update refreshes the definitions by opening and closing a closed dataset. IndexDefs
// answers which index covers a list of fields, splitting both sides with splitFieldNames.
template <class T> T& itemAs(const objectmodel::Collection& list, int index)
{
    auto* typed = dynamic_cast<T*>(list.item(index));
    if (!typed)
        throw objectmodel::PropertyError("Invalid class typecast");
    return *typed;
}

// Strips only spaces, not tabs or other whitespace: "  id  " gives "id", and all spaces give an
// empty string.
std::string trimmedName(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // The length runs from the first to the last non-space: for " id " first is 1, last is 2, so
    // two characters are kept.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

} // namespace

// Parts are split on ';', trimmed, and empty ones dropped, so "a; ;b;" gives {"a", "b"} and ""
// gives nothing.
std::vector<std::string> splitFieldNames(std::string_view names)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is `<=` so the text after the last ';' is still read; for "a;b" the passes take
    // "a" (start 0), then "b" (start 2), and start becomes 4 and ends the loop.
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string_view::npos)
            end = names.size();
        if (std::string part = trimmedName(names.substr(start, end - start)); !part.empty())
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// ---------------------------------------------------------------- FieldDef(s)

TK_DEFINE_PLAIN_CLASS_INFO(FieldDef, "TFieldDef", objectmodel::CollectionItem)

FieldDefs* FieldDef::fieldDefs() const { return dynamic_cast<FieldDefs*>(collection()); }

void FieldDef::describe(std::string name, FieldType type, int size, bool required, int fieldNo)
{
    name_ = std::move(name);
    dataType_ = type;
    size_ = size;
    required_ = required;
    fieldNo_ = fieldNo;
}

Field* FieldDef::createField(objectmodel::Component* owner) const
{
    Field* field = data::createField(dataType_, owner);
    field->setFieldName(name_);
    // A size of 0 or less leaves the size the new field was created with.
    if (size_ > 0)
        field->setSize(size_);
    field->Required = required_;
    return field;
}

void FieldDef::assign(const objectmodel::Persistent& source)
{
    const auto* other = dynamic_cast<const FieldDef*>(&source);
    if (!other) {
        objectmodel::CollectionItem::assign(source);
        return;
    }
    // The field number is copied as well, so the copy claims the same source column.
    describe(other->name_, other->dataType_, other->size_, other->required_, other->fieldNo_);
    Precision = other->Precision;
    InternalCalcField = other->InternalCalcField;
}

const objectmodel::ClassInfo& FieldDefs::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<FieldDefs>("TFieldDefs", &objectmodel::Collection::staticClassInfo()).noFactory();
    return info;
}

FieldDefs::FieldDefs(DataSet* dataSet) : objectmodel::Collection(&FieldDef::staticClassInfo()), dataSet_(dataSet) {}

FieldDef& FieldDefs::item(int index) const { return itemAs<FieldDef>(*this, index); }

// A FieldDefs without a dataset is free-standing and accepts every change.
void FieldDefs::refuseChange() const
{
    if (dataSet_)
        throw DataSetError("The field definitions of dataset " + dataSet_->title() + " come from its source");
}

// No name, duplicate or ownership check is made here; callers must supply distinct names.
FieldDef& FieldDefs::appendDef(std::string name, FieldType type, int size, bool required, int fieldNo)
{
    auto* def = static_cast<FieldDef*>(objectmodel::Collection::add());
    def->describe(std::move(name), type, size, required, fieldNo);
    return *def;
}

FieldDef& FieldDefs::add(std::string name, FieldType type, int size, bool required)
{
    refuseChange();
    if (name.empty())
        throw DataSetError("A field definition needs a name");
    if (indexOf(name) >= 0)
        throw DataSetError("Duplicate field name '" + name + "'");
    // The number is taken before the item is added, so it is 1-based: a third definition gets 3.
    return appendDef(std::move(name), type, size, required, count() + 1);
}

void FieldDefs::clearAll()
{
    refuseChange();
    clear();
}

int FieldDefs::indexOf(std::string_view name) const
{
    for (int i = 0; i < count(); ++i)
        if (auto* def = dynamic_cast<const FieldDef*>(objectmodel::Collection::item(i)); def && platform::sameName(def->name(), name))
            return i;
    return -1;
}

FieldDef& FieldDefs::find(std::string_view name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DataSetError("Field '" + std::string(name) + "' not found");
    return item(i);
}

void FieldDefs::update()
{
    // With no dataset or an open one nothing happens; otherwise opening reads the columns afresh
    // and closing leaves the dataset as it was, unless opening raises.
    if (!dataSet_ || dataSet_->active())
        return;
    dataSet_->open();
    dataSet_->close();
}

void FieldDefs::assign(const objectmodel::Persistent& source)
{
    // Only collections are refused; any other source goes to the base assign unchanged.
    if (dynamic_cast<const objectmodel::Collection*>(&source))
        refuseChange();
    objectmodel::Collection::assign(source);
}

// ---------------------------------------------------------------- IndexDef(s)

TK_DEFINE_PLAIN_CLASS_INFO(IndexDef, "TIndexDef", objectmodel::CollectionItem)

void IndexDef::describe(std::string name, std::string fields, std::uint32_t options)
{
    Name = std::move(name);
    Options = options;
    // An expression index keeps its text in Expression and clears Fields, so the two never both
    // hold text.
    if (options & ixExpression) {
        Expression = std::move(fields);
        Fields.clear();
    } else {
        Fields = std::move(fields);
        Expression.clear();
    }
}

void IndexDef::assign(const objectmodel::Persistent& source)
{
    const auto* other = dynamic_cast<const IndexDef*>(&source);
    if (!other) {
        objectmodel::CollectionItem::assign(source);
        return;
    }
    Name = other->Name;
    Fields = other->Fields;
    Expression = other->Expression;
    Source = other->Source;
    Options = other->Options;
}

TK_DEFINE_PLAIN_CLASS_INFO(IndexDefs, "TIndexDefs", objectmodel::Collection)

IndexDef& IndexDefs::item(int index) const { return itemAs<IndexDef>(*this, index); }

IndexDef& IndexDefs::add(std::string name, std::string fields, std::uint32_t options)
{
    if (indexOf(name) >= 0)
        throw DataSetError("Duplicate index name '" + name + "'");
    auto* def = dynamic_cast<IndexDef*>(objectmodel::Collection::add());
    def->describe(std::move(name), std::move(fields), options);
    return *def;
}

int IndexDefs::indexOf(std::string_view name) const
{
    for (int i = 0; i < count(); ++i)
        if (auto* def = dynamic_cast<const IndexDef*>(objectmodel::Collection::item(i)); def && platform::sameName(def->Name, name))
            return i;
    return -1;
}

// Returns the first index, in collection order, whose leading fields equal the wanted ones in
// order with names compared by sameName; further fields are allowed, so "Id" matches "id;name" but
// not "name;id". Expression indexes never match, and a case-insensitive search takes only indexes
// marked ixCaseInsensitive.
IndexDef* IndexDefs::getIndexForFields(std::string_view fields, bool caseInsensitive) const
{
    const std::vector<std::string> wanted = splitFieldNames(fields);
    if (wanted.empty())
        return nullptr;
    for (int i = 0; i < count(); ++i) {
        auto* def = dynamic_cast<IndexDef*>(objectmodel::Collection::item(i));
        if (!def || (def->Options & ixExpression) || (caseInsensitive && !(def->Options & ixCaseInsensitive)))
            continue;
        const std::vector<std::string> has = splitFieldNames(def->Fields);
        // An index with fewer fields cannot cover the list, and skipping it keeps has[k] in range.
        if (has.size() < wanted.size())
            continue;
        bool match = true;
        for (std::size_t k = 0; match && k < wanted.size(); ++k)
            match = platform::sameName(has[k], wanted[k]);
        if (match)
            return def;
    }
    return nullptr;
}

IndexDef& IndexDefs::findIndexForFields(std::string_view fields) const
{
    if (IndexDef* def = getIndexForFields(fields, false))
        return *def;
    // Unlike getIndexForFields, which answers null, a missing index raises here.
    throw DataSetError("No index for fields '" + std::string(fields) + "'");
}

// ---------------------------------------------------------------- CheckConstraint(s)

TK_DEFINE_PLAIN_CLASS_INFO(CheckConstraint, "TCheckConstraint", objectmodel::CollectionItem)

std::string CheckConstraint::constraintName() const
{
    // A custom constraint wins over an imported one; with neither, the item's class name stands
    // in.
    if (!CustomConstraint.empty())
        return CustomConstraint;
    if (!ImportedConstraint.empty())
        return ImportedConstraint;
    return className();
}

void CheckConstraint::assign(const objectmodel::Persistent& source)
{
    const auto* other = dynamic_cast<const CheckConstraint*>(&source);
    if (!other) {
        objectmodel::CollectionItem::assign(source);
        return;
    }
    CustomConstraint = other->CustomConstraint;
    ErrorMessage = other->ErrorMessage;
    ImportedConstraint = other->ImportedConstraint;
    FromDictionary = other->FromDictionary;
}

TK_DEFINE_PLAIN_CLASS_INFO(CheckConstraints, "TCheckConstraints", objectmodel::Collection)

CheckConstraint& CheckConstraints::item(int index) const { return itemAs<CheckConstraint>(*this, index); }

} // namespace data
