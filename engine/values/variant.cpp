// Variant storage: construction, type names, the custom-kind registry and
// variant arrays (shared storage, copied before the first write).
#include "values/variant.h"

#include "values/heldtext.h"

#include <array>
#include <atomic>
#include <mutex>
#include <ostream>

namespace values {

namespace {

// Variant arrays larger than this are refused rather than allocated.
constexpr std::size_t kMaxArrayElements = std::size_t(1) << 22;
// countElements refuses bounds with no dimensions or with more dimensions than this.
constexpr int kMaxArrayDims = 64;
// Size of the registry's fixed table: registerCustomType hands out codes 0x010F through 0x014E and
// throws once all 64 slots are taken.
constexpr int kMaxCustomTypes = 64;

// One registered kind: `name` is what simpleTypeName returns for its code; `handler` may be null,
// because registerCustomType defaults it to nullptr.
struct CustomKind {
    std::string name;
    std::shared_ptr<const CustomVariantType> handler;
};

// Registered kinds by (code - varFirstCustom). Written at start-up under the
// mutex; `registeredCount` only grows, so readers need no lock.
struct CustomRegistry {
    std::mutex mutex;
    std::array<CustomKind, kMaxCustomTypes> kinds;
    std::atomic<int> registeredCount{0};
};

// A function-local static is built on its first call, so kinds can be registered from any start-up
// code without depending on the order in which globals are initialised.
CustomRegistry& customRegistry()
{
    static CustomRegistry registry;
    return registry;
}

// The slot is the code's distance from varFirstCustom: code 0x0110 gives slot 1, which is found
// only once at least two kinds are registered. Lower codes such as varString (0x0100) give a
// negative slot and null. The acquire load pairs with the release store in registerCustomType, so
// a reader that sees the count also sees the filled slot.
const CustomKind* findCustomKind(VarType code) noexcept
{
    int slot = int(code) - int(varFirstCustom);
    CustomRegistry& registry = customRegistry();
    if (slot < 0 || slot >= registry.registeredCount.load(std::memory_order_acquire))
        return nullptr;
    return &registry.kinds[std::size_t(slot)];
}

// Expects a code without the array and by-ref flags, because typeName masks them off first.
// Unregistered codes fall through to a numbered text, e.g. 0x0150 gives "Unknown type 336".
std::string simpleTypeName(VarType code)
{
    switch (code) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varDispatch: return "Dispatch";
    case varError: return "Error";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varUnknown: return "Unknown";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    default: break;
    }
    if (const CustomKind* kind = findCustomKind(code))
        return kind->name;
    return "Unknown type " + std::to_string(unsigned(code));
}

} // namespace

// Each default below answers nullopt, so a handler overrides only what its kind supports, and the
// callers raise the conversion error for the rest.
CustomVariantType::~CustomVariantType() = default;
std::optional<int> CustomVariantType::compare(const Variant&, const Variant&) const { return std::nullopt; }
std::optional<std::string> CustomVariantType::toString(const Variant&) const { return std::nullopt; }
std::optional<Variant> CustomVariantType::castTo(const Variant&, VarType) const { return std::nullopt; }
std::optional<Variant> CustomVariantType::castFrom(const Variant&, VarType) const { return std::nullopt; }

// The mutex serialises writers. The count can be read relaxed under it, and the slot is filled
// before the release store publishes it to lock-free readers.
VarType registerCustomType(std::string name, std::shared_ptr<const CustomVariantType> handler)
{
    CustomRegistry& registry = customRegistry();
    std::lock_guard lock(registry.mutex);
    int slot = registry.registeredCount.load(std::memory_order_relaxed);
    // With 64 kinds already registered this throws, and the registry stays unchanged.
    if (slot >= kMaxCustomTypes)
        throw VariantError(VariantError::Kind::InvalidOperation, "Too many custom variant types");
    registry.kinds[std::size_t(slot)] = CustomKind{std::move(name), std::move(handler)};
    registry.registeredCount.store(slot + 1, std::memory_order_release);
    return VarType(int(varFirstCustom) + slot);
}

bool isCustomType(VarType code) noexcept { return findCustomKind(code) != nullptr; }

// Null both for unregistered codes and for kinds registered without a handler.
const CustomVariantType* customTypeHandler(VarType code) noexcept
{
    const CustomKind* kind = findCustomKind(code);
    return kind ? kind->handler.get() : nullptr;
}

// The flags become words before the base name: 0x200C gives "Array Variant", and 0x600C gives
// "ByRef Array Variant".
std::string typeName(VarType code)
{
    std::string prefix;
    if (code & varByRef)
        prefix += "ByRef ";
    if (code & varArray)
        prefix += "Array ";
    return prefix + simpleTypeName(code & varTypeMask);
}

// ---- construction ----------------------------------------------------------

struct Variant::ArrayData {
    ArrayData() = default;
    // A copy reports its own item storage through count(). Assignment is deleted, so `counted`
    // always matches the vector it was measured from.
    ArrayData(const ArrayData& other) : bounds(other.bounds), elementType(other.elementType), items(other.items)
    {
        count();
    }
    ArrayData& operator=(const ArrayData&) = delete;
    // Gives back exactly what was last reported, so the running total returns to its value before
    // this array existed.
    ~ArrayData() { changeHeldDataBytes(-counted); }
    // The items' storage in heldDataBytes(): called whenever `items` is made or resized.
    void count()
    {
        // Counts only the Variant slots, by capacity. Text held by string elements is counted
        // separately by CountedText. Applying the difference means repeated calls never count
        // twice.
        const auto now = static_cast<std::int64_t>(items.capacity() * sizeof(Variant));
        changeHeldDataBytes(now - counted);
        counted = now;
    }

    // One entry per dimension, first dimension first, in the order elementOffset walks them.
    std::vector<ArrayBound> bounds;
    VarType elementType = varVariant;
    std::vector<Variant> items;
    // Bytes last added to heldDataBytes() for this array.
    std::int64_t counted = 0;
};

namespace {

// The text of a string variant, counted in heldTextBytes() for its life.
struct CountedText {
    // Counts capacity, not size, so any change to `text` must be bracketed by bytes() before and
    // after (appendToSoleString does this). Copying is deleted so each text is reported once.
    explicit CountedText(std::string gbk) : text(std::move(gbk)) { changeHeldTextBytes(bytes()); }
    ~CountedText() { changeHeldTextBytes(-bytes()); }
    CountedText(const CountedText&) = delete;
    CountedText& operator=(const CountedText&) = delete;
    std::int64_t bytes() const { return static_cast<std::int64_t>(text.capacity()); }

    std::string text;
};

} // namespace

// The text goes into a shared CountedText, so copies of this variant share one counted buffer.
Variant::Variant(std::string gbk) : type_(varString), ref_(std::make_shared<CountedText>(std::move(gbk))) {}

Variant Variant::null() noexcept
{
    Variant v;
    v.type_ = varNull;
    return v;
}

// Each of these builds an Integer and then retags it. value_.i keeps the sign- or zero-extended
// value, which payload() and int64Of read back unchanged. fromLongWord uses the unsigned
// constructor, which already tags varLongWord.
Variant Variant::fromSmallint(std::int16_t value) noexcept { Variant v(int{value}); v.type_ = varSmallint; return v; }
Variant Variant::fromShortInt(std::int8_t value) noexcept { Variant v(int{value}); v.type_ = varShortInt; return v; }
Variant Variant::fromByte(std::uint8_t value) noexcept { Variant v(int{value}); v.type_ = varByte; return v; }
Variant Variant::fromWord(std::uint16_t value) noexcept { Variant v(int{value}); v.type_ = varWord; return v; }
Variant Variant::fromLongWord(std::uint32_t value) noexcept { return Variant(unsigned{value}); }
Variant Variant::fromError(std::int32_t code) noexcept { Variant v(int{code}); v.type_ = varError; return v; }

Variant Variant::fromSingle(float value) noexcept
{
    Variant v;
    v.type_ = varSingle;
    v.value_.f = value;
    return v;
}

Variant Variant::fromDate(double dayNumber) noexcept
{
    Variant v(dayNumber);
    v.type_ = varDate;
    return v;
}

// Type code plus flag fit in the first 8 bytes alongside the union's alignment, so marking data
// doubles adds no size.
static_assert(sizeof(Variant) == 8 + sizeof(double) + sizeof(std::shared_ptr<void>), "the data mark costs no room");

// Only the mark differs from a plain Double. setInteger and setBoolean clear it.
Variant Variant::fromData(double value) noexcept
{
    Variant v(value);
    v.fromData_ = true;
    return v;
}

Variant Variant::fromOleStr(std::string gbk)
{
    Variant v(std::move(gbk));
    v.type_ = varOleStr;
    return v;
}

// Accepts only varDispatch, varUnknown or a registered custom code; anything else throws before a
// variant is made. The holder sits in ref_, so copies keep the referent alive and holder() returns
// it.
Variant Variant::custom(VarType code, std::intptr_t payload, std::shared_ptr<void> holder)
{
    if (code != varDispatch && code != varUnknown && !isCustomType(code))
        throw VariantError(VariantError::Kind::InvalidOperation, "Invalid variant type");
    Variant v;
    v.type_ = code;
    v.value_.i = payload;
    v.ref_ = std::move(holder);
    return v;
}

// Boolean, Currency and Error also live in value_.i but are not integer kinds here.
bool Variant::isInteger() const noexcept
{
    switch (type_) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::appendToSoleString(std::string_view tail)
{
    // A use count of 1 means no other variant shares the CountedText; appending to a shared one
    // would change every copy's text.
    if (type_ != varString || !ref_ || ref_.use_count() != 1)
        return false;
    CountedText& counted = *static_cast<CountedText*>(ref_.get());
    const std::int64_t before = counted.bytes();
    counted.text.append(tail);
    // Capacity may grow on append, so the held-text total is adjusted by the measured difference.
    changeHeldTextBytes(counted.bytes() - before);
    return true;
}

const std::string& Variant::stringValue() const
{
    if (!isString())
        throw VariantError(VariantError::Kind::Conversion,
                           "Variant of type (" + typeName() + ") holds no string");
    return static_cast<const CountedText*>(ref_.get())->text;
}

std::intptr_t Variant::payload() const noexcept
{
    if (type_ == varBoolean)
        return value_.b ? 1 : 0;
    // Currency, Error, floats, dates and strings all give 0 here.
    if (isInteger() || type_ == varDispatch || type_ == varUnknown || isCustom())
        return static_cast<std::intptr_t>(value_.i);
    return 0;
}

// ---- arrays -----------------------------------------------------------------

namespace {

[[noreturn]] void throwArrayCreate()
{
    throw VariantError(VariantError::Kind::ArrayCreate, "Error creating variant or safe array");
}

[[noreturn]] void throwBounds()
{
    throw VariantError(VariantError::Kind::ArrayBounds, "Variant or safe array index out of bounds");
}

// Product of the dimension lengths: bounds {1..3},{0..4} give 3 * 5 = 15. Lengths are taken in 64
// bits, so extreme int bounds cannot overflow. A dimension with high < low - 1 is refused, and a
// zero-length dimension ends the walk with 0.
std::size_t countElements(const std::vector<ArrayBound>& bounds)
{
    if (bounds.empty() || int(bounds.size()) > kMaxArrayDims)
        throwArrayCreate();
    std::size_t count = 1;
    for (ArrayBound b : bounds) {
        std::int64_t length = std::int64_t(b.high) - b.low + 1;
        if (length < 0)
            throwArrayCreate();
        if (length == 0)
            return 0;
        // Checked before multiplying, so `count` never exceeds kMaxArrayElements.
        if (std::uint64_t(length) > kMaxArrayElements / count)
            throwArrayCreate();
        count *= std::size_t(length);
    }
    return count;
}

// The zero value is Empty converted by castTo (0, "", false). An element type that Empty cannot
// convert to makes array creation throw a conversion error.
Variant zeroValueOf(VarType elementType)
{
    if (elementType == varVariant)
        return Variant();
    return Variant().castTo(elementType);
}

} // namespace

Variant Variant::array(std::vector<ArrayBound> bounds, VarType elementType)
{
    // Bounds are validated before the element type, so a bad shape reports ArrayCreate first.
    std::size_t count = countElements(bounds);
    if (elementType & (varArray | varByRef))
        throwArrayCreate();
    auto data = std::make_shared<ArrayData>();
    data->bounds = std::move(bounds);
    data->elementType = elementType;
    // Every element starts as a copy of one zero value; count() is called after the vector is
    // sized.
    data->items.assign(count, zeroValueOf(elementType));
    data->count();
    Variant v;
    v.type_ = varArray | elementType;
    v.ref_ = std::move(data);
    return v;
}

Variant Variant::arrayOf(std::vector<Variant> items)
{
    if (items.size() > kMaxArrayElements)
        throwArrayCreate();
    auto data = std::make_shared<ArrayData>();
    // An empty vector gives bounds 0..-1, a valid empty dimension.
    data->bounds = {ArrayBound{0, int(items.size()) - 1}};
    data->items = std::move(items);
    data->count();
    Variant v;
    v.type_ = varArray | varVariant;
    v.ref_ = std::move(data);
    return v;
}

const Variant::ArrayData& Variant::arrayData() const
{
    if (!isArray())
        throw VariantError(VariantError::Kind::InvalidOperation, "Variant is not an array");
    return *static_cast<const ArrayData*>(ref_.get());
}

int Variant::dimCount() const noexcept
{
    // 0 for non-arrays instead of the exception arrayData() would raise.
    return isArray() ? int(static_cast<const ArrayData*>(ref_.get())->bounds.size()) : 0;
}

ArrayBound Variant::bounds(int dim) const
{
    const ArrayData& data = arrayData();
    // Dimensions are numbered from 1, as in the header.
    if (dim < 1 || dim > int(data.bounds.size()))
        throw VariantError(VariantError::Kind::ArrayBounds, "Variant array dimension out of range");
    return data.bounds[std::size_t(dim - 1)];
}

std::size_t Variant::elementCount() const noexcept
{
    return isArray() ? static_cast<const ArrayData*>(ref_.get())->items.size() : 0;
}

VarType Variant::elementType() const noexcept
{
    return isArray() ? static_cast<const ArrayData*>(ref_.get())->elementType : varEmpty;
}

namespace {

// The first dimension varies fastest: offset = sum of (index - low) * stride,
// stride 1 for the first dimension.
std::size_t elementOffset(const std::vector<ArrayBound>& bounds, std::span<const int> indexes)
{
    // A wrong number of indexes is an out-of-bounds error, not a dimension error.
    if (indexes.size() != bounds.size())
        throwBounds();
    std::size_t offset = 0, stride = 1;
    for (std::size_t d = 0; d < bounds.size(); ++d) {
        if (indexes[d] < bounds[d].low || indexes[d] > bounds[d].high)
            throwBounds();
        offset += std::size_t(std::int64_t(indexes[d]) - bounds[d].low) * stride;
        stride *= std::size_t(std::int64_t(bounds[d].high) - bounds[d].low + 1);
    }
    return offset;
}

} // namespace

// The reference points into storage possibly shared with copies, and stays valid only while some
// variant still holds that storage.
const Variant& Variant::at(std::span<const int> indexes) const
{
    const ArrayData& data = arrayData();
    return data.items[elementOffset(data.bounds, indexes)];
}

// Indexes are checked and the value converted before detaching, so a failing index or conversion
// leaves this array shared and unchanged.
void Variant::setAt(std::span<const int> indexes, Variant value)
{
    const ArrayData& shared = arrayData();
    std::size_t offset = elementOffset(shared.bounds, indexes);
    if (shared.elementType != varVariant && value.type() != shared.elementType)
        value = value.castTo(shared.elementType);
    if (ref_.use_count() > 1)
        ref_ = std::make_shared<ArrayData>(shared);  // detach: other copies keep the old values
    // ref_ is now this variant's alone, either because it was already sole or because it was just
    // copied, so writing through it touches no other variant.
    static_cast<ArrayData*>(ref_.get())->items[offset] = std::move(value);
}

// ---- identity and printing ----------------------------------------------------

bool Variant::identicalTo(const Variant& other) const
{
    // Codes must match exactly: Integer 1 and Int64 1 differ, and so do String and OleStr with the
    // same text.
    if (type_ != other.type_)
        return false;
    if (isString())
        return stringValue() == other.stringValue();
    if (isArray()) {
        const ArrayData& a = arrayData();
        const ArrayData& b = other.arrayData();
        // Equal bounds imply equal item counts, which the loop below relies on to index `b`.
        if (a.bounds != b.bounds)
            return false;
        for (std::size_t i = 0; i < a.items.size(); ++i)
            if (!a.items[i].identicalTo(b.items[i]))
                return false;
        return true;
    }
    switch (type_) {
    case varEmpty: case varNull: return true;
    case varBoolean: return value_.b == other.value_.b;
    case varSingle: return value_.f == other.value_.f;
    case varDouble: case varDate: return value_.d == other.value_.d;
    // Integer kinds, Currency, Error and reference kinds compare their raw 64-bit payloads.
    default: return value_.i == other.value_.i;
    }
}

// Prints the type name, then the value in parentheses. Empty, Null and arrays print the name
// alone, and a value whose toString fails prints its payload() instead.
void PrintTo(const Variant& value, std::ostream* os)
{
    *os << value.typeName();
    if (value.isEmpty() || value.isNull() || value.isArray())
        return;
    try {
        *os << "(" << value.toString() << ")";
    } catch (const VariantError&) {
        *os << "(payload " << value.payload() << ")";
    }
}

} // namespace values
