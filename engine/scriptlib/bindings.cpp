// The registration routine of the global registry, and the process-wide list
// of command-line arguments that ParamStr and ParamCount read.
#include "scriptlib/bindings.h"

#include "script/adapter.h"

#include <algorithm>

namespace {

std::vector<std::string>& params()
{
    // A function-local static is built on first use, so other files can call it during static
    // initialisation.
    static std::vector<std::string> list;
    return list;
}

std::vector<void (*)(TKSInterpreterAdapter&)>& groupsOf(BindingSlot slot)
{
    // One list per slot, indexed by the slot's number, so a slot must be 0 to 3.
    static std::vector<void (*)(TKSInterpreterAdapter&)> groups[4];
    return groups[int(slot)];
}

void runGroups(BindingSlot slot, TKSInterpreterAdapter& registry)
{
    for (auto* group : groupsOf(slot))
        group(registry);
}

std::vector<TKSStandIn>& standIns()
{
    static std::vector<TKSStandIn> list;
    return list;
}

} // namespace

namespace {
// Counts the calls to RegisterScriptBindings; a nonzero value means start-up registration has
// begun.
int& registrations()
{
    static int count = 0;
    return count;
}
} // namespace

void AddBindingGroup(BindingSlot slot, void (*group)(TKSInterpreterAdapter&))
{
    auto& groups = groupsOf(slot);
    // A group already in the slot is ignored, so it never registers twice.
    if (std::find(groups.begin(), groups.end(), group) != groups.end())
        return;
    groups.push_back(group);
    // Added after start-up registration: registered now, behind the others.
    if (registrations() > 0)
        group(TKSInterpreterAdapter::global());
}

void NoteStandIn(std::string name, std::string behaviour)
{
    standIns().push_back({std::move(name), std::move(behaviour)});
}

const std::vector<TKSStandIn>& StandIns() { return standIns(); }

void RegisterScriptBindings()
{
    // The post-increment lets only the first call through; every later call returns at once.
    if (registrations()++ > 0)
        return;
    TKSInterpreterAdapter& registry = TKSInterpreterAdapter::global();
    // The order of the platform library's own units.
    registerSystemBindings(registry);
    registerSysUtilsBindings(registry);
    registerClassesBindings(registry);
    registerWindowsBindings(registry);
    registerGraphicsBindings(registry);
    runGroups(BindingSlot::Controls, registry);
    runGroups(BindingSlot::StdCtrls, registry);
    registerDialogsBindings(registry);
    runGroups(BindingSlot::Forms, registry);
    registerDbBindings(registry);
    registerTypesBindings(registry);
    runGroups(BindingSlot::Engine, registry);
}

// Replaces the whole list rather than appending to it.
void SetScriptParams(std::vector<std::string> list) { params() = std::move(list); }

const std::vector<std::string>& ScriptParams() { return params(); }
