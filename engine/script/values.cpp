// The wrapper kinds of script values and the typed conversion rules.
// Object, class, set and pointer wrappers compare by their payload.
#include "script/values.h"

#include "script/array.h"
#include "script/error.h"
#include "script/record.h"

#include <array>

#include "objectmodel/reflection.h"

namespace {

// Comparison by payload; sets and pointers also convert to and from integers.
class PayloadWrapper : public values::CustomVariantType {
public:
    // True for the set and pointer kinds as registered in ksKinds; it lets those kinds compare
    // with integers and convert to and from them.
    explicit PayloadWrapper(bool numeric) : numeric_(numeric) {}

    std::optional<int> compare(const Variant& self, const Variant& other) const override
    {
        // Gives no ordering unless the other value is also custom, or, for a numeric kind, an
        // integer; the two raw payloads are then ordered as signed pointer-sized integers.
        if (!other.isCustom() && !(numeric_ && other.isInteger()))
            return std::nullopt;
        const std::intptr_t a = self.payload(), b = other.payload();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::optional<Variant> castTo(const Variant& self, VarType target) const override
    {
        if (!numeric_)
            return std::nullopt;
        // The payload is cut to its low 32 bits and read as signed, so a mask of 0xFFFFFFFF
        // becomes -1; other targets are reached by converting that integer.
        if (target == values::varInteger)
            return Variant(int(int32_t(uint32_t(self.payload()))));
        return Variant(int(int32_t(uint32_t(self.payload())))).castTo(target);
    }
    std::optional<Variant> castFrom(const Variant& source, VarType code) const override
    {
        if (!numeric_ || !(source.isInteger() || source.isBoolean()))
            return std::nullopt;
        // Booleans and integers become the payload as unsigned 32 bits, so -1 becomes 4294967295
        // and true becomes whatever toInteger gives for it.
        return Variant::custom(code, std::intptr_t(uint32_t(source.toInteger())));
    }

private:
    bool numeric_;
};

} // namespace

const TKSWrapperKinds& ksKinds()
{
    // The kinds are registered once, on first use, by the function-local static; the object,
    // class, record and array kinds share one by-reference wrapper, and the set and pointer kinds
    // share one numeric wrapper.
    static const TKSWrapperKinds kinds = [] {
        auto byReference = std::make_shared<PayloadWrapper>(false);
        auto numeric = std::make_shared<PayloadWrapper>(true);
        TKSWrapperKinds k{};
        k.object = values::registerCustomType("Object", byReference);
        k.klass = values::registerCustomType("Class", byReference);
        k.record = values::registerCustomType("Record", byReference);
        k.pointer = values::registerCustomType("Pointer", numeric);
        k.set = values::registerCustomType("Set", numeric);
        k.array = values::registerCustomType("Array", byReference);
        return k;
    }();
    return kinds;
}

// An object value's holder is either the object itself (the value owns it)
// or the object's life (the value only refers to it, and learns from the
// life when someone else deletes the object). A non-nil object value without
// a holder was never made from an object: a typecast of some other payload.
Variant makeObjectValue(objectmodel::Object* object, std::shared_ptr<void> holder)
{
    // A non-nil object given without a holder gets its life as the holder, so isFreedObject can
    // later tell that someone else deleted it.
    if (object && !holder)
        holder = std::const_pointer_cast<objectmodel::ObjectLife>(object->life());
    return Variant::custom(ksKinds().object, reinterpret_cast<std::intptr_t>(object), std::move(holder));
}

bool ownsObject(const Variant& v)
{
    // Ownership is recognised by the holder being the object itself, at the same address as the
    // payload.
    return isObjectValue(v) && v.payload() && v.holder().get() == reinterpret_cast<void*>(v.payload());
}

bool isFreedObject(const Variant& v)
{
    // Nil values, holder-less typecasts and owning values never count as freed; only a value that
    // refers through a life reads that life's alive flag.
    if (!isObjectValue(v) || !v.payload() || !v.holder() || ownsObject(v))
        return false;
    return !static_cast<const objectmodel::ObjectLife*>(v.holder().get())->alive;
}

Variant makeClassValue(const objectmodel::ClassInfo* classInfo)
{
    return Variant::custom(ksKinds().klass, reinterpret_cast<std::intptr_t>(classInfo));
}

Variant makeSetValue(uint32_t mask) { return Variant::custom(ksKinds().set, std::intptr_t(mask)); }
Variant makePointerValue(std::intptr_t pointer) { return Variant::custom(ksKinds().pointer, pointer); }

Variant makeArrayValue(std::shared_ptr<TKSScriptArray> array)
{
    // The raw address is taken before the shared pointer moves into the holder, so the payload and
    // the holder name the same array.
    auto raw = reinterpret_cast<std::intptr_t>(array.get());
    return Variant::custom(ksKinds().array, raw, std::move(array));
}

Variant makeRecordValue(std::shared_ptr<TKSInterpreterRecHolder> record)
{
    auto raw = reinterpret_cast<std::intptr_t>(record.get());
    return Variant::custom(ksKinds().record, raw, std::move(record));
}

bool isObjectValue(const Variant& v) { return v.type() == ksKinds().object; }
bool isClassValue(const Variant& v) { return v.type() == ksKinds().klass; }
bool isSetValue(const Variant& v) { return v.type() == ksKinds().set; }
bool isPointerValue(const Variant& v) { return v.type() == ksKinds().pointer; }

bool isPayloadCompared(const Variant& v)
{
    const TKSWrapperKinds& k = ksKinds();
    const VarType t = v.type();
    // Arrays and records are left out, so this test does not cover them.
    return t == k.object || t == k.klass || t == k.set || t == k.pointer;
}

objectmodel::Object* objectOf(const Variant& v)
{
    if (!isObjectValue(v) || !v.payload())
        return nullptr;
    // The checks run in this order: nil gives null, a missing holder means a typecast payload, and
    // then the life must still be alive.
    if (!v.holder())
        throw EKSHostError("Invalid typecast: the value is not an object");
    if (isFreedObject(v))
        throw EKSHostError("The object was freed already");
    return reinterpret_cast<objectmodel::Object*>(v.payload());
}

const objectmodel::ClassInfo* classOf(const Variant& v)
{
    return isClassValue(v) ? reinterpret_cast<const objectmodel::ClassInfo*>(v.payload()) : nullptr;
}

TKSScriptArray* arrayOf(const Variant& v)
{
    // The array is read from the holder, not from the payload.
    return isArrayValue(v) ? static_cast<TKSScriptArray*>(v.holder().get()) : nullptr;
}

TKSInterpreterRecHolder* recordOf(const Variant& v)
{
    return isRecordValue(v) ? static_cast<TKSInterpreterRecHolder*>(v.holder().get()) : nullptr;
}

// The kind is not checked here, so the caller must pass a set value.
uint32_t setMaskOf(const Variant& v) { return uint32_t(v.payload()); }

int simpleTypeCode(std::string_view typeName)
{
    struct Name {
        const char* text;
        int code;
    };
    static const Name kNames[] = {
        {"INTEGER", values::varInteger},  {"LONGINT", values::varInteger}, {"DWORD", values::varInteger},
        {"WORD", values::varSmallint},    {"SMALLINT", values::varSmallint}, {"BYTE", values::varByte},
        {"WORDBOOL", values::varBoolean}, {"BOOLEAN", values::varBoolean}, {"BOOL", values::varBoolean},
        {"STRING", values::varString},    {"PCHAR", values::varString},    {"ANSISTRING", values::varString},
        {"SHORTSTRING", values::varString}, {"CHAR", values::varString},   {"DOUBLE", values::varDouble},
        {"TDATETIME", values::varDate},
    };
    std::string upper(typeName);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    // TOBJECT is tested apart from the table because its code is only known after ksKinds
    // registers it.
    if (upper == "TOBJECT")
        return ksKinds().object;
    // The name is matched after its ASCII letters are upper-cased, so "Integer" and "integer" both
    // give varInteger; a name missing from the table, such as "Single", gives Untyped.
    for (const Name& n : kNames)
        if (upper == n.text)
            return n.code;
    return kstype::Untyped;
}

Variant zeroValueOf(int code)
{
    // The var-parameter bit is removed first, so a var parameter gets the same zero as its plain
    // type.
    switch (code & ~kstype::VarParam) {
    case values::varSmallint: return Variant::fromSmallint(0);
    case values::varInteger: return Variant(0);
    case values::varByte: return Variant::fromByte(0);
    case values::varSingle: return Variant::fromSingle(0);
    case values::varDouble: return Variant(0.0);
    case values::varCurrency: return Variant(values::Currency{});
    case values::varDate: return Variant::fromDate(0);
    case values::varString: return Variant(std::string());
    case values::varOleStr: return Variant::fromOleStr({});
    case values::varBoolean: return Variant(false);
    case values::varVariant: return Variant::null();
    default: return Variant();
    }
}

Variant convertToType(const Variant& value, int code)
{
    // The var-parameter bit is removed first, so a var integer parameter converts the way a plain
    // integer does.
    code &= ~kstype::VarParam;
    if (code == kstype::Untyped || code == values::varVariant || value.type() == code)
        return value;
    if (value.isEmpty() || value.isNull())
        return zeroValueOf(code);
    if (code == values::varInteger && value.isBoolean())
        return Variant(value.toBool() ? 1 : 0);
    const VarType target = VarType(code);
    // Converting between custom kinds keeps both payload and holder; a pointer cast to TObject has
    // no holder, so objectOf then raises the invalid-typecast error.
    if (value.isCustom() && values::isCustomType(target))
        return Variant::custom(target, value.payload(), value.holder());  // a retag keeps the payload
    return value.castTo(target);
}
