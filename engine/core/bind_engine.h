// The report engine's classes, members, page lookup, page events and
// constants in the script vocabulary.
#pragma once

class TKSInterpreterAdapter;

// Adds the engine's binding group to a registry (the global one at start-up).
void registerEngineBindings(TKSInterpreterAdapter& registry);
