// Fields of datasets ("TField" and its typed classes): one column of a
// dataset, read from the current row, with the descriptive attributes that
// scripts and reports set on it.
#pragma once

#include "objectmodel/component.h"
#include "objectmodel/componentref.h"
#include "platform/error.h"
#include "values/variant.h"

#include <string>

namespace data {

class DataSet;

// A data source that does not open, a row it cannot read, a field it does not
// have, a change to a read-only source; the message names the dataset.
class DataSetError : public platform::Error {
public:
    using platform::Error::Error;
};

// Ordinals as the script constants ftUnknown, ftString ... name them.
enum class FieldType { Unknown, String, Smallint, Integer, Word, Boolean, Float, Currency, BCD, Date, Time,
                       DateTime, Bytes, VarBytes, AutoInc, Blob, Memo, Graphic };

// Ordinals as fkData, fkCalculated, fkLookup, fkInternalCalc.
enum class FieldKind { Data, Calculated, Lookup, InternalCalc };

// Ordinals as taLeftJustify, taRightJustify, taCenter.
enum class FieldAlignment { Left, Right, Center };

// A field is a component: a dataset owns the fields of its columns, and a
// field a script creates belongs to the owner it names. A field without a
// dataset has no value; every change of a value is refused (the sources are
// read-only).
class Field : public objectmodel::Component {
public:
    TK_CLASS_INFO
    explicit Field(objectmodel::Component* owner = nullptr) : Field(owner, FieldType::Unknown) {}
    ~Field() override;

    // The dataset whose column this field reads; null for a field of its own.
    DataSet* dataSetOrNull() const { return dataSet_; }
    // DataSetError "Field X has no dataset" when it has none.
    DataSet& dataSet() const;
    const std::string& fieldName() const { return name_; }
    // Renaming, retyping or resizing a dataset's column: DataSetError.
    void setFieldName(std::string name);
    FieldType dataType() const { return type_; }
    int size() const { return size_; }
    void setSize(int size);
    FieldKind fieldKind() const { return kind_; }
    void setFieldKind(FieldKind kind);
    // 1-based column of the source; 0 for a field without dataset.
    int fieldNo() const { return column_ + 1; }
    // Position among the dataset's fields (Fields[i]); -1 without dataset.
    int index() const;
    // Moves the field within the dataset's fields; out of range: RangeError.
    void setIndex(int index);

    // Null when the row has no value there, when no row is current and when
    // the field has no dataset.
    const values::Variant& value() const;
    bool isNull() const;
    virtual bool isBlob() const { return false; }
    std::string asString() const;
    double asFloat() const;
    std::int64_t asInteger() const;
    bool asBoolean() const;
    double asDateTime() const;
    // The refusal of every change of a value: "The dataset X is read-only"
    // (or "Field X has no dataset").
    [[noreturn]] void refuseChange() const;

    // Bytes of the value in a record buffer, as the platform library counts them.
    virtual int dataSize() const;
    // Whether a character may be typed into the field.
    virtual bool isValidChar(char c) const { return c != 0; }
    FieldAlignment alignment() const { return alignment_; }
    void setAlignment(FieldAlignment a) { alignment_ = a; }
    // The caption shown for the field: DisplayLabel, else the field name.
    std::string displayLabel() const { return DisplayLabel.empty() ? name_ : DisplayLabel; }
    // Characters shown: set, else the size of a text field, else 10.
    int displayWidth() const;
    void setDisplayWidth(int width) { displayWidth_ = width; }
    bool hasConstraints() const { return !CustomConstraint.empty() || !ImportedConstraint.empty(); }
    // The dataset a lookup field reads from; forgotten when it goes.
    objectmodel::Component* lookupDataSet() const { return lookupDataSet_; }
    void setLookupDataSet(objectmodel::Component* dataSet) { lookupDataSet_.set(dataSet); }

    // Descriptive attributes: kept and answered, not enforced on read-only data.
    std::string DisplayLabel, EditMask, DefaultExpression, CustomConstraint, ConstraintErrorMessage,
        ImportedConstraint, Origin, KeyFields, LookupKeyFields, LookupResultField, AttributeSet;
    bool Visible = true, ReadOnly = false, Required = false, LookupCache = false;

protected:
    Field(objectmodel::Component* owner, FieldType type);
    void notification(objectmodel::Component* component, Operation operation) override;

private:
    friend class DataSet;
    // Called by the dataset that reads column `column` through this field.
    void attach(DataSet* dataSet, int column, std::string name, FieldType type, int size);
    void detach() { dataSet_ = nullptr, column_ = -1; }
    void requireOwnField(const char* what) const;

    DataSet* dataSet_ = nullptr;
    int column_ = -1;
    std::string name_;
    FieldType type_;
    int size_ = 0;
    int displayWidth_ = -1;
    FieldKind kind_ = FieldKind::Data;
    FieldAlignment alignment_ = FieldAlignment::Left;
    objectmodel::ComponentRef<objectmodel::Component> lookupDataSet_{*this};
};

class StringField : public Field {
public:
    TK_CLASS_INFO
    explicit StringField(objectmodel::Component* owner = nullptr) : Field(owner, FieldType::String) { setSize(20); }
    int dataSize() const override { return size() + 1; }
    bool Transliterate = true;
};

// Numbers: right-aligned, shown through DisplayFormat / EditFormat.
class NumericField : public Field {
public:
    TK_CLASS_INFO
    explicit NumericField(objectmodel::Component* owner = nullptr) : NumericField(owner, FieldType::Unknown) {}
    std::string DisplayFormat, EditFormat;

protected:
    NumericField(objectmodel::Component* owner, FieldType type) : Field(owner, type) { setAlignment(FieldAlignment::Right); }
    bool isValidChar(char c) const override;
};

class IntegerField : public NumericField {
public:
    TK_CLASS_INFO
    explicit IntegerField(objectmodel::Component* owner = nullptr) : IntegerField(owner, FieldType::Integer) {}
    int dataSize() const override;
    bool isValidChar(char c) const override { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }
    // 0 and 0: no range.
    int MaxValue = 0, MinValue = 0;

protected:
    IntegerField(objectmodel::Component* owner, FieldType type) : NumericField(owner, type) {}
};

class SmallintField : public IntegerField {
public:
    TK_CLASS_INFO
    explicit SmallintField(objectmodel::Component* owner = nullptr) : IntegerField(owner, FieldType::Smallint) {}
};

class WordField : public IntegerField {
public:
    TK_CLASS_INFO
    explicit WordField(objectmodel::Component* owner = nullptr) : IntegerField(owner, FieldType::Word) {}
};

class AutoIncField : public IntegerField {
public:
    TK_CLASS_INFO
    explicit AutoIncField(objectmodel::Component* owner = nullptr) : IntegerField(owner, FieldType::AutoInc) {}
};

class FloatField : public NumericField {
public:
    TK_CLASS_INFO
    explicit FloatField(objectmodel::Component* owner = nullptr) : FloatField(owner, FieldType::Float) {}
    int dataSize() const override { return 8; }
    bool Currency = false;
    double MaxValue = 0, MinValue = 0;
    int Precision = 15;

protected:
    FloatField(objectmodel::Component* owner, FieldType type) : NumericField(owner, type) {}
};

class CurrencyField : public FloatField {
public:
    TK_CLASS_INFO
    explicit CurrencyField(objectmodel::Component* owner = nullptr) : FloatField(owner, FieldType::Currency) { Currency = true; }
};

class BCDField : public NumericField {
public:
    TK_CLASS_INFO
    explicit BCDField(objectmodel::Component* owner = nullptr) : NumericField(owner, FieldType::BCD) { setSize(4); }
    int dataSize() const override { return 34; }
    bool Currency = false;
    double MaxValue = 0, MinValue = 0;
};

class BooleanField : public Field {
public:
    TK_CLASS_INFO
    explicit BooleanField(objectmodel::Component* owner = nullptr) : Field(owner, FieldType::Boolean) {}
    int dataSize() const override { return 2; }
    // "yes;no": the texts shown for true and false; empty: "True" and "False".
    std::string DisplayValues;
};

class DateTimeField : public Field {
public:
    TK_CLASS_INFO
    explicit DateTimeField(objectmodel::Component* owner = nullptr) : DateTimeField(owner, FieldType::DateTime) {}
    int dataSize() const override { return dataType() == FieldType::DateTime ? 8 : 4; }
    std::string DisplayFormat;

protected:
    DateTimeField(objectmodel::Component* owner, FieldType type) : Field(owner, type) {}
};

class DateField : public DateTimeField {
public:
    TK_CLASS_INFO
    explicit DateField(objectmodel::Component* owner = nullptr) : DateTimeField(owner, FieldType::Date) {}
};

class TimeField : public DateTimeField {
public:
    TK_CLASS_INFO
    explicit TimeField(objectmodel::Component* owner = nullptr) : DateTimeField(owner, FieldType::Time) {}
};

class BinaryField : public Field {
public:
    TK_CLASS_INFO
    explicit BinaryField(objectmodel::Component* owner = nullptr) : BinaryField(owner, FieldType::Bytes) {}
    bool isBlob() const override { return true; }
    int dataSize() const override { return size(); }

protected:
    BinaryField(objectmodel::Component* owner, FieldType type) : Field(owner, type) { setSize(16); }
};

class BytesField : public BinaryField {
public:
    TK_CLASS_INFO
    explicit BytesField(objectmodel::Component* owner = nullptr) : BinaryField(owner, FieldType::Bytes) {}

protected:
    BytesField(objectmodel::Component* owner, FieldType type) : BinaryField(owner, type) {}
};

class VarBytesField : public BytesField {
public:
    TK_CLASS_INFO
    explicit VarBytesField(objectmodel::Component* owner = nullptr) : BytesField(owner, FieldType::VarBytes) {}
    int dataSize() const override { return size() + 2; }
};

class BlobField : public Field {
public:
    TK_CLASS_INFO
    explicit BlobField(objectmodel::Component* owner = nullptr) : BlobField(owner, FieldType::Blob) {}
    bool isBlob() const override { return true; }
    int dataSize() const override { return 0; }
    // The blob kinds (ftBlob ... ftGraphic) change BlobType; others nothing.
    void setFieldType(FieldType type);
    FieldType blobType() const { return blobType_; }
    bool Modified = false, Transliterate = false;

protected:
    BlobField(objectmodel::Component* owner, FieldType type) : Field(owner, type), blobType_(type) {}

private:
    FieldType blobType_;
};

class MemoField : public BlobField {
public:
    TK_CLASS_INFO
    explicit MemoField(objectmodel::Component* owner = nullptr) : BlobField(owner, FieldType::Memo) { Transliterate = true; }
};

class GraphicField : public BlobField {
public:
    TK_CLASS_INFO
    explicit GraphicField(objectmodel::Component* owner = nullptr) : BlobField(owner, FieldType::Graphic) {}
};

// A field of the class that holds values of `type` (TField for Unknown).
Field* createField(FieldType type, objectmodel::Component* owner);
// The class createField makes for `type`.
const objectmodel::ClassInfo& fieldClassOf(FieldType type);

} // namespace data
