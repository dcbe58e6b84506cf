// The host registry: construction, the lookup order of names and members, argument
// checking, calls into the host, published properties through reflection.
#include "script/adapter.h"

#include "objectmodel/reflection_stream.h"
#include "platform/gbk.h"
#include "script/adapter_detail.h"
#include "script/error.h"
#include "script/expression.h"
#include "script/symbols.h"
#include "script/values.h"

#include <span>

using adapter_detail::recordKey;

namespace {

// An instance applies to its class and ancestors; a class reference only to itself.
bool entryApplies(const objectmodel::ClassInfo* entryClass, const Variant& object)
{
    // An object value is tested against its runtime class, so an entry registered on a base class
    // answers for every descendant instance. A class value must match the entry's class exactly,
    // and any other value never applies.
    if (objectmodel::Object* o = objectOf(object))
        return o->classInfo().inheritsFrom(*entryClass);
    if (const objectmodel::ClassInfo* c = classOf(object))
        return c == entryClass;
    return false;
}

// Reads a published property by reflection. It answers false for a missing property or an
// unhandled kind, which lets GetValue go on to the registered getters. Sets come back as set
// values and class properties as object values.
bool readPublished(objectmodel::Object& object, const std::string& name, Variant& value)
{
    const objectmodel::PropInfo* prop = objectmodel::findProperty(object, name);
    if (!prop)
        return false;
    using K = objectmodel::PropKind;
    switch (prop->kind()) {
    case K::Integer:
    case K::Enumeration:
    case K::Char:
    case K::Float:
    case K::String:
    case K::Variant:
    case K::Int64:
    case K::Interface:
        value = prop->get(object);
        // Integers and non-boolean enumerations are narrowed to a plain integer, while boolean
        // enumerations keep the value get returned.
        if (prop->kind() == K::Integer || (prop->kind() == K::Enumeration && !prop->isBoolean()))
            value = Variant(value.toInteger());
        return true;
    case K::Set:
        // The set is carried as a 32-bit mask.
        value = makeSetValue(uint32_t(prop->get(object).toInteger()));
        return true;
    case K::Class:
        value = makeObjectValue(prop->getObject(object));
        return true;
    default:
        return false;
    }
}

// Writes a published property and answers false for a missing or read-only property or an
// unhandled kind, so SetValue then tries the registered setters.
bool writePublished(objectmodel::Object& object, const std::string& name, const Variant& value)
{
    const objectmodel::PropInfo* prop = objectmodel::findProperty(object, name);
    if (!prop || prop->isReadOnly())
        return false;
    using K = objectmodel::PropKind;
    switch (prop->kind()) {
    case K::Integer:
    case K::Enumeration:
        // Strings and booleans pass through unchanged. Anything else is converted with type code 3
        // and stored as its integer.
        prop->set(object, value.isString() || value.isBoolean() ? value : Variant(convertToType(value, 3).toInteger()));
        return true;
    case K::Char:
    case K::Float:
    case K::String:
    case K::Variant:
    case K::Int64:
    case K::Interface:
        prop->set(object, value);
        return true;
    case K::Set:
        // A set accepts a set value (its mask), an array of element ordinals, or any other value
        // passed through as is. For an array holding 1, 3 and 33 the mask is 2|8|2 = 0xA, because
        // each ordinal is masked with 31 before shifting.
        if (isSetValue(value)) {
            prop->set(object, Variant(int(setMaskOf(value))));
        } else if (value.isArray()) {
            uint32_t mask = 0;
            // Only the first dimension's bounds are walked, and each element is read with a
            // one-index subscript.
            const values::ArrayBound b = value.bounds(1);
            for (int i = b.low; i <= b.high; ++i)
                mask |= 1u << (value.at(std::span<const int>(&i, 1)).toInteger() & 31);
            prop->set(object, Variant(int(mask)));
        } else {
            prop->set(object, value);
        }
        return true;
    case K::Class:
        prop->setObject(object, objectOf(value));
        return true;
    default:
        return false;
    }
}

} // namespace

// Marks NIL, NULL and the built-in simple type names as known, so mayKnow lets getPlainName handle
// them: the nil words answer directly and the type names act as conversions.
TKSInterpreterAdapter::TKSInterpreterAdapter()
{
    for (const char* name : {"NIL", "NULL"})
        markKnown(internSymbol(name));
    for (const char* name : {"INTEGER", "LONGINT", "DWORD", "WORD", "SMALLINT", "BYTE", "WORDBOOL", "BOOLEAN", "BOOL",
                             "STRING", "PCHAR", "ANSISTRING", "SHORTSTRING", "CHAR", "DOUBLE", "TDATETIME", "TOBJECT"})
        markKnown(internSymbol(name));
}

TKSInterpreterAdapter::~TKSInterpreterAdapter() = default;

// A function-local static, built on the first call.
TKSInterpreterAdapter& TKSInterpreterAdapter::global()
{
    static TKSInterpreterAdapter registry;
    return registry;
}

// --- Lookups ------------------------------------------------------------------

void TKSInterpreterAdapter::checkArguments(int paramCount, const std::vector<int>& paramTypes, int symbol,
                                           const std::string& identifier, TKSInterpreterArgs& args)
{
    // The symbol and identifier are stored before the count checks, so they are already in args
    // when a count error is thrown.
    args.symbol = symbol;
    args.identifier = identifier;
    // A paramCount of -1 skips both count checks, for routines that take any number of arguments.
    if (paramCount != -1) {
        if (args.count > paramCount)
            throw EKSInterpreterError(kserr::TooManyParams);
        if (args.count < paramCount)
            throw EKSInterpreterError(kserr::NotEnoughParams);
    }
    args.hasVarArgs = false;
    for (int i = 0; i < args.count; ++i) {
        // Arguments past the declared type list get type 0. hasVarArgs is set only when a
        // var-parameter type meets an argument that has a name.
        const int type = std::size_t(i) < paramTypes.size() ? paramTypes[std::size_t(i)] : 0;
        args.types[std::size_t(i)] = type;
        if ((type & kstype::VarParam) && !args.names[std::size_t(i)].empty())
            args.hasVarArgs = true;
    }
}

const TKSMemberEntry* TKSInterpreterAdapter::findMember(const MemberTable& table, int symbol,
                                                        const Variant& object) const
{
    // Entries under one symbol are tried in stored order and the first applicable one wins, so
    // with the most derived class stored first a subclass entry shadows its base entry.
    auto it = table.find(symbol);
    if (it == table.end())
        return nullptr;
    for (const TKSMemberEntry& e : it->second)
        if (entryApplies(e.classInfo, object))
            return &e;
    return nullptr;
}

void TKSInterpreterAdapter::beforeHostCall(TKSInterpreterExpression& expr, const objectmodel::ClassInfo* cls,
                                           const std::string& name, TKSInterpreterArgs& args, std::intptr_t data)
{
    args.interpreter = &expr;
    // Returns at once when the interpreter allows file changes or the data word carries neither
    // flag; args.interpreter is set in every case.
    if (expr.AllowFileChanges || !(data & (kHostCallChangesFiles | kHostCallOpensFile)))
        return;
    // A pure file opener whose second argument's mode does not write is let through. An opener
    // with no second argument, or any routine flagged kHostCallChangesFiles, is refused with
    // AccessDenied naming Class.Member or the bare function name.
    if (!(data & kHostCallChangesFiles) && args.count > 1 &&
        !objectmodel::FileStreamObject::modeWrites(args.arg(1).toInteger()))
        return;  // opened for reading only
    throw EKSInterpreterError(kserr::AccessDenied, -1, cls ? cls->name() + "." + name : name);
}

bool TKSInterpreterAdapter::callMember(TKSInterpreterExpression& expr, const TKSMemberEntry& entry,
                                       TKSInterpreterArgs& args, Variant& value)
{
    // Arguments are checked and access is vetted before the result is reset and the wrapper runs,
    // so a refused call leaves value untouched. The method always returns true, and errors leave
    // by exception.
    checkArguments(entry.paramCount, entry.paramTypes, entry.symbol, entry.name, args);
    beforeHostCall(expr, entry.classInfo, entry.name, args, entry.data);
    value = Variant();
    entry.wrapper(value, args);
    return true;
}

const objectmodel::ClassInfo* TKSInterpreterAdapter::findClass(int symbol) const
{
    auto it = classes_.find(symbol);
    // Only the first class registered under the symbol is answered.
    return it == classes_.end() || it->second.empty() ? nullptr : it->second.front().classInfo;
}

// Lookup order: indexed members on an object or class value; otherwise Free, then published
// properties, then registered getters. Records go to getRecordMember and return from there without
// reaching the hooks. With no object, the plain-name tables, global variables and source unit
// names are tried. Anything left unanswered reaches the get hooks in registration order, and the
// method is false when none claims the name.
bool TKSInterpreterAdapter::GetValue(TKSInterpreterExpression& expr, int symbol, const std::string& identifier,
                                     TKSInterpreterArgs& args, Variant& value)
{
    const Variant& object = args.object;
    const bool onObject = isObjectValue(object) || isClassValue(object);
    if (onObject && args.indexed) {
        if (const TKSMemberEntry* e = findMember(indexedGetters_, symbol, object)) {
            callMember(expr, *e, args, value);
            // Tells the caller that this member used the indexes.
            args.indexesConsumed = true;
            return true;
        }
    } else if (onObject) {
        // On an object that is already freed, Free does nothing but clear the reference.
        if (symbol == internSymbol("FREE") && isFreedObject(object)) {
            // Its owner deleted it already: what Free asks is done.
            args.object = Variant();
            args.objectKind = 0;
            value = Variant::null();
            return true;
        }
        if (objectmodel::Object* o = objectOf(object); o && symbol == internSymbol("FREE")) {
            // Only what the script's own constructor calls made is deleted:
            // report objects, forms, objects with another owner and objects
            // kept by a holder (a host exception in a handler) are freed by
            // their owners, so deleting them here would free them twice.
            // Checked before anything reads the object: one its owner has
            // deleted already is no longer tracked and must not be touched.
            if (!ownsObject(object) && expr.forgetCreatedObject(o))
                delete o;
            // Whether or not the object was deleted, the reference in args is cleared and Free
            // yields null.
            args.object = Variant();
            args.objectKind = 0;
            value = Variant::null();
            return true;
        }
        // Published properties come before registered getters, so a getter of the same name is
        // reached only when readPublished declines the property.
        if (objectmodel::Object* o = objectOf(object); o && readPublished(*o, identifier, value))
            return true;
        if (const TKSMemberEntry* e = findMember(getters_, symbol, object)) {
            // A getter on a class value whose name starts with "Create" counts as a constructor.
            // An object it returns that nothing else owns is noted on the expression, which is
            // what later lets Free delete it.
            const bool constructor = isClassValue(object) && identifier.size() >= 6 &&
                                     platform::sameName(std::string_view(identifier).substr(0, 6), "Create");
            callMember(expr, *e, args, value);
            if (constructor && isObjectValue(value) && !ownsObject(value))
                expr.noteCreatedObject(objectOf(value));
            return true;
        }
    } else if (isRecordValue(object)) {
        return getRecordMember(expr, symbol, args, value);
    } else if (!args.hasObject()) {
        // mayKnow is a byte lookup that skips getPlainName for names no table holds.
        if (mayKnow(symbol) && getPlainName(expr, symbol, identifier, args, value))
            return true;
        if (TKSInterpreterVar* var = variables_.find(symbol)) {
            value = var->value;
            return true;
        }
        for (auto& unit : sourceUnits_) {
            if (unit->symbol == symbol) {
                // A source unit's name evaluates to a pointer value carrying the unit's address.
                value = makePointerValue(reinterpret_cast<std::intptr_t>(unit.get()));
                return true;
            }
        }
    }
    for (const TKSGetValueHook& hook : getHooks_)
        if (hook(expr, identifier, value, args))
            return true;
    return false;
}

// Plain names are tried in this order: classes, NIL, NULL, constants, host functions, external
// routines, then simple type names as conversions. A class name with one argument is a typecast,
// with none a class reference, and with more an error.
bool TKSInterpreterAdapter::getPlainName(TKSInterpreterExpression& expr, int symbol, const std::string& identifier,
                                         TKSInterpreterArgs& args, Variant& value)
{
    if (auto it = classes_.find(symbol); it != classes_.end() && !it->second.empty()) {
        if (args.count > 1)
            throw EKSInterpreterError(kserr::TooManyParams);
        if (args.count == 1) {
            // A typecast: the argument's payload seen as an object reference.
            const Variant& arg = args.arg(0);
            // A custom argument keeps its payload and holder, relabelled with the object kind; any
            // other argument casts to a null object reference.
            value = arg.isCustom() ? Variant::custom(ksKinds().object, arg.payload(), arg.holder())
                                   : makeObjectValue(nullptr);
        } else {
            value = makeClassValue(it->second.front().classInfo);
        }
        return true;
    }
    static const int nilSymbol = internSymbol("NIL"), nullSymbol = internSymbol("NULL");
    if (symbol == nilSymbol) {
        value = makePointerValue(0);
        return true;
    }
    if (symbol == nullSymbol) {
        value = Variant::null();
        return true;
    }
    if (auto it = constants_.find(symbol); it != constants_.end() && !it->second.empty()) {
        // For classes, constants and functions the first registered entry wins.
        value = it->second.front().second;
        return true;
    }
    if (auto it = functions_.find(symbol); it != functions_.end() && !it->second.empty()) {
        const TKSFunctionEntry& f = it->second.front();
        checkArguments(f.paramCount, f.paramTypes, symbol, f.name, args);
        beforeHostCall(expr, nullptr, f.name, args, f.data);
        value = Variant();
        f.wrapper(value, args);
        return true;
    }
    if (auto it = externalRoutines_.find(symbol); it != externalRoutines_.end() && !it->second.empty()) {
        // External routines take the last registered descriptor. They skip beforeHostCall, so the
        // file-change flags are not checked for them.
        const TKSInterpreterFunDesc& d = *it->second.back();
        checkArguments(d.paramCount, d.paramTypes, symbol, d.identifier, args);
        value = expr.callExternalRoutine(d, args);
        return true;
    }
    // TObject is accepted even when simpleTypeCode answers 0 for it. Any argument count other than
    // one returns false, so the lookup goes on.
    if (const int code = simpleTypeCode(identifier); code != 0 || platform::sameName(identifier, "TObject")) {
        if (args.count != 1)
            return false;
        value = convertToType(args.arg(0), code);
        return true;
    }
    return false;
}

bool TKSInterpreterAdapter::getRecordMember(TKSInterpreterExpression& expr, int symbol, TKSInterpreterArgs& args,
                                            Variant& value)
{
    // A record value without a holder is an error rather than a miss. Declared fields come before
    // registered record getters, which are keyed by the pair of record type symbol and member
    // symbol.
    TKSInterpreterRecHolder* record = recordOf(args.object);
    if (!record)
        throw EKSInterpreterError(kserr::RecordObjectClassRequired);
    int index = -1;
    if (record->type().field(symbol, &index)) {
        value = record->field(std::size_t(index));
        return true;
    }
    auto it = recordGetters_.find(recordKey(record->type().symbol, symbol));
    if (it == recordGetters_.end() || it->second.empty())
        return false;
    return callMember(expr, it->second.front(), args, value);
}

bool TKSInterpreterAdapter::setRecordMember(TKSInterpreterExpression& expr, int symbol, TKSInterpreterArgs& args,
                                            const Variant& value)
{
    TKSInterpreterRecHolder* record = recordOf(args.object);
    if (!record)
        throw EKSInterpreterError(kserr::RecordObjectClassRequired);
    int index = -1;
    if (record->type().field(symbol, &index)) {
        // Assigning a record to a record-valued field copies into the existing inner holder, so
        // other references to that inner record see the change. Any other value replaces the
        // field.
        if (TKSInterpreterRecHolder* inner = recordOf(record->field(std::size_t(index))); inner && recordOf(value))
            inner->assignFrom(*recordOf(value));
        else
            record->setField(std::size_t(index), value);
        return true;
    }
    auto it = recordSetters_.find(recordKey(record->type().symbol, symbol));
    if (it == recordSetters_.end() || it->second.empty())
        return false;
    const TKSMemberEntry& e = it->second.front();
    args.push(value);
    // paramCount is thus checked against the member's own arguments alone.
    --args.count;  // the value travels behind the counted arguments
    checkArguments(e.paramCount, e.paramTypes, e.symbol, e.name, args);
    beforeHostCall(expr, e.classInfo, e.name, args, e.data);
    // The wrapper gets a copy of the value as its result slot, and whatever it writes there is
    // dropped.
    Variant ignored = value;
    e.wrapper(ignored, args);
    return true;
}

// Follows GetValue's order without Free, the plain-name tables and the hooks: indexed setters,
// published properties, registered setters, record members, then global variables. It answers
// false otherwise.
bool TKSInterpreterAdapter::SetValue(TKSInterpreterExpression& expr, int symbol, const std::string& identifier,
                                     TKSInterpreterArgs& args, const Variant& value)
{
    const Variant& object = args.object;
    const bool onObject = isObjectValue(object) || isClassValue(object);
    // Setters receive the value to store as their result slot.
    auto callSetter = [&](const TKSMemberEntry& e) {
        checkArguments(e.paramCount, e.paramTypes, e.symbol, e.name, args);
        beforeHostCall(expr, e.classInfo, e.name, args, e.data);
        Variant slot = value;
        e.wrapper(slot, args);
        return true;
    };
    if (onObject && args.indexed) {
        if (const TKSMemberEntry* e = findMember(indexedSetters_, symbol, object)) {
            // indexesConsumed is set before the setter runs, so it stays set even when the call
            // throws.
            args.indexesConsumed = true;
            return callSetter(*e);
        }
    } else if (onObject) {
        if (objectmodel::Object* o = objectOf(object); o && writePublished(*o, identifier, value))
            return true;
        if (const TKSMemberEntry* e = findMember(setters_, symbol, object))
            return callSetter(*e);
    } else if (isRecordValue(object)) {
        return setRecordMember(expr, symbol, args, value);
    } else if (!args.hasObject()) {
        if (TKSInterpreterVar* var = variables_.find(symbol)) {
            var->store(value);
            return true;
        }
    }
    return false;
}

// Default indexed access applies only to object values. The first default getter in stored order
// whose class applies wins, and the container becomes the call's instance before the wrapper runs.
bool TKSInterpreterAdapter::GetElement(TKSInterpreterExpression& expr, const Variant& container, TKSInterpreterArgs& args,
                                       Variant& value)
{
    if (!objectOf(container))
        return false;
    for (const TKSMemberEntry& e : defaultGetters_) {
        if (entryApplies(e.classInfo, container)) {
            args.object = container;
            args.objectKind = container.type();
            return callMember(expr, e, args, value);
        }
    }
    return false;
}

// Mirrors GetElement with the default setters, passing a copy of the value as the result slot. It
// answers true once a setter has run.
bool TKSInterpreterAdapter::SetElement(TKSInterpreterExpression& expr, const Variant& container, TKSInterpreterArgs& args,
                                       const Variant& value)
{
    if (!objectOf(container))
        return false;
    for (const TKSMemberEntry& e : defaultSetters_) {
        if (entryApplies(e.classInfo, container)) {
            args.object = container;
            args.objectKind = container.type();
            checkArguments(e.paramCount, e.paramTypes, e.symbol, e.name, args);
            beforeHostCall(expr, e.classInfo, e.name, args, e.data);
            Variant slot = value;
            e.wrapper(slot, args);
            return true;
        }
    }
    return false;
}
