// Event objects: the bridge from a host event property to a script routine.
#include "script/event.h"

#include "script/function.h"

Variant TKSInterpreterEvent::call()
{
    // Once the interpreter is gone, the event returns an empty Variant without calling anything.
    if (!owner)
        return Variant();
    return owner->callRoutine(instance, unitName, routineName, &args, {});
}

void TKSInterpreterEvent::standardHandler(TKSInterpreterEvent& event, objectmodel::Object* sender,
                                          objectmodel::EventArgs& args)
{
    event.args.clearCall();
    event.args.push(makeObjectValue(sender));
    for (const Variant& value : args)
        event.args.push(value);
    event.call();
    // Slot 0 holds the sender, so host argument i is read back from slot i+1. The loop stops at
    // whichever list is shorter.
    for (std::size_t i = 0; i < args.size() && int(i + 1) < event.args.count; ++i)
        args[i] = event.args.values[i + 1];
}
