// Field and its typed classes: the column a field reads, typed reads of the
// current row, the refusal of changes and the class that holds each type.
#include "data/field.h"

#include "data/dataset.h"

namespace data {

// Registers the script class "TField" under Component, with a FieldName property that is only
// read.
const objectmodel::ClassInfo& Field::staticClassInfo()
{
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<Field>("TField", &objectmodel::Component::staticClassInfo())
                                      .prop("FieldName", [](const Field& f) { return f.fieldName(); });
    return info;
}

// Each typed class is registered under its script name with the parent it has in C++. For example,
// TSmallintField sits under TIntegerField, then TNumericField, then TField.
TK_DEFINE_PLAIN_CLASS_INFO(StringField, "TStringField", Field)
TK_DEFINE_PLAIN_CLASS_INFO(NumericField, "TNumericField", Field)
TK_DEFINE_PLAIN_CLASS_INFO(IntegerField, "TIntegerField", NumericField)
TK_DEFINE_PLAIN_CLASS_INFO(SmallintField, "TSmallintField", IntegerField)
TK_DEFINE_PLAIN_CLASS_INFO(WordField, "TWordField", IntegerField)
TK_DEFINE_PLAIN_CLASS_INFO(AutoIncField, "TAutoIncField", IntegerField)
TK_DEFINE_PLAIN_CLASS_INFO(FloatField, "TFloatField", NumericField)
TK_DEFINE_PLAIN_CLASS_INFO(CurrencyField, "TCurrencyField", FloatField)
TK_DEFINE_PLAIN_CLASS_INFO(BCDField, "TBCDField", NumericField)
TK_DEFINE_PLAIN_CLASS_INFO(BooleanField, "TBooleanField", Field)
TK_DEFINE_PLAIN_CLASS_INFO(DateTimeField, "TDateTimeField", Field)
TK_DEFINE_PLAIN_CLASS_INFO(DateField, "TDateField", DateTimeField)
TK_DEFINE_PLAIN_CLASS_INFO(TimeField, "TTimeField", DateTimeField)
TK_DEFINE_PLAIN_CLASS_INFO(BinaryField, "TBinaryField", Field)
TK_DEFINE_PLAIN_CLASS_INFO(BytesField, "TBytesField", BinaryField)
TK_DEFINE_PLAIN_CLASS_INFO(VarBytesField, "TVarBytesField", BytesField)
TK_DEFINE_PLAIN_CLASS_INFO(BlobField, "TBlobField", Field)
TK_DEFINE_PLAIN_CLASS_INFO(MemoField, "TMemoField", BlobField)
TK_DEFINE_PLAIN_CLASS_INFO(GraphicField, "TGraphicField", BlobField)

Field::Field(objectmodel::Component* owner, FieldType type) : objectmodel::Component(owner), type_(type) {}

Field::~Field()
{
    // Makes the dataset drop this field, so the dataset keeps no pointer to a destroyed field.
    if (dataSet_)
        dataSet_->forgetField(*this);
}

void Field::attach(DataSet* dataSet, int column, std::string name, FieldType type, int size)
{
    dataSet_ = dataSet;
    column_ = column;
    name_ = std::move(name);
    type_ = type;
    // A size of zero or less from the source keeps the class default, such as 20 for a text field
    // or 16 for a binary one. Setting size_ directly here skips requireOwnField.
    if (size > 0)
        size_ = size;
}

void Field::notification(objectmodel::Component* component, Operation operation)
{
    objectmodel::Component::notification(component, operation);
    // The base notification runs first. Then the lookup reference is cleared if the removed
    // component is the one it points to.
    lookupDataSet_.forget(component, operation);
}

DataSet& Field::dataSet() const
{
    if (!dataSet_)
        throw DataSetError("Field " + name_ + " has no dataset");
    return *dataSet_;
}

void Field::requireOwnField(const char* what) const
{
    // Only a field attached to a dataset refuses changes. This is why the typed constructors can
    // call setSize before any attach.
    if (dataSet_)
        throw DataSetError("The " + std::string(what) + " of field " + name_ + " comes from the source of dataset " +
                           dataSet_->title());
}

void Field::setFieldName(std::string name)
{
    requireOwnField("name");
    name_ = std::move(name);
}

void Field::setSize(int size)
{
    requireOwnField("size");
    if (size < 0)
        throw DataSetError("Invalid field size " + std::to_string(size));
    size_ = size;
}

void Field::setFieldKind(FieldKind kind)
{
    // Setting the kind to Data is always allowed. Any other kind is allowed only for a field
    // without a dataset.
    if (kind != FieldKind::Data)
        requireOwnField("kind");
    kind_ = kind;
}

int Field::index() const
{
    if (!dataSet_)
        return -1;
    // A linear search of the dataset's fields by address. It gives -1 if this field is not among
    // them.
    for (int i = 0; i < dataSet_->fieldCount(); ++i)
        if (&dataSet_->field(i) == this)
            return i;
    return -1;
}

void Field::setIndex(int index)
{
    // Without a dataset nothing happens.
    if (dataSet_)
        dataSet_->moveField(*this, index);
}

// Returns a reference either way. For an unattached field it is the dataset's shared empty value,
// not a temporary.
const values::Variant& Field::value() const { return dataSet_ ? dataSet_->value(column_) : DataSet::noValue(); }

bool Field::isNull() const
{
    const values::Variant& v = value();
    return v.isNull() || v.isEmpty();
}

// A null value reads as "", 0, 0.0 or false instead of raising.
std::string Field::asString() const { return isNull() ? std::string() : value().toString(); }
double Field::asFloat() const { return isNull() ? 0.0 : value().toDouble(); }
std::int64_t Field::asInteger() const { return isNull() ? 0 : value().toInt64(); }
bool Field::asBoolean() const { return !isNull() && value().toBool(); }
double Field::asDateTime() const { return isNull() ? 0.0 : value().toDate(); }

// Goes through dataSet(), so a field without a dataset raises "has no dataset" instead of
// "read-only".
void Field::refuseChange() const { dataSet().refuseChange(); }

int Field::dataSize() const { return 0; }

int Field::displayWidth() const
{
    // Any negative width means unset. For example, with no width set, a text field of size 20
    // shows 20 characters and an integer field shows 10.
    if (displayWidth_ >= 0)
        return displayWidth_;
    if (type_ == FieldType::String && size_ > 0)
        return size_;
    return 10;
}

bool NumericField::isValidChar(char c) const
{
    // Accepts digits, both signs, an exponent letter, and both "." and "," as separators.
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E' || c == '.' || c == ',';
}

int IntegerField::dataSize() const
{
    // Smallint and Word take 2 bytes; Integer and AutoInc take 4.
    return dataType() == FieldType::Smallint || dataType() == FieldType::Word ? 2 : 4;
}

void BlobField::setFieldType(FieldType type)
{
    // Only blobType_ changes; dataType() keeps the type the field was created with. Non-blob types
    // are ignored.
    if (type == FieldType::Blob || type == FieldType::Memo || type == FieldType::Graphic)
        blobType_ = type;
}

Field* createField(FieldType type, objectmodel::Component* owner)
{
    // Must stay in step with fieldClassOf, so that the class a FieldDef reports is the class
    // created here. Unknown falls through to a plain Field.
    switch (type) {
    case FieldType::String: return new StringField(owner);
    case FieldType::Smallint: return new SmallintField(owner);
    case FieldType::Integer: return new IntegerField(owner);
    case FieldType::Word: return new WordField(owner);
    case FieldType::Boolean: return new BooleanField(owner);
    case FieldType::Float: return new FloatField(owner);
    case FieldType::Currency: return new CurrencyField(owner);
    case FieldType::BCD: return new BCDField(owner);
    case FieldType::Date: return new DateField(owner);
    case FieldType::Time: return new TimeField(owner);
    case FieldType::DateTime: return new DateTimeField(owner);
    case FieldType::Bytes: return new BytesField(owner);
    case FieldType::VarBytes: return new VarBytesField(owner);
    case FieldType::AutoInc: return new AutoIncField(owner);
    case FieldType::Blob: return new BlobField(owner);
    case FieldType::Memo: return new MemoField(owner);
    case FieldType::Graphic: return new GraphicField(owner);
    case FieldType::Unknown: break;
    }
    return new Field(owner);
}

const objectmodel::ClassInfo& fieldClassOf(FieldType type)
{
    // Lists the same type-to-class mapping as createField.
    switch (type) {
    case FieldType::String: return StringField::staticClassInfo();
    case FieldType::Smallint: return SmallintField::staticClassInfo();
    case FieldType::Integer: return IntegerField::staticClassInfo();
    case FieldType::Word: return WordField::staticClassInfo();
    case FieldType::Boolean: return BooleanField::staticClassInfo();
    case FieldType::Float: return FloatField::staticClassInfo();
    case FieldType::Currency: return CurrencyField::staticClassInfo();
    case FieldType::BCD: return BCDField::staticClassInfo();
    case FieldType::Date: return DateField::staticClassInfo();
    case FieldType::Time: return TimeField::staticClassInfo();
    case FieldType::DateTime: return DateTimeField::staticClassInfo();
    case FieldType::Bytes: return BytesField::staticClassInfo();
    case FieldType::VarBytes: return VarBytesField::staticClassInfo();
    case FieldType::AutoInc: return AutoIncField::staticClassInfo();
    case FieldType::Blob: return BlobField::staticClassInfo();
    case FieldType::Memo: return MemoField::staticClassInfo();
    case FieldType::Graphic: return GraphicField::staticClassInfo();
    case FieldType::Unknown: break;
    }
    return Field::staticClassInfo();
}

} // namespace data
