// Bindings of group Db: the platform's data sources (TDataSet, TField and the
// CSV and SQL datasets) for reading rows from scripts, EDatabaseError, the
// unit's constants and its event types. The datasets are read-only.
#include "script/bind_util.h"
#include "script/bindings.h"

#include "platform/csvdataset.h"
#include "platform/dataset.h"
#include "platform/reflection_strings.h"
#include "platform/sqlquery.h"
#include "script/event.h"
#include "script/hostexception.h"

namespace {

using namespace bind;
using platform::DataSet;
using platform::Field;

// Unit name under which this file registers its classes, constants and event types.
constexpr const char* kUnit = "Db";

// Its class info names Exception's class info as parent, so script type checks treat a database
// failure as a kind of Exception.
class EDatabaseError : public Exception {
public:
    TK_CLASS_INFO
    using Exception::Exception;
};

const platform::ClassInfo& EDatabaseError::staticClassInfo()
{
    // The function-local static builds the class info once, on first use, and returns the same
    // object on every later call.
    static const platform::ClassInfo info =
        platform::ClassInfo::define<EDatabaseError>("EDatabaseError", &Exception::staticClassInfo());
    return info;
}

// Runs a dataset operation; its failures reach the script as EDatabaseError.
template <class F>
void guarded(F&& operation)
{
    // Only platform::DataSetError is translated here, and its message carries over through what();
    // any other exception passes through unchanged.
    try {
        operation();
    } catch (const platform::DataSetError& e) {
        throw EDatabaseError(e.what());
    }
}

// Every write wrapper in this file ends here, so a script that tries to change data always gets
// EDatabaseError.
[[noreturn]] void readOnly() { throw EDatabaseError("Cannot modify a read-only dataset"); }

// A field by position or by name, as Fields[i] and FieldValues['x'] take them.
Field& fieldOf(DataSet& data, const Variant& key)
{
    Field* field = nullptr;
    // A text key goes to fieldByName and any other key is converted to an integer position, e.g.
    // 'Name' looks up by name and 2 looks up by position. The pointer is set inside the lambda
    // because guarded returns nothing; if the lookup throws, the dereference below is never
    // reached.
    guarded([&] { field = key.isString() ? &data.fieldByName(key.toString()) : &data.field(key.toInteger()); });
    return *field;
}

void registerDataSet(TKSInterpreterAdapter& r)
{
    // Wraps a parameterless DataSet member function as a script member. The result variant is left
    // untouched, and a DataSetError raised by the step reaches the script as EDatabaseError.
    auto move = [](void (DataSet::*step)()) {
        return [step](Variant&, TKSInterpreterArgs& a) { guarded([&] { (self<DataSet>(a).*step)(); }); };
    };
    // Shared by FieldValues and the default indexed property, so ds['x'] reads the same field
    // value as ds.FieldValues['x'].
    auto fieldValue = [](Variant& v, TKSInterpreterArgs& a) { v = fieldOf(self<DataSet>(a), a.arg(0)).value(); };
    auto noWrite = [](Variant&, TKSInterpreterArgs&) { readOnly(); };
    // Zero-parameter getters serve both as properties and as methods such as Open and Next.
    ClassBinder(r, DataSet::staticClassInfo())
        .get("Open", 0, move(&DataSet::open))
        .get("Close", 0, move(&DataSet::close))
        .get("First", 0, move(&DataSet::first))
        .get("Next", 0, move(&DataSet::next))
        .get("Prior", 0, move(&DataSet::prior))
        .get("Last", 0, move(&DataSet::last))
        .get("EOF", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).eof()); })
        .get("BOF", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).bof()); })
        .get("Active", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).active()); })
        .set("Active", [](Variant& v, TKSInterpreterArgs& a) { guarded([&] { self<DataSet>(a).setActive(v.toBool()); }); })
        .get("IsEmpty", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).isEmpty()); })
        .get("RecNo", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).recNo()); })
        // Rows stream in: the count is known once the end was read, else -1.
        .get("RecordCount", 0, [](Variant& v, TKSInterpreterArgs& a) {
            DataSet& data = self<DataSet>(a);
            // Both conditions are needed. After reading all 10 rows of an open dataset the
            // property gives 10, while partway through it gives -1.
            v = data.eof() && data.active() ? Variant(static_cast<long long>(data.rowsRead())) : Variant(-1);
        })
        .get("FieldCount", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).fieldCount()); })
        .indexedGet("Fields", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // The argument is converted to an integer and wrapped back into a Variant, so fieldOf
            // always takes the position branch, even for a text argument.
            v = makeObjectValue(&fieldOf(self<DataSet>(a), Variant(integer(a, 0))));
        })
        .get("FieldByName", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // Wrapping the argument as text forces the name branch of fieldOf.
            v = makeObjectValue(&fieldOf(self<DataSet>(a), Variant(text(a, 0))));
        })
        .get("FindField", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // Unlike FieldByName, this does not go through guarded: findField's result is passed
            // straight to makeObjectValue.
            v = makeObjectValue(self<DataSet>(a).findField(text(a, 0)));
        })
        .get("GetFieldNames", 1, [](Variant&, TKSInterpreterArgs& a) {
            // Since nil is not allowed here, a nil argument or a non-Strings object raises
            // "Invalid class typecast".
            auto* list = objectArg<platform::Strings>(a, 0);
            list->setLines(self<DataSet>(a).fieldNames());
        })
        .indexedGet("FieldValues", 1, fieldValue)
        .indexedSet("FieldValues", 1, noWrite)
        .defaultGet(1, fieldValue)
        .defaultSet(1, noWrite);
    // The editing methods are registered as zero-parameter members that always raise. Each name
    // uses its own short-lived binder, which only holds the registry and the class.
    for (const char* change : {"Append", "Insert", "Edit", "Post", "Delete", "Cancel"})
        ClassBinder(r, DataSet::staticClassInfo()).get(change, 0, noWrite);
}

void registerField(TKSInterpreterAdapter& r)
{
    // Turns a function from Field& to Variant into a script wrapper that runs it on the instance
    // field.
    auto read = [](auto value) {
        return [value](Variant& v, TKSInterpreterArgs& a) { v = value(self<Field>(a)); };
    };
    auto noWrite = [](Variant&, TKSInterpreterArgs&) { readOnly(); };
    ClassBinder field(r, Field::staticClassInfo());
    // AsString, Text and DisplayText all return asString(), and DisplayName repeats FieldName.
    // AsCurrency goes through asFloat(). FieldNo is one-based, so index 0 gives 1.
    field.get("AsString", 0, read([](Field& f) { return Variant(f.asString()); }))
        .get("Text", 0, read([](Field& f) { return Variant(f.asString()); }))
        .get("DisplayText", 0, read([](Field& f) { return Variant(f.asString()); }))
        .get("AsInteger", 0, read([](Field& f) { return Variant(static_cast<long long>(f.asInteger())); }))
        .get("AsFloat", 0, read([](Field& f) { return Variant(f.asFloat()); }))
        .get("AsCurrency", 0, read([](Field& f) { return Variant(platform::Currency::fromDouble(f.asFloat())); }))
        .get("AsBoolean", 0, read([](Field& f) { return Variant(f.asBoolean()); }))
        .get("AsDateTime", 0, read([](Field& f) { return Variant::fromDate(f.asDateTime()); }))
        .get("AsVariant", 0, read([](Field& f) { return f.value(); }))
        .get("Value", 0, read([](Field& f) { return f.value(); }))
        .get("IsNull", 0, read([](Field& f) { return Variant(f.isNull()); }))
        .get("IsBlob", 0, read([](Field& f) { return Variant(f.isBlob()); }))
        .get("FieldName", 0, read([](Field& f) { return Variant(f.fieldName()); }))
        .get("DisplayName", 0, read([](Field& f) { return Variant(f.fieldName()); }))
        .get("FieldNo", 0, read([](Field& f) { return Variant(f.index() + 1); }))
        .get("DataType", 0, read([](Field& f) { return Variant(static_cast<int>(f.dataType())); }))
        .get("DataSet", 0, read([](Field& f) { return makeObjectValue(&f.dataSet()); }));
    // Setters are registered only for these nine value properties, and each one raises. FieldName,
    // IsNull and the other names get no setter at all.
    for (const char* property : {"AsString", "Text", "AsInteger", "AsFloat", "AsCurrency", "AsBoolean", "AsDateTime",
                                 "AsVariant", "Value"})
        field.set(property, noWrite);
}

void registerConstants(TKSInterpreterAdapter& r)
{
    // ordinals numbers each list from 0 in the order written: dsInactive is 0, dsBrowse is 1 and
    // dsCurValue is 9. Reordering a list changes the values scripts see.
    ordinals(r, kUnit, {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey", "dsCalcFields", "dsFilter",
                        "dsNewValue", "dsOldValue", "dsCurValue"});
    ordinals(r, kUnit, {"deFieldChange", "deRecordChange", "deDataSetChange", "deDataSetScroll", "deLayoutChange",
                        "deUpdateRecord", "deUpdateState", "deCheckBrowseMode", "dePropertyChange",
                        "deFieldListChange", "deFocusControl"});
    ordinals(r, kUnit, {"usUnmodified", "usModified", "usInserted", "usDeleted"});
    // The first seventeen are platform::FieldType's ordinals.
    ordinals(r, kUnit, {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
                        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc",
                        "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary",
                        "ftCursor"});
    ordinals(r, kUnit, {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc"});
    ordinals(r, kUnit, {"ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive", "ixExpression"});
    ordinals(r, kUnit, {"bfCurrent", "bfBOF", "bfEOF", "bfInserted"});
    ordinals(r, kUnit, {"gmCurrent", "gmNext", "gmPrior"});
    ordinals(r, kUnit, {"grOK", "grBOF", "grEOF", "grError"});
    ordinals(r, kUnit, {"rmExact", "rmCenter"});
    ordinals(r, kUnit, {"daFail", "daAbort", "daRetry"});
    ordinals(r, kUnit, {"ukModify", "ukInsert", "ukDelete"});
    ordinals(r, kUnit, {"bmRead", "bmWrite", "bmReadWrite"});
    ordinals(r, kUnit, {"loCaseInsensitive", "loPartialKey"});
    ordinals(r, kUnit, {"foCaseInsensitive", "foNoPartialCompare"});
}

} // namespace

void registerDbBindings(TKSInterpreterAdapter& r)
{
    // These five classes are made known to unit Db first, and their members are bound afterwards.
    for (const platform::ClassInfo* c : {&DataSet::staticClassInfo(), &Field::staticClassInfo(),
                                         &platform::CsvDataSet::staticClassInfo(),
                                         &platform::SqlQuery::staticClassInfo(), &EDatabaseError::staticClassInfo()})
        r.RegisterHostClass(kUnit, c);
    registerDataSet(r);
    registerField(r);
    ClassBinder(r, platform::CsvDataSet::staticClassInfo()).get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // The owner argument allows nil, so Create(nil) passes a null owner to the new dataset.
        v = makeObjectValue(new platform::CsvDataSet(objectArg<platform::Component>(a, 0, true)));
    });
    // Same pattern as CsvDataSet.Create: one optional owner argument.
    ClassBinder(r, platform::SqlQuery::staticClassInfo()).get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new platform::SqlQuery(objectArg<platform::Component>(a, 0, true)));
    });
    registerConstants(r);
    // The data sources raise no events; handlers of these types pass their
    // arguments in order like every other event.
    for (const char* event : {"TFieldNotifyEvent", "TFieldGetTextEvent", "TFieldSetTextEvent", "TDataChangeEvent",
                              "TDataSetNotifyEvent", "TDataSetErrorEvent", "TFilterRecordEvent"})
        r.RegisterEventHandler(kUnit, event, &TKSInterpreterEvent::standardHandler);
}
