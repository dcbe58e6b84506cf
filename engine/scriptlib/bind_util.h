// Shared shapes of binding wrappers: reading the instance and the arguments,
// and short registration helpers for members, functions and constant lists.
#pragma once

#include "script/adapter.h"
#include "script/error.h"
#include "script/values.h"
#include "scriptlib/bindings.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace bind {

// Raised when a wrapper gets an object of the wrong class (or none at all,
// e.g. an instance member called on a class reference).
inline void invalidCast() { throw EKSHostError("Invalid class typecast"); }

// The instance a member wrapper runs on.
template <class T> T& self(TKSInterpreterArgs& args)
{
    T* object = dynamic_cast<T*>(objectOf(args.object));
    if (!object)
        invalidCast();
    return *object;
}

// An object argument of class T; nil gives null when allowed.
template <class T> T* objectArg(const TKSInterpreterArgs& args, int i, bool allowNil = false)
{
    const Variant& value = args.arg(i);
    if (allowNil && (isPointerValue(value) || value.isEmpty() || value.isNull()) && value.payload() == 0)
        return nullptr;
    objectmodel::Object* object = objectOf(value);
    if (!object && allowNil && isObjectValue(value))
        return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        invalidCast();
    return typed;
}

inline std::string text(const TKSInterpreterArgs& args, int i) { return args.arg(i).toString(); }
inline int integer(const TKSInterpreterArgs& args, int i) { return args.arg(i).toInteger(); }
inline double number(const TKSInterpreterArgs& args, int i) { return args.arg(i).toDouble(); }
inline bool boolean(const TKSInterpreterArgs& args, int i) { return args.arg(i).toBool(); }

// Writes a var argument back (the caller copies it into the script variable).
inline void setVar(TKSInterpreterArgs& args, int i, Variant value) { args.values.at(std::size_t(i)) = std::move(value); }

// A published property read or written by name, as a registered member does
// (object-valued properties travel as object wrappers).
inline Variant readPublishedMember(objectmodel::Object& object, const std::string& name)
{
    const objectmodel::PropInfo* p = objectmodel::findProperty(object, name);
    if (!p)
        throw EKSHostError("Property " + name + " does not exist");
    if (p->kind() == objectmodel::PropKind::Class)
        return makeObjectValue(p->getObject(object));
    return p->get(object);
}

inline void writePublishedMember(objectmodel::Object& object, const std::string& name, const Variant& value)
{
    const objectmodel::PropInfo* p = objectmodel::findProperty(object, name);
    if (!p)
        throw EKSHostError("Property " + name + " does not exist");
    if (p->kind() == objectmodel::PropKind::Class)
        p->setObject(object, objectOf(value));
    else
        p->set(object, value);
}

// The error of members that have no counterpart on this platform: which
// member, and why.
[[noreturn]] inline void notAvailable(const std::string& name, const std::string& reason)
{
    throw EKSHostError(name + " is not available on this platform: " + reason);
}

// Why members stay without a counterpart (one reason per Windows concept).
namespace why {
inline constexpr const char* kHandles = "Windows GDI and window handles exist only on Windows";
inline constexpr const char* kMessages = "window messages and window procedures exist only on Windows";
inline constexpr const char* kCom = "COM and OLE objects exist only on Windows";
inline constexpr const char* kPalettes = "Windows GDI palettes exist only on Windows";
inline constexpr const char* kHelp = "Windows help files exist only on Windows";
inline constexpr const char* kIme = "Windows input method editors exist only on Windows";
inline constexpr const char* kLook = "the Windows 3-D control look exists only on Windows";
inline constexpr const char* kPackages = "Delphi run-time packages exist only on Windows";
inline constexpr const char* kTopMost = "the Windows juggling of topmost windows exists only on Windows";
inline constexpr const char* kClipboard =
    "clipboard data is exchanged through Windows memory and palette handles, which exist only on Windows";
inline constexpr const char* kResources = "resource sections of Windows programs exist only on Windows";
inline constexpr const char* kRawMemory = "scripts have no pointers to read or write raw memory with";
} // namespace why

// Registration on one class: getters (properties and methods), setters, indexed.
class ClassBinder {
public:
    ClassBinder(TKSInterpreterAdapter& registry, const objectmodel::ClassInfo& cls) : r_(registry), cls_(&cls) {}

    // data: kHostCallChangesFiles / kHostCallOpensFile for members that
    // scripts of untrusted templates may not call.
    ClassBinder& get(const std::string& name, int params, TKSWrapper wrapper, std::vector<int> types = {},
                     std::intptr_t data = 0)
    {
        r_.RegisterGetter(cls_, name, params, std::move(types), 0, std::move(wrapper), data);
        return *this;
    }
    ClassBinder& set(const std::string& name, TKSWrapper wrapper)
    {
        r_.RegisterSetter(cls_, name, 0, {}, std::move(wrapper));
        return *this;
    }
    ClassBinder& indexedGet(const std::string& name, int params, TKSWrapper wrapper)
    {
        r_.RegisterIndexedGetter(cls_, name, params, {}, std::move(wrapper));
        return *this;
    }
    ClassBinder& indexedSet(const std::string& name, int params, TKSWrapper wrapper)
    {
        r_.RegisterIndexedSetter(cls_, name, params, {}, std::move(wrapper));
        return *this;
    }
    ClassBinder& defaultGet(int params, TKSWrapper wrapper)
    {
        r_.RegisterDefaultIndexedGetter(cls_, params, {}, std::move(wrapper));
        return *this;
    }
    ClassBinder& defaultSet(int params, TKSWrapper wrapper)
    {
        r_.RegisterDefaultIndexedSetter(cls_, params, {}, std::move(wrapper));
        return *this;
    }
    // Registers the published property `name` as a member (and its setter).
    ClassBinder& published(const std::string& name, bool writable = true)
    {
        get(name, 0, [name](Variant& v, TKSInterpreterArgs& a) { v = readPublishedMember(self<objectmodel::Object>(a), name); });
        if (writable)
            set(name, [name](Variant& v, TKSInterpreterArgs& a) { writePublishedMember(self<objectmodel::Object>(a), name, v); });
        return *this;
    }
    // A member without a counterpart here: reading (and, when writable,
    // writing) it raises the error saying why; noted in the list of stand-ins.
    ClassBinder& unavailable(const std::string& name, int params, const char* reason, bool writable = false)
    {
        const std::string full = cls_->name() + "." + name;
        NoteStandIn(full, reason);
        get(name, params, [full, reason](Variant&, TKSInterpreterArgs&) { notAvailable(full, reason); });
        if (writable)
            set(name, [full, reason](Variant&, TKSInterpreterArgs&) { notAvailable(full, reason); });
        return *this;
    }
    const objectmodel::ClassInfo& classInfo() const { return *cls_; }

private:
    TKSInterpreterAdapter& r_;
    const objectmodel::ClassInfo* cls_;
};

// A function without a counterpart here: raises the error saying why.
inline void unavailableFunction(TKSInterpreterAdapter& r, const std::string& unit, const std::string& name, int params,
                                const char* reason)
{
    NoteStandIn(name, reason);
    r.RegisterFunction(unit, name, params, {}, 0, [name, reason](Variant&, TKSInterpreterArgs&) {
        notAvailable(name, reason);
    });
}

inline void function(TKSInterpreterAdapter& r, const std::string& unit, const std::string& name, int params,
                     TKSWrapper wrapper, std::vector<int> types = {}, std::intptr_t data = 0)
{
    r.RegisterFunction(unit, name, params, std::move(types), 0, std::move(wrapper), data);
}

// Constants numbered first, first + 1, ... in the order given (the ordinals
// of an enumeration type).
inline void ordinals(TKSInterpreterAdapter& r, const std::string& unit, std::initializer_list<const char*> names,
                     int first = 0)
{
    int value = first;
    for (const char* name : names)
        r.RegisterConstant(unit, name, Variant(value++));
}

struct NamedValue {
    const char* name;
    long long value;
};

inline void constants(TKSInterpreterAdapter& r, const std::string& unit, std::initializer_list<NamedValue> values)
{
    for (const NamedValue& v : values)
        r.RegisterConstant(unit, v.name, Variant(int(static_cast<unsigned>(v.value))));
}

} // namespace bind
