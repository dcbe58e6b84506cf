// The process-wide count of held text bytes.
#include "values/heldtext.h"

#include <atomic>

namespace platform {

namespace {

// Relaxed: the count is a figure for budget checks, not a synchronisation point.
std::atomic<std::int64_t> heldBytes{0};

} // namespace

std::int64_t heldTextBytes() noexcept { return heldBytes.load(std::memory_order_relaxed); }

void changeHeldTextBytes(std::int64_t delta) noexcept { heldBytes.fetch_add(delta, std::memory_order_relaxed); }

} // namespace platform
