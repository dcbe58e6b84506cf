// The process-wide counts of held text and data bytes and the room guard.
#include "values/heldtext.h"

#include <atomic>

namespace values {

namespace {

// Relaxed: the counts are figures for budget checks, not synchronisation points.
std::atomic<std::int64_t> heldBytes{0};
std::atomic<std::int64_t> dataBytes{0};
std::atomic<HeldRoomGuard> roomGuard{nullptr};

} // namespace

std::int64_t heldTextBytes() noexcept { return heldBytes.load(std::memory_order_relaxed); }

void changeHeldTextBytes(std::int64_t delta) noexcept { heldBytes.fetch_add(delta, std::memory_order_relaxed); }

std::int64_t heldDataBytes() noexcept { return dataBytes.load(std::memory_order_relaxed); }

void changeHeldDataBytes(std::int64_t delta) noexcept { dataBytes.fetch_add(delta, std::memory_order_relaxed); }

void setHeldRoomGuard(HeldRoomGuard guard) noexcept { roomGuard.store(guard); }

void requireHeldRoom(std::int64_t more)
{
    if (const HeldRoomGuard guard = roomGuard.load(std::memory_order_relaxed))
        guard(more);
}

} // namespace values
