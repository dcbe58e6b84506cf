// How many names of each kind the global registry received at start-up: the
// registration table a host compares with the vocabulary it means to offer.
#pragma once

#include <map>
#include <string>

struct TKSRegistrationCounts {
    int classes = 0;
    int getters = 0;  // properties and methods
    int setters = 0;
    int indexedGetters = 0;
    int indexedSetters = 0;
    int defaultGetters = 0;
    int defaultSetters = 0;
    int functions = 0;
    int records = 0;
    int recordGetters = 0;
    int recordSetters = 0;
    int constants = 0;
    int externalRoutines = 0;
    int eventTypes = 0;
    int hostUnits = 0;
    // Constants per unit name (groups are told apart by their units).
    std::map<std::string, int> constantsByUnit;
};

// Counts of the global registry only (private registries are not counted).
const TKSRegistrationCounts& GlobalRegistrationCounts();
