// The script memory budget's count of array storage and its check.
#include "script/memory_budget.h"

#include "platform/heldtext.h"
#include "script/error.h"

#include <atomic>
#include <string>

namespace scriptmemory {

namespace {

std::atomic<std::int64_t> arrays{0};

} // namespace

void chargeArrays(std::int64_t delta) noexcept { arrays.fetch_add(delta, std::memory_order_relaxed); }

std::int64_t arrayBytes() noexcept { return arrays.load(std::memory_order_relaxed); }

std::int64_t heldBytes() noexcept { return platform::heldTextBytes() + arrayBytes(); }

void require(std::int64_t more)
{
    if (more <= 0 || more <= kBudget - heldBytes())
        return;
    throw EKSHostError("Out of memory: script texts and arrays may take at most " + std::to_string(kBudget >> 20)
                       + " MiB together");
}

} // namespace scriptmemory
