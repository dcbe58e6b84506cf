// Whether a value holds, through arrays and records, a given array or record:
// storing such a value into that container would make a reference cycle that
// no release ever frees.
#pragma once

#include "script/values.h"

// True when `value` is, or holds at any depth, the container at `target`.
bool holdsContainer(const Variant& value, const void* target);
