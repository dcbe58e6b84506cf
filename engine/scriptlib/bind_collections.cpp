// Bindings of TCollection and TCollectionItem (group Classes): collections of
// items of one class, owned by the collection.
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"

#include "objectmodel/collection.h"

// Declared ahead of the anonymous namespace so that the definition at the end of the file, outside
// that namespace, has a prior declaration.
void registerCollectionBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;
using objectmodel::Collection;
using objectmodel::CollectionItem;

// Both classes are registered with RegisterHostClass under this unit name.
constexpr const char* kUnit = "Classes";

// Every binding that hands an item back to a script goes through this one wrapper, so they all
// produce the same kind of object value.
Variant itemValue(CollectionItem* item) { return makeObjectValue(item); }

void registerItem(TKSInterpreterAdapter& r)
{
    // The binder works on the item's static class info. That class info is then registered in the
    // unit, so scripts can name the class.
    ClassBinder b(r, CollectionItem::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    // Given a collection, the collection owns the item; otherwise the script does.
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        auto* item = new CollectionItem;
        // The true third argument lets a nil argument through, which the ownership rule above
        // depends on.
        item->setCollection(objectArg<Collection>(a, 0, true));
        v = itemValue(item);
    });
    b.get("Collection", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(self<CollectionItem>(a).collection());
    });
    // A nil value, or any value that is not an object, leaves target null, so assigning nil
    // detaches the item. An object that is not a Collection raises invalidCast instead of being
    // silently dropped.
    b.set("Collection", [](Variant& v, TKSInterpreterArgs& a) {
        Collection* target = nullptr;
        if (isObjectValue(v) && objectOf(v)) {
            target = dynamic_cast<Collection*>(objectOf(v));
            if (!target)
                invalidCast();
        }
        self<CollectionItem>(a).setCollection(target);
    });
    b.get("ID", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<CollectionItem>(a).id()); });
    b.get("Index", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<CollectionItem>(a).index()); });
    // The script value is converted with toInteger, and setIndex does the actual move of the item
    // within its collection.
    b.set("Index", [](Variant& v, TKSInterpreterArgs& a) { self<CollectionItem>(a).setIndex(v.toInteger()); });
    // DisplayName is not given hand-written accessors here; it is exposed as a published property.
    b.published("DisplayName");
}

void registerCollection(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, Collection::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Create takes a class reference: classOf yields null for anything that is not a class,
        // and that is refused with invalidCast.
        const objectmodel::ClassInfo* itemClass = classOf(a.arg(0));
        if (!itemClass)
            invalidCast();
        v = makeObjectValue(new Collection(itemClass));
    });
    b.get("Add", 0, [](Variant& v, TKSInterpreterArgs& a) { v = itemValue(self<Collection>(a).add()); });
    b.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        // Assign takes any Persistent as its source; the argument is not marked as optional.
        self<Collection>(a).assign(*objectArg<objectmodel::Persistent>(a, 0));
    });
    b.get("BeginUpdate", 0, [](Variant&, TKSInterpreterArgs& a) { self<Collection>(a).beginUpdate(); });
    b.get("EndUpdate", 0, [](Variant&, TKSInterpreterArgs& a) { self<Collection>(a).endUpdate(); });
    b.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) { self<Collection>(a).clear(); });
    b.get("FindItemID", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = itemValue(self<Collection>(a).findItemID(integer(a, 0)));
    });
    b.get("Count", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Collection>(a).count()); });
    b.get("ItemClass", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeClassValue(&self<Collection>(a).itemClass());
    });
    // The getter and setter are shared by Items[i] and the default indexed property, so Coll[i]
    // and Coll.Items[i] behave identically.
    auto item = [](Variant& v, TKSInterpreterArgs& a) { v = itemValue(self<Collection>(a).item(integer(a, 0))); };
    // Items[i] := X copies X into the item at i, as the platform library does.
    auto setItem = [](Variant& v, TKSInterpreterArgs& a) {
        auto* source = dynamic_cast<objectmodel::Persistent*>(objectOf(v));
        if (!source)
            invalidCast();
        // The item already at index i is kept and only receives the source's data through assign.
        // The source itself is never stored in the collection.
        self<Collection>(a).item(integer(a, 0))->assign(*source);
    };
    // Both the named Items property and the default property are bound, each with a getter and a
    // setter.
    b.indexedGet("Items", 1, item).indexedSet("Items", 1, setItem).defaultGet(1, item).defaultSet(1, setItem);
}

} // namespace

void registerCollectionBindings(TKSInterpreterAdapter& registry)
{
    registerItem(registry);
    registerCollection(registry);
}
