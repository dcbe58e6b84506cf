// One memory budget for what scripts hold: the texts of dynamic values and
// string lists (platform::heldTextBytes) and the storage of script arrays.
// Every place where a script makes a value larger asks first, so a script
// that builds texts or arrays without end gets a clear error instead of
// exhausting the machine.
#pragma once

#include <cstdint>

namespace scriptmemory {

inline constexpr std::int64_t kBudget = std::int64_t(256) << 20;

// EKSHostError "Out of memory: ..." unless `more` bytes still fit the budget.
void require(std::int64_t more);

// Storage of script arrays, charged when made or grown (after require) and
// given back when shrunk or freed.
void chargeArrays(std::int64_t delta) noexcept;
std::int64_t arrayBytes() noexcept;

// What the budget is checked against: held texts and array storage.
std::int64_t heldBytes() noexcept;

} // namespace scriptmemory
