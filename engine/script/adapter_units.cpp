// The host registry's records, source units and routines, event bindings and form
// classes; clearing a registry and copying one into another.
#include "script/adapter.h"

#include "platform/gbk.h"
#include "script/adapter_detail.h"
#include "script/event.h"
#include "script/symbols.h"
#include "script/values.h"

#include <algorithm>
#include <atomic>

using adapter_detail::insertByDepth;

const std::shared_ptr<const TKSTokenStream>& TKSInterpreterSrcUnit::stream() const
{
    // Tokenizes lazily and caches the result, so later calls return the same stream until
    // RegisterSourceUnit resets tokens.
    if (!tokens)
        tokens = TKSInterpreterParser::tokenize(source);
    return tokens;
}

std::uint64_t nextLayoutId()
{
    // One process-wide atomic counter; pre-increment makes the first id 1, so 0 is not handed out
    // until it wraps.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

const TKSRecordType* TKSInterpreterAdapter::recordType(std::string_view name) const
{
    // Searching from the back makes the most recently registered record of a name win, matching
    // createRecord.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (platform::sameName((*it)->name, name))
            return it->get();
    return nullptr;
}

bool TKSInterpreterAdapter::hasRecordType(std::string_view name) const { return recordType(name) != nullptr; }

bool TKSInterpreterAdapter::createRecord(const std::string& name, Variant& value) const
{
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (platform::sameName((*it)->name, name)) {
            // The holder shares ownership of the type, so the value keeps its layout even after
            // the registry drops that record.
            value = makeRecordValue(std::make_shared<TKSInterpreterRecHolder>(*it));
            return true;
        }
    }
    return false;
}

bool TKSInterpreterAdapter::bindRecord(const Variant& record) const
{
    const TKSInterpreterRecHolder* holder = recordOf(record);
    // Only checks that some record of the same name is registered here; it does not require it to
    // be the very type the holder uses.
    return holder && recordType(holder->type().name) != nullptr;
}

std::shared_ptr<TKSInterpreterFunDesc> TKSInterpreterAdapter::findSourceRoutine(std::string_view unitName,
                                                                                int symbol) const
{
    auto it = sourceRoutines_.find(symbol);
    if (it == sourceRoutines_.end())
        return nullptr;
    const auto& list = it->second;
    // With a unit name, returns the newest routine of that unit, trying exact equality before
    // sameName. With no unit name, or when no routine of that unit exists, it falls back to the
    // newest routine of any unit.
    if (!unitName.empty()) {
        for (auto r = list.rbegin(); r != list.rend(); ++r)
            if ((*r)->unitName == unitName || platform::sameName((*r)->unitName, unitName))
                return *r;
    }
    return list.empty() ? nullptr : list.back();
}

const TKSInterpreterSrcUnit* TKSInterpreterAdapter::sourceUnit(std::string_view name) const
{
    // Unlike records, the first registered unit with the name wins.
    for (const auto& unit : sourceUnits_)
        if (platform::sameName(unit->name, name))
            return unit.get();
    return nullptr;
}

const TKSInterpreterSrcUnit* TKSInterpreterAdapter::sourceUnitOf(const Variant& value) const
{
    // The payload is read as a unit's address and matched against every registered unit, so an
    // address not in the list gives null instead of being dereferenced.
    if (!isPointerValue(value) || value.payload() == 0)
        return nullptr;
    for (const auto& unit : sourceUnits_)
        if (reinterpret_cast<std::intptr_t>(unit.get()) == value.payload())
            return unit.get();
    return nullptr;
}

bool TKSInterpreterAdapter::isUnitKnown(std::string_view name) const
{
    if (sourceUnit(name))
        return true;
    const int symbol = internSymbol(name);
    // Host units are compared by interned symbol; source units were already checked by name above.
    return std::find(hostUnits_.begin(), hostUnits_.end(), symbol) != hostUnits_.end();
}

bool TKSInterpreterAdapter::hasEventProperty(const objectmodel::ClassInfo& cls, std::string_view name) const
{
    // inheritsFrom lets a property registered on a base class also count for its subclasses.
    for (const auto& [entryClass, entryName] : eventProperties_)
        if (cls.inheritsFrom(*entryClass) && platform::sameName(entryName, name))
            return true;
    return false;
}

objectmodel::MethodValue TKSInterpreterAdapter::createEventBinding(const std::string& unitName,
                                                                const std::string& routineName,
                                                                const std::string& eventType,
                                                                objectmodel::Object* instance,
                                                                TKSInterpreterFunction* owner,
                                                                std::shared_ptr<TKSInterpreterEvent>* created) const
{
    // The first handler whose event type matches wins; later registrations of the same type are
    // never reached.
    for (const TKSEventHandlerEntry& entry : eventHandlers_) {
        if (!platform::sameName(entry.eventType, eventType))
            continue;
        // A factory may supply its own event object; without one, a plain TKSInterpreterEvent is
        // made.
        std::shared_ptr<TKSInterpreterEvent> event =
            entry.factory ? entry.factory() : std::make_shared<TKSInterpreterEvent>();
        event->owner = owner;
        event->instance = instance;
        event->unitName = unitName;
        event->routineName = routineName;
        if (created)
            *created = event;
        // The handler is copied into the closure, so the binding stays callable after clearOther
        // empties eventHandlers_.
        TKSEventHandler handler = entry.handler;
        objectmodel::MethodValue method;
        // data is a raw pointer to the event. The closure's shared_ptr copy is what keeps the
        // event alive while the method's code is held.
        method.data = event.get();
        method.code = [event, handler](objectmodel::Object* sender, objectmodel::EventArgs& args) {
            handler(*event, sender, args);
        };
        return method;
    }
    // No matching event type gives an empty method, and created is left untouched.
    return {};
}

bool TKSInterpreterAdapter::findFormClass(std::string_view name, std::string* unitName) const
{
    for (const auto& [unit, className] : formClasses_) {
        if (platform::sameName(className, name)) {
            if (unitName)
                *unitName = unit;
            return true;
        }
    }
    return false;
}

// --- Maintenance ----------------------------------------------------------------

void TKSInterpreterAdapter::clearSourceData()
{
    // Host registrations survive; only the source side and the records tagged as script records
    // are dropped.
    sourceUnits_.clear();
    sourceRoutines_.clear();
    // Bumped so anything comparing routine generations sees that the routines have changed.
    ++routineGeneration_;
    variables_.clear();
    formClasses_.clear();
    // Script records live with the source they came from.
    records_.erase(std::remove_if(records_.begin(), records_.end(), [](const auto& r) { return r->data == kScriptRecord; }),
                   records_.end());
}

void TKSInterpreterAdapter::clearOther()
{
    // Leaves source units, source routines, variables and form classes in place, but records_ is
    // emptied completely, script records included. The known_ flags are kept.
    hostUnits_.clear();
    classes_.clear();
    getters_.clear();
    setters_.clear();
    indexedGetters_.clear();
    indexedSetters_.clear();
    defaultGetters_.clear();
    defaultSetters_.clear();
    functions_.clear();
    constants_.clear();
    records_.clear();
    recordGetters_.clear();
    recordSetters_.clear();
    externalRoutines_.clear();
    eventHandlers_.clear();
    eventProperties_.clear();
    getHooks_.clear();
    ++claimGeneration_;
}

void TKSInterpreterAdapter::clearAll()
{
    clearSourceData();
    clearOther();
}

void TKSInterpreterAdapter::copyFrom(const TKSInterpreterAdapter& other)
{
    // Merges into this registry without clearing it, so host units already present are appended
    // again.
    hostUnits_.insert(hostUnits_.end(), other.hostUnits_.begin(), other.hostUnits_.end());
    for (const auto& unit : other.sourceUnits_)
        RegisterSourceUnit(unit->name, unit->source, {});
    // Classes go through RegisterHostClass, so their names are also marked known here.
    for (const auto& [symbol, list] : other.classes_)
        for (const ClassEntry& e : list)
            RegisterHostClass(e.unitName, e.classInfo, e.name);
    // Copied members are merged by depth into any lists already present, so derived-first order
    // still holds across both registries.
    auto copyMembers = [](MemberTable& to, const MemberTable& from) {
        for (const auto& [symbol, list] : from)
            for (const TKSMemberEntry& e : list)
                insertByDepth(to[symbol], e);
    };
    copyMembers(getters_, other.getters_);
    copyMembers(setters_, other.setters_);
    copyMembers(indexedGetters_, other.indexedGetters_);
    copyMembers(indexedSetters_, other.indexedSetters_);
    defaultGetters_.insert(defaultGetters_.end(), other.defaultGetters_.begin(), other.defaultGetters_.end());
    defaultSetters_.insert(defaultSetters_.end(), other.defaultSetters_.begin(), other.defaultSetters_.end());
    for (const auto& [symbol, list] : other.functions_)
        for (const TKSFunctionEntry& f : list) {
            functions_[symbol].push_back(f);
            markKnown(symbol);
        }
    for (const auto& [symbol, list] : other.constants_)
        for (const auto& c : list) {
            constants_[symbol].push_back(c);
            markKnown(symbol);
        }
    // Records are shared, not duplicated: both registries point at the same type objects.
    records_.insert(records_.end(), other.records_.begin(), other.records_.end());
    for (const auto& [key, list] : other.recordGetters_)
        recordGetters_[key].insert(recordGetters_[key].end(), list.begin(), list.end());
    for (const auto& [key, list] : other.recordSetters_)
        recordSetters_[key].insert(recordSetters_[key].end(), list.begin(), list.end());
    for (const auto& [symbol, list] : other.externalRoutines_)
        for (const auto& d : list)
            RegisterExternalRoutine(std::make_shared<TKSInterpreterFunDesc>(*d));
    for (const auto& [symbol, list] : other.sourceRoutines_)
        for (const auto& d : list)
            RegisterSourceRoutine(std::make_shared<TKSInterpreterFunDesc>(*d));
    eventHandlers_.insert(eventHandlers_.end(), other.eventHandlers_.begin(), other.eventHandlers_.end());
    eventProperties_.insert(eventProperties_.end(), other.eventProperties_.begin(), other.eventProperties_.end());
    formClasses_.insert(formClasses_.end(), other.formClasses_.begin(), other.formClasses_.end());
    getHooks_.insert(getHooks_.end(), other.getHooks_.begin(), other.getHooks_.end());
    ++claimGeneration_;
}
