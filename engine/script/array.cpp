// Script arrays: bounds checks, row-major addressing and typed element storage.
// Stored values are converted to the element type.
#include "script/array.h"

#include "script/datatype.h"
#include "script/error.h"
#include "script/memory_budget.h"
#include "script/value_cycles.h"

#include <stdexcept>

namespace {

// 1 << 26 caps an array at 67,108,864 elements, across all dimensions together.
constexpr std::size_t kMaxElements = std::size_t(1) << 26;  // keeps declarations from exhausting memory

template <class T> void resizeTo(std::vector<T>& v, std::size_t n, const T& init) { v.resize(n, init); }

} // namespace

TKSScriptArray::TKSScriptArray(std::span<const std::pair<int, int>> bounds, int elementType,
                               std::shared_ptr<const IKSInterpreterDataType> elementDataType)
    : elementType_(elementType & ~kstype::VarParam), elementDataType_(std::move(elementDataType))
{
    // Each extent is high - low + 1, computed in long long so a wide int range cannot overflow. An
    // extent of 0 (high = low - 1) is allowed and gives an empty array.
    if (bounds.empty() || bounds.size() > kMaxDimensions)
        throw EKSInterpreterError(kserr::InvalidDimension);
    dims_ = int(bounds.size());
    count_ = 1;
    for (int d = 0; d < dims_; ++d) {
        low_[d] = bounds[d].first;
        high_[d] = bounds[d].second;
        const long long extent = (long long)high_[d] - low_[d] + 1;
        // Checking count_ against kMaxElements / extent before multiplying keeps the product
        // within the cap. For example, bounds (1,10) and (0,4) give extents 10 and 5, so count_ is
        // 50.
        if (extent < 0 || (extent > 0 && count_ > kMaxElements / std::size_t(extent)))
            throw EKSInterpreterError(kserr::InvalidRange);
        count_ *= std::size_t(extent);
    }
    // Counts entries only; text capacity is charged later, as texts are stored.
    const auto bytes = std::int64_t(elementBytes(count_));
    scriptmemory::require(bytes);  // charged once the storage is there (a failing constructor gives nothing back)
    switch (elementType_) {
    case values::varInteger: storage_ = std::vector<int32_t>(count_, 0); break;
    case values::varSmallint: storage_ = std::vector<int16_t>(count_, 0); break;
    case values::varByte: storage_ = std::vector<uint8_t>(count_, 0); break;
    case values::varDouble:
    case values::varDate: storage_ = std::vector<double>(count_, 0.0); break;
    case values::varString: storage_ = std::vector<std::string>(count_); break;
    default:
        {
            // Object elements are kept as values too: a value knows when its
            // object is deleted by someone else, a bare address would not.
            std::vector<Variant> values(count_);
            for (Variant& v : values)
                v = initialElement();
            storage_ = std::move(values);
        }
    }
    scriptmemory::charge(bytes);
    charged_ = bytes;
}

// Gives back everything charged, including text growth that setAt, resize and erase tracked
// through charge().
TKSScriptArray::~TKSScriptArray() { scriptmemory::charge(-charged_); }

// Text elements count only their string objects here; the capacity of their characters is charged
// separately.
std::size_t TKSScriptArray::elementBytes(std::size_t count) const
{
    switch (elementType_) {
    case values::varInteger: return count * sizeof(int32_t);
    case values::varSmallint: return count * sizeof(int16_t);
    case values::varByte: return count;
    case values::varDouble:
    case values::varDate: return count * sizeof(double);
    case values::varString: return count * sizeof(std::string);
    default: return count * sizeof(Variant);
    }
}

void TKSScriptArray::charge(std::int64_t more)
{
    // require runs before anything is recorded, so a refused amount leaves both the budget and
    // charged_ unchanged. The amount may be negative when memory is given back.
    scriptmemory::require(more);
    scriptmemory::charge(more);
    charged_ += more;
}

Variant TKSScriptArray::initialElement() const
{
    // A declared element data type supplies its own initial value; otherwise the zero value of the
    // element type is used.
    return elementDataType_ ? elementDataType_->initialValue() : zeroValueOf(elementType_);
}

std::size_t TKSScriptArray::offsetOf(std::span<const Variant> indexes) const
{
    // Exactly one index per dimension is required.
    if (int(indexes.size()) > dims_)
        throw EKSInterpreterError(kserr::TooManyBounds);
    if (int(indexes.size()) < dims_)
        throw EKSInterpreterError(kserr::NotEnoughBounds);
    std::size_t offset = 0, stride = 1;
    // The stride starts at 1 for the first dimension, so the first index varies fastest. With
    // bounds (1,3) and (0,1), indexes [2,1] give (2-1)*1 + (1-0)*3 = 4.
    for (int d = 0; d < dims_; ++d) {
        const int index = indexes[d].toInteger();
        if (index < low_[d] || index > high_[d])
            throw EKSInterpreterError(kserr::IndexOutOfBounds);
        offset += std::size_t(index - low_[d]) * stride;
        stride *= std::size_t(high_[d] - low_[d] + 1);
    }
    return offset;
}

Variant TKSScriptArray::get(std::span<const Variant> indexes) const { return at(offsetOf(indexes)); }

void TKSScriptArray::set(std::span<const Variant> indexes, const Variant& value)
{
    setAt(offsetOf(indexes), value);
}

Variant TKSScriptArray::at(std::size_t offset) const
{
    if (offset >= count_)
        throw EKSInterpreterError(kserr::IndexOutOfBounds);
    // Typed storage is wrapped back into typed values: smallint, byte and date keep their kinds,
    // and other doubles become plain doubles.
    return std::visit(
        [&](const auto& v) -> Variant {
            using T = typename std::decay_t<decltype(v)>::value_type;
            if constexpr (std::is_same_v<T, int32_t>)
                return Variant(int(v[offset]));
            else if constexpr (std::is_same_v<T, int16_t>)
                return Variant::fromSmallint(v[offset]);
            else if constexpr (std::is_same_v<T, uint8_t>)
                return Variant::fromByte(v[offset]);
            else if constexpr (std::is_same_v<T, double>)
                return elementType_ == values::varDate ? Variant::fromDate(v[offset]) : Variant(v[offset]);
            else if constexpr (std::is_same_v<T, std::string>)
                return Variant(v[offset]);
            else
                return v[offset];
        },
        storage_);
}

void TKSScriptArray::setAt(std::size_t offset, const Variant& value)
{
    if (offset >= count_)
        throw EKSInterpreterError(kserr::IndexOutOfBounds);
    // The value is converted to the element type before the self-containment check and before
    // storing, so every element holds the array's own type.
    const Variant converted = convertToType(value, elementType_);
    if (holdsContainer(converted, this))
        throw EKSHostError("An array cannot hold itself");
    std::visit(
        [&](auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            if constexpr (std::is_same_v<T, int32_t>)
                v[offset] = converted.toInteger();
            else if constexpr (std::is_same_v<T, int16_t>)
                v[offset] = int16_t(converted.toInteger());
            else if constexpr (std::is_same_v<T, uint8_t>)
                v[offset] = uint8_t(converted.toInteger());
            else if constexpr (std::is_same_v<T, double>)
                v[offset] = converted.toDouble();
            else if constexpr (std::is_same_v<T, std::string>) {
                std::string text = converted.toString();
                // The change in text capacity is charged before the old text is replaced, so a
                // refused charge leaves the element as it was. For example, going from capacity 15
                // to 31 charges 16.
                charge(std::int64_t(text.capacity()) - std::int64_t(v[offset].capacity()));
                v[offset] = std::move(text);
            }
            else
                v[offset] = converted;
        },
        storage_);
}

void TKSScriptArray::resize(std::size_t count)
{
    if (dims_ != 1)
        throw EKSHostError("Sorry. Dynamic arrays support is made for one-dimensional arrays only.");
    if (count > kMaxElements)
        throw EKSInterpreterError(kserr::InvalidRange);
    // Shrinking gives back the entries and the texts of text elements cut off.
    std::int64_t change = std::int64_t(elementBytes(count)) - std::int64_t(elementBytes(count_));
    if (auto* texts = std::get_if<std::vector<std::string>>(&storage_))
        for (std::size_t i = count; i < texts->size(); ++i)
            change -= std::int64_t((*texts)[i].capacity());
    charge(change);
    // New Variant slots get the initial element; typed storage grows with zero or empty values.
    const Variant init = initialElement();
    std::visit(
        [&](auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            if constexpr (std::is_same_v<T, Variant>)
                resizeTo(v, count, init);
            else
                resizeTo(v, count, T{});
        },
        storage_);
    count_ = count;
    // The lower bound stays fixed: low 1 with count 4 gives high 4, and count 0 gives high = low -
    // 1.
    high_[0] = low_[0] + int(count) - 1;
}

void TKSScriptArray::erase(std::size_t offset)
{
    if (dims_ != 1)
        throw EKSHostError("Sorry. For one-dimensional arrays only.");
    if (offset >= count_)
        throw EKSInterpreterError(kserr::IndexOutOfBounds);
    // Gives back one entry plus the text capacity of the removed element, if it held text.
    std::int64_t change = -std::int64_t(elementBytes(1));
    if (auto* texts = std::get_if<std::vector<std::string>>(&storage_))
        change -= std::int64_t((*texts)[offset].capacity());
    charge(change);
    std::visit([&](auto& v) { v.erase(v.begin() + std::ptrdiff_t(offset)); }, storage_);
    --count_;
    --high_[0];
}

void TKSScriptArray::insert(std::size_t offset, const Variant& value)
{
    if (dims_ != 1)
        throw EKSHostError("Sorry. For one-dimensional arrays only.");
    // offset may equal count_, which appends at the end.
    if (offset > count_ || count_ + 1 > kMaxElements)
        throw EKSInterpreterError(kserr::IndexOutOfBounds);
    charge(std::int64_t(elementBytes(1)));
    std::visit(
        [&](auto& v) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            // A default element is inserted first; setAt then converts the value and charges any
            // text capacity it brings.
            v.insert(v.begin() + std::ptrdiff_t(offset), T{});
        },
        storage_);
    ++count_;
    ++high_[0];
    setAt(offset, value);
}
