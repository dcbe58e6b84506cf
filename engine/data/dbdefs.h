// Descriptions of data ("TFieldDef(s)", "TIndexDef(s)", "TCheckConstraint(s)"):
// collections of plain description items. A dataset's field definitions
// describe its source's columns and are refreshed when it opens.
#pragma once

#include "data/field.h"
#include "objectmodel/collection.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace data {

class DataSet;
class FieldDefs;

class FieldDef : public objectmodel::CollectionItem {
public:
    TK_CLASS_INFO
    FieldDef() = default;

    FieldDefs* fieldDefs() const;
    const std::string& name() const { return name_; }
    FieldType dataType() const { return dataType_; }
    int size() const { return size_; }
    bool required() const { return required_; }
    int fieldNo() const { return fieldNo_; }
    // Sets the whole description.
    void describe(std::string name, FieldType type, int size, bool required, int fieldNo);
    // The field class that holds values of this definition's type.
    const objectmodel::ClassInfo& fieldClass() const { return fieldClassOf(dataType_); }
    // A new field of fieldClass() named and sized by the definition, without
    // dataset, owned by `owner` (or by the caller when null).
    Field* createField(objectmodel::Component* owner) const;
    void assign(const objectmodel::Persistent& source) override;

    int Precision = 0;
    bool InternalCalcField = false;

private:
    std::string name_;
    FieldType dataType_ = FieldType::Unknown;
    int size_ = 0;
    bool required_ = false;
    int fieldNo_ = 0;
};

class FieldDefs : public objectmodel::Collection {
public:
    TK_CLASS_INFO
    // The definitions of `dataSet`'s columns, or (null) a list of the caller's own.
    explicit FieldDefs(DataSet* dataSet = nullptr);

    DataSet* dataSet() const { return dataSet_; }
    // RangeError outside; PropertyError for an item of another class put in.
    FieldDef& item(int index) const;
    // A new definition at the end, numbered Count; refused for a dataset's.
    FieldDef& add(std::string name, FieldType type, int size, bool required);
    // Empties the list; refused for a dataset's.
    void clearAll();
    // Case-insensitive; -1 / DataSetError "Field 'x' not found" when missing.
    int indexOf(std::string_view name) const;
    FieldDef& find(std::string_view name) const;
    // A dataset's definitions read from its source (it is opened and closed
    // again when it was closed); a list of one's own stays as it is.
    void update();
    void assign(const objectmodel::Persistent& source) override;

    // Called by the dataset when it opens: the columns as the source gives them.
    template <class Columns> void describe(const Columns& columns)
    {
        if (!changed(columns))
            return;
        clear();
        for (std::size_t i = 0; i < columns.size(); ++i)
            appendDef(columns[i].name, columns[i].type, columns[i].size, columns[i].required, static_cast<int>(i) + 1);
    }

private:
    template <class Columns> bool changed(const Columns& columns) const
    {
        if (static_cast<std::size_t>(count()) != columns.size())
            return true;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto* d = dynamic_cast<const FieldDef*>(objectmodel::Collection::item(static_cast<int>(i)));
            if (!d || d->name() != columns[i].name || d->dataType() != columns[i].type ||
                d->size() != columns[i].size || d->required() != columns[i].required)
                return true;
        }
        return false;
    }
    FieldDef& appendDef(std::string name, FieldType type, int size, bool required, int fieldNo);
    void refuseChange() const;

    DataSet* dataSet_;
};

// Index options as bits of a set (ixPrimary bit 0 ... ixExpression bit 4).
enum IndexOption : std::uint32_t { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8,
                                   ixExpression = 16 };

class IndexDef : public objectmodel::CollectionItem {
public:
    TK_CLASS_INFO
    IndexDef() = default;

    // An expression index keeps its text as Expression, others as Fields.
    void describe(std::string name, std::string fields, std::uint32_t options);
    void assign(const objectmodel::Persistent& source) override;

    std::string Name, Fields, Expression, Source;
    std::uint32_t Options = 0;
};

class IndexDefs : public objectmodel::Collection {
public:
    TK_CLASS_INFO
    IndexDefs() : objectmodel::Collection(&IndexDef::staticClassInfo()) {}

    IndexDef& item(int index) const;
    IndexDef& add(std::string name, std::string fields, std::uint32_t options);
    int indexOf(std::string_view name) const;
    // The first index whose fields begin with `fields` ("a;b", names compared
    // case-insensitively), case-insensitive when asked; null when none.
    IndexDef* getIndexForFields(std::string_view fields, bool caseInsensitive) const;
    // The same; DataSetError "No index for fields 'x'" when none.
    IndexDef& findIndexForFields(std::string_view fields) const;

    bool Updated = false;
};

class CheckConstraint : public objectmodel::CollectionItem {
public:
    TK_CLASS_INFO
    CheckConstraint() = default;
    // The constraint's text: the custom one, else the imported one, else the class name.
    std::string constraintName() const;
    void assign(const objectmodel::Persistent& source) override;

    std::string CustomConstraint, ErrorMessage, ImportedConstraint;
    bool FromDictionary = false;
};

class CheckConstraints : public objectmodel::Collection {
public:
    TK_CLASS_INFO
    CheckConstraints() : objectmodel::Collection(&CheckConstraint::staticClassInfo()) {}
    CheckConstraint& item(int index) const;
};

// "a;b" -> {"a", "b"} (blanks around names dropped, empty names skipped).
std::vector<std::string> splitFieldNames(std::string_view names);

} // namespace data
