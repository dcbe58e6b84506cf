// Bytes of text held by dynamic values (strings in variants) and by string
// lists, counted as they are made, grown and freed: what a script's memory
// budget is checked against before it makes a text or a list longer.
#pragma once

#include <cstdint>

namespace platform {

std::int64_t heldTextBytes() noexcept;
// For the holders of texts only (variants, string lists).
void changeHeldTextBytes(std::int64_t delta) noexcept;

} // namespace platform
