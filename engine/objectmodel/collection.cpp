// Collections and their items: ownership, identifiers and order.
#include "objectmodel/collection.h"

#include "objectmodel/reflection_list.h"
#include "platform/error.h"

#include <algorithm>
#include <iterator>

namespace objectmodel {

// --- CollectionItem ------------------------------------------------------------

const ClassInfo& CollectionItem::staticClassInfo()
{
    // DisplayName is published but not stored, so form text keeps no copy of it.
    static const ClassInfo info = ClassInfo::define<CollectionItem>("TCollectionItem", &Persistent::staticClassInfo())
        .prop("DisplayName", &CollectionItem::displayName, &CollectionItem::setDisplayName).notStored();
    return info;
}

CollectionItem::~CollectionItem()
{
    // Leaving the collection here is what lets Collection::clear() loop until its list is empty.
    if (collection_)
        collection_->remove(this);
}

void CollectionItem::setCollection(Collection* collection)
{
    // Setting the same collection returns early, so the item keeps its id.
    if (collection == collection_)
        return;
    if (collection_)
        collection_->remove(this);
    // The new collection hands out a fresh id from its own counter.
    if (collection)
        collection->insert(this);
}

int CollectionItem::index() const
{
    if (!collection_)
        return -1;
    const auto& items = collection_->items_;
    // This is a linear search. An item with no collection answers -1.
    return int(std::find(items.begin(), items.end(), this) - items.begin());
}

void CollectionItem::setIndex(int index)
{
    if (!collection_)
        return;
    auto& items = collection_->items_;
    List::checkIndex(index, int(items.size()));
    // For example, in [a, b, c], b.setIndex(2) erases index 1 to give [a, c], then inserts at 2 to
    // give [a, c, b]. Any index that passed checkIndex is at most the shortened size.
    items.erase(items.begin() + this->index());
    items.insert(items.begin() + index, this);
}

void CollectionItem::assign(const Persistent& source)
{
    const auto* other = dynamic_cast<const CollectionItem*>(&source);
    if (!other) {
        Persistent::assign(source);
        return;
    }
    // Between items, only the display name is copied. Other sources go to Persistent::assign.
    displayName_ = other->displayName_;
}

// --- Collection ------------------------------------------------------------------

const ClassInfo& Collection::staticClassInfo()
{
    static const ClassInfo info =
        ClassInfo::define<Collection>("TCollection", &Persistent::staticClassInfo()).noFactory();
    return info;
}

Collection::Collection(const ClassInfo* itemClass) : itemClass_(itemClass)
{
    if (!itemClass || !itemClass->inheritsFrom(CollectionItem::staticClassInfo()) || !itemClass->canCreate())
        throw PropertyError("Collection items must be of class TCollectionItem");
}

Collection::~Collection() { clear(); }

CollectionItem* Collection::item(int index) const
{
    List::checkIndex(index, count());
    return items_[std::size_t(index)];
}

CollectionItem* Collection::add()
{
    // The unique_ptr frees the object if it turns out not to be a CollectionItem and the throw
    // below leaves the method.
    std::unique_ptr<Object> made = itemClass_->create();
    auto* item = dynamic_cast<CollectionItem*>(made.get());
    if (!item)
        throw PropertyError("Collection items must be of class TCollectionItem");
    // Ownership passes to the collection only after the type check.
    made.release();
    insert(item);
    return item;
}

void Collection::clear()
{
    // Each item leaves the list as it is destroyed.
    while (!items_.empty())
        delete items_.back();
}

CollectionItem* Collection::findItemID(int id) const
{
    for (CollectionItem* item : items_)
        if (item->id_ == id)
            return item;
    return nullptr;
}

void Collection::assign(const Persistent& source)
{
    const auto* other = dynamic_cast<const Collection*>(&source);
    if (!other) {
        Persistent::assign(source);
        return;
    }
    // Assigning a collection to itself must stop here, or clear() would delete the very items it
    // is about to copy.
    if (other == this)
        return;
    beginUpdate();
    clear();
    // Each copy is a new item with a new id. Only what the item's assign copies carries over.
    for (const CollectionItem* from : other->items_)
        add()->assign(*from);
    endUpdate();
}

void Collection::insert(CollectionItem* item)
{
    items_.push_back(item);
    item->collection_ = this;
    item->id_ = nextId_++;
}

// Looked for from the end: clear() frees the last item first, and freeing n
// items must cost n steps, not n * n.
void Collection::remove(CollectionItem* item)
{
    auto it = std::find(items_.rbegin(), items_.rend(), item);
    if (it != items_.rend())
        items_.erase(std::next(it).base());
    // The back link is cleared even when the item was not in the list.
    item->collection_ = nullptr;
}

} // namespace objectmodel
