// Bindings of the field classes of group Db (TField, TStringField ...
// TGraphicField): typed reads of the current row, the texts shown for a
// value (display formats, Boolean texts), the descriptive attributes, and the
// refusal of every change of a value (the sources are read-only).
#include "scriptlib/bind_db.h"

#include "data/dataset.h"
#include "expr/numberformat.h"
#include "objectmodel/reflection_stream.h"
#include "values/variant_date.h"
#include "values/variant_format.h"

#include <fstream>

namespace {

using namespace bind;
using namespace platform;
using namespace values;
using namespace objectmodel;
using namespace data;
using dbbind::guarded;

// ---------------------------------------------------------------- texts

std::string numberText(const NumericField& f, const std::string& pattern, double value)
{
    // An explicit pattern always wins over the defaults chosen by type below.
    if (!pattern.empty())
        return numberformat::formatNumber(pattern, value);
    // Float fields with Currency set use a fixed pattern. Otherwise a Precision from 1 to 15 is
    // used as is; any other value, such as 0 or 20, becomes 15.
    if (const auto* real = dynamic_cast<const FloatField*>(&f)) {
        if (real->Currency)
            return numberformat::formatNumber(",0.00", value);
        return formatFloat(value, real->Precision > 0 && real->Precision < 16 ? real->Precision : 15);
    }
    // A BCD field uses the currency pattern only when Currency is set. Every other numeric field,
    // including integers, falls back to asString().
    if (const auto* bcd = dynamic_cast<const BCDField*>(&f); bcd && bcd->Currency)
        return numberformat::formatNumber(",0.00", value);
    return f.asString();
}

// The text of the value: shown (DisplayText) or for editing (Text).
std::string fieldText(const Field& f, bool display)
{
    // Null values give empty text for every field kind, in both the display and the edit forms.
    if (f.isNull())
        return {};
    if (const auto* n = dynamic_cast<const NumericField*>(&f)) {
        // DisplayText always uses DisplayFormat. Text uses EditFormat, or DisplayFormat when
        // EditFormat is empty. Example: with DisplayFormat "0.00" and EditFormat "", Text and
        // DisplayText both format 2.5 with "0.00".
        const std::string& pattern = display || n->EditFormat.empty() ? n->DisplayFormat : n->EditFormat;
        return numberText(*n, pattern, f.asFloat());
    }
    if (const auto* b = dynamic_cast<const BooleanField*>(&f)) {
        if (b->DisplayValues.empty())
            return f.asBoolean() ? "True" : "False";
        // DisplayValues splits at the first ';'. With "Yes;No", true shows "Yes" and false shows
        // "No". With "Yes" and no ';', true shows "Yes" (substr to npos) and false shows empty
        // text.
        const std::size_t split = b->DisplayValues.find(';');
        if (f.asBoolean())
            return b->DisplayValues.substr(0, split);
        return split == std::string::npos ? std::string() : b->DisplayValues.substr(split + 1);
    }
    if (const auto* d = dynamic_cast<const DateTimeField*>(&f)) {
        const double when = f.asDateTime();
        // DisplayFormat applies only to DisplayText. Text, and DisplayText with no format, use a
        // fixed pattern for date-only and time-only fields and dateTimeToString for the rest.
        if (display && !d->DisplayFormat.empty())
            return formatDateTime(d->DisplayFormat, when);
        if (f.dataType() == FieldType::Date)
            return formatDateTime("ddddd", when);
        if (f.dataType() == FieldType::Time)
            return formatDateTime("tt", when);
        return dateTimeToString(when);
    }
    // The Blob and Graphic placeholders appear only in DisplayText; Text returns the raw
    // asString() content.
    if (display && f.dataType() == FieldType::Blob)
        return "(Blob)";
    if (display && f.dataType() == FieldType::Graphic)
        return "(Graphic)";
    return f.asString();
}

// ---------------------------------------------------------------- helpers

template <class T> T& field(TKSInterpreterArgs& a) { return self<T>(a); }

// The value passes through double on its way to Currency, so it carries only the precision a
// double can hold.
Variant currencyOf(const Field& f) { return Variant(Currency::fromDouble(f.asFloat())); }

// Builds a wrapper that calls refuseChange() on the field; a DataSetError it raises reaches the
// script as EDatabaseError. Every write of a value is bound to this wrapper.
TKSWrapper refuse()
{
    return [](Variant&, TKSInterpreterArgs& a) { guarded([&] { field<Field>(a).refuseChange(); }); };
}

// A plain attribute of class T kept in a data member.
template <class T, class M> void attribute(ClassBinder& b, const std::string& name, M T::*member)
{
    // The getter wraps the member as a Variant of the member's own type.
    b.get(name, 0, [member](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<T>(a).*member); });
    b.set(name, [member](Variant& v, TKSInterpreterArgs& a) {
        if constexpr (std::is_same_v<M, std::string>)
            field<T>(a).*member = v.toString();
        else if constexpr (std::is_same_v<M, bool>)
            field<T>(a).*member = v.toBool();
        else if constexpr (std::is_same_v<M, int>)
            field<T>(a).*member = v.toInteger();
        else
            field<T>(a).*member = v.toDouble();
    });
}

// The typed Value of a class: read as `read`, written never.
void typedValue(ClassBinder& b, Variant (*read)(const Field&))
{
    // Binds Value on class b with a type-specific read. Its setter refuses the change, like the
    // generic Value setter.
    b.get("Value", 0, [read](Variant& v, TKSInterpreterArgs& a) { v = read(field<Field>(a)); });
    b.set("Value", refuse());
}

template <class T> void constructor(ClassBinder& b)
{
    // Create(Owner): the owner is an optional Component, so null is accepted.
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new T(objectArg<Component>(a, 0, true)));
    });
}

// ---------------------------------------------------------------- TField

void registerValues(ClassBinder& b)
{
    // Adapts a plain read function into a getter wrapper, so each As... property below is a
    // one-line conversion.
    auto read = [](Variant (*get)(const Field&)) {
        return [get](Variant& v, TKSInterpreterArgs& a) { v = get(field<Field>(a)); };
    };
    b.get("AsString", 0, read([](const Field& f) { return Variant(f.asString()); }))
        .get("AsInteger", 0, read([](const Field& f) {
            // Values that fit in 32 bits come back as int; larger ones come back as long long. For
            // example, 3000000000 yields a long long.
            const std::int64_t n = f.asInteger();
            return n >= INT32_MIN && n <= INT32_MAX ? Variant(static_cast<int>(n)) : Variant(static_cast<long long>(n));
        }))
        .get("AsFloat", 0, read([](const Field& f) { return Variant(f.asFloat()); }))
        .get("AsCurrency", 0, read(currencyOf))
        .get("AsBoolean", 0, read([](const Field& f) { return Variant(f.asBoolean()); }))
        .get("AsDateTime", 0, read([](const Field& f) { return Variant::fromDate(f.asDateTime()); }))
        .get("AsVariant", 0, read([](const Field& f) { return f.value(); }))
        .get("Value", 0, read([](const Field& f) { return f.value(); }))
        // Nothing is ever edited: the value on the source, the one before and
        // the one pending are the current one.
        .get("CurValue", 0, read([](const Field& f) { return f.value(); }))
        .get("OldValue", 0, read([](const Field& f) { return f.value(); }))
        .get("NewValue", 0, read([](const Field& f) { return f.value(); }))
        .get("Text", 0, read([](const Field& f) { return Variant(fieldText(f, false)); }))
        .get("DisplayText", 0, read([](const Field& f) { return Variant(fieldText(f, true)); }))
        .get("IsNull", 0, read([](const Field& f) { return Variant(f.isNull()); }))
        .get("IsBlob", 0, read([](const Field& f) { return Variant(f.isBlob()); }))
        .get("CanModify", 0, read([](const Field&) { return Variant(false); }));
    // Each writable value property refuses the change. CurValue and OldValue get no setter at all.
    for (const char* property : {"AsString", "Text", "AsInteger", "AsFloat", "AsCurrency", "AsBoolean", "AsDateTime",
                                 "AsVariant", "Value", "NewValue"})
        b.set(property, refuse());
    // Clear and SetData are changes too, so both are bound to the refusal.
    b.get("Clear", 0, refuse()).get("SetData", 1, refuse());
    // Assign copies another field's value: a change like any other.
    b.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        Object* source = objectOf(a.arg(0));
        // The source's class is checked first: a non-field source raises EKSHostError naming both
        // classes, while a null or field source goes on to refuseChange.
        if (source && !dynamic_cast<Field*>(source))
            throw EKSHostError("Cannot assign a " + source->className() + " to a " + field<Field>(a).className());
        guarded([&] { field<Field>(a).refuseChange(); });
    });
}

void registerDescription(ClassBinder& b)
{
    // FieldName is renamed under guarded. DisplayName and DisplayLabel both read displayLabel(). A
    // negative DisplayWidth is clamped to 0; for example, -5 is stored as 0.
    b.get("FieldName", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).fieldName()); })
        .set("FieldName", [](Variant& v, TKSInterpreterArgs& a) { guarded([&] { field<Field>(a).setFieldName(v.toString()); }); })
        .get("DisplayName", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).displayLabel()); })
        .get("DisplayLabel", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).displayLabel()); })
        .set("DisplayLabel", [](Variant& v, TKSInterpreterArgs& a) { field<Field>(a).DisplayLabel = v.toString(); })
        .get("DisplayWidth", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).displayWidth()); })
        .set("DisplayWidth", [](Variant& v, TKSInterpreterArgs& a) { field<Field>(a).setDisplayWidth(std::max(0, v.toInteger())); })
        .get("DataType", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(field<Field>(a).dataType())); })
        .get("DataSize", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).dataSize()); })
        .get("Size", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).size()); })
        .set("Size", [](Variant& v, TKSInterpreterArgs& a) { guarded([&] { field<Field>(a).setSize(v.toInteger()); }); })
        .get("FieldNo", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).fieldNo()); })
        .get("Index", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).index()); })
        .set("Index", [](Variant& v, TKSInterpreterArgs& a) { field<Field>(a).setIndex(v.toInteger()); })
        .get("FieldKind", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(field<Field>(a).fieldKind())); })
        .set("FieldKind", [](Variant& v, TKSInterpreterArgs& a) {
            const int kind = v.toInteger();
            // Ordinals outside 0..InternalCalc raise EKSHostError before setFieldKind is reached;
            // only failures inside setFieldKind become EDatabaseError.
            if (kind < 0 || kind > int(FieldKind::InternalCalc))
                throw EKSHostError("Invalid property value");
            guarded([&] { field<Field>(a).setFieldKind(FieldKind(kind)); });
        });
    // Binds a Boolean view of one field kind. Setting it false always makes the field a Data
    // field: a Lookup field whose Calculated is set to false becomes Data.
    auto kindFlag = [&b](const char* name, FieldKind kind) {
        b.get(name, 0, [kind](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).fieldKind() == kind); });
        b.set(name, [kind](Variant& v, TKSInterpreterArgs& a) {
            guarded([&] { field<Field>(a).setFieldKind(v.toBool() ? kind : FieldKind::Data); });
        });
    };
    kindFlag("Calculated", FieldKind::Calculated);
    kindFlag("Lookup", FieldKind::Lookup);
    b.get("Alignment", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(field<Field>(a).alignment())); })
        .set("Alignment", [](Variant& v, TKSInterpreterArgs& a) {
            const int alignment = v.toInteger();
            // Only ordinals from 0 to Center are accepted; any other raises EKSHostError.
            if (alignment < 0 || alignment > int(FieldAlignment::Center))
                throw EKSHostError("Invalid property value");
            field<Field>(a).setAlignment(FieldAlignment(alignment));
        })
        .get("HasConstraints", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).hasConstraints()); })
        // Sources here have no indexes.
        .get("IsIndexField", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(false); })
        .get("IsValidChar", 1, [](Variant& v, TKSInterpreterArgs& a) {
            const std::string c = text(a, 0);
            // Only the first character of the argument is tested; an empty string gives false.
            v = Variant(!c.empty() && field<Field>(a).isValidChar(c.front()));
        })
        .get("DataSet", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(field<Field>(a).dataSetOrNull()); })
        .set("DataSet", [](Variant& v, TKSInterpreterArgs& a) {
            Field& f = field<Field>(a);
            Object* target = objectOf(v);
            // Assigning the field's current dataset is a no-op; this also covers null when the
            // field has none.
            if (target == f.dataSetOrNull())
                return;
            auto* data = dynamic_cast<DataSet*>(target);
            // A non-dataset object raises invalidCast. Any other target raises EDatabaseError,
            // worded differently for a new dataset and for null.
            if (target && !data)
                invalidCast();
            throw EDatabaseError(data ? "Fields cannot be added to dataset " + data->title() +
                                            ": its fields come from its source"
                                      : "Field " + f.fieldName() + " cannot leave its dataset");
        })
        .get("LookupDataSet", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(field<Field>(a).lookupDataSet()); })
        .set("LookupDataSet", [](Variant& v, TKSInterpreterArgs& a) {
            Object* target = objectOf(v);
            auto* data = dynamic_cast<DataSet*>(target);
            if (target && !data)
                invalidCast();
            // A null value reaches setLookupDataSet as a null pointer; other non-datasets are
            // rejected first.
            field<Field>(a).setLookupDataSet(data);
        })
        // The edit mask is the mask text itself.
        .get("EditMaskPtr", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(field<Field>(a).EditMask); });
    // The property types follow the member types through attribute(): strings, Booleans and so on
    // are converted accordingly.
    attribute(b, "EditMask", &Field::EditMask);
    attribute(b, "AttributeSet", &Field::AttributeSet);
    attribute(b, "CustomConstraint", &Field::CustomConstraint);
    attribute(b, "ConstraintErrorMessage", &Field::ConstraintErrorMessage);
    attribute(b, "DefaultExpression", &Field::DefaultExpression);
    attribute(b, "ImportedConstraint", &Field::ImportedConstraint);
    attribute(b, "Origin", &Field::Origin);
    attribute(b, "KeyFields", &Field::KeyFields);
    attribute(b, "LookupKeyFields", &Field::LookupKeyFields);
    attribute(b, "LookupResultField", &Field::LookupResultField);
    attribute(b, "LookupCache", &Field::LookupCache);
    attribute(b, "ReadOnly", &Field::ReadOnly);
    attribute(b, "Required", &Field::Required);
    attribute(b, "Visible", &Field::Visible);
}

// Binds TField itself: the constructor, then the value members, then the descriptive members, then
// the extras below.
void registerField(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, Field::staticClassInfo());
    constructor<Field>(b);
    registerValues(b);
    registerDescription(b);
    // Only binary fields change their type (TBlobField below).
    b.get("SetFieldType", 1, [](Variant&, TKSInterpreterArgs& a) { (void)dbbind::fieldTypeArg(a.arg(0)); });
    // These members are listed but raise the kRawMemory reason when called.
    b.unavailable("Offset", 0, why::kRawMemory)
        .unavailable("GetData", 1, why::kRawMemory)
        .unavailable("Validate", 1, why::kRawMemory);
    // No data-aware control shows a field here, and no field looks its
    // values up in another dataset: nothing to focus or refresh.
    b.get("FocusControl", 0, [](Variant&, TKSInterpreterArgs&) {})
        .get("RefreshLookupList", 0, [](Variant&, TKSInterpreterArgs&) {});
}

// ---------------------------------------------------------------- typed classes

Variant asInteger(const Field& f)
{
    // Same narrowing as AsInteger: int when the value fits in 32 bits, otherwise long long.
    const std::int64_t n = f.asInteger();
    return n >= INT32_MIN && n <= INT32_MAX ? Variant(static_cast<int>(n)) : Variant(static_cast<long long>(n));
}

void registerTextFields(TKSInterpreterAdapter& r)
{
    ClassBinder string(r, StringField::staticClassInfo());
    constructor<StringField>(string);
    // The Value of a string field is its asString() text.
    typedValue(string, [](const Field& f) { return Variant(f.asString()); });
    attribute(string, "Transliterate", &StringField::Transliterate);

    ClassBinder blob(r, BlobField::staticClassInfo());
    constructor<BlobField>(blob);
    // The Value of a blob is its content as a byte string.
    typedValue(blob, [](const Field& f) { return Variant(f.asString()); });
    attribute(blob, "Transliterate", &BlobField::Transliterate);
    attribute(blob, "Modified", &BlobField::Modified);
    // Assign on a blob refuses at once, without the source class check that TField.Assign makes.
    blob.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) { guarded([&] { field<Field>(a).refuseChange(); }); })
        .get("Clear", 0, refuse())
        .get("IsBlob", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(true); })
        .get("LoadFromFile", 1, refuse())
        .get("LoadFromStream", 1, refuse())
        .get("SaveToFile", 1, [](Variant&, TKSInterpreterArgs& a) {
            const std::string path = text(a, 0);
            // The file is opened in binary mode and truncated, so an existing file loses its old
            // content even when the value is empty.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            const std::string bytes = field<Field>(a).asString();
            // Failing to open the file or to write the bytes both raise EKSHostError. The call is
            // flagged kHostCallChangesFiles.
            if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
                throw EKSHostError("Cannot create file " + path);
        }, {}, kHostCallChangesFiles)
        .get("SaveToStream", 1, [](Variant&, TKSInterpreterArgs& a) {
            // The stream argument receives the blob content as text.
            objectArg<StreamObject>(a, 0)->write(field<Field>(a).asString());
        })
        .get("SetFieldType", 1, [](Variant&, TKSInterpreterArgs& a) {
            // Unlike TField.SetFieldType, which only validates its argument, this call applies the
            // validated type.
            field<BlobField>(a).setFieldType(dbbind::fieldTypeArg(a.arg(0)));
        })
        .get("BlobSize", 0, [](Variant& v, TKSInterpreterArgs& a) {
            // The byte length of the content, cast to int.
            v = Variant(static_cast<int>(field<Field>(a).asString().size()));
        })
        .get("BlobType", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(field<BlobField>(a).blobType())); })
        .set("BlobType", [](Variant& v, TKSInterpreterArgs& a) {
            // Writing BlobType does the same as calling SetFieldType.
            field<BlobField>(a).setFieldType(dbbind::fieldTypeArg(v));
        });
    // Memo and graphic fields bind only Create here.
    ClassBinder memo(r, MemoField::staticClassInfo());
    constructor<MemoField>(memo);
    ClassBinder graphic(r, GraphicField::staticClassInfo());
    constructor<GraphicField>(graphic);
}

void registerNumberFields(TKSInterpreterAdapter& r)
{
    // DisplayFormat and EditFormat are the patterns that fieldText chooses between.
    ClassBinder numeric(r, NumericField::staticClassInfo());
    constructor<NumericField>(numeric);
    attribute(numeric, "DisplayFormat", &NumericField::DisplayFormat);
    attribute(numeric, "EditFormat", &NumericField::EditFormat);

    // This local binder named integer hides bind::integer for the rest of the function.
    ClassBinder integer(r, IntegerField::staticClassInfo());
    constructor<IntegerField>(integer);
    // Value uses the same 32/64-bit narrowing as AsInteger.
    typedValue(integer, asInteger);
    attribute(integer, "MaxValue", &IntegerField::MaxValue);
    attribute(integer, "MinValue", &IntegerField::MinValue);
    // Smallint, word and auto-increment fields bind only Create here.
    ClassBinder smallint(r, SmallintField::staticClassInfo());
    constructor<SmallintField>(smallint);
    ClassBinder word(r, WordField::staticClassInfo());
    constructor<WordField>(word);
    ClassBinder autoInc(r, AutoIncField::staticClassInfo());
    constructor<AutoIncField>(autoInc);

    // Currency and Precision are read by numberText when no pattern is set.
    ClassBinder real(r, FloatField::staticClassInfo());
    constructor<FloatField>(real);
    typedValue(real, [](const Field& f) { return Variant(f.asFloat()); });
    attribute(real, "Currency", &FloatField::Currency);
    attribute(real, "MaxValue", &FloatField::MaxValue);
    attribute(real, "MinValue", &FloatField::MinValue);
    attribute(real, "Precision", &FloatField::Precision);
    // Currency fields bind only Create here.
    ClassBinder currency(r, CurrencyField::staticClassInfo());
    constructor<CurrencyField>(currency);

    ClassBinder bcd(r, BCDField::staticClassInfo());
    constructor<BCDField>(bcd);
    // The Value of a BCD field is a Currency built from its double value.
    typedValue(bcd, currencyOf);
    attribute(bcd, "Currency", &BCDField::Currency);
    attribute(bcd, "MaxValue", &BCDField::MaxValue);
    attribute(bcd, "MinValue", &BCDField::MinValue);
}

void registerOtherFields(TKSInterpreterAdapter& r)
{
    ClassBinder boolean(r, BooleanField::staticClassInfo());
    constructor<BooleanField>(boolean);
    typedValue(boolean, [](const Field& f) { return Variant(f.asBoolean()); });
    // DisplayValues holds the true and false texts, separated by ';', that fieldText reads.
    attribute(boolean, "DisplayValues", &BooleanField::DisplayValues);

    ClassBinder dateTime(r, DateTimeField::staticClassInfo());
    constructor<DateTimeField>(dateTime);
    // Value is a date Variant. DisplayFormat affects only DisplayText.
    typedValue(dateTime, [](const Field& f) { return Variant::fromDate(f.asDateTime()); });
    attribute(dateTime, "DisplayFormat", &DateTimeField::DisplayFormat);
    ClassBinder date(r, DateField::staticClassInfo());
    constructor<DateField>(date);
    ClassBinder time(r, TimeField::staticClassInfo());
    constructor<TimeField>(time);

    // The binary, bytes and variable-bytes classes bind only Create here.
    ClassBinder binary(r, BinaryField::staticClassInfo());
    constructor<BinaryField>(binary);
    ClassBinder bytes(r, BytesField::staticClassInfo());
    constructor<BytesField>(bytes);
    ClassBinder varBytes(r, VarBytesField::staticClassInfo());
    constructor<VarBytesField>(varBytes);
}

} // namespace

namespace dbbind {

void registerFields(TKSInterpreterAdapter& r)
{
    // All twenty field classes are registered with the Db unit before any member is bound.
    for (const ClassInfo* c :
         {&Field::staticClassInfo(), &StringField::staticClassInfo(), &NumericField::staticClassInfo(),
          &IntegerField::staticClassInfo(), &SmallintField::staticClassInfo(), &WordField::staticClassInfo(),
          &AutoIncField::staticClassInfo(), &FloatField::staticClassInfo(), &CurrencyField::staticClassInfo(),
          &BooleanField::staticClassInfo(), &DateTimeField::staticClassInfo(), &DateField::staticClassInfo(),
          &TimeField::staticClassInfo(), &BinaryField::staticClassInfo(), &BytesField::staticClassInfo(),
          &VarBytesField::staticClassInfo(), &BCDField::staticClassInfo(), &BlobField::staticClassInfo(),
          &MemoField::staticClassInfo(), &GraphicField::staticClassInfo()})
        r.RegisterHostClass(kUnit, c);
    // TField is bound first, then the text, number and remaining typed classes.
    registerField(r);
    registerTextFields(r);
    registerNumberFields(r);
    registerOtherFields(r);
}

} // namespace dbbind
