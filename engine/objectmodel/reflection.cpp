// Published-property reflection: class descriptions, the class registry and
// property access by kind.
#include "objectmodel/reflection.h"

#include "platform/gbk.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace objectmodel {

namespace {

// Registry of every constructed ClassInfo, keyed by upper-case name. A later
// class of the same name replaces the earlier one (an application may
// register its own TForm1).
struct Registry {
    // Guards byName for registration, unregistration and lookup, which may happen on different
    // threads.
    std::mutex mutex;
    std::map<std::string, const ClassInfo*> byName;
};

Registry& registry()
{
    // A function-local static exists by the first call, so static ClassInfo objects in any file
    // can register during their own initialisation.
    static Registry r;
    return r;
}

const char* kindName(PropKind kind)
{
    switch (kind) {
    case PropKind::Integer: return "Integer";
    case PropKind::Enumeration: return "Enumeration";
    case PropKind::Char: return "Char";
    case PropKind::Float: return "Float";
    case PropKind::String: return "String";
    case PropKind::Set: return "Set";
    case PropKind::Class: return "Class";
    case PropKind::Method: return "Method";
    case PropKind::Variant: return "Variant";
    case PropKind::Int64: return "Int64";
    case PropKind::Interface: return "Interface";
    case PropKind::Binary: return "Binary";
    case PropKind::List: return "List";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

bool isValueKind(PropKind kind)
{
    // These four kinds have accessors of their own; every other kind goes through the Variant get
    // and set.
    switch (kind) {
    case PropKind::Class:
    case PropKind::Method:
    case PropKind::Binary:
    case PropKind::List:
        return false;
    default:
        return true;
    }
}

// Union of 1 shl element over a variant array of ordinals.
int maskOfArray(const values::Variant& array)
{
    // Bounds are inclusive, and each element is an ordinal from 0 to 31: [0, 2] gives 1 | 4 = 5,
    // and duplicates change nothing because they are OR-ed in.
    if (array.dimCount() != 1)
        throw PropertyError("Invalid set value: a one-dimensional array is needed");
    values::ArrayBound bound = array.bounds(1);
    unsigned mask = 0;
    for (int i = bound.low; i <= bound.high; ++i) {
        int index[] = {i};
        int element = array.at(index).toInteger();
        if (element < 0 || element > 31)
            throw PropertyError("Invalid set element: " + std::to_string(element));
        mask |= 1u << element;
    }
    // Element 31 sets the sign bit, so that mask comes back as a negative int.
    return static_cast<int>(mask);
}

} // namespace

// --- EnumType --------------------------------------------------------------

EnumType::EnumType(std::string name, std::vector<std::string> values)
    : name_(std::move(name)), values_(std::move(values))
{
}

std::optional<int> EnumType::valueOf(std::string_view name) const
{
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // The first entry that sameName matches gives the ordinal, its index.
        if (platform::sameName(values_[i], name))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string EnumType::nameOf(int value) const
{
    // An out-of-range ordinal gives an empty name, which the form writer takes as "write the
    // number".
    if (value < 0 || static_cast<std::size_t>(value) >= values_.size())
        return {};
    return values_[static_cast<std::size_t>(value)];
}

const EnumType& booleanType()
{
    static const EnumType type("Boolean", {"False", "True"});
    return type;
}

// --- PropInfo --------------------------------------------------------------

bool PropInfo::isBoolean() const
{
    // A Boolean is recognised by its type name, whatever enumType_ holds.
    return kind_ == PropKind::Enumeration && platform::sameName(typeName_, "Boolean");
}

bool PropInfo::isReadOnly() const
{
    // Read-only means that the setter for the property's own kind of accessor is missing.
    switch (kind_) {
    case PropKind::Class: return !setObject_;
    case PropKind::Method: return !setMethod_;
    case PropKind::Binary: return !setBytes_;
    case PropKind::List: return !setList_;
    default: return !setValue_;
    }
}

void PropInfo::requireKind(bool ok, const char* what) const
{
    if (!ok)
        throw PropertyError("Property " + name_ + " of kind " + kindName(kind_) + " cannot be used as " + what);
}

values::Variant PropInfo::get(const Object& object) const
{
    // Unlike set, get does not throw for a wrong kind or a missing getter; it returns an empty
    // Variant.
    if (!isValueKind(kind_) || !getValue_)
        return values::Variant();
    return getValue_(object);
}

void PropInfo::set(Object& object, const values::Variant& value) const
{
    requireKind(isValueKind(kind_), "a value");
    if (!setValue_)
        throw PropertyError("Property " + name_ + " is read-only");
    // A name is turned into its ordinal, compared by sameName; Booleans are excluded, and an
    // unknown name reaches the setter unchanged as a string.
    if (kind_ == PropKind::Enumeration && value.isString() && enumType_ && !isBoolean()) {
        if (std::optional<int> ordinal = enumType_->valueOf(value.stringValue())) {
            setValue_(object, values::Variant(*ordinal));
            return;
        }
    }
    // An array of ordinals becomes a bit mask, and maskOfArray may throw for a bad shape or
    // element.
    if (kind_ == PropKind::Set && value.isArray()) {
        setValue_(object, values::Variant(maskOfArray(value)));
        return;
    }
    setValue_(object, value);
}

Object* PropInfo::getObject(const Object& object) const
{
    requireKind(kind_ == PropKind::Class, "an object");
    return getObject_(object);
}

void PropInfo::setObject(Object& object, Object* value) const
{
    requireKind(kind_ == PropKind::Class, "an object");
    if (!setObject_)
        throw PropertyError("Property " + name_ + " is read-only");
    setObject_(object, value);
}

MethodValue PropInfo::getMethod(const Object& object) const
{
    requireKind(kind_ == PropKind::Method, "an event");
    return getMethod_(object);
}

void PropInfo::setMethod(Object& object, MethodValue value) const
{
    requireKind(kind_ == PropKind::Method, "an event");
    if (!setMethod_)
        throw PropertyError("Property " + name_ + " is read-only");
    setMethod_(object, std::move(value));
}

std::string PropInfo::getBytes(const Object& object) const
{
    requireKind(kind_ == PropKind::Binary, "binary data");
    return getBytes_(object);
}

void PropInfo::setBytes(Object& object, std::string bytes) const
{
    requireKind(kind_ == PropKind::Binary, "binary data");
    if (!setBytes_)
        throw PropertyError("Property " + name_ + " is read-only");
    setBytes_(object, std::move(bytes));
}

std::vector<std::string> PropInfo::getList(const Object& object) const
{
    requireKind(kind_ == PropKind::List, "a list");
    return getList_(object);
}

void PropInfo::setList(Object& object, std::vector<std::string> lines) const
{
    requireKind(kind_ == PropKind::List, "a list");
    if (!setList_)
        throw PropertyError("Property " + name_ + " is read-only");
    setList_(object, std::move(lines));
}

// --- ClassInfo -------------------------------------------------------------

ClassInfo::ClassInfo(Data&& data)
    : name_(std::move(data.name)),
      parent_(data.parent),
      own_(std::move(data.props)),
      ownForm_(std::move(data.formProps)),
      factory_(std::move(data.factory)),
      instanceSize_(data.instanceSize)
{
    if (parent_) {
        // Starting from the parent's flattened lists means the parent is fully built first, as
        // staticClassInfo chains ensure by passing the parent's info.
        all_ = parent_->all_;
        allForm_ = parent_->allForm_;
        byUpperName_ = parent_->byUpperName_;
    }
    // A property redeclared by a derived class replaces the ancestor's in place.
    for (const PropInfo& p : own_) {
        // Pointers to elements of own_ and ownForm_ are stored, and these vectors are not changed
        // after construction.
        byUpperName_.insert_or_assign(platform::upperCase(p.name()), &p);
        // Order is kept: with a parent [Left, Top] and a child declaring Top and Width, the result
        // is [Left, Top (the child's), Width].
        auto slot = std::find_if(all_.begin(), all_.end(), [&](const PropInfo* q) { return platform::sameName(q->name(), p.name()); });
        if (slot != all_.end())
            *slot = &p;
        else
            all_.push_back(&p);
    }
    // Form properties are only appended; findFormProperty searches from the end, so a derived
    // declaration wins.
    for (const PropInfo& p : ownForm_)
        allForm_.push_back(&p);

    std::lock_guard lock(registry().mutex);
    // The upper-case key makes findClass ignore case.
    registry().byName[platform::upperCase(name_)] = this;
}

ClassInfo::~ClassInfo()
{
    std::lock_guard lock(registry().mutex);
    auto it = registry().byName.find(platform::upperCase(name_));
    // The entry is erased only if it still points here, so destroying a class that was replaced by
    // a later one of the same name leaves the replacement registered.
    if (it != registry().byName.end() && it->second == this)
        registry().byName.erase(it);
}

bool ClassInfo::inheritsFrom(std::string_view className) const
{
    // The chain starts at this class, so a class inherits from itself.
    for (const ClassInfo* c = this; c; c = c->parent_) {
        if (platform::sameName(c->name_, className))
            return true;
    }
    return false;
}

bool ClassInfo::inheritsFrom(const ClassInfo& other) const
{
    for (const ClassInfo* c = this; c; c = c->parent_) {
        if (c == &other)
            return true;
    }
    return false;
}

const PropInfo* ClassInfo::findProperty(std::string_view name) const
{
    auto it = byUpperName_.find(platform::upperCase(name));
    return it == byUpperName_.end() ? nullptr : it->second;
}

const PropInfo* ClassInfo::findFormProperty(std::string_view name) const
{
    for (auto it = allForm_.rbegin(); it != allForm_.rend(); ++it) {
        if (platform::sameName((*it)->name(), name))
            return *it;
    }
    return nullptr;
}

std::unique_ptr<Object> ClassInfo::create() const
{
    // A class without a factory cannot be created and gives nullptr.
    return factory_ ? factory_() : nullptr;
}

const ClassInfo* findClass(std::string_view name)
{
    std::lock_guard lock(registry().mutex);
    auto it = registry().byName.find(platform::upperCase(name));
    return it == registry().byName.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> registeredClasses()
{
    std::lock_guard lock(registry().mutex);
    std::vector<const ClassInfo*> classes;
    // A copy made under the lock, in the map's order of upper-case names.
    for (const auto& [name, info] : registry().byName)
        classes.push_back(info);
    return classes;
}

// --- Object and Persistent -------------------------------------------------

Object::~Object()
{
    // Holders of life() see alive turn false once the object is destroyed.
    if (life_)
        life_->alive = false;
}

std::shared_ptr<const ObjectLife> Object::life() const
{
    // Created on the first request only; objects nobody asked about carry no life record.
    if (!life_)
        life_ = std::make_shared<ObjectLife>();
    return life_;
}

const ClassInfo& Object::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<Object>("TObject", nullptr);
    return info;
}

const ClassInfo& Persistent::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<Persistent>("TPersistent", &Object::staticClassInfo());
    return info;
}

void Persistent::assign(const Persistent& source)
{
    // The base class accepts no source; subclasses such as Picture override this for the types
    // they take.
    throw PropertyError("Cannot assign a " + source.className() + " to a " + className());
}

// --- Lookups by name -------------------------------------------------------

const PropInfo* findProperty(const Object& object, std::string_view name)
{
    return object.classInfo().findProperty(name);
}

std::optional<values::Variant> getProperty(const Object& object, std::string_view name)
{
    const PropInfo* prop = findProperty(object, name);
    // Unknown names and non-value kinds give nullopt instead of throwing.
    if (!prop || !isValueKind(prop->kind()))
        return std::nullopt;
    return prop->get(object);
}

bool setProperty(Object& object, std::string_view name, const values::Variant& value)
{
    const PropInfo* prop = findProperty(object, name);
    // False covers unknown, non-value and read-only properties; set can still throw for a bad
    // value such as an invalid set element.
    if (!prop || !isValueKind(prop->kind()) || prop->isReadOnly())
        return false;
    prop->set(object, value);
    return true;
}

} // namespace objectmodel
