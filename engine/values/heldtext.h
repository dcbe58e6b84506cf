// Bytes held by dynamic values and pictures, counted as they are made, grown
// and freed: texts (strings in variants, string lists), the elements of
// variant arrays and the pixels of bitmaps. A script's memory budget is
// checked against them before it makes something larger.
#pragma once

#include <cstdint>

namespace values {

std::int64_t heldTextBytes() noexcept;
// For the holders of texts only (variants, string lists).
void changeHeldTextBytes(std::int64_t delta) noexcept;

// Array elements and pixels: for their holders only (variant arrays, bitmaps).
std::int64_t heldDataBytes() noexcept;
void changeHeldDataBytes(std::int64_t delta) noexcept;

// Called by holders before they allocate `more` bytes that will be counted:
// the guard installed (the script memory budget) throws when they do not
// fit; without one everything fits.
using HeldRoomGuard = void (*)(std::int64_t more);
void setHeldRoomGuard(HeldRoomGuard guard) noexcept;
void requireHeldRoom(std::int64_t more);

} // namespace values
