// The walk over arrays and records behind holdsContainer: an explicit stack
// (no recursion, however deep the nesting) and each container visited once.
#include "script/value_cycles.h"

#include "script/array.h"
#include "script/record.h"
#include "script/values.h"

#include <unordered_set>
#include <vector>

bool holdsContainer(const Variant& value, const void* target)
{
    // A value that is neither an array nor a record holds no container, so the answer is false
    // without building the stack.
    if (!isArrayValue(value) && !isRecordValue(value))
        return false;
    std::vector<Variant> pending{value};
    std::unordered_set<const void*> seen;
    auto push = [&](const Variant& v) {
        if (isArrayValue(v) || isRecordValue(v))
            pending.push_back(v);
    };
    while (!pending.empty()) {
        const Variant v = std::move(pending.back());
        pending.pop_back();
        const void* container = v.holder().get();
        // The target is checked before the visited set, so it is still found when a second path
        // leads to it.
        if (container == target)
            return true;
        // A holder-less value is skipped, and so is a container already visited, which ends cycles
        // between containers instead of looping.
        if (!container || !seen.insert(container).second)
            continue;
        if (const TKSScriptArray* array = arrayOf(v)) {
            if (const std::vector<Variant>* elements = array->variants())
                for (const Variant& e : *elements)
                    push(e);
        } else if (const TKSInterpreterRecHolder* record = recordOf(v)) {
            // Only record fields and array elements that are themselves arrays or records are
            // pushed; scalars never enter the stack.
            for (std::size_t i = 0; i < record->type().fields.size(); ++i)
                push(record->field(i));
        }
    }
    return false;
}
