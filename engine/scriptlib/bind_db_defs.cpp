// Bindings of the description classes of group Db: field definitions (a
// dataset's columns, or a script's own list), index definitions and check
// constraints, all collections of plain description items.
#include "scriptlib/bind_db.h"

#include "data/dataset.h"
#include "data/dbdefs.h"

namespace {

using namespace bind;
using namespace platform;
using namespace values;
using namespace data;
using namespace objectmodel;
using dbbind::guarded;

// Forwards to dbbind::setArg, so index option arguments here take every form that helper takes.
std::uint32_t maskOf(const Variant& value) { return dbbind::setArg(value); }

// Binds Count and the indexed Items of a list class T. Items hands the script the object held in
// the list itself, not a copy, so changes made through it reach the list. Checking the index range
// is left to item().
template <class T> void itemAccess(ClassBinder& b)
{
    b.get("Count", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<T>(a).count()); })
        .indexedGet("Items", 1, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(&self<T>(a).item(integer(a, 0))); });
}

// Binds Assign on class T with a single Persistent argument; any DataSetError raised while copying
// reaches the script as EDatabaseError.
template <class T> void copyFrom(ClassBinder& b)
{
    b.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        guarded([&] { self<T>(a).assign(*objectArg<objectmodel::Persistent>(a, 0)); });
    });
}

// Binds TFieldDef and TFieldDefs. A definition made here either lives in an owning list or stands
// alone; only a definition that can reach a dataset can create a field without an explicit owner.
void registerFieldDefs(TKSInterpreterAdapter& r)
{
    ClassBinder def(r, FieldDef::staticClassInfo());
    // Create(Owner, Name, DataType, Size, Required, FieldNo).
    def.get("Create", 6, [](Variant& v, TKSInterpreterArgs& a) {
        // The owner argument may be null; that case yields a definition outside any list.
        auto* owner = objectArg<FieldDefs>(a, 0, true);
        // The type is checked before anything is built, so a bad ordinal raises EDatabaseError
        // from fieldTypeArg and no definition is added to the owner.
        const FieldType type = dbbind::fieldTypeArg(a.arg(2));
        FieldDef* made = nullptr;
        guarded([&] {
            // With an owner, add() creates the definition inside the owner's list and the address
            // of the reference it returns is kept; without one, a bare definition is allocated.
            made = owner ? &owner->add(text(a, 1), type, integer(a, 3), boolean(a, 4)) : new FieldDef;
        });
        // describe() also receives the field number (argument 5), which add() does not take. For a
        // bare definition this is the only place its name, type, size and flag are set.
        made->describe(text(a, 1), type, integer(a, 3), boolean(a, 4), integer(a, 5));
        v = makeObjectValue(made);
    });
    // The new field belongs to the owner given, else to the dataset the
    // definition describes; a field nobody owns would never be freed.
    def.get("CreateField", 1, [](Variant& v, TKSInterpreterArgs& a) {
        FieldDef& described = self<FieldDef>(a);
        objectmodel::Component* owner = objectArg<Component>(a, 0, true);
        // Falls back to the dataset of the list that holds this definition; a definition from a
        // script-made list (null dataset) gets no owner this way.
        if (!owner && described.fieldDefs())
            owner = described.fieldDefs()->dataSet();
        if (!owner)
            throw EDatabaseError("CreateField needs an owner for the field " + described.name());
        // createField failures reach the script as EDatabaseError.
        v = makeObjectValue(guarded([&] { return described.createField(owner); }));
    });
    // DataType is exposed as the enum's integer ordinal. Precision and InternalCalcField are data
    // members written directly, with no range check.
    def.get("DataType", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(self<FieldDef>(a).dataType())); })
        .get("FieldClass", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeClassValue(&self<FieldDef>(a).fieldClass()); })
        .get("FieldNo", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FieldDef>(a).fieldNo()); })
        .get("Name", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FieldDef>(a).name()); })
        .get("Required", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FieldDef>(a).required()); })
        .get("Size", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FieldDef>(a).size()); })
        .get("Precision", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FieldDef>(a).Precision); })
        .set("Precision", [](Variant& v, TKSInterpreterArgs& a) { self<FieldDef>(a).Precision = v.toInteger(); })
        .get("InternalCalcField", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FieldDef>(a).InternalCalcField); })
        .set("InternalCalcField", [](Variant& v, TKSInterpreterArgs& a) { self<FieldDef>(a).InternalCalcField = v.toBool(); });

    ClassBinder defs(r, FieldDefs::staticClassInfo());
    // The owner names what the list describes; a script's list is its own.
    defs.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        (void)objectArg<objectmodel::Persistent>(a, 0, true);
        // The owner argument is type-checked and then dropped. The list has a null dataset, so
        // CreateField on its definitions needs an explicit owner argument.
        v = makeObjectValue(new FieldDefs(nullptr));
    });
    // Add(Name, DataType, Size, Required); as in Create, the type is validated before the list is
    // touched.
    defs.get("Add", 4, [](Variant&, TKSInterpreterArgs& a) {
        const FieldType type = dbbind::fieldTypeArg(a.arg(1));
        guarded([&] { self<FieldDefs>(a).add(text(a, 0), type, integer(a, 2), boolean(a, 3)); });
    });
    copyFrom<FieldDefs>(defs);
    // Clear goes through clearAll() under guarded, unlike TIndexDefs.Clear below, which is not
    // guarded.
    defs.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) { guarded([&] { self<FieldDefs>(a).clearAll(); }); })
        .get("Find", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // find() yields a reference; its address is wrapped, and a DataSetError raised inside
            // find() becomes EDatabaseError.
            v = makeObjectValue(&guarded([&]() -> FieldDef& { return self<FieldDefs>(a).find(text(a, 0)); }));
        })
        .get("IndexOf", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FieldDefs>(a).indexOf(text(a, 0))); })
        .get("Update", 0, [](Variant&, TKSInterpreterArgs& a) { guarded([&] { self<FieldDefs>(a).update(); }); });
    // Count and Items come last, after the class-specific members.
    itemAccess<FieldDefs>(defs);
}

// Binds TIndexDef and TIndexDefs, following the same owner-or-standalone pattern as the field
// definitions.
void registerIndexDefs(TKSInterpreterAdapter& r)
{
    ClassBinder def(r, IndexDef::staticClassInfo());
    // Create(Owner, Name, Fields, Options).
    def.get("Create", 4, [](Variant& v, TKSInterpreterArgs& a) {
        // The owner is optional; without it, a bare index definition is allocated.
        auto* owner = objectArg<IndexDefs>(a, 0, true);
        IndexDef* made = nullptr;
        // The Options argument is parsed by maskOf here and again for describe(), so each of the
        // two calls receives its own mask.
        guarded([&] { made = owner ? &owner->add(text(a, 1), text(a, 2), maskOf(a.arg(3))) : new IndexDef; });
        made->describe(text(a, 1), text(a, 2), maskOf(a.arg(3)));
        v = makeObjectValue(made);
    });
    // Expression, Fields and Name are read-only here; Source is the only writable text.
    def.get("Expression", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<IndexDef>(a).Expression); })
        .get("Fields", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<IndexDef>(a).Fields); })
        .get("Name", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<IndexDef>(a).Name); })
        .get("Options", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeSetValue(self<IndexDef>(a).Options); })
        .get("Source", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<IndexDef>(a).Source); })
        .set("Source", [](Variant& v, TKSInterpreterArgs& a) { self<IndexDef>(a).Source = v.toString(); });

    ClassBinder defs(r, IndexDefs::staticClassInfo());
    defs.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        (void)objectArg<objectmodel::Persistent>(a, 0, true);
        // As with TFieldDefs.Create, the owner argument is checked and then dropped.
        v = makeObjectValue(new IndexDefs);
    });
    // Add(Name, Fields, Options); a set-argument error from maskOf is raised inside guarded.
    defs.get("Add", 3, [](Variant&, TKSInterpreterArgs& a) {
        guarded([&] { self<IndexDefs>(a).add(text(a, 0), text(a, 1), maskOf(a.arg(2))); });
    });
    copyFrom<IndexDefs>(defs);
    // clear() runs outside guarded, so its failures are not turned into EDatabaseError.
    defs.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) { self<IndexDefs>(a).clear(); })
        .get("FindIndexForFields", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // Like Find above, the reference result is wrapped by address and failures become
            // EDatabaseError.
            v = makeObjectValue(&guarded([&]() -> IndexDef& { return self<IndexDefs>(a).findIndexForFields(text(a, 0)); }));
        })
        .get("GetIndexForFields", 2, [](Variant& v, TKSInterpreterArgs& a) {
            // getIndexForFields returns a pointer, which is passed on unchanged and not guarded.
            v = makeObjectValue(self<IndexDefs>(a).getIndexForFields(text(a, 0), boolean(a, 1)));
        })
        .get("IndexOf", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<IndexDefs>(a).indexOf(text(a, 0))); })
        // The data sources here have no indexes to read.
        .get("Update", 0, [](Variant&, TKSInterpreterArgs& a) { self<IndexDefs>(a).Updated = true; })
        .get("Updated", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<IndexDefs>(a).Updated); })
        .set("Updated", [](Variant& v, TKSInterpreterArgs& a) { self<IndexDefs>(a).Updated = v.toBool(); })
        .defaultGet(1, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(&self<IndexDefs>(a).item(integer(a, 0))); });
    // Items and Count are bound in addition to the default indexer above, which also reads item().
    itemAccess<IndexDefs>(defs);
}

// Binds TCheckConstraint and TCheckConstraints, whose members are mostly plain text attributes.
void registerConstraints(TKSInterpreterAdapter& r)
{
    ClassBinder item(r, CheckConstraint::staticClassInfo());
    // Assign copies another Persistent into this constraint.
    copyFrom<CheckConstraint>(item);
    item.get("GetDisplayName", 0, [](Variant& v, TKSInterpreterArgs& a) {
        // GetDisplayName reports constraintName() rather than a separate display field.
        v = Variant(self<CheckConstraint>(a).constraintName());
    });
    // Binds a read/write string property onto a std::string member. The binder callbacks capture
    // only the member pointer, not the local binder. This lambda hides bind::text for the rest of
    // the function, which is why the list below calls bind::integer by its full name.
    auto text = [&item](const char* name, std::string CheckConstraint::*member) {
        item.get(name, 0, [member](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<CheckConstraint>(a).*member); });
        item.set(name, [member](Variant& v, TKSInterpreterArgs& a) { self<CheckConstraint>(a).*member = v.toString(); });
    };
    text("CustomConstraint", &CheckConstraint::CustomConstraint);
    text("ErrorMessage", &CheckConstraint::ErrorMessage);
    text("ImportedConstraint", &CheckConstraint::ImportedConstraint);
    // FromDictionary is the only Boolean member; it is read and written directly.
    item.get("FromDictionary", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<CheckConstraint>(a).FromDictionary); })
        .set("FromDictionary", [](Variant& v, TKSInterpreterArgs& a) { self<CheckConstraint>(a).FromDictionary = v.toBool(); });

    ClassBinder list(r, CheckConstraints::staticClassInfo());
    list.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        (void)objectArg<objectmodel::Persistent>(a, 0, true);
        // The owner argument is type-checked and then dropped.
        v = makeObjectValue(new CheckConstraints);
    });
    // Add takes no arguments and returns the new item that add() created.
    list.get("Add", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<CheckConstraints>(a).add()); })
        .indexedGet("Items", 1, [](Variant& v, TKSInterpreterArgs& a) {
            v = makeObjectValue(&self<CheckConstraints>(a).item(bind::integer(a, 0)));
        })
        .indexedSet("Items", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // Setting Items[i] copies the given object into the existing item through assign; the
            // stored item is not replaced. A value that is not a Persistent raises invalidCast.
            auto* source = dynamic_cast<Persistent*>(objectOf(v));
            if (!source)
                invalidCast();
            self<CheckConstraints>(a).item(bind::integer(a, 0)).assign(*source);
        });
}

} // namespace

namespace dbbind {

// Registers all six classes with the Db unit first, then binds the members of each pair.
void registerDescriptions(TKSInterpreterAdapter& r)
{
    for (const ClassInfo* c : {&FieldDef::staticClassInfo(), &FieldDefs::staticClassInfo(), &IndexDef::staticClassInfo(),
                               &IndexDefs::staticClassInfo(), &CheckConstraint::staticClassInfo(),
                               &CheckConstraints::staticClassInfo()})
        r.RegisterHostClass(kUnit, c);
    registerFieldDefs(r);
    registerIndexDefs(r);
    registerConstraints(r);
}

} // namespace dbbind
