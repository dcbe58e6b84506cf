// A collection of items of one item class ("TCollection" / "TCollectionItem"):
// the collection owns its items; an item freed on its own leaves its collection.
#pragma once

#include "objectmodel/reflection.h"

#include <memory>
#include <string>
#include <vector>

namespace objectmodel {

class Collection;

class CollectionItem : public Persistent {
public:
    TK_CLASS_INFO
    CollectionItem() = default;
    ~CollectionItem() override;
    CollectionItem(const CollectionItem&) = delete;
    CollectionItem& operator=(const CollectionItem&) = delete;

    Collection* collection() const { return collection_; }
    // Moves the item to another collection (null: none); the new one owns it.
    void setCollection(Collection* collection);
    int id() const { return id_; }
    int index() const;
    void setIndex(int index);
    // The name shown for the item: its own, else its class name.
    std::string displayName() const { return displayName_.empty() ? className() : displayName_; }
    void setDisplayName(std::string name) { displayName_ = std::move(name); }
    void assign(const Persistent& source) override;

private:
    friend class Collection;
    Collection* collection_ = nullptr;
    int id_ = 0;
    std::string displayName_;
};

class Collection : public Persistent {
public:
    TK_CLASS_INFO
    // Raises PropertyError unless itemClass is TCollectionItem or a descendant that can be made.
    explicit Collection(const ClassInfo* itemClass = &CollectionItem::staticClassInfo());
    ~Collection() override;
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    const ClassInfo& itemClass() const { return *itemClass_; }
    int count() const { return int(items_.size()); }
    // Raises RangeError outside 0 .. count - 1.
    CollectionItem* item(int index) const;
    // A new item of the item class at the end.
    CollectionItem* add();
    void clear();
    CollectionItem* findItemID(int id) const;
    void beginUpdate() { ++updateCount_; }
    void endUpdate() { updateCount_ = updateCount_ > 0 ? updateCount_ - 1 : 0; }
    int updateCount() const { return updateCount_; }
    // Copies the items of another collection (each item assigned in turn).
    void assign(const Persistent& source) override;

private:
    friend class CollectionItem;
    void insert(CollectionItem* item);
    void remove(CollectionItem* item);

    const ClassInfo* itemClass_;
    std::vector<CollectionItem*> items_;  // owned
    int nextId_ = 0;
    int updateCount_ = 0;
};

} // namespace objectmodel
