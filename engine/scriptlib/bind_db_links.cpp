// Bindings of the link classes of group Db: TDataSource (a dataset named for
// whatever follows it) and TDataLink (one follower of a data source).
#include "scriptlib/bind_db.h"

#include "data/dataset.h"
#include "data/datasource.h"

namespace {

using namespace bind;
using namespace platform;
using namespace values;
using namespace data;
using namespace objectmodel;
using dbbind::guarded;

// Converts a script value to a T pointer, with nil giving nullptr. A non-nil object that is not a
// T goes to invalidCast instead of quietly becoming nullptr, so assigning the wrong kind of object
// to DataSet or DataSource does not silently unlink.
template <class T> T* nilOr(const Variant& value)
{
    objectmodel::Object* target = objectOf(value);
    auto* typed = dynamic_cast<T*>(target);
    if (target && !typed)
        invalidCast();
    return typed;
}

void registerDataSource(TKSInterpreterAdapter& r)
{
    // Each get entry with an argument count is callable from scripts by that name, and each set
    // entry receives the assigned value in v; all of them act on the instance returned by self.
    ClassBinder b(r, DataSource::staticClassInfo());
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // The new DataSource is handed to the script as an object value, with its owner taken from
        // the first argument as a Component.
        v = makeObjectValue(new DataSource(objectArg<objectmodel::Component>(a, 0, true)));
    });
    // DataSource's Edit returns nothing to the script and runs through guarded, unlike the plain
    // property accessors below.
    b.get("Edit", 0, [](Variant&, TKSInterpreterArgs& a) { guarded([&] { self<DataSource>(a).edit(); }); })
        .get("IsLinkedTo", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // Answers whether this source is linked to the DataSet passed as the only argument, as
            // a boolean.
            v = Variant(self<DataSource>(a).isLinkedTo(objectArg<DataSet>(a, 0, true)));
        })
        .get("State", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(self<DataSource>(a).state())); })
        .get("AutoEdit", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSource>(a).AutoEdit); })
        .set("AutoEdit", [](Variant& v, TKSInterpreterArgs& a) { self<DataSource>(a).AutoEdit = v.toBool(); })
        .get("DataSet", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<DataSource>(a).dataSet()); })
        .set("DataSet", [](Variant& v, TKSInterpreterArgs& a) { self<DataSource>(a).setDataSet(nilOr<DataSet>(v)); })
        .get("Enabled", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSource>(a).enabled()); })
        .set("Enabled", [](Variant& v, TKSInterpreterArgs& a) { self<DataSource>(a).setEnabled(v.toBool()); });
}

// Binds DataLink, the follower side. Its Create takes no owner argument, unlike DataSource's.
void registerDataLink(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, DataLink::staticClassInfo());
    b.get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new DataLink); });
    // Unlike DataSource's Edit, this one hands the boolean-like result of edit back to the script.
    b.get("Edit", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(guarded([&] { return self<DataLink>(a).edit(); })); })
        // Nothing is ever edited, so there is nothing to write back.
        .get("UpdateRecord", 0, [](Variant&, TKSInterpreterArgs& a) { (void)self<DataLink>(a); })
        .get("Active", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataLink>(a).active()); })
        .get("Editing", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(false); })
        .get("RecordCount", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataLink>(a).recordCount()); })
        .get("DataSet", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<DataLink>(a).dataSet()); })
        .get("DataSource", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<DataLink>(a).dataSource()); })
        .set("DataSource", [](Variant& v, TKSInterpreterArgs& a) {
            // Unlike the DataSet setter of DataSource, this setter runs inside guarded. A nil
            // value detaches the link from its source.
            guarded([&] { self<DataLink>(a).setDataSource(nilOr<DataSource>(v)); });
        })
        .get("ActiveRecord", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataLink>(a).activeRecord()); })
        .set("ActiveRecord", [](Variant& v, TKSInterpreterArgs& a) { self<DataLink>(a).setActiveRecord(v.toInteger()); })
        .get("BufferCount", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataLink>(a).bufferCount()); })
        .set("BufferCount", [](Variant& v, TKSInterpreterArgs& a) { self<DataLink>(a).setBufferCount(v.toInteger()); })
        .get("DataSourceFixed", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataLink>(a).DataSourceFixed); })
        .set("DataSourceFixed", [](Variant& v, TKSInterpreterArgs& a) { self<DataLink>(a).DataSourceFixed = v.toBool(); })
        .get("ReadOnly", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataLink>(a).ReadOnly); })
        .set("ReadOnly", [](Variant& v, TKSInterpreterArgs& a) { self<DataLink>(a).ReadOnly = v.toBool(); });
}

} // namespace

namespace dbbind {

// Both classes are registered with the unit before their members are bound by the two helpers
// below.
void registerLinks(TKSInterpreterAdapter& r)
{
    r.RegisterHostClass(kUnit, &DataSource::staticClassInfo());
    r.RegisterHostClass(kUnit, &DataLink::staticClassInfo());
    registerDataSource(r);
    registerDataLink(r);
}

} // namespace dbbind
