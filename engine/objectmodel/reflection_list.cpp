// TList: a growable list of values with the index checks of the runtime list.
#include "objectmodel/reflection_list.h"
#include "platform/error.h"

#include <algorithm>
#include <string>

namespace objectmodel {

namespace {

// Upper bound for Count and Capacity (16,777,216 items), checked before any storage is resized,
// reserved or grown by insert().
constexpr int kMaxItems = 1 << 24;

// The identity an item is compared by: the referent for references, else the value.
bool sameItem(const values::Variant& a, const values::Variant& b)
{
    // When either side is a custom value, only the payloads are compared, even if the other side
    // is not custom.
    if (a.isCustom() || b.isCustom())
        return a.payload() == b.payload();
    return a.identicalTo(b);
}

// Nil for pack(): an empty value, or a custom or integer value whose payload is 0.
bool isNil(const values::Variant& v) { return v.isEmpty() || ((v.isCustom() || v.isInteger()) && v.payload() == 0); }

} // namespace

TK_DEFINE_PLAIN_CLASS_INFO(List, "TList", Object)

void List::checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw platform::RangeError("List index out of bounds (" + std::to_string(index) + ")");
}

void List::setCount(int count)
{
    if (count < 0 || count > kMaxItems)
        throw platform::RangeError("List count out of bounds (" + std::to_string(count) + ")");
    // Growing appends default-constructed values; shrinking drops items from the end.
    items_.resize(static_cast<std::size_t>(count));
}

void List::setCapacity(int capacity)
{
    if (capacity < count() || capacity > kMaxItems)
        throw platform::RangeError("List capacity out of bounds (" + std::to_string(capacity) + ")");
    // reserve() never shrinks storage, so a capacity between Count and the current capacity leaves
    // it as it is.
    items_.reserve(static_cast<std::size_t>(capacity));
}

const values::Variant& List::item(int index) const
{
    checkIndex(index, count());
    return items_[static_cast<std::size_t>(index)];
}

void List::setItem(int index, values::Variant value)
{
    checkIndex(index, count());
    items_[static_cast<std::size_t>(index)] = std::move(value);
}

int List::add(values::Variant value)
{
    insert(count(), std::move(value));
    return count() - 1;
}

void List::insert(int index, values::Variant value)
{
    // The bound is Count + 1 so that index == Count appends; add() relies on this.
    checkIndex(index, count() + 1);
    if (count() >= kMaxItems)
        throw platform::RangeError("List count out of bounds (" + std::to_string(count() + 1) + ")");
    items_.insert(items_.begin() + index, std::move(value));
}

void List::remove(int index)
{
    checkIndex(index, count());
    items_.erase(items_.begin() + index);
}

void List::exchange(int a, int b)
{
    checkIndex(a, count());
    checkIndex(b, count());
    std::swap(items_[static_cast<std::size_t>(a)], items_[static_cast<std::size_t>(b)]);
}

void List::move(int from, int to)
{
    // Returns before any index check, so equal indices are a no-op even when out of range.
    if (from == to)
        return;
    checkIndex(to, count());
    // The value is copied before remove(); `to` was checked against the old Count, which the new
    // Count still admits in insert(). Example: [a, b, c] with move(0, 2) gives [b, c, a].
    values::Variant value = item(from);
    remove(from);
    insert(to, std::move(value));
}

int List::indexOf(const values::Variant& value) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (sameItem(items_[i], value))
            return static_cast<int>(i);
    return -1;
}

// Removes nil items in place and keeps the rest in order.
void List::pack() { std::erase_if(items_, isNil); }

} // namespace objectmodel
