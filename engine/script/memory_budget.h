// One memory budget for what scripts hold: the texts of dynamic values,
// string lists and memory streams (platform::heldTextBytes), the storage of
// script arrays and the objects scripts construct and have not freed.
// Every place where a script makes a value larger asks first, so a script
// that builds texts, arrays or objects without end gets a clear error
// instead of exhausting the machine.
#pragma once

#include <cstdint>

namespace scriptmemory {

inline constexpr std::int64_t kBudget = std::int64_t(256) << 20;
// What one constructed object counts, whatever its class.
inline constexpr std::int64_t kObjectBytes = 256;

// EKSHostError "Out of memory: ..." unless `more` bytes still fit the budget.
void require(std::int64_t more);
// The same error when what is held is already beyond the budget.
void check();

// Bytes held by scripts apart from texts (array storage, constructed
// objects): charged when made or grown (after require), given back when
// shrunk or freed.
void charge(std::int64_t delta) noexcept;
std::int64_t chargedBytes() noexcept;

// What the budget is checked against: held texts and charged bytes.
std::int64_t heldBytes() noexcept;

} // namespace scriptmemory
