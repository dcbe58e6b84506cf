// Registration in the host registry: host units, classes, members, functions,
// constants, records, routines, events and variables; names marked known.
#include "script/adapter.h"

#include "script/adapter_detail.h"
#include "script/symbols.h"

using adapter_detail::insertByDepth;
using adapter_detail::recordKey;

// Grows the flag table to the symbol plus 64 spare slots, so a run of new symbols does not resize
// it each time; for example, a table of 10 flags marking symbol 12 becomes 76 long.
// claimGeneration_ goes up only when a flag turns from 0 to 1, so marking an already known symbol
// again changes nothing.
void TKSInterpreterAdapter::markKnown(int symbol)
{
    if (std::size_t(symbol) >= known_.size())
        known_.resize(std::size_t(symbol) + 64, 0);
    if (!known_[std::size_t(symbol)]) {
        known_[std::size_t(symbol)] = 1;
        ++claimGeneration_;
    }
}

// Flattens every per-symbol list into one list of pointers to the registry's stored entries, not
// copies, in map order and then list order.
std::vector<const TKSFunctionEntry*> TKSInterpreterAdapter::functions() const
{
    std::vector<const TKSFunctionEntry*> list;
    for (const auto& [symbol, entries] : functions_)
        for (const TKSFunctionEntry& e : entries)
            list.push_back(&e);
    return list;
}

// Named member kinds live in symbol-keyed tables whose per-name lists keep more derived classes
// first. Default indexed members are one flat list in registration order, so those two cases
// return at once instead of reaching the table loop.
std::vector<const TKSMemberEntry*> TKSInterpreterAdapter::members(MemberKind kind) const
{
    std::vector<const TKSMemberEntry*> list;
    auto addAll = [&list](const auto& entries) {
        for (const TKSMemberEntry& e : entries)
            list.push_back(&e);
    };
    const MemberTable* table = nullptr;
    switch (kind) {
    case MemberKind::Getter: table = &getters_; break;
    case MemberKind::Setter: table = &setters_; break;
    case MemberKind::IndexedGetter: table = &indexedGetters_; break;
    case MemberKind::IndexedSetter: table = &indexedSetters_; break;
    case MemberKind::DefaultGetter: addAll(defaultGetters_); return list;
    case MemberKind::DefaultSetter: addAll(defaultSetters_); return list;
    }
    for (const auto& [symbol, entries] : *table)
        addAll(entries);
    return list;
}

// Only the interned symbol is kept; the name is not marked known and a repeated registration is
// appended again. isUnitKnown searches this list.
void TKSInterpreterAdapter::RegisterHostUnit(const std::string& unitName)
{
    hostUnits_.push_back(internSymbol(unitName));
}

void TKSInterpreterAdapter::RegisterSourceUnit(const std::string& unitName, const std::string& source,
                                               const std::string& usesNames)
{
    const int symbol = internSymbol(unitName);
    // Units match by interned symbol. When a unit with that symbol already exists, the uses list
    // given here is ignored.
    for (auto& unit : sourceUnits_) {
        if (unit->symbol == symbol) {
            if (!unit->source.empty())
                return;  // the first registration with text wins
            // Filling a unit that had no text drops its cached tokens, so stream() tokenizes the
            // new text on its next call.
            unit->source = source;
            unit->tokens.reset();
            return;
        }
    }
    auto unit = std::make_shared<TKSInterpreterSrcUnit>();
    unit->name = unitName;
    unit->symbol = symbol;
    unit->source = source;
    std::string name;
    // The appended comma flushes the last name. Empty pieces are dropped and nothing is trimmed:
    // "A,,B" gives A and B, while "A, B" gives A and " B".
    for (char c : usesNames + ",") {
        if (c == ',') {
            if (!name.empty())
                unit->uses.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    sourceUnits_.push_back(std::move(unit));
    // Only a newly created unit is marked known; filling an existing one leaves the flags as they
    // were.
    markKnown(symbol);
}

void TKSInterpreterAdapter::RegisterHostClass(const std::string& unitName, const objectmodel::ClassInfo* classInfo,
                                              const std::string& name)
{
    // An empty name falls back to the class's own name. A class may be registered under several
    // names, each with its own symbol.
    const std::string& className = name.empty() ? classInfo->name() : name;
    const int symbol = internSymbol(className);
    // Entries sharing a name are appended in registration order, not ordered by depth as members
    // are.
    classes_[symbol].push_back({classInfo, unitName, className});
    markKnown(symbol);
}

void TKSInterpreterAdapter::addMember(MemberTable& table, const objectmodel::ClassInfo* cls, const std::string& name,
                                      int paramCount, std::vector<int> paramTypes, int resultType, TKSWrapper wrapper,
                                      std::intptr_t data)
{
    // Member names are interned but not marked known, unlike functions and classes. insertByDepth
    // keeps more derived classes first; at equal depth the new entry goes after existing ones,
    // because find_if stops only at the first shallower class.
    const int symbol = internSymbol(name);
    insertByDepth(table[symbol],
                  TKSMemberEntry{cls, symbol, name, paramCount, std::move(paramTypes), resultType, std::move(wrapper), data});
}

void TKSInterpreterAdapter::RegisterGetter(const objectmodel::ClassInfo* cls, const std::string& name, int paramCount,
                                           std::vector<int> paramTypes, int resultType, TKSWrapper wrapper,
                                           std::intptr_t data)
{
    addMember(getters_, cls, name, paramCount, std::move(paramTypes), resultType, std::move(wrapper), data);
}

void TKSInterpreterAdapter::RegisterSetter(const objectmodel::ClassInfo* cls, const std::string& name, int paramCount,
                                           std::vector<int> paramTypes, TKSWrapper wrapper, std::intptr_t data)
{
    // Setters and the indexed kinds are stored with result type 0; only getters take a result
    // type.
    addMember(setters_, cls, name, paramCount, std::move(paramTypes), 0, std::move(wrapper), data);
}

void TKSInterpreterAdapter::RegisterIndexedGetter(const objectmodel::ClassInfo* cls, const std::string& name,
                                                  int paramCount, std::vector<int> paramTypes, TKSWrapper wrapper,
                                                  std::intptr_t data)
{
    addMember(indexedGetters_, cls, name, paramCount, std::move(paramTypes), 0, std::move(wrapper), data);
}

void TKSInterpreterAdapter::RegisterIndexedSetter(const objectmodel::ClassInfo* cls, const std::string& name,
                                                  int paramCount, std::vector<int> paramTypes, TKSWrapper wrapper,
                                                  std::intptr_t data)
{
    addMember(indexedSetters_, cls, name, paramCount, std::move(paramTypes), 0, std::move(wrapper), data);
}

void TKSInterpreterAdapter::RegisterDefaultIndexedGetter(const objectmodel::ClassInfo* cls, int paramCount,
                                                         std::vector<int> paramTypes, TKSWrapper wrapper,
                                                         std::intptr_t data)
{
    // Default entries carry symbol -1 and an empty name, and are appended without depth ordering.
    defaultGetters_.push_back({cls, -1, {}, paramCount, std::move(paramTypes), 0, std::move(wrapper), data});
}

void TKSInterpreterAdapter::RegisterDefaultIndexedSetter(const objectmodel::ClassInfo* cls, int paramCount,
                                                         std::vector<int> paramTypes, TKSWrapper wrapper,
                                                         std::intptr_t data)
{
    defaultSetters_.push_back({cls, -1, {}, paramCount, std::move(paramTypes), 0, std::move(wrapper), data});
}

void TKSInterpreterAdapter::RegisterFunction(const std::string& unitName, const std::string& name, int paramCount,
                                             std::vector<int> paramTypes, int resultType, TKSWrapper wrapper,
                                             std::intptr_t data)
{
    const int symbol = internSymbol(name);
    // Functions of the same name pile up in one list, each keeping its unit and parameter types.
    functions_[symbol].push_back({unitName, symbol, name, paramCount, std::move(paramTypes), resultType,
                                  std::move(wrapper), data});
    markKnown(symbol);
}

void TKSInterpreterAdapter::RegisterConstant(const std::string& unitName, const std::string& name, const Variant& value)
{
    const int symbol = internSymbol(name);
    // A repeated constant name adds another value with its unit; none is replaced.
    constants_[symbol].emplace_back(unitName, value);
    markKnown(symbol);
}

void TKSInterpreterAdapter::RegisterRecord(const std::string& unitName, const std::string& name,
                                           std::vector<TKSRecordField> fields, std::size_t recordSize,
                                           std::function<void(void*)> create, std::function<void(void*)> free,
                                           std::function<void(void*, const void*)> copy)
{
    auto type = std::make_shared<TKSRecordType>();
    type->unitName = unitName;
    type->name = name;
    // The record name is interned but not marked known. Field symbols are filled in on the
    // caller's vector before it is moved into the type.
    type->symbol = internSymbol(name);
    type->size = recordSize;
    for (TKSRecordField& f : fields)
        f.symbol = internSymbol(f.name);
    type->fields = std::move(fields);
    type->create = std::move(create);
    type->free = std::move(free);
    type->copy = std::move(copy);
    // Duplicate names are kept. recordType and createRecord search from the back, so the latest
    // registration of a name wins.
    records_.push_back(std::move(type));
}

void TKSInterpreterAdapter::RegisterScriptRecord(const std::string& unitName, const std::string& name,
                                                 std::vector<TKSRecordField> fields)
{
    // Size 0 and the default create, free and copy. The tag is set on records_.back(), which is
    // the entry RegisterRecord has just appended; clearSourceData removes records tagged this way.
    RegisterRecord(unitName, name, std::move(fields), 0);
    records_.back()->data = kScriptRecord;
}

void TKSInterpreterAdapter::RegisterRecordGetter(const std::string&, const std::string& recordName,
                                                 const std::string& name, int paramCount, std::vector<int> paramTypes,
                                                 TKSWrapper wrapper, std::intptr_t data)
{
    const int member = internSymbol(name);
    // The unit name is unused. The key puts the record symbol in the high 32 bits and the member
    // symbol in the low 32: record 3 with member 5 gives (3 << 32) | 5. Entries have no class and
    // are appended without depth ordering.
    recordGetters_[recordKey(internSymbol(recordName), member)].push_back(
        {nullptr, member, name, paramCount, std::move(paramTypes), 0, std::move(wrapper), data});
}

void TKSInterpreterAdapter::RegisterRecordSetter(const std::string&, const std::string& recordName,
                                                 const std::string& name, int paramCount, std::vector<int> paramTypes,
                                                 TKSWrapper wrapper, std::intptr_t data)
{
    const int member = internSymbol(name);
    recordSetters_[recordKey(internSymbol(recordName), member)].push_back(
        {nullptr, member, name, paramCount, std::move(paramTypes), 0, std::move(wrapper), data});
}

void TKSInterpreterAdapter::RegisterExternalRoutine(std::shared_ptr<TKSInterpreterFunDesc> descriptor)
{
    // The shared descriptor itself is changed, so every holder of the pointer sees the flag and
    // symbol. The name is marked known before the pointer is moved away.
    descriptor->external = true;
    descriptor->symbol = internSymbol(descriptor->identifier);
    markKnown(descriptor->symbol);
    externalRoutines_[descriptor->symbol].push_back(std::move(descriptor));
}

void TKSInterpreterAdapter::RegisterSourceRoutine(std::shared_ptr<TKSInterpreterFunDesc> descriptor)
{
    descriptor->symbol = internSymbol(descriptor->identifier);
    // Source routines are not marked known. Instead routineGeneration_ goes up with each
    // registration.
    sourceRoutines_[descriptor->symbol].push_back(std::move(descriptor));
    ++routineGeneration_;
}

void TKSInterpreterAdapter::RegisterEventHandler(const std::string& unitName, const std::string& eventType,
                                                 TKSEventHandler handler, TKSEventFactory eventClass)
{
    eventHandlers_.push_back({unitName, eventType, std::move(handler), std::move(eventClass)});
}

void TKSInterpreterAdapter::RegisterEventProperty(const objectmodel::ClassInfo* cls, const std::string& name)
{
    eventProperties_.emplace_back(cls, name);
}

TKSInterpreterVar& TKSInterpreterAdapter::RegisterVariable(TKSInterpreterVar var)
{
    // A negative symbol means not yet interned; a symbol the caller already set is kept as it is.
    if (var.symbol < 0)
        var.symbol = internSymbol(var.name);
    markKnown(var.symbol);
    // Returns the entry stored in variables_, not the argument.
    return variables_.add(std::move(var));
}

void TKSInterpreterAdapter::RegisterFormClass(const std::string& unitName, const std::string& className)
{
    // Duplicates are appended; findFormClass returns the first match.
    formClasses_.emplace_back(unitName, className);
}
