// One memory budget for what scripts hold: the texts of dynamic values,
// string lists and memory streams (values::heldTextBytes), the elements of
// variant arrays and the pixels of bitmaps (values::heldDataBytes), the
// storage of script arrays and the objects scripts construct and have not
// freed. Bitmaps ask through values::requireHeldRoom, which this budget
// answers.
// Every place where a script makes a value larger asks first, so a script
// that builds texts, arrays or objects without end gets a clear error
// instead of exhausting the machine.
#pragma once

#include <cstdint>

namespace scriptmemory {

// Generous for real scripts: a few page-sized bitmaps at print resolution
// (an A4 page at 300 dpi is 35 MB), arrays of millions of elements, texts of
// tens of megabytes; and the worst a hostile script reaches stays well within
// a desktop's memory, also with the copies a resize or a change makes.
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

// What the budget is checked against: held texts and data and charged bytes.
std::int64_t heldBytes() noexcept;

} // namespace scriptmemory
