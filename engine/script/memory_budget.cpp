// The script memory budget's count of array storage and its check.
#include "script/memory_budget.h"

#include "script/error.h"
#include "values/heldtext.h"

#include <atomic>
#include <string>

namespace scriptmemory {

namespace {

std::atomic<std::int64_t> charged{0};

// Bitmaps are made below the script layer: they ask this budget before
// they allocate their pixels.
[[maybe_unused]] const bool guardInstalled = (values::setHeldRoomGuard(&require), true);

} // namespace

void charge(std::int64_t delta) noexcept { charged.fetch_add(delta, std::memory_order_relaxed); }

std::int64_t chargedBytes() noexcept { return charged.load(std::memory_order_relaxed); }

std::int64_t heldBytes() noexcept
{
    return values::heldTextBytes() + values::heldDataBytes() + chargedBytes();
}

void check()
{
    if (heldBytes() > kBudget)
        require(1);
}

void require(std::int64_t more)
{
    if (more <= 0 || more <= kBudget - heldBytes())
        return;
    throw EKSHostError("Out of memory: the texts, arrays, bitmaps and objects of scripts may take at most "
                       + std::to_string(kBudget >> 20) + " MiB together");
}

} // namespace scriptmemory
